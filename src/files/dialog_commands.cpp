/*
 * Registers the commands that put a chooser or print dialog before the user and then read, write
 * or print on the worker that waited. A handler first takes its arguments and checks that the host
 * has native dialogs; the body it returns blocks in ask or ask_printer until the callback delivers
 * the answer, then does the file work. Opened files go through picked_file, saves through
 * save_through_dialog and print jobs through send_to_printer. What outlives a command is the print
 * choice in `prepared`: prepare_print_portal stores it under a mutex, finish_print_portal takes it
 * out and cancel_print_portal clears it.
 */
#include "files/dialog_commands.hpp"

#include "app/shelf_commands.hpp"
#include "files/file_commands.hpp"
#include "marks/covered_text.hpp"
#include "platform/atomic_file.hpp"
#include "platform/files.hpp"
#include "platform/format.hpp"
#include "platform/paths.hpp"
#include "platform/printing.hpp"
#include "platform/random.hpp"
#include "platform/text.hpp"
#include "tools/temp_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <set>

namespace vellumo::files {

namespace {

using app::Args;
using app::ChosenPaths;
using app::CommandError;
using app::FileChooserRequest;
using app::FileFilter;
using app::Host;
using app::Json;
using app::Reply;
using app::RunMode;
using Kind = FileChooserRequest::Kind;

// Where an open range ends when the page count is unknown. Ten times this, 99,990, is the highest
// page pages_of_ranges puts in its result, whatever the range says.
constexpr unsigned kOpenRangeLastPage = 9999;

const FileFilter kPdf{"PDF", {"pdf"}};
// The pictures the web view decodes; TIFF and HEIC are not offered.
const FileFilter kImages{"Images", {"png", "jpg", "jpeg", "gif", "bmp", "webp"}};
// What counts as a picture when a chosen file is typed (a TIFF typed in by
// hand is a picture the interface then names as unreadable).
const std::vector<std::string> kPictureExtensions{"png", "jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff"};

// One row of the open-dialog table, from which register_dialog_commands makes a command.
// `default_name` stands in when the chosen path has no last component, and `with_type` adds
// "file_type" to the answer. `in_parts` takes effect for Kind::OpenFile alone, since the list
// branch passes false to picked_file.
struct OpenDialog {
    const char* command;
    Kind kind;
    const char* title;
    std::vector<FileFilter> filters;
    const char* default_name;
    bool with_type;
    // Takes `inParts`: a large file chosen is shelved and its `data` is {name, length}.
    bool in_parts = false;
};

const std::vector<OpenDialog>& open_dialogs() {
    // Static because the registered handlers keep references to these rows: the list must live as
    // long as the command table is in use and must not be changed after it is built.
    static const std::vector<OpenDialog> list = {
        {"open_pdf_dialog",
         Kind::OpenFile,
         "Open",
         {{"PDF and pictures", {"pdf", "png", "jpg", "jpeg", "gif", "bmp", "webp", "heic"}}, kPdf},
         "document.pdf",
         false,
         true},
        {"open_pdfs_dialog", Kind::OpenFiles, "Open", {kPdf}, "document.pdf", false},
        {"open_files_dialog",
         Kind::OpenFiles,
         "Open",
         {{"All supported",
           {"pdf", "png", "jpg", "jpeg", "gif", "bmp", "webp", "docx", "doc", "odt", "rtf", "xlsx", "pptx", "csv",
            "txt", "md"}},
          kPdf,
          kImages,
          {"Documents", {"docx", "doc", "odt", "rtf", "xlsx", "pptx", "csv", "txt", "md"}}},
         "file",
         true},
        {"open_image_dialog", Kind::OpenFile, "Open Image", {kImages}, "image", false},
        {"open_images_dialog", Kind::OpenFiles, "Open Images", {kImages}, "image", false},
        {"open_certificate_dialog",
         Kind::OpenFile,
         "Open Certificate",
         {{"Certificates", {"p12", "pfx"}}},
         "certificate.p12",
         false},
    };
    return list;
}

// Waits on this worker for the chooser, which runs on the main thread.
ChosenPaths ask(Host& host, FileChooserRequest request) {
    // A promise cannot be copied, so the callback holds it through a shared pointer and stays
    // copyable. The callback has to be called exactly once: a second set_value throws, and without
    // a call get() goes on waiting, because the local pointer keeps the promise alive. Calling
    // this on the main thread would block the very thread that has to show the chooser.
    auto promise = std::make_shared<std::promise<ChosenPaths>>();
    auto answer = promise->get_future();
    host.choose_files(std::move(request), [promise](ChosenPaths paths) { promise->set_value(std::move(paths)); });
    return answer.get();
}

// Works as ask does, with the same rules for thread and callback, but for the print dialog.
app::PrintChoice ask_printer(Host& host, app::PrintRequest request) {
    auto promise = std::make_shared<std::promise<app::PrintChoice>>();
    auto answer = promise->get_future();
    host.choose_printer(std::move(request),
                        [promise](app::PrintChoice choice) { promise->set_value(std::move(choice)); });
    return answer.get();
}

// A text argument the web interface sends but whose absence or type must not
// fail the command (the folder a chooser starts in).
std::optional<std::string> lenient_text(Args& a, std::string_view key) {
    // An ArgError and a value that is not a string both end in nullopt, so the chooser is merely
    // given no starting folder.
    try {
        auto v = a.optional_value(key);
        if (v && v->is_string()) return v->get<std::string>();
    } catch (const app::ArgError&) {
    }
    return std::nullopt;
}

// Cuts after the last "/" or "\": "/home/a/x.pdf" gives "x.pdf", and a path ending in a separator
// gives an empty text, for which the callers put in a default name.
std::string last_component(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The chosen file read: its bytes as a binary part, or with `in_parts`, for a
// file of the size read in parts, its shelf name and length.
Json picked_file(const std::string& path, const std::string& default_name, bool with_type, bool in_parts,
                 app::BinaryParts& parts) {
    // The name is settled before the read, and a failed read throws out of here. When several
    // files were chosen, one unreadable file therefore fails the whole command instead of leaving
    // a gap in the list.
    std::string name = last_component(path);
    if (name.empty()) name = default_name;
    app::Bytes bytes = read_input_file(path);
    Json data = in_parts && app::reads_in_parts(bytes.size()) ? app::shelve_for_reading(std::move(bytes))
                                                              : parts.add(std::move(bytes));
    Json file = {{"path", path}, {"name", name}, {"data", std::move(data)}};
    if (with_type) file["file_type"] = merge_file_type(path);
    return file;
}

Reply save_through_dialog(Host& host, FileChooserRequest request, app::DocumentData data) {
    // The view is taken before the chooser opens, so data that cannot be decoded fails without the
    // user having been asked for a place to save it.
    const app::SharedBytes bytes = std::move(data).view();
    const ChosenPaths chosen = ask(host, std::move(request));
    if (chosen.empty()) return Reply::null();
    try {
        platform::replace_file_atomically(chosen.front(), bytes);
    } catch (const std::system_error& e) {
        throw CommandError(vellumo::format("Failed to write file: {}", e.code().message()));
    }
    return Reply::json(chosen.front());
}

// The one print job waiting between prepare_print_portal and finish_print_portal.
std::mutex prepared_mutex;
// Empty when no job waits. A newly accepted choice replaces an earlier one, so at most one is
// held. Read or change it only with prepared_mutex locked.
std::optional<app::PrintChoice> prepared;

// Carries out an accepted print choice. With an output file set, the document is written there and
// CUPS is not involved; otherwise it goes through a temporary file to the chosen printer with the
// collected options.
void send_to_printer(const app::PrintChoice& choice, std::span<const std::uint8_t> pdf) {
    try {
        if (choice.output_file) {
            platform::replace_file_atomically(*choice.output_file, pdf);
            return;
        }
        // CUPS reads the file while the job is submitted; it is removed right
        // after, and by the next start should this program be killed meanwhile.
        const auto folder = tools::TempFolder::create();
        const auto path = folder.name("vellumo_print_", ".pdf");
        tools::write_new_file(path, pdf);
        platform::submit_print_job({choice.printer, path, "Vellumo", choice.options});
    } catch (const std::system_error& e) {
        // std::system_error derives from std::exception, so this handler must come first; in the
        // other order the message would be what() instead of the plain system text.
        throw CommandError(vellumo::format("The print job was refused: {}", e.code().message()));
    } catch (const std::exception& e) {
        throw CommandError(vellumo::format("The print job was refused: {}", e.what()));
    }
}

}  // namespace

// Collects the pages in a set, which sorts them and drops duplicates. With 6 pages, the ranges
// {3,5} and {4,0} add 3, 4, 5 and then 4, 5, 6, which gives 3, 4, 5, 6. A closed range is not cut
// to the page count: {1,20} gives 20 numbers even then.
std::vector<unsigned> pages_of_ranges(const std::vector<std::pair<unsigned, unsigned>>& ranges, unsigned page_count) {
    std::set<unsigned> pages;
    for (auto [first, last] : ranges) {
        if (first == 0) first = 1;
        // With a known count, an open range starting past the end adds nothing: {8,0} of 5 pages
        // becomes 8 to 5. With an unknown count, max keeps at least the first page: {12000,0}
        // gives just 12000.
        if (last == 0) last = page_count ? page_count : std::max(first, kOpenRangeLastPage);
        // The second condition bounds the memory a huge end could take, and it also keeps p from
        // wrapping round when last is the largest unsigned value.
        for (unsigned p = first; p <= last && p <= kOpenRangeLastPage * 10; ++p) pages.insert(p);
    }
    return {pages.begin(), pages.end()};
}

// Joins the ranges in the order given, without sorting or merging them: {0,4}, {7,7}, {9,0} become
// "1-4,7,9-2147483647".
std::string cups_page_ranges(const std::vector<std::pair<unsigned, unsigned>>& ranges) {
    std::string out;
    for (auto [first, last] : ranges) {
        if (!out.empty()) out += ",";
        out += std::to_string(first == 0 ? 1 : first);
        // A range of one page gets no dash. The page count is not known here, so an open end is
        // written as the largest signed 32-bit number.
        if (last != first) out += "-" + std::to_string(last == 0 ? 2147483647u : last);
    }
    return out;
}

std::string merge_file_type(const std::string& path) {
    // file_extension returns a view into the temporary from last_component, so it has to be copied
    // into a string within this same statement.
    std::string ext(file_extension(last_component(path)));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of a UTF-8 name can be where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "pdf") return "pdf";
    for (const auto& e : kPictureExtensions)
        if (ext == e) return "image";
    // Whatever is neither PDF nor picture lands here, including a name without an extension:
    // "scan.TIFF" is an image, "notes" a document.
    return "document";
}

void register_dialog_commands(app::CommandTable& table) {
    // Every dialog command waits for the user, then reads or writes whole
    // files: its body runs on the blocking pool.
    for (const OpenDialog& d : open_dialogs()) {
        // The arguments are read in this outer step, and the body captures what it needs from
        // them, never `a` itself. It does keep references to the row and the host, so both must
        // outlive it.
        table.add(d.command, RunMode::Pool, [&d](Args& a) -> app::Body {
            const bool in_parts = d.in_parts && a.optional_boolean("inParts").value_or(false);
            Host& host = a.context().host();
            if (!host.has_native_dialogs()) return [] { return Reply::error(kFileDialogUnavailable); };
            return [&d, &host, folder = lenient_text(a, "currentFolder"), in_parts] {
                FileChooserRequest request{d.kind, d.title, folder, {}, d.filters};
                const ChosenPaths chosen = ask(host, std::move(request));
                app::BinaryParts parts;
                if (d.kind == Kind::OpenFile) {
                    if (chosen.empty()) return Reply::null();
                    Json file = picked_file(chosen.front(), d.default_name, d.with_type, in_parts, parts);
                    return Reply::json_with_bytes(std::move(file), parts.take());
                }
                // The files share one BinaryParts, so the bytes of the whole selection travel with
                // a single reply. Cancelling leaves the array empty, where the single-file branch
                // answers null.
                Json list = Json::array();
                for (const auto& path : chosen)
                    list.push_back(picked_file(path, d.default_name, d.with_type, false, parts));
                return Reply::json_with_bytes(std::move(list), parts.take());
            };
        });
    }

    // With `covers`, the text under the editors' covers is taken out first, as
    // write_pdf_file does: when that fails, before the dialog is shown.
    table.add("save_pdf_dialog", RunMode::Pool, [](Args& a) -> app::Body {
        auto default_name = a.optional_text("defaultName");
        // Held by shared pointer so that copying the body does not copy the document. The body
        // moves the document out, so it can run only once.
        auto data = std::make_shared<app::DocumentData>(a.document("data"));
        auto covers = marks::optional_covers_arg(a);
        Host& host = a.context().host();
        if (!host.has_native_dialogs()) return [] { return Reply::error(kSaveDialogUnavailable); };
        // Just the last component of the suggested name is kept; the starting folder comes from
        // "currentFolder" alone.
        std::string name = last_component(default_name.value_or(""));
        if (name.empty()) name = "document.pdf";
        FileChooserRequest request{Kind::SaveFile, "Save", lenient_text(a, "currentFolder"), name, {kPdf}};
        return [&host, request = std::move(request), data, covers = std::move(covers)]() mutable {
            if (covers) *data = app::DocumentData(marks::without_covered_text(std::move(*data).take(), *covers));
            return save_through_dialog(host, std::move(request), std::move(*data));
        };
    });
    table.add("save_file_dialog", RunMode::Pool, [](Args& a) -> app::Body {
        auto default_name = a.optional_text("defaultName");
        auto filter_name = a.text("filterName");
        auto extensions = a.text_list("extensions");
        auto data = std::make_shared<app::DocumentData>(a.document("data"));
        Host& host = a.context().host();
        if (!host.has_native_dialogs()) return [] { return Reply::error(kSaveDialogUnavailable); };
        std::string name = last_component(default_name.value_or(""));
        // Extensions starting with "csv" give "file.csv"; an empty list gives "file", and below
        // also leaves the chooser without a filter.
        if (name.empty()) name = extensions.empty() ? "file" : "file." + extensions.front();
        std::vector<FileFilter> filters;
        if (!extensions.empty()) filters.push_back({filter_name, extensions});
        FileChooserRequest request{Kind::SaveFile, "Save", lenient_text(a, "currentFolder"), name, filters};
        return [&host, request = std::move(request), data]() mutable {
            return save_through_dialog(host, std::move(request), std::move(*data));
        };
    });
    table.add("choose_folder_dialog", RunMode::Pool, [](Args& a) -> app::Body {
        auto folder = a.optional_text("currentFolder");
        auto title = a.optional_text("title");
        Host& host = a.context().host();
        if (!host.has_native_dialogs()) return [] { return Reply::null(); };
        return [&host, folder, title] {
            const ChosenPaths chosen =
                ask(host, {Kind::ChooseFolder, title.value_or("Choose a Folder"), folder, {}, {}});
            return chosen.empty() ? Reply::null() : Reply::json(chosen.front());
        };
    });

    table.add("print_pdf_portal", RunMode::Pool, [](Args& a) -> app::Body {
        auto data = std::make_shared<app::DocumentData>(a.document("data"));
        Host& host = a.context().host();
        if (!host.has_native_dialogs()) return [] { return Reply::error(kPrintPortalUsePrintPdf); };
        return [&host, data] {
            const app::SharedBytes pdf = std::move(*data).view();
            app::PrintChoice choice = ask_printer(host, {"Print", false});
            if (choice.cancelled) return Reply::null();
            // The whole document goes to the printer: the pages chosen are the printer's to pick.
            if (!choice.page_ranges.empty())
                choice.options.emplace_back("page-ranges", cups_page_ranges(choice.page_ranges));
            send_to_printer(choice, pdf);
            return Reply::null();
        };
    });
    table.add("prepare_print_portal", RunMode::Pool, [](Args& a) -> app::Body {
        Host& host = a.context().host();
        if (!host.has_native_dialogs()) return [] { return Reply::error(kPrintPortalUnavailable); };
        unsigned page_count = 0;
        // A page count that cannot be read counts as unknown, so open ranges then run to page
        // 9,999. The cap of 1,048,576 is applied before narrowing to unsigned, as 4,294,967,301
        // would otherwise turn into 5.
        try {
            if (auto n = a.optional_whole("pageCount"))
                page_count = static_cast<unsigned>(std::min<std::uint64_t>(*n, 1u << 20));
        } catch (const app::ArgError&) {
        }
        return [&host, page_count] {
            app::PrintChoice choice = ask_printer(host, {"Print", true});
            Json answer = {{"cancelled", choice.cancelled}, {"fallback", false}, {"pages", Json::array()}};
            if (!choice.cancelled) {
                // The pages are worked out before the choice is moved away. The ranges are not
                // made into a "page-ranges" option here: the caller gets the page numbers, and
                // finish_print_portal prints the document it receives as it is. The lock is taken
                // after the dialog has closed, so a waiting user never holds up finish or cancel.
                answer["pages"] = pages_of_ranges(choice.page_ranges, page_count);
                std::lock_guard lock(prepared_mutex);
                prepared = std::move(choice);
            }
            return Reply::json(std::move(answer));
        };
    });
    table.add("finish_print_portal", RunMode::Pool, [](Args& a) -> app::Body {
        auto data = std::make_shared<app::DocumentData>(a.document("data"));
        if (!a.context().host().has_native_dialogs()) return [] { return Reply::error(kPrintPortalUnavailable); };
        return [data] {
            // Viewing the data comes before taking the choice, so a document that fails here
            // leaves the prepared job in place for another try.
            const app::SharedBytes pdf = std::move(*data).view();
            std::optional<app::PrintChoice> choice;
            {
                std::lock_guard lock(prepared_mutex);
                // Swapping with an empty optional takes the choice and clears the slot in one
                // step, so two finishing commands cannot both print it. The lock is released
                // before the slow printing. If printing fails, the choice is used up and has to be
                // prepared again.
                choice.swap(prepared);
            }
            if (!choice) throw CommandError(kNothingPrepared);
            send_to_printer(*choice, pdf);
            return Reply::null();
        };
    });
    table.add("cancel_print_portal", RunMode::Pool, [](Args&) -> app::Body {
        return [] {
            std::lock_guard lock(prepared_mutex);
            prepared.reset();
            return Reply::null();
        };
    });
}

}  // namespace vellumo::files
