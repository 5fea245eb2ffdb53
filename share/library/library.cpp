/*
 * Keeps an index of the PDF files below one folder, giving each an id, a version number and a
 * history. The folder itself is the authority: rescan() compares a fresh listing with the index in
 * memory and turns differences into new, changed or dropped entries. Adds and saves write in a
 * fixed order (journal, document file, history row, index, journal removal), so that a scan after
 * a stop can finish what was begun. State lives under ".vellumo-share" as index.json, "history",
 * "versions" and "saving". Failures a caller should see leave as CommandError; lost history rows
 * are only logged.
 */
#include "library/library.hpp"

#include "platform/text.hpp"
#include "text/conversions.hpp"
#include "text/orderings.hpp"

#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <set>
#include <system_error>

namespace vellumo::share {

namespace fs = std::filesystem;

namespace {

// The library root is depth 0. A folder met at depth 256 is not entered but reported as
// unreadable, which bounds the recursion and keeps the index entries below that folder.
constexpr int kScanDepth = 256;
// The state folder is the host's own bookkeeping: private, like the office's other files.
constexpr mode_t kStateFolderMode = 0700;
constexpr mode_t kStateFileMode = 0600;

// The span only points into `s`. A temporary string may be passed inside the call that uses the
// span, since it lives until the end of that full expression, but the span must not be stored
// beyond it.
std::span<const std::uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The file name part of an id: the id itself, which must be 1 to 64 ASCII letters
// and digits, so two ids never share a file and no id reaches another path.
const std::string& key_of(const std::string& id) {
    // A malformed id gets the same answer as an unknown one. The returned reference is the
    // caller's own argument, so it lives no longer than that.
    if (!is_file_safe_document_id(id)) throw document_not_found_error();
    return id;
}

// Declared ahead because load_history reports through it before its definition.
void log_line(const std::string& text);

// A save or an add in progress, written to "saving/{id}.json" before the document's
// file is written and removed once the history and then the index know of it: a host
// killed in between finds it at its next scan, so the version is the person's save
// (or add) and not a change on disk, or a file found, by nobody.
struct SaveJournal {
    // The version that the write will produce, not the one it replaces: 4 when version 3 is being
    // saved, 1 for an add.
    std::uint64_t version = 0;
    std::string by;
    // Becomes the kind of the recovered history row, so it must be what the uninterrupted save or
    // add would have recorded, such as "added".
    std::string kind;
    std::optional<std::uint64_t> restored_from;
    // Byte count of the new content. The scan accepts the journal only if the file on disk has
    // this size, which tells a finished write from one that did not reach the file.
    std::uint64_t size = 0;
    std::optional<std::string> path;  // an add's new file, which no index entry names yet
};

// `restored_from` is written even when empty, as null, while `path` is left out for a save.
// read_journal depends on this: it requires each key but `path`.
std::string journal_text(const SaveJournal& j) {
    nlohmann::json o{{"version", j.version}, {"by", j.by}, {"kind", j.kind}, {"size", j.size}};
    o["restored_from"] = j.restored_from ? nlohmann::json(*j.restored_from) : nlohmann::json(nullptr);
    if (j.path) o["path"] = *j.path;
    return o.dump();
}

// None stands for a missing, unreadable or malformed journal alike. A missing key or a wrong type
// makes the JSON library throw, and the handler below drops the whole journal rather than use half
// of it.
std::optional<SaveJournal> read_journal(const LibraryDir& saving, const std::string& name) {
    try {
        const auto bytes = saving.read_file(name);
        if (!bytes) return std::nullopt;
        const auto o = nlohmann::json::parse(bytes->begin(), bytes->end());
        SaveJournal j;
        j.version = o.at("version").get<std::uint64_t>();
        j.by = o.at("by").get<std::string>();
        j.kind = o.at("kind").get<std::string>();
        if (!o.at("restored_from").is_null()) j.restored_from = o.at("restored_from").get<std::uint64_t>();
        j.size = o.at("size").get<std::uint64_t>();
        if (o.contains("path")) j.path = o.at("path").get<std::string>();
        return j;
    } catch (const std::exception&) {
        return std::nullopt;  // damaged or unreadable: the change stays a change on disk
    }
}

// Room kept after a cut name for the numbering " (n)" of a name that is taken.
constexpr std::size_t kNumberingRoom = 24;

// A history file's rows: none when it is missing. A damaged file is moved aside
// ("{name}.damaged-{time}") so that the next write does not destroy it; a file that
// cannot be read throws, so that nothing is written over it (a link is no file of
// ours: it is replaced).
std::vector<HistoryEntry> load_history(const LibraryDir& history, const std::string& name) {
    // Reading and parsing have separate handlers because their failures differ: a read error must
    // stop the caller from writing, while text that does not parse is renamed away and the history
    // starts afresh.
    std::optional<Bytes> text;
    try {
        text = history.read_file(name);
    } catch (const std::system_error& e) {
        // A link planted in our private folder is not ours: it is replaced, never followed.
        if (e.code().value() != ELOOP) throw;
        log_line("history file " + name + " is a link; it is replaced");
        return {};
    }
    if (!text) return {};
    try {
        return deserialize_history(std::string(text->begin(), text->end()));
    } catch (const FormError& e) {
        // The seconds in the name keep an earlier damaged copy from being replaced by a later one.
        // The new name no longer ends in ".json", so it is not taken for a history file.
        const std::string aside = name + ".damaged-" + std::to_string(std::time(nullptr));
        history.rename(name, aside);
        log_line("history file " + name + " is damaged (" + e.what() + "); it was moved to " + aside);
        return {};
    }
}

void log_line(const std::string& text) {
    std::cerr << "vellumo: library: " << text << "\n";
}

// What the scan learns of one PDF. These two values are all that rescan() compares to decide
// whether a document changed; the content is not read.
struct FoundFile {
    std::uint64_t size = 0;
    std::int64_t mtime_ms = 0;
};

// Letter case is ignored, so "Plan.PDF" counts. The cast to unsigned char is needed because
// tolower is undefined for negative values, which bytes of UTF-8 text can be where char is signed.
bool ends_with_pdf(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".pdf";
}

// Fills `found` with PDF paths relative to the root, written with "/" ("A/B/c.pdf"). Whatever
// could not be looked at goes to `unreadable` instead, so that the caller can tell "gone" from
// "not seen". An empty string there means the root itself could not be listed.
void scan(const LibraryDir& dir, const std::string& prefix, int depth, std::map<std::string, FoundFile>& found,
          std::vector<std::string>& unreadable) {
    std::vector<FolderEntry> entries;
    try {
        entries = dir.list();
    } catch (const std::exception&) {
        unreadable.push_back(prefix);
        return;
    }
    for (const FolderEntry& e : entries) {
        // Hidden names are passed over, which keeps the scan out of the state folder and away from
        // temporary files of writes in progress.
        if (e.name.starts_with(".")) continue;
        const std::string rel = prefix.empty() ? e.name : prefix + "/" + e.name;
        if (!platform::is_valid_utf8(e.name)) {
            log_line("skipped a name that is not UTF-8 in \"" + (prefix.empty() ? std::string(".") : prefix) + "\"");
            continue;
        }
        switch (e.type) {
            case FolderEntry::Type::Link:
                // A link is neither followed nor reported as unreadable, so a document replaced by
                // a link drops out of the index.
                break;
            case FolderEntry::Type::Folder:
                if (depth >= kScanDepth) {
                    unreadable.push_back(rel);
                    break;
                }
                try {
                    // A listing failure inside the subfolder is recorded by the nested call
                    // itself; the handler here is for a subfolder that cannot be opened.
                    scan(dir.sub(e.name, false), rel, depth + 1, found, unreadable);
                } catch (const std::exception&) {
                    unreadable.push_back(rel);
                }
                break;
            case FolderEntry::Type::File:
                if (ends_with_pdf(e.name)) found[rel] = FoundFile{e.size, e.mtime_ms};
                break;
            case FolderEntry::Type::Other:
                // Metadata that could not be read: keep whatever the index says of it.
                if (ends_with_pdf(e.name)) unreadable.push_back(rel);
                break;
        }
    }
}

// True when `path` is one of the prefixes or lies below one. The test for "/" keeps whole names
// apart: "A" covers "A/x.pdf" but not "AB/x.pdf". An empty prefix is the root and covers
// everything.
bool under_any(const std::string& path, const std::vector<std::string>& prefixes) {
    for (const std::string& p : prefixes) {
        if (p.empty() || path == p) return true;
        if (path.size() > p.size() && path.compare(0, p.size(), p) == 0 && path[p.size()] == '/') return true;
    }
    return false;
}

// Splits at the last slash: "A/B/c.pdf" gives "A/B" and "c.pdf", and a file in the root gives an
// empty folder.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// Only A to Z are changed, so the bytes of multi-byte UTF-8 characters stay as they are.
std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The number of a "d{digits}" name (ids of this library), or none.
std::optional<std::uint64_t> id_number(std::string_view name) {
    if (name.size() < 2 || name[0] != 'd') return std::nullopt;
    const std::string_view digits = name.substr(1);
    // version_number() would accept a leading "+", so the digits are checked first: "d12" gives
    // 12, while "d+12" and "d" give none.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return version_number(digits);
}

// Old version files: "{n}.pdf" and "{n}.markup.json" only.
std::optional<std::uint64_t> kept_version_file(std::string_view name) {
    for (std::string_view suffix : {std::string_view(".pdf"), std::string_view(".markup.json")}) {
        if (name.size() > suffix.size() && name.ends_with(suffix))
            return version_number(name.substr(0, name.size() - suffix.size()));
    }
    return std::nullopt;
}

std::string version_pdf(std::uint64_t v) {
    return std::to_string(v) + ".pdf";
}
std::string version_markup(std::uint64_t v) {
    return std::to_string(v) + ".markup.json";
}

}  // namespace

CommandError document_not_found_error() {
    return CommandError{CommandError::Kind::NotFound,
                        said("share.library.notFound"),
                        "that document is no longer in the office library",
                        {}};
}

CommandError library_io_error(std::string_view detail) {
    return internal_command_error("the library could not be read or written: " + std::string(detail));
}

CommandError library_io_error(const std::error_code& code) {
    // A full disk and an exhausted quota get their own message because the person can act on them;
    // other codes pass on the system's text.
    if (code.value() == ENOSPC || code.value() == EDQUOT)
        return CommandError{CommandError::Kind::Internal,
                            said("share.library.diskFull"),
                            "the disk that holds the office library is full \u2014 make room on it, then try again",
                            {}};
    return library_io_error(code.message());
}

CommandError library_missing_error(const fs::path& folder) {
    const std::string shown = folder.string();
    return CommandError{CommandError::Kind::NotFound,
                        said_with_str(said("share.library.missing"), "folder", shown),
                        "the library folder " + shown + " is not there",
                        {}};
}

// Returns none when the bytes look like a PDF. The marker may stand anywhere wholly within the
// first 1024 bytes, so it can start at offset 1019 at the latest; shorter input is searched to its
// end, and fewer than 5 bytes are refused.
std::optional<CommandError> not_pdf_error(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view magic = "%PDF-";
    const std::size_t limit = std::min<std::size_t>(bytes.size(), 1024);
    if (limit >= magic.size()) {
        for (std::size_t i = 0; i + magic.size() <= limit; ++i)
            if (std::memcmp(bytes.data() + i, magic.data(), magic.size()) == 0) return std::nullopt;
    }
    return CommandError{CommandError::Kind::Invalid,
                        said("share.library.notPdf"),
                        "only PDF documents can be put in the office library",
                        {}};
}

std::optional<std::string> time_text_from_ms(std::int64_t ms) {
    std::int64_t secs = ms / 1000;
    // Division rounds toward zero, so times before 1970 need one second less: -1 ms gives 0
    // seconds with remainder -1, corrected to -1, which is 1969-12-31T23:59:59Z.
    if (ms % 1000 < 0) --secs;
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) return std::nullopt;
    const long long year = static_cast<long long>(tm.tm_year) + 1900;
    // The text has exactly four year digits; a year that does not fit gives none instead of a
    // longer or signed text.
    if (year < 0 || year > 9999) return std::nullopt;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ", year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return std::string(buf);
}

std::string now_text() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return time_text_from_ms(ms).value_or("1970-01-01T00:00:00Z");
}

// Builds the row shown to callers from an index entry. The folder and name are derived from the
// one stored path, and `modified` stays empty when the file's time cannot be written as text.
DocumentRow document_row_from_entry(const std::string& id, const Entry& entry) {
    DocumentRow row;
    row.id = id;
    auto [folder, name] = split_path(entry.path);
    row.folder = std::move(folder);
    row.name = std::move(name);
    row.size = entry.size;
    row.modified = time_text_from_ms(entry.mtime_ms);
    row.version = entry.version;
    row.updated_by = entry.updated_by;
    return row;
}

bool is_file_safe_document_id(std::string_view id) {
    return !id.empty() && id.size() <= kDocumentIdLimit &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Makes a file name for the library root from whatever name the caller supplies. Both slash kinds
// are cut at, so a path such as "C:\docs\plan.pdf" leaves only its last part. The result has a
// ".pdf" ending, keeping the given letter case if there was one, and leaves room for numbering.
std::string library_file_name(std::string_view given, std::size_t name_max) {
    const auto cut = given.find_last_of("/\\");
    std::string name(cut == std::string_view::npos ? given : given.substr(cut + 1));
    name = replace_unsafe_file_chars(name);
    // Dots and blanks in turn until neither leads: a name left beginning with "."
    // would be a hidden file, which no scan takes for a document.
    for (std::string before; before != name;) {
        before = name;
        // Trimming may uncover a dot and removing dots may uncover a blank, as in ". .plan", so
        // the loop runs until a pass changes nothing.
        name = trim_whitespace(name);
        const auto first = name.find_first_not_of('.');
        name = first == std::string::npos ? std::string() : name.substr(first);
    }
    // Reached for input such as ".." or blanks, where nothing remains after the stripping.
    if (name.empty()) name = "Document";
    std::string ext = ".pdf";
    if (ends_with_pdf(name)) {
        ext = name.substr(name.size() - 4);
        name.resize(name.size() - 4);
        if (name.empty()) name = "Document";
    }
    // Cut to what the file system takes, with room for ".pdf" and the numbering, at
    // a code-point boundary (the name is UTF-8).
    const std::size_t room = name_max > kNumberingRoom + 4 + 1 ? name_max - kNumberingRoom - 4 : 1;
    if (name.size() > room) {
        // If the byte at the cut is a UTF-8 continuation byte (10xxxxxx), the cut moves back to
        // the start of that character, which is then dropped whole.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
        name = trim_whitespace(name);
        if (name.empty()) name = "Document";
    }
    return name + ext;
}

// Parses a whole decimal number; one leading "+" and leading zeros are accepted, so "+7" and "007"
// both give 7. Empty text, any other character or a value beyond 64 bits gives none.
std::optional<std::uint64_t> version_number(std::string_view part) {
    if (!part.empty() && part[0] == '+') part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so nothing wraps. At 1844674407370955161 a further digit 5
        // gives exactly the largest 64-bit value and passes, while a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Loads the index, works out which id numbers are taken, then scans, so the returned object
// already matches the folder. `id_floor` is the highest id number the caller knows to be used. A
// library without a state folder starts with an empty index.
Library Library::open(const fs::path& folder, std::uint64_t id_floor) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw library_missing_error(folder);
    LibraryDir root = [&] {
        try {
            return LibraryDir::open_path(folder);
        } catch (const std::system_error&) {
            throw library_missing_error(folder);
        }
    }();
    Library lib(folder, std::move(root));
    std::uint64_t floor = id_floor;
    try {
        LibraryDir st = lib.state(false);
        try {
            if (auto text = st.read_file("index.json")) {
                try {
                    lib.index_ = deserialize_index(std::string(text->begin(), text->end()));
                } catch (const FormError& e) {
                    // The index in memory stays empty after this, so the scan below gives the
                    // files new ids. They start above the floor, so they do not pick up the
                    // history of earlier documents.
                    const std::string aside = "index.json.damaged-" + std::to_string(std::time(nullptr));
                    st.rename("index.json", aside);
                    log_line("index.json is damaged (" + std::string(e.what()) + "); it was moved to " + aside);
                }
            }
        } catch (const std::system_error& e) {
            log_line(std::string("index.json could not be read: ") + e.what());
        }
        // Ids named by the history and versions folders stay taken.
        for (const char* sub : {"history", "versions"}) {
            try {
                for (const FolderEntry& e : st.sub(sub, false).list()) {
                    // "d9.json" in history and the folder "d9" in versions both yield 9.
                    std::string_view name = e.name;
                    if (name.ends_with(".json")) name.remove_suffix(5);
                    if (auto n = id_number(name)) floor = std::max(floor, *n);
                }
            } catch (const std::system_error&) {
            }
        }
    } catch (const std::system_error& e) {
        // A link in place of the state folder ends the opening. Other errors, such as a folder
        // that does not exist yet, are passed over, and the folder is made at the first write.
        if (e.code().value() == ELOOP) throw library_io_error("the state folder .vellumo-share is a link");
    }
    // `next` holds the highest number handed out, not the next free one. With a stored 4 and a
    // history file for d9 it becomes 9, and the next new document is d10.
    lib.index_.next = std::max(lib.index_.next, floor);
    lib.rescan();
    // What the first scan found is the starting state, so it is not announced as a change made
    // while the library was open.
    lib.disk_change_ = false;
    return lib;
}

// The folder is opened anew at each call rather than kept. With `create` false a missing folder
// throws, which readers take as "nothing stored yet".
LibraryDir Library::state(bool create) const {
    return root_.sub(".vellumo-share", create, kStateFolderMode);
}

// Writes the whole index, not a difference, so one later success also stores changes whose own
// write had failed. Failures leave as CommandError, which add and save catch and log.
void Library::save_index() const {
    std::string text;
    try {
        text = serialize_index(index_);
    } catch (const std::exception& e) {
        throw internal_command_error(e.what());
    }
    try {
        state(true).write_file("index.json", as_bytes(text), kStateFileMode);
    } catch (const std::system_error& e) {
        throw library_io_error(e.code());
    }
}

// Brings the index in line with the folder and returns whether anything changed. First it drops
// entries whose files are gone, then it walks the found files: a known path with another size or
// time gets a new version, an unknown path a new entry. Documents are matched by path, so a file
// renamed from outside loses its id and comes back as a new document.
bool Library::rescan() {
    // Set before the folder is looked at, so a scan that fails also counts as recent for
    // rescan_unless_recent().
    last_scan_ = clock_ ? clock_() : std::chrono::steady_clock::now();
    struct stat st {};
    // A deleted folder can still be open through its descriptor; a link count of zero reveals it.
    // Returning here keeps the index instead of treating each document as removed.
    if (::fstat(root_.fd(), &st) != 0 || st.st_nlink == 0) return false;  // the folder is gone
    std::map<std::string, FoundFile> found;
    std::vector<std::string> unreadable;
    scan(root_, "", 0, found, unreadable);
    // With the root itself unlisted, nothing is known about any file, so the index is left
    // untouched.
    if (std::find(unreadable.begin(), unreadable.end(), std::string()) != unreadable.end()) return false;

    bool changed = false;
    for (auto it = index_.docs.begin(); it != index_.docs.end();) {
        // A missing file counts as deleted only if its place could be read. When folder "A" is
        // unreadable, "A/x.pdf" keeps its entry, id and version.
        if (!found.contains(it->second.path) && !under_any(it->second.path, unreadable)) {
            it = index_.docs.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // Built after the removals, so it holds only entries that stay, and a path found below is
    // matched against current ids.
    std::map<std::string, std::string> by_path;
    for (const auto& [id, e] : index_.docs) by_path[e.path] = id;
    // Saves that a stop cut short between the document's file and the index.
    std::optional<LibraryDir> saving;
    std::vector<std::string> journals;
    try {
        saving = state(false).sub("saving", false);
        for (const FolderEntry& f : saving->list())
            if (f.type == FolderEntry::Type::File && f.name.ends_with(".json")) journals.push_back(f.name);
    } catch (const std::system_error&) {
        saving.reset();  // none yet
    }
    std::vector<std::pair<std::string, HistoryEntry>> rows;
    for (const auto& [path, f] : found) {
        if (auto hit = by_path.find(path); hit != by_path.end()) {
            Entry& e = index_.docs[hit->second];
            // Unchanged size and time mean the same content. Adds and saves store the values read
            // back after their own write, so that they are not counted again here.
            if (e.size == f.size && e.mtime_ms == f.mtime_ms) continue;
            std::optional<SaveJournal> journal;
            if (saving && is_file_safe_document_id(hit->second) &&
                std::find(journals.begin(), journals.end(), hit->second + ".json") != journals.end())
                journal = read_journal(*saving, hit->second + ".json");
            // The journal must describe exactly the next version and the size now on disk. With
            // the index at 3, a journal for 4 with a matching size is the interrupted save;
            // otherwise the change is recorded as "disk", with no name.
            if (journal && (journal->version != e.version + 1 || journal->size != f.size)) journal.reset();
            e.size = f.size;
            e.mtime_ms = f.mtime_ms;
            e.version += 1;
            e.updated_by = journal ? std::optional<std::string>(journal->by) : std::nullopt;
            e.updated_at = now_text();
            changed = true;
            if (journal)
                rows.emplace_back(hit->second, HistoryEntry{e.version, journal->by, now_text(), f.size, journal->kind,
                                                            journal->restored_from});
            else
                rows.emplace_back(hit->second, HistoryEntry{e.version, std::nullopt, now_text(), f.size, "disk"});
        } else {
            // An add cut short: its journal names the file, its id and who added it.
            std::optional<std::pair<std::string, SaveJournal>> add;
            if (saving)
                for (const std::string& name : journals) {
                    const std::string id = name.substr(0, name.size() - 5);
                    // Journals of documents already indexed belong to saves or to adds that
                    // reached the index, so they cannot explain an unknown file.
                    if (!id_number(id) || index_.docs.contains(id)) continue;
                    auto journal = read_journal(*saving, name);
                    if (journal && journal->path == path && journal->version == 1 && journal->size == f.size) {
                        add.emplace(id, std::move(*journal));
                        break;
                    }
                }
            changed = true;
            if (add) {
                const auto& [id, journal] = *add;
                // The id comes from the journal, not from the counter, so the counter is raised to
                // it; otherwise a later document could be given the same id.
                index_.next = std::max(index_.next, *id_number(id));
                index_.docs[id] = Entry{path, 1, journal.by, now_text(), f.size, f.mtime_ms};
                rows.emplace_back(id, HistoryEntry{1, journal.by, now_text(), f.size, journal.kind});
                continue;
            }
            // `found` is ordered by path, so several new files get their numbers in path order.
            index_.next += 1;
            const std::string id = "d" + std::to_string(index_.next);
            index_.docs[id] = Entry{path, 1, std::nullopt, std::nullopt, f.size, f.mtime_ms};
            rows.emplace_back(id, HistoryEntry{1, std::nullopt, time_text_from_ms(f.mtime_ms), f.size, "found"});
        }
    }
    if (changed) {
        disk_change_ = true;
        // Rows go before the index, as in a save. If save_index() throws, the journals below are
        // not removed.
        append_histories(std::move(rows));
        save_index();
    }
    // Every journal has now been used or was of a save that never reached its file.
    if (saving)
        for (const std::string& name : journals) saving->remove(name);
    return changed;
}

// Returns false both when the last scan is younger than `fresh` and when a scan finds nothing new.
// The first call scans whatever `fresh` is, unless a scan already took place.
bool Library::rescan_unless_recent(std::chrono::milliseconds fresh) {
    const auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
    if (last_scan_ && now - *last_scan_ < fresh) return false;
    return rescan();
}

// Reading clears the flag, so each change is reported to one caller only.
bool Library::take_disk_change() {
    return std::exchange(disk_change_, false);
}

std::vector<DocumentRow> Library::document_rows() const {
    std::vector<DocumentRow> rows;
    rows.reserve(index_.docs.size());
    for (const auto& [id, e] : index_.docs) rows.push_back(document_row_from_entry(id, e));
    sort_document_rows(rows);
    return rows;
}

// The reference points into the index and must not be held across a rescan(), which may erase the
// entry.
const Entry& Library::entry_of(const std::string& id) const {
    const auto it = index_.docs.find(id);
    if (it == index_.docs.end()) throw document_not_found_error();
    return it->second;
}

DocumentRow Library::find_entry(const std::string& id) const {
    return document_row_from_entry(id, entry_of(id));
}

// Puts a new document in the library root under a free name and returns its row. The id is formed
// from the next number at the start, but the counter moves only once the file is there, so a
// failed add uses up no number.
DocumentRow Library::add_document(std::string_view given, std::span<const std::uint8_t> bytes, const std::string& by) {
    if (auto e = not_pdf_error(bytes)) throw *e;
    const std::string file = library_file_name(given, root_.name_max());
    const auto dot = file.rfind('.');
    const std::string stem = file.substr(0, dot);
    const std::string ext = file.substr(dot);
    std::set<std::string> indexed;
    // Compared without regard to ASCII case, so adding "plan.pdf" beside "Plan.pdf" gives "plan
    // (2).pdf" even where the file system would allow both.
    for (const auto& [id, e] : index_.docs) indexed.insert(ascii_lower(e.path));
    std::string candidate = file;
    const std::string id = "d" + std::to_string(index_.next + 1);
    const std::string key = key_of(id);
    // Only "that name is taken" moves on to the next number; any other failure ends
    // the add with its own text. Each name tried is journaled before its file is
    // written, so that a stop after the file leaves an add by `by`, not a file found.
    try {
        const LibraryDir saving = state(true).sub("saving", true, kStateFolderMode);
        for (std::uint64_t n = 2;; ++n) {
            // The index catches names differing only in case; the check on disk catches what the
            // index does not hold, such as a folder of that name.
            if (!indexed.contains(ascii_lower(candidate)) && !root_.exists(candidate)) {
                saving.write_file(
                    key + ".json",
                    as_bytes(journal_text(SaveJournal{1, by, "added", std::nullopt, bytes.size(), candidate})),
                    kStateFileMode);
                // False means the name was taken after the check above. The loop then tries the
                // next one, and its journal replaces this one because both use the same id.
                if (root_.write_new_file(candidate, bytes)) break;
            }
            candidate = stem + " (" + std::to_string(n) + ")" + ext;
        }
    } catch (const std::system_error& e) {
        // The add has failed, so its journal is withdrawn as far as possible. An error in doing so
        // is dropped in order to report the original one.
        try {
            state(false).sub("saving", false).remove(key + ".json");
        } catch (const std::system_error&) {
        }
        throw library_io_error(e.code());
    }
    // Size and time are read back from the file because the next scan compares against them;
    // values taken from elsewhere could make the add look like a change on disk.
    const auto meta = root_.stat(candidate);
    if (!meta) throw library_io_error("vanished");
    index_.next += 1;
    index_.docs[id] = Entry{candidate, 1, by, now_text(), meta->size, meta->mtime_ms};
    // As for a save: the row first, then the index, then the journal goes.
    append_history(id, HistoryEntry{1, by, now_text(), meta->size, "added"});
    try {
        save_index();
    } catch (const CommandError& e) {
        // The document is in the folder and in the index in memory: the next index
        // write stores it, so the add is answered as done.
        log_line("index.json could not be written after adding a document: " + e.message);
    }
    try {
        state(false).sub("saving", false).remove(key + ".json");
    } catch (const std::system_error&) {
    }
    return find_entry(id);
}

std::pair<DocumentRow, Bytes> Library::read_document(const std::string& id) const {
    const Entry& e = entry_of(id);
    const auto [folder, name] = split_path(e.path);
    try {
        auto bytes = root_.walk(folder, false).read_file(name);
        // This is a CommandError, so it passes the handler below, which translates system errors
        // only. A missing folder on the way arrives there as ENOENT and gets the same answer.
        if (!bytes) throw document_not_found_error();
        return {find_entry(id), std::move(*bytes)};
    } catch (const std::system_error& err) {
        if (err.code().value() == ENOENT) throw document_not_found_error();
        throw library_io_error(err.code());
    }
}

// Replaces a document's content if the caller worked from the current version, keeping the old
// content under "versions". Saving over version 3 stores "3.pdf" (and "3.markup.json" if markup is
// given), journals version 4, writes the file and moves the entry to 4.
DocumentRow Library::save_document_version(const std::string& id, std::uint64_t base_version,
                                           std::span<const std::uint8_t> bytes, const std::string& by,
                                           const SaveDetails& details) {
    if (auto e = not_pdf_error(bytes)) throw *e;
    // The scan comes before the version check so that an edit made directly on disk counts. If the
    // caller has 3 and the file was changed outside, the entry becomes 4 here and the save is
    // refused as stale.
    rescan();
    // A copy, so that the old path and version stay available while the map entry is changed
    // below.
    const Entry current = entry_of(id);
    const std::uint64_t w = current.version;
    if (base_version != w) {
        const std::string when = current.updated_at.value_or("");
        Said s =
            current.updated_by
                ? said_with_str(said_with_str(said("share.library.staleBy"), "name", *current.updated_by), "when", when)
                : said_with_str(said("share.library.stale"), "when", when);
        throw CommandError{CommandError::Kind::Stale,
                           std::move(s),
                           current.updated_by.value_or("someone") +
                               " saved a newer version of this document \u2014 save a copy instead, or reopen it "
                               "from the office library",
                           {}};
    }
    const std::string key = key_of(id);
    const auto [folder, name] = split_path(current.path);
    try {
        const LibraryDir versions =
            state(true).sub("versions", true, kStateFolderMode).sub(key, true, kStateFolderMode);
        const LibraryDir home = root_.walk(folder, false);
        // The current file is copied before it is overwritten; a failure thrown here ends the save
        // with the document untouched.
        versions.copy_file_from(home, name, version_pdf(w), kStateFileMode);
        if (details.markup) {
            // Markup is an extra to the kept version: if it cannot be stored, the save goes on.
            try {
                std::string text;
                Writer wr(text);
                Codec<std::vector<FreeValue>>::write(wr, *details.markup);
                versions.write_file(version_markup(w), as_bytes(text), kStateFileMode);
            } catch (const std::exception& e) {
                log_line(std::string("the markup of an old version could not be kept: ") + e.what());
            }
        }
        // Runs after the copy, so the version just kept takes part in the limits as the newest
        // one.
        prune_old_versions(versions);
        state(true)
            .sub("saving", true, kStateFolderMode)
            .write_file(
                key + ".json",
                as_bytes(journal_text(SaveJournal{w + 1, by, details.kind, details.restored_from, bytes.size()})),
                kStateFileMode);
        // From here on the new content is in place. An interruption before this line leaves size
        // and time unchanged, and the next scan discards the journal without making a version.
        home.write_file(name, bytes);
        const auto meta = home.stat(name);
        if (!meta) throw library_io_error("vanished");
        // The entry changes only after the file was written and read back, so an earlier failure
        // leaves the index at the old version.
        Entry& e = index_.docs[id];
        e.version = w + 1;
        e.updated_by = by;
        e.updated_at = now_text();
        e.size = meta->size;
        e.mtime_ms = meta->mtime_ms;
    } catch (const std::system_error& err) {
        if (err.code().value() == ENOENT) throw document_not_found_error();
        throw library_io_error(err.code());
    }
    // The history row goes first: the index never names a version without its row.
    // A stop before the index is written leaves the document's file changed and the
    // journal, from which the next scan makes the same version with the same row.
    const Entry& e = index_.docs[id];
    append_history(id, HistoryEntry{e.version, by, now_text(), e.size, details.kind, details.restored_from});
    // The document is already saved, so a failed index write is logged and not reported as a
    // failed save; the entry in memory is right and the next index write stores it.
    try {
        save_index();
    } catch (const CommandError& err) {
        log_line("index.json could not be written after saving a document: " + err.message);
    }
    try {
        state(false).sub("saving", false).remove(key + ".json");
    } catch (const std::system_error&) {
    }
    return find_entry(id);
}

// For display only: any failure gives an empty list. Unlike load_history it does not move a
// damaged file aside, so reading changes nothing on disk.
std::vector<HistoryEntry> Library::read_history(const std::string& id) const {
    try {
        const auto text = state(false).sub("history", false).read_file(key_of(id) + ".json");
        if (!text) return {};
        return deserialize_history(std::string(text->begin(), text->end()));
    } catch (...) {
        return {};
    }
}

// Adds one row by rewriting the document's whole history file. Failures are logged or dropped,
// because the document itself is already in place when this is called.
void Library::append_history(const std::string& id, HistoryEntry entry) const {
    try {
        const LibraryDir history = state(true).sub("history", true, kStateFolderMode);
        std::vector<HistoryEntry> rows = load_history(history, key_of(id) + ".json");
        // A row of the same version is replaced, so recording a version twice leaves one row.
        std::erase_if(rows, [&](const HistoryEntry& r) { return r.version == entry.version; });
        rows.push_back(std::move(entry));
        // New rows go to the end, so cutting from the front drops the oldest entries.
        if (rows.size() > kHistoryRowsKept) rows.erase(rows.begin(), rows.end() - kHistoryRowsKept);
        const std::string text = serialize_history(rows);
        history.write_file(key_of(id) + ".json", as_bytes(text), kStateFileMode);
    } catch (const std::exception& e) {
        log_line(std::string("a history row could not be written: ") + e.what());
    } catch (const CommandError&) {
    }
}

// The batch form for a scan, which may add rows for many documents at once: the folder is opened
// once and flushed once at the end. Each row has its own handler, so one bad history file does not
// cost the others their rows.
void Library::append_histories(std::vector<std::pair<std::string, HistoryEntry>> rows) const {
    if (rows.empty()) return;
    try {
        const LibraryDir history = state(true).sub("history", true, kStateFolderMode);
        for (auto& [id, entry] : rows) {
            try {
                const std::string name = key_of(id) + ".json";
                // Asked before load_history, which may move a damaged file away. The answer
                // decides below whether the write is flushed.
                const bool existed = history.exists(name);
                std::vector<HistoryEntry> stored = load_history(history, name);
                std::erase_if(stored, [&](const HistoryEntry& r) { return r.version == entry.version; });
                stored.push_back(std::move(entry));
                if (stored.size() > kHistoryRowsKept) stored.erase(stored.begin(), stored.end() - kHistoryRowsKept);
                // A document's first row is written without flushing: a crash can only
                // lose that row, and the listing makes up the same "found" row for a
                // current version without one. Rows added to a file are flushed first.
                history.write_file(name, as_bytes(serialize_history(stored)), kStateFileMode, {}, !existed);
            } catch (const std::exception& e) {
                log_line(std::string("a history row could not be written: ") + e.what());
            } catch (const CommandError&) {
            }
        }
        history.sync();
    } catch (const std::exception& e) {
        log_line(std::string("the history folder could not be written: ") + e.what());
    }
}

// Deletes kept versions beyond the limits on count and total bytes. If the folder cannot be
// listed, nothing is removed.
void Library::prune_old_versions(const LibraryDir& versions) const {
    std::vector<FolderEntry> entries;
    try {
        entries = versions.list();
    } catch (const std::system_error&) {
        return;
    }
    // Each old version's bytes (its PDF and markup), newest first.
    std::map<std::uint64_t, std::uint64_t, std::greater<>> sizes;
    for (const FolderEntry& e : entries)
        if (auto n = kept_version_file(e.name)) sizes[*n] += e.size;
    std::set<std::uint64_t> kept;
    std::uint64_t used = 0;
    for (const auto& [n, size] : sizes) {
        if (kept.size() >= limits_.versions) break;
        // Stops at the first version that does not fit instead of looking for smaller, older ones.
        // With a limit of 100 and sizes 60, 50 and 10 from newest to oldest, only the first is
        // kept, so what remains is an unbroken run of the newest versions.
        if (limits_.bytes && used + size > *limits_.bytes) break;
        used += size;
        kept.insert(n);
    }
    for (const FolderEntry& e : entries)
        if (auto n = kept_version_file(e.name); n && !kept.contains(*n)) versions.remove(e.name);
}

// Merges three sources by version number: stored history rows, kept PDFs that have no row, and the
// index entry for the current version. The stored rows win over rows made up from files. The
// result is newest first.
std::vector<HistoryEntry> Library::list_history_rows(const std::string& id) const {
    const Entry& e = entry_of(id);
    std::map<std::uint64_t, HistoryEntry> rows;
    for (HistoryEntry& r : read_history(id)) {
        // Both flags depend on the present state of the index and the folder, so whatever was
        // stored is cleared and they are worked out again below.
        r.current = false;
        r.available = false;
        rows[r.version] = std::move(r);
    }
    std::optional<LibraryDir> versions;
    try {
        versions = state(false).sub("versions", false).sub(key_of(id), false);
        for (const FolderEntry& f : versions->list()) {
            if (f.name.size() <= 4 || !f.name.ends_with(".pdf")) continue;
            const auto n = version_number(std::string_view(f.name).substr(0, f.name.size() - 4));
            // A kept version without a row is still listed, with its size but no author, time or
            // kind, so that it can be opened.
            if (n && !rows.contains(*n)) rows[*n] = HistoryEntry{*n, std::nullopt, std::nullopt, f.size, ""};
        }
    } catch (const std::system_error&) {
    }
    // The current version may lack a row, since a failed history write is only logged. Its row is
    // made up from the index, with the file's time when no update time is recorded.
    if (!rows.contains(e.version)) {
        rows[e.version] =
            HistoryEntry{e.version, e.updated_by, e.updated_at ? e.updated_at : time_text_from_ms(e.mtime_ms), e.size,
                         e.version == 1 ? "found" : ""};
    }
    std::vector<HistoryEntry> out;
    for (auto& [v, r] : rows) {
        r.current = v == e.version;
        if (r.current) {
            r.available = true;
            r.size = e.size;
        } else {
            // An old version can be opened only while its PDF is kept as a regular file; pruned
            // versions stay listed as history but unavailable.
            const auto meta = versions ? versions->stat(version_pdf(v)) : std::nullopt;
            r.available = meta && meta->type == FolderEntry::Type::File;
        }
        out.push_back(std::move(r));
    }
    // The map runs from the lowest version up, and callers get the newest first.
    std::reverse(out.begin(), out.end());
    return out;
}

Bytes Library::open_old_version(const std::string& id, std::uint64_t version) const {
    const Entry& e = entry_of(id);
    // The current version is not in the versions folder; its bytes are the document itself.
    if (version == e.version) return read_document(id).second;
    CommandError gone{CommandError::Kind::NotFound,
                      said_with_u64(said("share.history.gone"), "version", version),
                      "version " + std::to_string(version) + " is no longer kept",
                      {}};
    try {
        auto bytes = state(false).sub("versions", false).sub(key_of(id), false).read_file(version_pdf(version));
        if (!bytes) throw gone;
        return std::move(*bytes);
    } catch (const std::system_error&) {
        // Any system error on the way, such as a missing folder, is answered like a pruned
        // version.
        throw gone;
    }
}

// Markup is optional, so a missing file, an unreadable one and text that does not parse all give
// none, and the version can still be opened without it.
std::optional<std::vector<FreeValue>> Library::read_version_markup(const std::string& id, std::uint64_t version) const {
    try {
        const auto text = state(false).sub("versions", false).sub(key_of(id), false).read_file(version_markup(version));
        if (!text) return std::nullopt;
        return read_text(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                         [](Cursor& c) { return Codec<std::vector<FreeValue>>::read(c); });
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace vellumo::share
