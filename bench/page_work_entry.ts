/**
 * The part of the page-work benchmark that runs in Node, one task per process,
 * from reading the input to writing the output (page_work.mjs times the
 * process as a whole, as it times the peers). Built for Node by page_work.mjs;
 * run as `node entry.mjs merge OUT IN…`, `… flatten OUT IN` (IN made by
 * `… mark IN.marked.pdf IN`: the document saved with 1,000 annotations, which
 * the flatten reads back as its records), `… flatten-drawn OUT IN` (IN
 * without them, the records made in the process as if drawn in the session)
 * or `… pictures OUT IN…`.
 * Prints {ms, note} as JSON, ms being the work after the modules loaded.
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
import { flattenRecords } from "./flatten_records.mjs";

setFontFileLoader(async (file) => readFontAsset(file));

const [task, output, ...inputs] = process.argv.slice(2);

// 1,000 records of the drawn kinds over the pages.
const records = (pageCount: number): Map<number, AnnotationRecord[]> =>
  flattenRecords(pageCount, ANNOTATION_TYPES);

const start = performance.now();
const read = (path: string) => new Uint8Array(readFileSync(path));
let out: Uint8Array;
let note = "";
if (task === "merge") {
  const sources = inputs.map((p, i) => ({
    name: `${i}.pdf`,
    data: read(p),
    type: "pdf",
  }));
  out = await mergeFiles(sources);
} else if (task === "mark") {
  const doc = await loadPDFDocument(read(inputs[0]), "bench.pdf");
  out = await savePDF(doc.data, doc.pages, records(doc.pageCount));
} else if (task === "flatten-drawn") {
  // The records drawn in this session: the document as read holds none of them.
  const doc = await loadPDFDocument(read(inputs[0]), "bench.pdf");
  const annotations = records(doc.pageCount);
  for (const [page, list] of annotations) doc.pages[page - 1].annotations = list;
  out = await saveFlattenedPDF(doc.data, doc.pages, annotations);
} else if (task === "flatten") {
  const doc = await loadPDFDocument(read(inputs[0]), "bench.pdf");
  const annotations = new Map<number, AnnotationRecord[]>();
  doc.pages.forEach((page, i) => {
    if (page.annotations?.length) annotations.set(i + 1, page.annotations);
  });
  note = `${[...annotations.values()].reduce((n, list) => n + list.length, 0)} annotations read back in ${(performance.now() - start).toFixed(0)} ms`;
  out = await saveFlattenedPDF(doc.data, doc.pages, annotations);
} else {
  const entries = inputs.map((p, i) => ({
    name: `${i}.jpg`,
    data: read(p),
    rotation: 0,
  }));
  out = (await buildPdfFromPictures(entries, DEFAULT_PICTURE_OPTIONS)).data;
}
writeFileSync(output, out);
const ms = performance.now() - start;
// The stage from the read to the write, beside the whole process's figure.
note += `${note ? "; " : ""}${ms.toFixed(0)} ms from the read to the write`;
console.log(JSON.stringify({ ms, note }));
// The operation is over once its output is written: what pdf.js or a library left
// pending (a timer of a fake worker) would keep the process, and its figure, alive.
process.exit(0);
