// Every holder of embedded files, in one walk: the name dictionary's
// EmbeddedFiles tree, every associated-files array (AF: on the catalog, a
// page, an annotation or any other dictionary, written in place or as an
// object of its own) and file attachment annotations (FS). Readers (the
// security scan) and removers (the compressor's Remove Attachments) go
// through it, so a file held in a place one of them forgot cannot stay; so
// does the sanitiser, which keeps the program's own pictures.
//
// A file is its stored stream (the file specification's EF entry): one file
// named from two holders counts once. A specification without a stored file
// (a link to a file elsewhere) is no embedded file, but a file attachment
// annotation without one is still an attachment (each annotation once).
#pragma once

#include "pdf/document.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellumo::pdf {

struct EmbeddedFile {
    // The name tree's key when the tree holds it, else the file name the
    // file specification gives (UF, else F); raw string bytes.
    std::string name;
    Object spec;      // the file specification (the annotation, for one without a stored file)
    ObjectId stream;  // the stored file (the annotation, for one without)
};

struct EmbeddedFiles {
    std::vector<EmbeddedFile> files;  // each stored file once, in walk order
    bool tree = false;                // the name dictionary has an EmbeddedFiles entry
    std::size_t tree_files = 0;       // the files of `files` the tree holds (the first ones)
    bool complete = true;             // its tree was read within the node budget
};

EmbeddedFiles embedded_files(const Document& doc);

// Answers true for a file that stays.
using KeepFile = std::function<bool(const EmbeddedFile&)>;

// Takes every holder of a file `keep` does not answer true for away: its
// entry of the EmbeddedFiles tree (the tree goes when none stays), its
// entries of every AF array (the array goes when none stays), the file
// attachment annotations holding it (off the pages, and their FS wherever
// they are) and its specification's stored file. Answers the files removed
// (and 1 for a tree that held none of them).
std::uint64_t remove_embedded_files(Document& doc, const KeepFile& keep = {});

}  // namespace vellumo::pdf
