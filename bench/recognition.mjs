/**
 * Recognition, export and batch figures beside a peer tool run in the same
 * run, as ratios (time and peak resident size of the process; for recognition
 * both sides run tesseract as a child, whose memory neither figure counts):
 * a 20-page 300 dpi scan made searchable against ocrmypdf (or, without it,
 * tesseract's own PDF output page by page); 100 pages exported as PNG at
 * 150 dpi against `pdftoppm -png -r 150`; a batch run of 500 files against a
 * pdftotext loop over them. Judges nothing.
 *
 *     node bench/recognition.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 *
 * --short makes everything ten times smaller (the scan two pages): a check that it runs.
 */
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { buildEntry, peer as peerRss, ratioLine as line, runEntry, short, tempFolder } from "./webEntry.mjs";

const scale = short ? 10 : 1;
const tmp = tempFolder();
const built = await buildEntry("recognition", { external: (id) => /^(pdfjs-dist\/legacy|@napi-rs\/canvas)/.test(id), legacyPdfjs: true });
const ours = (task, output, inputs) =>
  runEntry(built.entry, [task, output, ...inputs], { heapMb: 8192 });

try {

  const gs = (pages, out, device = "pdfwrite", extra = []) => {
    writeFileSync(
      join(tmp, "in.ps"),
      "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica findfont 12 scalefont setfont\n" +
        `1 1 ${pages} { /n exch def 1 1 40 { 16 mul 60 add 72 exch moveto (The harbour office counted the shipments of page ) show n 4 string cvs show } for showpage } for\n`,
    );
    execFileSync("gs", [
      "-q",
      "-dNOPAUSE",
      "-dBATCH",
      "-dSAFER",
      `-sDEVICE=${device}`,
      ...extra,
      `-sOutputFile=${out}`,
      join(tmp, "in.ps"),
    ]);
    return out;
  };

  // A scan: pages pictured at 300 dpi, each the only content of its page.
  const scanPages = short ? 2 : 20;
  gs(scanPages, join(tmp, "scan-%03d.png"), "pnggray", ["-r300"]);
  const pngs = Array.from({ length: scanPages }, (_, i) =>
    join(tmp, `scan-${String(i + 1).padStart(3, "0")}.png`),
  );
  execFileSync("img2pdf", [
    "--imgsize",
    "300dpi",
    "-o",
    join(tmp, "scan.pdf"),
    ...pngs,
  ]);
  let hasOcrmypdf = true;
  try {
    execFileSync("ocrmypdf", ["--version"], { stdio: "ignore" });
  } catch {
    hasOcrmypdf = false;
  }
  const oursOcr = ours("ocr", join(tmp, "searchable.pdf"), [
    join(tmp, "scan.pdf"),
  ]);
  if (hasOcrmypdf)
    line(
      `make searchable ${scanPages} pages of 300 dpi (ocrmypdf)`,
      oursOcr,
      peerRss("ocrmypdf", [
        "-q",
        "--output-type",
        "pdf",
        "--optimize",
        "0",
        "--jobs",
        "1",
        join(tmp, "scan.pdf"),
        join(tmp, "peer.pdf"),
      ]),
    );
  else
    line(
      `make searchable ${scanPages} pages of 300 dpi (tesseract's own PDF output)`,
      oursOcr,
      peerRss("sh", [
        "-c",
        `for f in ${pngs.join(" ")}; do tesseract "$f" "$f" --psm 3 pdf; done`,
      ]),
    );

  // 100 pages exported as PNG at 150 dpi.
  const pages = 100 / scale;
  const doc = gs(pages, join(tmp, "pages.pdf"));
  mkdirSync(join(tmp, "png"));
  mkdirSync(join(tmp, "ppm"));
  line(
    `export ${pages} pages as PNG at 150 dpi (pdftoppm -png -r 150)`,
    ours("png", join(tmp, "png"), [doc, "150"]),
    peerRss("pdftoppm", ["-png", "-r", "150", doc, join(tmp, "ppm", "p")]),
  );

  // A batch over 500 files.
  const count = 500 / scale;
  const one = gs(2, join(tmp, "one.pdf"));
  mkdirSync(join(tmp, "files"));
  mkdirSync(join(tmp, "out"));
  const files = Array.from({ length: count }, (_, i) => {
    const p = join(tmp, "files", `file${i}.pdf`);
    copyFileSync(one, p);
    return p;
  });
  line(
    `batch of ${count} files to plain text (a pdftotext loop)`,
    ours("batch", join(tmp, "out"), files),
    peerRss("sh", [
      "-c",
      `for f in ${join(tmp, "files")}/*.pdf; do pdftotext "$f" "$f.txt"; done`,
    ]),
  );
} finally {
  built.remove();
  rmSync(tmp, { recursive: true, force: true });
}
