/**
 * The part of the page-work benchmark that runs in Node, one task per process
 * so each peak resident size is its own. Built for Node by page_work.mjs; run
 * as `node entry.mjs merge OUT IN…`, `… flatten OUT IN` or `… pictures OUT IN…`.
 * Prints {ms, maxRssKb} as JSON.
 */
import { readFileSync, writeFileSync } from "node:fs";
import { readFontAsset } from "../web/fontAssets";
import {
  ANNOTATION_TYPES,
  loadPDFDocument,
  savePDF,
  setFontFileLoader,
  type AnnotationRecord,
} from "../web/src/document/index";
import { mergeFiles } from "../web/src/features/pages/pageOperations";
import { saveFlattenedPDF } from "../web/src/features/pages/flatten";
import {
  buildPdfFromPictures,
  DEFAULT_PICTURE_OPTIONS,
} from "../web/src/features/pages/picturesToPdf";

setFontFileLoader(async (file) => readFontAsset(file));

const [task, output, ...inputs] = process.argv.slice(2);

// 1,000 records of the drawn kinds over the pages.
function records(pageCount: number): Map<number, AnnotationRecord[]> {
  const when = new Date();
  const kinds = ANNOTATION_TYPES.filter(
    (t) => !["image", "signature", "stamp", "formfield"].includes(t),
  );
  const byPage = new Map<number, AnnotationRecord[]>();
  for (let i = 0; i < 1000; i++) {
    const type = kinds[i % kinds.length];
    const pageNumber = 1 + ((i * 7) % pageCount);
    const y = 40 + (i % 12) * 55;
    const r: AnnotationRecord = {
      id: `bench-${i}`,
      type,
      pageNumber,
      x: 60,
      y,
      width: type === "comment" ? 24 : 180,
      height: type === "comment" ? 24 : 30,
      color: "#2050a0",
      opacity: 0.9,
      content: `Annotation number ${i} with some words to wrap`,
      fontSize: 12,
      fontFamily: "Arial",
      strokeWidth: 2,
      createdAt: when,
      updatedAt: when,
    };
    if (type === "freehand" || type === "measure")
      r.points = Array.from({ length: 40 }, (_, k) => ({
        x: 60 + k * 4,
        y: y + 10 + 8 * Math.sin(k / 3),
      }));
    if (type === "measure") {
      r.points = r.points!.slice(0, 2);
      r.measure = {
        kind: "distance",
        scale: { paper: 1, paperUnit: "mm", real: 0.1, realUnit: "m" },
      };
      r.content = "6.35 m";
    }
    if (type === "link") r.linkUrl = "https://example.org/";
    if (!byPage.has(pageNumber)) byPage.set(pageNumber, []);
    byPage.get(pageNumber)!.push(r);
  }
  return byPage;
}

const read = (path: string) => new Uint8Array(readFileSync(path));
let out: Uint8Array;
let start: number;
if (task === "merge") {
  const sources = inputs.map((p, i) => ({
    name: `${i}.pdf`,
    data: read(p),
    type: "pdf",
  }));
  start = performance.now();
  out = await mergeFiles(sources);
} else if (task === "flatten") {
  const doc = await loadPDFDocument(read(inputs[0]), "bench.pdf");
  const annotations = records(doc.pageCount);
  for (const [page, list] of annotations)
    doc.pages[page - 1].annotations = list;
  // The peer's input: the same document saved with its annotations.
  writeFileSync(
    `${output}.marked.pdf`,
    await savePDF(doc.data, doc.pages, annotations),
  );
  start = performance.now();
  out = await saveFlattenedPDF(doc.data, doc.pages, annotations);
} else {
  const entries = inputs.map((p, i) => ({
    name: `${i}.jpg`,
    data: read(p),
    rotation: 0,
  }));
  start = performance.now();
  out = (await buildPdfFromPictures(entries, DEFAULT_PICTURE_OPTIONS)).data;
}
const ms = performance.now() - start;
writeFileSync(output, out);
console.log(JSON.stringify({ ms, maxRssKb: process.resourceUsage().maxRSS }));
