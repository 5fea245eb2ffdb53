/*
 * Turns documents and plain or Markdown text into PDF, and PDFs into word-processor formats, by
 * driving office programs installed on the machine. document_to_pdf, pdf_to_document and
 * text_to_pdf each set up a ConversionFolder for the input, the output and the programs' work
 * files, then try converters in a fixed order until one leaves a readable result. Microsoft Office
 * comes first where it is used, then LibreOffice, then OnlyOffice. A LibreOffice or OnlyOffice run
 * that fails adds its reason to a Failures list, which becomes the error text only when no
 * converter delivers. Cancellation during those runs and probes passes through as
 * tools::Cancelled.
 */
#include "devices/conversions.hpp"

#include "devices/word_pages.hpp"

#include "platform/files.hpp"
#include "platform/format.hpp"
#include "platform/paths.hpp"
#include "platform/random.hpp"
#include "platform/text.hpp"
#include "tools/process.hpp"
#include "tools/qpdf.hpp"
#include "tools/temp_files.hpp"
#include "tools/tool_programs.hpp"

#include <sys/stat.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <system_error>

namespace vellumo::devices {

using app::CommandError;
using app::Json;
using tools::ProgramRun;
using tools::RunOptions;

namespace {

// Finds out whether a program is usable by running it with one argument under a separate probe
// limit; one that cannot start or outlasts the limit counts as absent. With `any_output_counts`, a
// nonzero exit is forgiven when something was printed: status 1 with a help text passes, status 1
// with no output does not.
bool starts_and_succeeds(const std::string& program, const char* arg, bool any_output_counts) {
    try {
        const ProgramRun run = tools::run_program(program, {arg}, RunOptions{.timeout = kConverterProbeTimeout});
        if (run.timed_out) return false;
        return run.exit_status == 0 || (any_output_counts && !run.out.empty());
    } catch (const tools::Cancelled&) {
        throw;  // the work was cancelled: no other converter is looked for
    } catch (const std::exception&) {
        return false;
    }
}

// A file URL for a local path: every byte outside the unreserved characters
// and "/" percent-encoded.
std::string file_url(const std::filesystem::path& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // Bytes are taken as unsigned so that the shift and the mask below give indexes from 0 to 15;
    // a space, 0x20, becomes hex[2] and hex[0], that is "%20".
    for (unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A missing or unreadable file becomes nullopt instead of an exception, because a converter may
// report success without writing anything, and the next one should then get its turn.
std::optional<Bytes> read_output(const std::filesystem::path& p) {
    try {
        return platform::read_whole_file(p);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What a converter run that gave nothing tells the user: the converter's
// name and why.
struct Failures {
    // One entry for each failed attempt, in the order tried; text() joins two of them as "first;
    // second".
    std::vector<std::string> said;
    std::string text() const {
        std::string t;
        for (const auto& s : said) t += (t.empty() ? "" : "; ") + s;
        return t;
    }
};

// Runs the converter and reads `output`; none when it gave nothing, with the
// reason added to `why` (when given).
std::optional<Bytes> run_converter_to(const std::string& name, const std::string& program,
                                      const std::vector<std::string>& args, const ConversionFolder& f,
                                      const std::filesystem::path& output, std::chrono::milliseconds timeout,
                                      Failures* why) {
    // Records the reason and gives the empty result in one step, so the two cannot drift apart.
    // `why` is null when the caller wants no reasons.
    auto failed = [&](std::string reason) -> std::optional<Bytes> {
        if (why) why->said.push_back(name + " " + reason);
        return std::nullopt;
    };
    try {
        // The converter's own work files go into the folder too, so a kill
        // leaves none of them behind.
        const ProgramRun run = tools::run_program(program, args,
                                                  RunOptions{.timeout = timeout,
                                                             .environment = tools::temp_environment(f.temp()),
                                                             .memory_limit = tools::kOfficeMemory});
        // Tested before the exit status, so that a run stopped at its limit is reported as too
        // slow and not by the way it ended.
        if (run.timed_out)
            return failed(vellumo::format("did not finish within {} seconds",
                                          std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
        if (run.exit_status != 0) {
            std::string err = tools::trimmed_output(run.err);
            // Keeps only the last line of the error output: "loading" followed by "bad file" is
            // shown as "bad file".
            if (const auto nl = err.rfind('\n'); nl != std::string::npos) err.erase(0, nl + 1);
            // A negative exit status stands for an end by signal, whose number is in run.signal;
            // otherwise the status is shown, with the error line when there is one.
            return failed(run.exit_status < 0 ? vellumo::format("was ended by signal {}", run.signal)
                                              : vellumo::format("ended with status {}{}", run.exit_status,
                                                                err.empty() ? "" : ": " + err));
        }
    } catch (const tools::Cancelled&) {
        throw;  // no failure of the converter: the user stopped the work
    } catch (const tools::StartError& e) {
        return failed(vellumo::format("could not be started: {}", e.what()));
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    if (auto bytes = read_output(output)) return bytes;
    return failed("wrote no document");
}

std::optional<Bytes> run_converter(const std::string& name, const std::string& program,
                                   const std::vector<std::string>& args, const ConversionFolder& f,
                                   std::chrono::milliseconds timeout, Failures* why = nullptr) {
    // f.output() has to carry the name the converter derives from the input's stem, such as
    // input.pdf for input.docx, or the result is not found.
    return run_converter_to(name, program, args, f, f.output(), timeout, why);
}

constexpr const char* kLibreOffice = "LibreOffice";
constexpr const char* kOnlyOffice = "OnlyOffice";

// OnlyOffice takes each option joined to its value, by ":" for the format and "=" for the folder,
// where LibreOffice takes separate arguments.
std::vector<std::string> onlyoffice_arguments(const ConversionFolder& f, const std::string& target) {
    return {"--convert-to:" + target, f.input().string(), "--output-dir=" + f.output_dir().string()};
}

// A PDF to a Word format through LibreOffice: its import as OpenDocument text,
// each page's boxes anchored to a paragraph of that page (word_pages.hpp),
// then that document in the Word format. Exported straight from the import,
// every page's boxes pile up on the first page.
std::optional<Bytes> libreoffice_pdf_to_word(const std::string& program, const std::string& target,
                                             const ConversionFolder& f, Failures* why,
                                             const ConversionProgress& progress) {
    progress(kStageImport, 0, 0);
    // The PDF's page count, so that blank pages at its end stay pages; none
    // when qpdf cannot read it (LibreOffice may yet).
    std::size_t pdf_pages = 0;
    // The count only refines the layout, so a failure here leaves it at 0 and the conversion goes
    // on.
    try {
        pdf_pages = tools::qpdf_page_count(tools::find_tool_program(tools::kQpdf), f.input());
    } catch (const CommandError&) {
    }
    auto args = libreoffice_arguments(f, Conversion::ImportPdf, "odt");
    // LibreOffice names its result after the input's stem, so input.pdf arrives as input.odt.
    // f.output() carries the final target's extension instead, hence the explicit path.
    const auto imported =
        run_converter_to(kLibreOffice, program, args, f, f.output_dir() / "input.odt", converter_timeout(), why);
    if (!imported) return std::nullopt;
    // This stem decides the final name: exporting pages.odt to docx leaves pages.docx, the file
    // read at the end.
    const auto pages = f.folder() / "pages.odt";
    // A failure in the layout is recorded like a failed converter run, so that OnlyOffice is still
    // tried.
    try {
        tools::write_new_file(pages, word_pages_odt(*imported, pdf_pages, [&](std::size_t page, std::size_t count) {
                                  progress(kStagePages, page, count);
                              }));
    } catch (const std::exception& e) {
        if (why)
            why->said.push_back(vellumo::format("LibreOffice's import could not be laid out in pages: {}", e.what()));
        return std::nullopt;
    }
    progress(kStageExport, 0, 0);
    // Written out here because libreoffice_arguments names f.input(), the PDF, and for ImportPdf
    // adds the import filter, while this run starts from an OpenDocument file. The profile of the
    // first run is used again.
    args = {"--headless",   "-env:UserInstallation=" + file_url(f.profile()),
            "--convert-to", target,
            "--outdir",     f.output_dir().string(),
            pages.string()};
    return run_converter_to(kLibreOffice, program, args, f, f.output_dir() / ("pages." + target), converter_timeout(),
                            why);
}

// The converters after Office, in order, until one gives the output.
// `progress` hears the stages of a PDF import (pdf_to_document).
std::optional<Bytes> libreoffice_then_onlyoffice(Conversion c, const std::string& target, const ConversionFolder& f,
                                                 Failures* why = nullptr, const ConversionProgress& progress = {}) {
    // An empty `progress` is replaced by a function that does nothing, so the calls below need no
    // test.
    const ConversionProgress tell = progress ? progress : [](std::string_view, std::size_t, std::size_t) {};
    if (auto lo = find_libreoffice()) {
        // For odt the import is already the wanted document, so a single run is enough; other
        // targets of a PDF import take the route through pages.odt.
        if (c == Conversion::ImportPdf && target != "odt") {
            if (auto bytes = libreoffice_pdf_to_word(*lo, target, f, why, tell)) return bytes;
        } else {
            tell(kStageConvert, 0, 0);
            if (auto bytes =
                    run_converter(kLibreOffice, *lo, libreoffice_arguments(f, c, target), f, converter_timeout(), why))
                return bytes;
        }
    }
    // Reached when LibreOffice is absent or gave nothing. A look-up starts programs, so this one
    // waits until it is needed.
    if (auto oo = find_onlyoffice()) {
        tell(kStageConvert, 0, 0);
        if (auto bytes = run_converter(kOnlyOffice, *oo, onlyoffice_arguments(f, target), f, converter_timeout(), why))
            return bytes;
    }
    return std::nullopt;
}

}  // namespace

// The limit for one converter run, read from the environment at each call. "90" gives 90 seconds,
// while "0", "-5" or an empty text gives kConverterTimeout. LibreOffice's route from PDF to a Word
// format makes two runs, each with the full limit.
std::chrono::seconds converter_timeout() {
    const char* given = std::getenv("VELLUMO_CONVERTER_TIMEOUT");
    if (!given || !*given) return kConverterTimeout;
    char* end = nullptr;
    const long seconds = std::strtol(given, &end, 10);
    // strtol stops at the first character it cannot use and leaves `end` there; without the test
    // of *end, "90s" would pass as 90.
    if (*end != '\0' || seconds <= 0) return kConverterTimeout;
    return std::chrono::seconds{seconds};
}

// Gives the command name that answered, not a path. Nothing is remembered between calls, so each
// call runs the probes again and notices a program installed since.
std::optional<std::string> find_libreoffice() {
    for (const char* name : {"libreoffice", "soffice"})
        if (starts_and_succeeds(name, "--version", false)) return name;
    return std::nullopt;
}

// The exit status of --help is not relied on here: a name also counts as found when the program
// ends with an error but has printed something.
std::optional<std::string> find_onlyoffice() {
    for (const char* name : {"onlyoffice-desktopeditors", "desktopeditors", "DesktopEditors"})
        if (starts_and_succeeds(name, "--help", true)) return name;
    return std::nullopt;
}

// Keeps ASCII letters and digits and drops the rest, so that the result can go into a file name or
// a converter argument without bringing in a slash, dot or space: "../docx" becomes "docx". Case
// is kept, and the result may be empty.
std::string clean_extension(const std::string& text) {
    std::string out;
    // The test against 0x80 is needed because isalnum depends on the locale and may accept bytes
    // beyond ASCII.
    for (unsigned char c : text)
        if (std::isalnum(c) && c < 0x80) out += static_cast<char>(c);
    return out;
}

// The lower-case extension of a file name, with either slash taken as a separator:
// "C:\docs\Report.DOCX" gives "docx". An empty text means there is none to use, which
// document_to_pdf reports as an error.
std::string extension_of(const std::string& filename) {
    const std::size_t slash = filename.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? filename : filename.substr(slash + 1);
    // The last dot counts, so "a.tar.gz" gives "gz". A name that only begins with a dot, such as
    // ".profile", has no extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    std::string ext = name.substr(dot + 1);
    if (!platform::is_valid_utf8(ext)) return "";
    // Lower-casing: ASCII, and the two letters outside ASCII whose lower case
    // begins with an ASCII letter (KELVIN SIGN, I WITH DOT ABOVE).
    std::string lowered;
    // Works on UTF-8 bytes: a match adds one ASCII letter and moves `i` over the remaining bytes,
    // the loop's own step taking the last. Other letters outside ASCII are left for
    // clean_extension to drop.
    for (std::size_t i = 0; i < ext.size(); ++i) {
        if (ext.compare(i, 3, "\xE2\x84\xAA") == 0) {
            lowered += 'k';
            i += 2;
        } else if (ext.compare(i, 2, "\xC4\xB0") == 0) {
            lowered += 'i';
            i += 1;
        } else {
            lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
        }
    }
    return clean_extension(lowered);
}

// Sets up the folder first, then the input file, then the directories the converters write to.
// Failures come out as CommandError. folder_ is a finished member by the time a later step throws,
// so its destructor still runs.
ConversionFolder::ConversionFolder(const std::string& prefix, const std::string& input_name, const Bytes& input,
                                   const std::string& output_name)
    : output_name_(output_name) {
    try {
        // The random part of the name keeps conversions running at the same time apart.
        folder_.emplace(tools::TempFolder::create_as(platform::temp_dir(), prefix + platform::random_uuid_v4()));
    } catch (const std::exception& e) {
        throw CommandError("Failed to create temp directory: " + tools::failure_text(e));
    }
    input_ = folder() / input_name;
    try {
        tools::write_new_file(input_, input);
        // Both directories must exist before a converter runs, since one is its output folder and
        // the other its temporary directory. Mode 0700 keeps other users out, and errno is read
        // before another call can change it.
        for (const auto& dir : {output_dir(), temp()})
            if (::mkdir(dir.c_str(), 0700) != 0) throw std::system_error(errno, std::generic_category());
    } catch (const std::system_error& e) {
        throw CommandError("Failed to write temp file: " + tools::failure_text(e));
    }
    if (!platform::is_valid_utf8(folder().string())) throw CommandError("Invalid temp directory path encoding");
    if (!platform::is_valid_utf8(input_.string())) throw CommandError("Invalid input path encoding");
}

// The profile inside the folder keeps the run apart from a LibreOffice the user has open, which
// would otherwise share its profile. The filter for ImportPdf makes Writer open the PDF; without
// it the file opens as a drawing, which has no Word export.
std::vector<std::string> libreoffice_arguments(const ConversionFolder& f, Conversion c, const std::string& target) {
    std::vector<std::string> args = {"--headless", "-env:UserInstallation=" + file_url(f.profile())};
    if (c == Conversion::ImportPdf) args.push_back("--infilter=writer_pdf_import");
    for (auto a :
         {std::string("--convert-to"), target, std::string("--outdir"), f.output_dir().string(), f.input().string()})
        args.push_back(std::move(a));
    return args;
}

// A single run with the caller's own limit. Reasons are not collected, so nullopt says only that
// no output came; run_onlyoffice_conversion behaves the same.
std::optional<Bytes> run_libreoffice_conversion(const std::string& program, Conversion c, const std::string& target,
                                                const ConversionFolder& f, std::chrono::milliseconds timeout) {
    return run_converter(kLibreOffice, program, libreoffice_arguments(f, c, target), f, timeout);
}

std::optional<Bytes> run_onlyoffice_conversion(const std::string& program, const std::string& target,
                                               const ConversionFolder& f, std::chrono::milliseconds timeout) {
    return run_converter(kOnlyOffice, program, onlyoffice_arguments(f, target), f, timeout);
}

namespace {

// A converter was there and gave nothing: what failed; else `none`.
[[noreturn]] void conversion_failed(const Failures& why, const char* none) {
    // An empty list means that neither LibreOffice nor OnlyOffice was found, as a failed run would
    // have left an entry; only then is the advice to install one given.
    if (why.said.empty()) throw CommandError(none);
    throw CommandError("The conversion failed: " + why.text());
}

}  // namespace

// Tries Office for the extensions it handles, then the other converters on the same folder. The
// extension is settled first because it names the input file, from which a converter tells the
// format.
Bytes document_to_pdf(const Bytes& data, const std::string& filename, OfficeProbe& office) {
    const std::string ext = extension_of(filename);
    if (ext.empty()) throw CommandError("File has no recognizable extension");
    ConversionFolder f("vellumo_convert_", "input." + ext, data, "input.pdf");
    if (office_app_for_extension(ext)) {
        // An Office failure goes to the error stream and not into `why`, and the conversion
        // carries on with LibreOffice.
        try {
            office_convert_script(office, f.input(), f.output(), ext);
            if (auto bytes = read_output(f.output())) return std::move(*bytes);
        } catch (const std::exception& e) {
            std::cerr << "Vellumo: Office conversion unavailable/failed: " << e.what() << "\n";
        }
    }
    Failures why;
    if (auto bytes = libreoffice_then_onlyoffice(Conversion::ToPdf, "pdf", f, &why)) return std::move(*bytes);
    conversion_failed(why, "No document converter available. Install Microsoft Office or LibreOffice.");
}

// The target is normalised before it is checked, so ".DOCX" becomes "docx". An unsupported format
// is refused before a folder is made or a program started.
Bytes pdf_to_document(const Bytes& data, const std::string& target_ext, OfficeProbe& office,
                      const ConversionProgress& progress) {
    std::string lowered = target_ext;
    for (auto& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string target = clean_extension(lowered);
    if (!word_format_code(target)) throw CommandError("Unsupported target format: " + target);
    ConversionFolder f("vellumo_convert_", "input.pdf", data, "input." + target);
    // Word is used only when Office has it; an empty result falls through to LibreOffice and
    // OnlyOffice.
    if (office.apps().word) {
        if (progress) progress(kStageConvert, 0, 0);
        if (auto bytes = word_import_pdf(f.input(), f.output(), target)) return std::move(*bytes);
    }
    Failures why;
    if (auto bytes = libreoffice_then_onlyoffice(Conversion::ImportPdf, target, f, &why, progress))
        return std::move(*bytes);
    conversion_failed(why, "No PDF converter available. Install Microsoft Word or LibreOffice.");
}

// The flag only chooses the input's extension, .md or .txt, and leaves the reading of the text to
// the converter. Office is not tried on this path.
Bytes text_to_pdf(const std::string& text, bool markdown) {
    const std::string name = markdown ? "document.md" : "document.txt";
    ConversionFolder f("vellumo_text_", name, Bytes(text.begin(), text.end()), "document.pdf");
    Failures why;
    if (auto bytes = libreoffice_then_onlyoffice(Conversion::ToPdf, "pdf", f, &why)) return std::move(*bytes);
    conversion_failed(why, "No document converter available. Please install LibreOffice or OnlyOffice.");
}

// Looks in the order document_to_pdf uses and stops at the first hit, so the probes run only when
// Office is absent. "converter" is "msoffice" or the command name that answered, such as
// "soffice".
Json detect_document_converter(OfficeProbe& office) {
    if (office.apps().any()) return {{"available", true}, {"converter", "msoffice"}};
    if (auto lo = find_libreoffice()) return {{"available", true}, {"converter", *lo}};
    if (auto oo = find_onlyoffice()) return {{"available", true}, {"converter", *oo}};
    return {{"available", false}, {"converter", nullptr}};
}

}  // namespace vellumo::devices
