/**
 * The part of the recognition and export benchmark that runs in Node, one task
 * per process so each peak resident size is its own:
 *   `node entry.mjs ocr OUT IN`          every page pictured as recognition gets it (pdf.js on a Node
 *                                        canvas), recognised by the command the back end runs
 *                                        (tesseract … --psm 3 tsv), the invisible text layer written;
 *   `node entry.mjs png OUTDIR IN DPI`   every page as a PNG picture at DPI, as the export writes it;
 *   `node entry.mjs batch OUTDIR IN…`    a batch run of the files (action txt) through the batch service.
 * Prints {ms, maxRssKb} as JSON.
 */
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createCanvas } from "@napi-rs/canvas";
import {
  getDocument,
  type PDFDocumentProxy,
} from "pdfjs-dist/legacy/build/pdf.mjs";
import { addOCRTextLayer } from "../web/src/features/ocr/textLayer";
import {
  nativeImageScale,
  ocrScale,
} from "../web/src/features/ocr/pagePicture";
import { tesseractResult } from "../web/src/testing/ocr";
import { pictureDpi } from "../web/src/features/pages/flatten";
import { runBatch } from "../web/src/features/batch/batchService";
import { tempFolder } from "../web/src/testing/pdfTools";

const [task, output, ...inputs] = process.argv.slice(2);

async function picture(
  pdf: PDFDocumentProxy,
  n: number,
  scaleOf: (w: number, h: number, page: unknown) => Promise<number>,
) {
  const page = await pdf.getPage(n);
  const one = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({
    scale: await scaleOf(one.width, one.height, page),
  });
  const canvas = createCanvas(
    Math.floor(viewport.width),
    Math.floor(viewport.height),
  );
  const ctx = canvas.getContext("2d");
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  await page.render({
    canvas: canvas as never,
    canvasContext: ctx as never,
    viewport,
  }).promise;
  const png = await canvas.encode("png");
  page.cleanup();
  return png;
}

const start = performance.now();
if (task === "ocr") {
  const bytes = new Uint8Array(readFileSync(inputs[0]));
  const pdf = await getDocument({
    data: bytes.slice(),
    verbosity: 0,
    isEvalSupported: false,
  }).promise;
  const dir = tempFolder();
  const results = [];
  for (let n = 1; n <= pdf.numPages; n++) {
    const png = await picture(pdf, n, async (w, h, page) =>
      ocrScale(w, h, await nativeImageScale(page as never, w)),
    );
    const file = join(dir, `p${n}.png`);
    writeFileSync(file, png);
    results.push({ ...tesseractResult(file), pageNumber: n });
  }
  await pdf.loadingTask.destroy();
  writeFileSync(output, await addOCRTextLayer(bytes, results));
} else if (task === "png") {
  const bytes = new Uint8Array(readFileSync(inputs[0]));
  const dpi = Number(inputs[1]);
  const pdf = await getDocument({
    data: bytes.slice(),
    verbosity: 0,
    isEvalSupported: false,
  }).promise;
  for (let n = 1; n <= pdf.numPages; n++) {
    const png = await picture(
      pdf,
      n,
      async (w, h) => pictureDpi(w, h, dpi) / 72,
    );
    writeFileSync(join(output, `page_${n}.png`), png);
  }
  await pdf.loadingTask.destroy();
} else if (task === "batch") {
  const files = inputs.map((path) => ({
    path,
    name: path.split("/").pop() as string,
  }));
  const results = await runBatch(files, "txt", output, {
    read: async (p) => new Uint8Array(readFileSync(p)),
    write: async (folder, name, data) => {
      writeFileSync(join(folder, name), data, { flag: "wx" });
      return join(folder, name);
    },
  });
  const failed = results.find((r) => "error" in r);
  if (failed) throw new Error(`${failed.name}: ${"error" in failed ? failed.error : ""}`);
}
console.log(
  JSON.stringify({
    ms: performance.now() - start,
    maxRssKb: process.resourceUsage().maxRSS,
  }),
);
