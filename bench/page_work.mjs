/**
 * Page-work figures beside a peer tool run in the same run, as ratios (time
 * and peak resident size of the process): merging 50 files of 2,000 pages in
 * all against `qpdf --empty --pages`; Save & Flatten of 500 pages carrying
 * 1,000 annotations against `qpdf --generate-appearances
 * --flatten-annotations=all` on the same file saved with its annotations; 100
 * photos of 12 Mpx into one PDF against img2pdf. Each side is a whole process
 * from reading its input to writing its output (ours: the program's code in
 * Node, not in its web view), the two alternating, medians of five runs, with
 * the load. Judges nothing.
 *
 *     node bench/page_work.mjs [--short]   (Node 22 from .tools, after npm ci in web/)
 *
 * --short makes everything ten times smaller: a check that it runs.
 */
import { execFileSync } from "node:child_process";
import { copyFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { alternate, buildEntry, fairLine as line, peer, runEntry, runWhole, short, tempFolder } from "./webEntry.mjs";

const scale = short ? 10 : 1;
const tmp = tempFolder();
const built = await buildEntry("page_work", { legacyPdfjs: true });
const ours = (task, output, inputs) => () =>
  runWhole(built.entry, [task, output, ...inputs], { heapMb: 8192 });
const peerRss = (program, args) => () => peer(program, args);

try {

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
    ...alternate(ours("merge", join(tmp, "merged.pdf"), parts),
    peerRss("qpdf", [
      "--empty",
      "--pages",
      ...parts,
      "--",
      join(tmp, "qmerged.pdf"),
    ])),
  );

  // Flatten: 500 pages, 1,000 annotations; qpdf flattens the file saved with
  // them, ours either their records drawn in this session over the file
  // without them, or the records read back from the file qpdf flattens.
  const big = gs(500 / scale, join(tmp, "big.pdf"));
  const savedWithMarks = join(tmp, "marked.pdf");
  runEntry(built.entry, ["mark", savedWithMarks, big], { heapMb: 8192 });
  const flatten = (task, input) => line(
    `Save & Flatten ${500 / scale} pages, 1,000 annotations ${task === "flatten" ? "read back from the file" : "drawn in the session"} (qpdf --generate-appearances --flatten-annotations=all of the file saved with them)`,
    ...alternate(ours(task, join(tmp, "flat.pdf"), [input]),
    peerRss("qpdf", [
      "--generate-appearances",
      "--flatten-annotations=all",
      savedWithMarks,
      join(tmp, "qflat.pdf"),
    ])),
  );
  flatten("flatten-drawn", big);
  flatten("flatten", savedWithMarks);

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
    ...alternate(ours("pictures", join(tmp, "photos.pdf"), list),
    peerRss("img2pdf", [...list, "-o", join(tmp, "img2pdf.pdf")])),
  );
} finally {
  built.remove();
  rmSync(tmp, { recursive: true, force: true });
}
