// The office library: a folder whose PDF files, at any depth, are the office's
// shared documents, with its bookkeeping in the hidden state folder
// ".vellumo-share": "index.json" (ids, paths, versions), "history/{id}.json" (one
// row per version, at most 80), "versions/{id}/{n}.pdf" and "{n}.markup.json" (the
// 20 newest old versions with their markup, or as VersionLimits says) and "saving/{id}.json" (a save in
// progress: who saves which version, written before the document's file is
// replaced and removed after the history row and then the index are written; a scan that
// finds the file changed to that version's size records it as that save).
//
// Every file is written through LibraryDir (library/folder.hpp): relative to the
// opened folder, never through a link, through short random temporary names.
//
// Document ids are "d" and a number; an id that is not 1 to 64 ASCII letters and
// digits names no file and is answered as not found. A damaged history file is
// moved aside ("{id}.json.damaged-{time}") before a new row is written; one that
// cannot be read is left alone and the row is not written.
//
// Ids are "d" and the index counter, which only grows: when the index was damaged
// (moved aside as "index.json.damaged-{time}") or another folder was chosen, the
// counter starts above the ids named by the history and versions folders and above
// the floor the engine hands in, so an id never names two documents of one office.
//
// A rescan keeps the entries below a folder it cannot list (a folder that is away
// for a moment must not lose its documents' ids and history), skips the whole scan
// when the library folder itself is gone or unreadable, and skips names that are
// not UTF-8 with a log line.
//
// Failures are thrown as CommandError values.
//
// Not thread-safe: the engine lock guards a Library.
#pragma once

#include "forms/record.hpp"
#include "library/folder.hpp"
#include "protocol/command_error.hpp"
#include "protocol/rows.hpp"
#include "records/library.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo::share {

inline constexpr std::size_t kHistoryRowsKept = 80;
inline constexpr std::size_t kOldVersionsKept = 20;

// How many old versions of each document are kept: the newest `versions` of them,
// and of those only as many of the newest as fit in `bytes` (their PDF and markup
// files together) when a byte limit is set.
struct VersionLimits {
    std::size_t versions = kOldVersionsKept;
    std::optional<std::uint64_t> bytes;
};

struct SaveDetails {
    std::string kind;  // "save", "check_in", "restore"
    std::optional<std::uint64_t> restored_from;
    std::optional<std::vector<FreeValue>> markup;  // the outgoing version's markup
};

// The errors of the library (kind, message key, text):
//   not found "share.library.missing" {folder}  "the library folder {} is not there"
//   not found "share.library.notFound"          "that document is no longer in the office library"
//   invalid   "share.library.notPdf"            "only PDF documents can be put in the office library"
//   stale     "share.library.stale" {when} / "share.library.staleBy" {name, when}
//             "{name or someone} saved a newer version of this document — save a copy
//             instead, or reopen it from the office library"
//   not found "share.history.gone" {version}    "version {} is no longer kept"
//   internal  "share.err.internal" {detail}     "the library could not be read or written: {}"
CommandError document_not_found_error();
CommandError library_io_error(std::string_view detail);
// The same for a system error; a full disk (or quota) is its own error:
//   internal  "share.library.diskFull"          "the disk that holds the office library
//             is full — make room on it, then try again"
CommandError library_io_error(const std::error_code& code);
CommandError library_missing_error(const std::filesystem::path& folder);
// None for PDF data ("%PDF-" starting at an offset from 0 to 1019).
std::optional<CommandError> not_pdf_error(std::span<const std::uint8_t> bytes);

// RFC 3339 UTC with whole seconds ("2025-03-04T09:15:02Z"); milliseconds are
// floored, so -1 is 1969-12-31T23:59:59Z. None outside the years 0 to 9999.
std::optional<std::string> time_text_from_ms(std::int64_t ms);
std::string now_text();

DocumentRow document_row_from_entry(const std::string& id, const Entry& entry);
inline constexpr std::size_t kDocumentIdLimit = 64;
bool is_file_safe_document_id(std::string_view id);

// add_document's file name from a caller's name (".pdf" added, unsafe characters
// "_", leading dots dropped, "Document" when nothing is left), cut at a code-point
// boundary so that it, with a numbering " (n)", fits in `name_max` bytes.
std::string library_file_name(std::string_view name, std::size_t name_max = 255);
// A version number of a name part: digits after an optional "+", fitting in 64 bits.
std::optional<std::uint64_t> version_number(std::string_view part);

class Library {
public:
    // Opens the folder and rescans it. `id_floor`: ids at or below it are not handed
    // out (the engine's high-water mark of earlier folders).
    static Library open(const std::filesystem::path& folder, std::uint64_t id_floor = 0);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path state_dir() const { return folder_ / ".vellumo-share"; }
    const Index& index() const { return index_; }
    // The highest id number handed out so far.
    std::uint64_t high_water() const { return index_.next; }

    // Brings the index in line with the folder; true when it changed. Throws the
    // index write's failure after changing the index in memory (the change is still
    // reported by take_disk_change()).
    bool rescan();
    // The same, unless a rescan ran less than `fresh` ago (then false).
    bool rescan_unless_recent(std::chrono::milliseconds fresh);
    // The clock that times rescans (the steady clock unless set).
    void set_clock(std::function<std::chrono::steady_clock::time_point()> clock) { clock_ = std::move(clock); }
    // True once after a rescan changed the index (whoever ran it), so that the
    // change is announced even when the rescan ran inside a save.
    bool take_disk_change();

    std::vector<DocumentRow> document_rows() const;
    DocumentRow find_entry(const std::string& id) const;

    DocumentRow add_document(std::string_view name, std::span<const std::uint8_t> bytes, const std::string& by);
    std::pair<DocumentRow, Bytes> read_document(const std::string& id) const;
    DocumentRow save_document_version(const std::string& id, std::uint64_t base_version,
                                      std::span<const std::uint8_t> bytes, const std::string& by,
                                      const SaveDetails& details);

    std::vector<HistoryEntry> list_history_rows(const std::string& id) const;
    Bytes open_old_version(const std::string& id, std::uint64_t version) const;
    std::optional<std::vector<FreeValue>> read_version_markup(const std::string& id, std::uint64_t version) const;

    // The old versions kept per document from the next save on (see VersionLimits).
    void set_version_limits(VersionLimits limits) { limits_ = limits; }
    const VersionLimits& version_limits() const { return limits_; }

    // The stored rows of a document's history (empty when missing or damaged).
    std::vector<HistoryEntry> read_history(const std::string& id) const;

private:
    Library(std::filesystem::path folder, LibraryDir root) : folder_(std::move(folder)), root_(std::move(root)) {}
    LibraryDir state(bool create) const;
    void save_index() const;
    void append_history(const std::string& id, HistoryEntry entry) const;
    // The rows a rescan found, written with the history folder opened once and
    // flushed once.
    void append_histories(std::vector<std::pair<std::string, HistoryEntry>> rows) const;
    void prune_old_versions(const LibraryDir& versions) const;
    const Entry& entry_of(const std::string& id) const;

    std::filesystem::path folder_;
    LibraryDir root_;
    Index index_;
    std::optional<std::chrono::steady_clock::time_point> last_scan_;
    std::function<std::chrono::steady_clock::time_point()> clock_;
    bool disk_change_ = false;
    VersionLimits limits_;
};

}  // namespace vellumo::share
