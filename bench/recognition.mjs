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
import {
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const short = process.argv.includes("--short");
const scale = short ? 10 : 1;
const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const web = join(root, "web");
const tmp = mkdtempSync(join(tmpdir(), "vellumo-bench-"));
// The built entry and its chunks run from inside the web project's modules,
// where Node resolves pdf-lib and pdf.js.
const built = join(web, "node_modules", ".vellumo-recognition");
const entry = join(built, "entry.mjs");

/** Runs a peer program under /usr/bin/time: milliseconds and peak RSS in KiB. */
function peerRss(program, args) {
  const start = performance.now();
  const done = execFileSync(
    "sh",
    [
      "-c",
      '/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1',
      "sh",
      program,
      ...args,
    ],
    { encoding: "utf8" },
  );
  return { ms: performance.now() - start, maxRssKb: Number(done.trim()) };
}
function ours(task, output, inputs) {
  return JSON.parse(
    execFileSync(
      process.execPath,
      ["--max-old-space-size=8192", entry, task, output, ...inputs],
      { encoding: "utf8", maxBuffer: 1 << 26 },
    )
      .trim()
      .split("\n")
      .pop(),
  );
}
const line = (what, a, b) =>
  console.log(
    `${what}: ours ${a.ms.toFixed(0)} ms, ${(a.maxRssKb / 1024).toFixed(0)} MB peak; peer ${b.ms.toFixed(0)} ms, ${(b.maxRssKb / 1024).toFixed(0)} MB peak; time ×${(a.ms / b.ms).toFixed(1)}, memory ×${(a.maxRssKb / b.maxRssKb).toFixed(1)}`,
  );

try {
  const { build } = await import(
    createRequire(join(web, "package.json")).resolve("vite")
  );
  await build({
    root: web,
    configFile: false,
    logLevel: "warn",
    build: {
      ssr: join(root, "bench", "recognition_entry.ts"),
      outDir: join(tmp, "dist"),
      emptyOutDir: true,
      target: "node22",
      rollupOptions: {
        external: (id) => /^(pdfjs-dist\/legacy|@napi-rs\/canvas)/.test(id),
        output: { entryFileNames: "entry.mjs" },
      },
    },
    ssr: { noExternal: [] },
    resolve: {
      alias: [
        {
          find: /^pdfjs-dist$/,
          replacement: "pdfjs-dist/legacy/build/pdf.mjs",
        },
      ],
    },
  });
  rmSync(built, { recursive: true, force: true });
  execFileSync("cp", ["-r", join(tmp, "dist"), built]);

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
    `batch of ${count} files to spreadsheets (a pdftotext loop; plain text is not built yet)`,
    ours("batch", join(tmp, "out"), files),
    peerRss("sh", [
      "-c",
      `for f in ${join(tmp, "files")}/*.pdf; do pdftotext "$f" "$f.txt"; done`,
    ]),
  );
} finally {
  rmSync(tmp, { recursive: true, force: true });
}
