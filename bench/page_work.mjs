/**
 * Page-work figures beside a peer tool run in the same run, as ratios (time
 * and peak resident size of the process): merging 50 files of 2,000 pages in
 * all against `qpdf --empty --pages`; Save & Flatten of 500 pages carrying
 * 1,000 annotations against `qpdf --generate-appearances
 * --flatten-annotations=all` on the same file saved with its annotations; 100
 * photos of 12 Mpx into one PDF against img2pdf. Judges nothing.
 *
 *     node bench/page_work.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 *
 * --short makes everything ten times smaller: a check that it runs.
 */
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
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
const built = join(web, "node_modules", ".vellumo-page-work");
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
      ssr: join(root, "bench", "page_work_entry.ts"),
      outDir: join(tmp, "dist"),
      emptyOutDir: true,
      target: "node22",
      rollupOptions: { output: { entryFileNames: "entry.mjs" } },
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

  const gs = (pages, out) => {
    writeFileSync(
      join(tmp, "in.ps"),
      "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica findfont 11 scalefont setfont\n" +
        `1 1 ${pages} { /n exch def 1 1 40 { 14 mul 30 add 72 exch moveto (Page text line for page ) show n 4 string cvs show } for showpage } for\n`,
    );
    execFileSync("gs", [
      "-q",
      "-dNOPAUSE",
      "-dBATCH",
      "-dSAFER",
      "-sDEVICE=pdfwrite",
      `-sOutputFile=${out}`,
      join(tmp, "in.ps"),
    ]);
    return out;
  };

  // Merge: 50 files of 40 pages.
  const files = Math.max(2, 50 / scale);
  const part = gs(40, join(tmp, "part.pdf"));
  const parts = Array.from({ length: files }, (_, i) => {
    const p = join(tmp, `part${i}.pdf`);
    copyFileSync(part, p);
    return p;
  });
  line(
    `merge ${files} files, ${files * 40} pages (qpdf --empty --pages)`,
    ours("merge", join(tmp, "merged.pdf"), parts),
    peerRss("qpdf", [
      "--empty",
      "--pages",
      ...parts,
      "--",
      join(tmp, "qmerged.pdf"),
    ]),
  );

  // Flatten: 500 pages, 1,000 annotations; qpdf flattens the same file saved with them.
  const big = gs(500 / scale, join(tmp, "big.pdf"));
  const flat = ours("flatten", join(tmp, "flat.pdf"), [big]);
  const savedWithMarks = join(tmp, "flat.pdf.marked.pdf");
  line(
    `Save & Flatten ${500 / scale} pages, 1,000 annotations (qpdf --generate-appearances --flatten-annotations=all)`,
    flat,
    peerRss("qpdf", [
      "--generate-appearances",
      "--flatten-annotations=all",
      savedWithMarks,
      join(tmp, "qflat.pdf"),
    ]),
  );

  // Pictures: 100 photos of 12 Mpx (four different ones, in turn).
  const photos = Array.from({ length: 4 }, (_, i) => {
    const p = join(tmp, `photo${i}.jpg`);
    execFileSync("convert", [
      "-size",
      short ? "400x300" : "4000x3000",
      `plasma:fractal`,
      "-seed",
      String(i),
      "-quality",
      "90",
      p,
    ]);
    return p;
  });
  const list = Array.from({ length: 100 / scale }, (_, i) => photos[i % 4]);
  line(
    `${list.length} photos of ${short ? "0.12" : "12"} Mpx (img2pdf)`,
    ours("pictures", join(tmp, "photos.pdf"), list),
    peerRss("img2pdf", [...list, "-o", join(tmp, "img2pdf.pdf")]),
  );
} finally {
  rmSync(built, { recursive: true, force: true });
  rmSync(tmp, { recursive: true, force: true });
}
