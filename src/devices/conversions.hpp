// Document conversions: Office documents to PDF, PDF to word-processing files,
// text and Markdown to PDF, and the converter probes. Each conversion tries
// Microsoft Office first (office.hpp; never there on Linux), then LibreOffice,
// then the OnlyOffice desktop editors, each run as a command-line program.
//
// A conversion works in its own folder "vellumo_convert_{uuid}" (or
// "vellumo_text_{uuid}"), mode 0700, in the system temporary folder, removed
// with everything in it when the conversion ends, and locked while it lives
// like every work folder (temp_files.hpp), so that the next start removes it
// when the program was killed during the conversion:
//   input.{ext} / document.{txt|md}    the input
//   out/                               where the converter writes (so an input
//                                      named like the expected output, a ".pdf"
//                                      handed to the PDF conversion, can never
//                                      come back as its own "conversion")
//   profile/                           LibreOffice's throw-away user profile
//                                      (-env:UserInstallation), so a LibreOffice
//                                      the user has open neither takes the job
//                                      over nor sees it
//   tmp/                               the converter's TMPDIR
// Every converter run and probe has a time-out; past it the converter's whole
// process group is killed and the next converter is tried.
//
// Any thread; conversions share nothing.
#pragma once

#include "app/reply.hpp"
#include "devices/office.hpp"
#include "tools/temp_files.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo::devices {

using app::Bytes;

inline constexpr std::chrono::seconds kConverterTimeout{300};
// How long one converter run may take: kConverterTimeout, or the whole
// seconds VELLUMO_CONVERTER_TIMEOUT gives (a slow machine, or a test).
std::chrono::seconds converter_timeout();
inline constexpr std::chrono::seconds kConverterProbeTimeout{60};

// "libreoffice", else "soffice": the first that answers `--version` with 0.
std::optional<std::string> find_libreoffice();
// "onlyoffice-desktopeditors", "desktopeditors", "DesktopEditors": the first
// that answers `--help` with 0 or prints anything.
std::optional<std::string> find_onlyoffice();

// The ASCII letters and digits of the text, in order.
std::string clean_extension(const std::string& text);
// The cleaned, lower-cased extension of a file name: the text after the last
// dot of its last component (none for "name" or ".name").
std::string extension_of(const std::string& filename);

class ConversionFolder {
public:
    // Creates "{prefix}{uuid}" (0700) with the input file and the output folder.
    // Failures (app::CommandError): "Failed to create temp directory: {}",
    // "Failed to write temp file: {}", "Invalid temp directory path encoding",
    // "Invalid input path encoding"; the folder is removed then.
    ConversionFolder(const std::string& prefix, const std::string& input_name, const Bytes& input,
                     const std::string& output_name);
    ConversionFolder(const ConversionFolder&) = delete;
    ConversionFolder& operator=(const ConversionFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_->path(); }
    const std::filesystem::path& input() const { return input_; }
    std::filesystem::path output_dir() const { return folder() / "out"; }
    std::filesystem::path output() const { return folder() / "out" / output_name_; }
    std::filesystem::path profile() const { return folder() / "profile"; }
    std::filesystem::path temp() const { return folder() / "tmp"; }

private:
    std::optional<tools::TempFolder> folder_;
    std::filesystem::path input_;
    std::string output_name_;
};

enum class Conversion { ToPdf, ImportPdf };

// The LibreOffice arguments: --headless, the profile, --convert-to TARGET
// (with --infilter=writer_pdf_import for a PDF import), --outdir, the input.
std::vector<std::string> libreoffice_arguments(const ConversionFolder& f, Conversion c, const std::string& target);
// The output's bytes, or none (no start, exit code not 0, time-out, no output).
std::optional<Bytes> run_libreoffice_conversion(const std::string& program, Conversion c, const std::string& target,
                                                const ConversionFolder& f,
                                                std::chrono::milliseconds timeout = converter_timeout());
std::optional<Bytes> run_onlyoffice_conversion(const std::string& program, const std::string& target,
                                               const ConversionFolder& f,
                                               std::chrono::milliseconds timeout = converter_timeout());

// convert_document_to_pdf. Failures (app::CommandError):
//   "File has no recognizable extension"
//   the folder's texts
//   "No document converter available. Install Microsoft Office or LibreOffice."   (none was found)
//   "The conversion failed: {converter} {why}"   (one was there and gave nothing; one part per
//        converter tried, joined by "; ": "LibreOffice did not finish within 300 seconds",
//        "LibreOffice ended with status {n}: {its last line}", "LibreOffice wrote no document",
//        "LibreOffice could not be started: {system text}", likewise for OnlyOffice)
Bytes document_to_pdf(const Bytes& data, const std::string& filename, OfficeProbe& office);
// How a conversion goes: a stage, and for a counted stage its step `done` of
// `total` (0 of 0 for a stage that cannot be counted).
using ConversionProgress = std::function<void(std::string_view stage, std::size_t done, std::size_t total)>;

// The stages of pdf_to_document, in order. Through LibreOffice to a Word format:
//   "import" (LibreOffice reads the PDF), "pages" (page n of N laid out, from
//   1 to the PDF's page count as qpdf reads it, or the import's when that is
//   more or qpdf cannot read the PDF), "export" (LibreOffice writes the document).
// Any other converter or target: "convert", while it works.
inline constexpr const char* kStageImport = "import";
inline constexpr const char* kStagePages = "pages";
inline constexpr const char* kStageExport = "export";
inline constexpr const char* kStageConvert = "convert";

// convert_pdf_to_document. A Word format (docx, rtf) through LibreOffice goes
// by its import as OpenDocument text laid out in pages (word_pages.hpp).
// A conversion whose work (tools::WorkScope) is cancelled stops at once:
// its converter's process group is killed, no other converter is tried, and
// it fails with "The operation was cancelled" (tools::Cancelled).
// Failures:
//   "Unsupported target format: {cleaned}"
//   the folder's texts
//   "No PDF converter available. Install Microsoft Word or LibreOffice."   (none was found)
//   "The conversion failed: …"   (as above; also "LibreOffice's import could not be laid out in
//                                 pages: {why}")
Bytes pdf_to_document(const Bytes& data, const std::string& target_ext, OfficeProbe& office,
                      const ConversionProgress& progress = {});
// convert_text_to_pdf. Failures: the folder's texts,
//   "No document converter available. Please install LibreOffice or OnlyOffice."
//   "The conversion failed: …"   (as above)
Bytes text_to_pdf(const std::string& text, bool markdown);

// check_document_converter: {available, converter}; "msoffice" when any Office
// application is there, else the LibreOffice or OnlyOffice program found, else
// {false, null}.
app::Json detect_document_converter(OfficeProbe& office);

}  // namespace vellumo::devices
