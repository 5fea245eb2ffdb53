// The optimiser's clean-up passes. Each removes dictionary entries only (the
// objects nothing names any more go when the document is written) and appends
// its log entry when it removed something. None fails. Any thread; one
// document per thread.
#pragma once

#include "compress/report.hpp"
#include "pdf/document.hpp"

#include <set>
#include <vector>

namespace vellumo::compress {

using pdf::Document;
using pdf::Object;
using pdf::ObjectId;

// Info from the trailer, Metadata from the catalog: "removed_metadata" when either was there.
void remove_metadata(Document& doc, std::vector<LogEntry>& log);
// Thumb from every page: "removed_thumbnails" with the pages that lost one.
void remove_thumbnails(Document& doc, std::vector<LogEntry>& log);
// The JavaScript name tree (counts 1), AA of every dictionary object (and of
// annotations written in place), A or OpenAction naming a Launch, ImportData,
// SubmitForm or JavaScript action, and such actions wherever they hang in the
// Next chains of the actions that stay (each replaced by the actions after
// it): "removed_scripts" with the entries and chained actions removed. Chains
// are read with a visited set and a budget; a chain past it is cut off there.
void remove_scripts(Document& doc, std::vector<LogEntry>& log);
// Every holder of embedded files (pdf/embedded_files.hpp: the EmbeddedFiles
// tree, AF arrays, FileAttachment annotations): "removed_attachments" with
// the files removed, each once.
void remove_attachments(Document& doc, std::vector<LogEntry>& log);
// StructTreeRoot and MarkInfo from the catalog, StructParents and StructParent
// from every dictionary object: "removed_tags" when StructTreeRoot was there.
void remove_tags(Document& doc, std::vector<LogEntry>& log);
// PieceInfo from every dictionary and stream: "removed_private" with the count.
void remove_private_data(Document& doc, std::vector<LogEntry>& log);

// The identifiers among `ids` whose objects are script actions: dictionaries
// (not streams) whose S is Launch, ImportData, SubmitForm or JavaScript.
std::set<ObjectId> collect_script_actions(const Document& doc, const std::vector<ObjectId>& ids);

}  // namespace vellumo::compress
