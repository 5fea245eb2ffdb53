// The Windows back end of the document conversions: Microsoft Word, Excel and
// PowerPoint driven through their automation objects by PowerShell scripts.
// Built and tested on every platform; on Linux the probe that the commands use
// answers that no Office application is there, and conversions go to
// LibreOffice (conversions.hpp).
//
// Every script turns off document macros (AutomationSecurity 3, "force
// disable") before it opens the file, and quotes the paths with ps_quote.
//
// Any thread; the probe's answer is computed once per OfficeProbe.
#pragma once

#include "app/reply.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace vellumo::devices {

using app::Bytes;

struct OfficeApps {
    bool word = false;
    bool excel = false;
    bool powerpoint = false;
    bool any() const { return word || excel || powerpoint; }
};

// Reads the probe script's output: "Word=1", "Excel=1", "PowerPoint=1".
OfficeApps parse_office_probe(const std::string& output);
std::string office_probe_script();

// Which Office applications are registered, asked once and kept.
class OfficeProbe {
public:
    // `enabled` false: answers that none is there without asking.
    explicit OfficeProbe(bool enabled) : enabled_(enabled) {}
    OfficeApps apps();

private:
    bool enabled_;
    std::once_flag once_;
    OfficeApps apps_;
};

// The program's probe: asks PowerShell on Windows, nothing elsewhere.
OfficeProbe& office_probe();

// "Word", "Excel" or "PowerPoint" for a cleaned extension; none for others.
std::optional<std::string> office_app_for_extension(const std::string& ext);
// The Word format code of a PDF import target: docx 16, odt 23, rtf 6.
std::optional<int> word_format_code(const std::string& target);

// The export script of the application ("Word", "Excel", "PowerPoint").
std::string office_export_script(const std::string& app, const std::string& input, const std::string& output);
std::string word_import_script(const std::string& input, const std::string& output, int format);

// Exports the input to a PDF at `output` with the application for `ext`.
// Failures (thrown as std::runtime_error, written to the console by the caller):
//   "No Office application handles .{ext}"
//   "Microsoft {app} is not installed"
//   "Failed to run PowerShell: {system text}"
//   "Office conversion failed: {standard error}"
//   "Office conversion produced no output"
void office_convert_script(OfficeProbe& probe, const std::filesystem::path& input, const std::filesystem::path& output,
                           const std::string& ext);

// Opens the PDF in Word and saves it as `target` at `output`. None when Word
// cannot do it; writes "Vellumo: Word PDF import unavailable: {}" or
// "Vellumo: Word PDF import failed: {}" to standard error then.
std::optional<Bytes> word_import_pdf(const std::filesystem::path& input, const std::filesystem::path& output,
                                     const std::string& target);

}  // namespace vellumo::devices
