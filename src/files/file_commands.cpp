/*
 * Reads, measures, lists and writes files by path, and turns system failures into CommandError
 * texts for the interface. A handler takes its arguments first and returns a body that does the
 * disk work through the functions above it. Writing comes in two kinds: write_document_file
 * replaces the target atomically, while write_unique_output creates a new file and moves on to a
 * numbered name when one is taken. The functions share no state, so what one call needs is passed
 * to it.
 */
#include "files/file_commands.hpp"

#include "app/shelf_commands.hpp"
#include "marks/covered_text.hpp"
#include "platform/atomic_file.hpp"
#include "platform/files.hpp"
#include "platform/format.hpp"
#include "platform/text.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vellumo::files {

namespace {

using app::CommandError;
namespace fs = std::filesystem;

std::string system_text(int err) {
    return std::generic_category().message(err);
}

// stat follows links, so a link to a folder counts as one. Any failure, such as a missing path or
// a parent that may not be searched, gives false.
bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The root locale keeps the result independent of the user's language: under Turkish rules "I"
// would become a dotless i, and the folder list would sort differently.
std::string lower_utf8(std::string_view s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Adds a slash only where one is lacking: "/a" and "/a/" with "b" both give "/a/b". An empty
// folder gives the bare name, a relative path.
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The last component of a path split at "/" and "\\", where empty components and
// "." are no components: "sub/" and "sub/." both end in "sub".
std::string last_component(std::string_view path) {
    std::string_view last;
    std::size_t at = 0;
    // Running while at equals the size lets a path that ends in a separator yield one last empty
    // part, which is skipped; the next step puts at past the size and ends the loop. ".." does
    // count as a component, so write_unique_output has to refuse it.
    while (at <= path.size()) {
        std::size_t end = path.find_first_of("/\\", at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(at, end - at);
        if (!part.empty() && part != ".") last = part;
        at = end + 1;
    }
    return std::string(last);
}

}  // namespace

// Differs from read_input_file only in its error text, which does not name the path.
app::Bytes load_file_bytes(const std::string& path) {
    try {
        return platform::read_whole_file(path);
    } catch (const std::system_error& e) {
        throw CommandError(vellumo::format("Failed to read file: {}", e.code().message()));
    }
}

void write_document_file(const std::string& path, app::DocumentData data, bool replace_read_only) {
    // Taken outside the try and before the file is touched, so data that cannot be decoded leaves
    // the old file as it was.
    const app::SharedBytes bytes = std::move(data).view();
    try {
        platform::replace_file_atomically(path, bytes, replace_read_only);
    } catch (const std::system_error& e) {
        throw CommandError(vellumo::format("Failed to write file: {}", e.code().message()));
    }
}

void write_base64_file(const std::string& path, std::string_view data) {
    write_document_file(path, app::DocumentData(std::string(data)));
}

app::Bytes read_input_file(const std::string& path) {
    try {
        return platform::read_whole_file(path);
    } catch (const std::system_error& e) {
        throw CommandError(vellumo::format("Could not read {}: {}", path, e.code().message()));
    }
}

std::uint64_t file_size_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw CommandError(vellumo::format("Could not read {}: {}", path, system_text(errno)));
    // The size of a folder, pipe or device says nothing about how many bytes a read would give, so
    // these are refused.
    if (!S_ISREG(st.st_mode)) throw CommandError(vellumo::format("Could not read {}: Not a regular file", path));
    return static_cast<std::uint64_t>(st.st_size);
}

std::string_view file_extension(std::string_view name) {
    // Expects a bare name, not a path: "a.b/c" would give "b/c". "x.tar.gz" gives "gz", while
    // ".pdf", "name" and "name." give an empty text. The view points into the argument, which must
    // outlive it.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

int compare_names_lowercase(std::string_view a, std::string_view b) {
    const std::string la = lower_utf8(a), lb = lower_utf8(b);
    // memcmp compares bytes as unsigned, which for UTF-8 is code point order. If one name begins
    // with the other, the shorter comes first: "Plan" before "plan b". Digits are not read as
    // numbers, so "10.pdf" precedes "2.pdf". Only the sign of the result means anything.
    const int c = std::memcmp(la.data(), lb.data(), std::min(la.size(), lb.size()));
    if (c != 0) return c;
    return la.size() < lb.size() ? -1 : la.size() > lb.size() ? 1 : 0;
}

std::vector<FolderEntry> list_folder_pdfs(const std::string& folder) {
    if (!is_folder(folder)) throw CommandError(vellumo::format("Not a folder: {}", folder));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) throw CommandError(vellumo::format("Could not read the folder: {}", system_text(errno)));
    std::vector<FolderEntry> out;
    while (dirent* e = ::readdir(dir)) {
        const std::string raw = e->d_name;
        if (raw == "." || raw == "..") continue;
        const std::string_view ext = file_extension(raw);
        // Setting bit 0x20 lowers an ASCII letter, so "PDF" and "Pdf" match too. The length test
        // comes first and keeps the three indexes in range.
        if (ext.size() != 3 || (ext[0] | 0x20) != 'p' || (ext[1] | 0x20) != 'd' || (ext[2] | 0x20) != 'f') continue;
        const std::string full = join(folder, raw);
        struct stat st {};
        // Follows links: a link to a file counts, with the size of that file.
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The raw bytes of the name were needed for stat; the entry gets valid UTF-8, since it is
        // to be sent as JSON text.
        out.push_back({platform::lossy_utf8(full), platform::lossy_utf8(raw), static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(dir);
    // Names that differ only in letter case compare equal, and the stable sort leaves them in the
    // order readdir gave them.
    std::stable_sort(out.begin(), out.end(), [](const FolderEntry& x, const FolderEntry& y) {
        return compare_names_lowercase(x.name, y.name) < 0;
    });
    return out;
}

std::string write_unique_output(const std::string& folder, const std::string& filename,
                                std::span<const std::uint8_t> data) {
    if (!is_folder(folder)) throw CommandError(vellumo::format("Not a folder: {}", folder));
    // Folder parts in the file name are dropped, so "sub/x.pdf" is written as "x.pdf" directly in
    // the folder.
    const std::string name = last_component(filename);
    if (name.empty() || name == "..") throw CommandError(vellumo::format("Not a usable file name: {}", filename));
    const std::string_view ext = file_extension(name);
    // For "report.pdf" the stem is 10 - 3 - 1 = 6 characters, "report", so the second candidate is
    // "report (2).pdf". Only the last extension is split off: "a.tar.gz" becomes "a.tar (2).gz".
    const std::string stem = ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
    const std::string suffix = ext.empty() ? "" : "." + std::string(ext);

    // Tries the plain name first, then the numbers 2 to 999.
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = join(folder, n == 1 ? name : vellumo::format("{} ({}){}", stem, n, suffix));
        // Exclusive creation: whatever exists at the name, even a dangling link, is never replaced.
        platform::Fd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd) {
            // Only a taken name is worth another number; a full disk or a missing permission would
            // fail the same way again.
            if (errno == EEXIST) continue;
            throw CommandError(vellumo::format("Could not write {}: {}", candidate, system_text(errno)));
        }
        // fsync brings out write errors that the system would otherwise report late, before the
        // path is answered as written. On failure the partial file is removed; exclusive creation
        // means it was made by this call, so nobody's earlier file is lost.
        try {
            platform::write_all(fd.get(), data);
            if (::fsync(fd.get()) != 0) throw std::system_error(errno, std::generic_category());
        } catch (const std::system_error& e) {
            ::unlink(candidate.c_str());
            throw CommandError(vellumo::format("Could not write {}: {}", candidate, e.code().message()));
        }
        return candidate;
    }
    throw CommandError(vellumo::format("Too many files already named like {}", name));
}

void register_file_commands(app::CommandTable& table) {
    using app::Args;
    using app::Reply;
    using app::RunMode;
    // Reading and writing a whole document (decoding, writing, flushing 100 MB)
    // never runs on the window's thread.
    // With inParts, a large file is shelved and answered by name and length,
    // its bytes read by ranges and as a whole afterwards (shelf_commands.hpp).
    table.add("read_pdf_file", RunMode::Pool, [](Args& a) {
        auto path = a.text("path");
        return [path = std::move(path), in_parts = a.optional_boolean("inParts").value_or(false)] {
            return app::reply_for_reading(load_file_bytes(path), in_parts);
        };
    });
    // With `covers` (as remove_covered_text takes them), the characters under
    // the text editors' covers are taken out of the pages first, so that the
    // document crosses once; when that fails nothing is written.
    table.add("write_pdf_file", RunMode::Pool, [](Args& a) {
        auto path = a.text("path");
        const bool replace_read_only = a.optional_boolean("replaceReadOnly").value_or(false);
        auto covers = marks::optional_covers_arg(a);
        // The body is not mutable, so the document can be moved out only because it sits behind a
        // pointer. That leaves it empty, so the body must run just once.
        return [path = std::move(path), data = std::make_shared<app::DocumentData>(a.document("data")),
                replace_read_only, covers = std::move(covers)] {
            if (covers) *data = app::DocumentData(marks::without_covered_text(std::move(*data).take(), *covers));
            write_document_file(path, std::move(*data), replace_read_only);
            return Reply::null();
        };
    });
    // At a start: what saves killed mid-write left beside the recent documents
    // (a save removes them only in its own folder). Answers how many went.
    table.add("remove_leftover_saves", RunMode::Pool, [](Args& a) {
        auto folders = a.text_list("folders");
        if (folders.size() > 1000) a.fail("folders", "more than 1000 folders");
        return [folders = std::move(folders)] {
            int removed = 0;
            // Relative folders are passed over, because they would be looked up from wherever the
            // program happens to be running.
            for (const auto& folder : folders)
                if (fs::path(folder).is_absolute()) removed += platform::remove_stale_temporaries(folder);
            return Reply::json(removed);
        };
    });
    table.add("read_file_bytes", RunMode::Pool,
              [](Args& a) { return [path = a.text("path")] { return Reply::byte_array(read_input_file(path)); }; });
    table.add("file_size", RunMode::Pool,
              [](Args& a) { return [path = a.text("path")] { return Reply::json(file_size_of(path)); }; });
    table.add("list_pdfs_in_folder", RunMode::Pool, [](Args& a) {
        return [path = a.text("path")] {
            app::Json list = app::Json::array();
            for (const auto& e : list_folder_pdfs(path))
                list.push_back({{"path", e.path}, {"name", e.name}, {"size", e.size}});
            return Reply::json(std::move(list));
        };
    });
    table.add("write_batch_output", RunMode::Pool, [](Args& a) {
        return [folder = a.text("folder"), filename = a.text("filename"), data = a.shared_byte_array("data")] {
            // Answers the path really written, which can carry a number that the requested file
            // name did not have.
            return Reply::json(write_unique_output(folder, filename, data));
        };
    });
}

}  // namespace vellumo::files
