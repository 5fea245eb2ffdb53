// Mending a page tree that other readers refuse: one whose nodes form a loop
// (a node among its own descendants) or are shared by two parents. Poppler
// passes over such nodes and qpdf copies them as they are, while pdf.js gives
// up on the whole document ("Pages tree contains circular reference").
//
// Any thread; works on one Document.
#pragma once

#include "pdf/document.hpp"

namespace vellumo::pdf {

// The deepest page tree node other readers are trusted with; a tree with deeper
// nodes is laid out flat.
inline constexpr int kUntangledPageTreeDepth = 256;

// Walks the page tree from the catalog's Pages, depth first in Kids order, each
// node at most once (no recursion). When the walk meets a node a second time
// (a loop or a shared node), a page a second time, a kid that is not a
// dictionary, one written in place (laid out as an object of its own, the way
// the loader reads it), or a node deeper than
// kUntangledPageTreeDepth, the tree is rebuilt as one level: the root lists the
// pages found, in walk order, with Count their number; each page takes the
// attributes it inherited (Resources, MediaBox, CropBox, Rotate) from its nodes
// and the root as Parent. A page listed twice is kept twice, the second time as
// a new object copying its entries (as the loader reads it), and every page of a
// deep tree is kept. Answers whether the tree was rebuilt; a sound tree is left
// untouched. Throws Error "the page tree is nested deeper than 1000 levels" past
// kMaxPageTreeDepth, where the loader stops too.
bool untangle_page_tree(Document& doc);

}  // namespace vellumo::pdf
