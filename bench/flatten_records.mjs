/**
 * The 1,000 annotation records the Save & Flatten benchmarks draw over a
 * document's pages (every drawn kind in turn, `kinds` being the program's
 * annotation types): one copy for both of them, imported by
 * page_work_entry.ts in Node and sent as text into the program's window by
 * document_tools_window.py (which drops the word `export`).
 */
export function flattenRecords(pageCount, kinds) {
  const when = new Date();
  const drawn = kinds.filter((t) => !["image", "signature", "stamp", "formfield"].includes(t));
  const byPage = new Map();
  for (let i = 0; i < 1000; i++) {
    const type = drawn[i % drawn.length];
    const pageNumber = 1 + ((i * 7) % pageCount);
    const y = 40 + (i % 12) * 55;
    const r = {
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
      r.points = Array.from({ length: 40 }, (_, k) => ({ x: 60 + k * 4, y: y + 10 + 8 * Math.sin(k / 3) }));
    if (type === "measure") {
      r.points = r.points.slice(0, 2);
      r.measure = { kind: "distance", scale: { paper: 1, paperUnit: "mm", real: 0.1, realUnit: "m" } };
      r.content = "6.35 m";
    }
    if (type === "link") r.linkUrl = "https://example.org/";
    if (!byPage.has(pageNumber)) byPage.set(pageNumber, []);
    byPage.get(pageNumber).push(r);
  }
  return byPage;
}
