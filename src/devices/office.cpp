/*
 * Drives Word, Excel and PowerPoint through generated PowerShell scripts, to export documents to
 * PDF and to have Word turn a PDF into a word-processing file. An export first maps the file
 * extension to an application and asks the probe whether it is installed, then runs the script and
 * checks that the output file is there. The two directions report failure differently: the export
 * throws std::runtime_error with a text, while the PDF import returns none. The probe's answer is
 * worked out once and then shared by later calls.
 */
#include "devices/office.hpp"

#include "devices/powershell.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "tools/process.hpp"

#include <sys/stat.h>
#include <iostream>
#include <stdexcept>

namespace vellumo::devices {

namespace {

// Any kind of entry counts, folders included, and every stat error reads as missing.
bool entry_exists(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// The scripts are text, so a path that is not valid UTF-8 cannot be put into one; refusal is the
// message of the error thrown then.
std::string path_text(const std::filesystem::path& p, const char* refusal) {
    const std::string s = p.string();
    if (!platform::is_valid_utf8(s)) throw std::runtime_error(refusal);
    return s;
}

}  // namespace

// Looks only for the registry keys of the COM classes and starts no Office application. It prints
// one line for each, such as "Word=1" or "Excel=0".
std::string office_probe_script() {
    return "@('Word','Excel','PowerPoint') | ForEach-Object { if (Test-Path "
           "(\"Registry::HKEY_CLASSES_ROOT\\$_.Application\")) { \"$_=1\" } else { \"$_=0\" } }";
}

// Searches the whole text, so order and line endings do not matter:
// "Word=1\r\nExcel=0\r\nPowerPoint=1" gives true, false, true. A line that is absent counts as not
// installed.
OfficeApps parse_office_probe(const std::string& output) {
    const std::string text = tools::output_text(output);
    return {text.find("Word=1") != std::string::npos, text.find("Excel=1") != std::string::npos,
            text.find("PowerPoint=1") != std::string::npos};
}

OfficeApps OfficeProbe::apps() {
    // Threads that call at the same time wait for the first one's answer. A PowerShellError is
    // remembered as no applications for the life of this probe; any other exception leaves the
    // flag unset, so the next call tries again.
    std::call_once(once_, [this] {
        if (!enabled_) return;
        try {
            apps_ = parse_office_probe(run_powershell(office_probe_script(), std::chrono::seconds(60)).out);
        } catch (const PowerShellError&) {
            apps_ = {};
        }
    });
    return apps_;
}

// One probe for the whole process, created on first use. Outside Windows it is disabled and
// reports no applications without starting PowerShell.
OfficeProbe& office_probe() {
#ifdef _WIN32
    static OfficeProbe probe(true);
#else
    static OfficeProbe probe(false);
#endif
    return probe;
}

// Expects the extension in lower case and without a dot; "DOCX" or ".docx" gives none.
std::optional<std::string> office_app_for_extension(const std::string& ext) {
    for (const char* e : {"doc", "docx", "rtf", "odt"})
        if (ext == e) return "Word";
    for (const char* e : {"xls", "xlsx", "ods", "csv"})
        if (ext == e) return "Excel";
    for (const char* e : {"ppt", "pptx", "odp"})
        if (ext == e) return "PowerPoint";
    return std::nullopt;
}

// The numbers go to Word's SaveAs2 as the file format. A target without one makes word_import_pdf
// return before it starts anything.
std::optional<int> word_format_code(const std::string& target) {
    if (target == "docx") return 16;
    if (target == "odt") return 23;
    if (target == "rtf") return 6;
    return std::nullopt;
}

std::string office_export_script(const std::string& app, const std::string& input, const std::string& output) {
    std::string script;
    if (app == "Word") {
        // 'Stop' ends the script at the first error; otherwise a failed New-Object would let it
        // carry on without an application. AutomationSecurity has to be set before Open, because
        // it governs macros in files opened by a program. The finally block quits Word even when
        // opening or saving fails.
        script =
            "$ErrorActionPreference = 'Stop'\n"
            "$app = New-Object -ComObject Word.Application\n"
            "$app.Visible = $false\n"
            "$app.DisplayAlerts = 0\n"
            "$app.AutomationSecurity = 3\n"
            "try {\n"
            "  $doc = $app.Documents.Open('{0}', $false, $true)\n"
            "  $doc.SaveAs2('{1}', 17)\n"
            "  $doc.Close($false)\n"
            "} finally { $app.Quit() }";
    } else if (app == "Excel") {
        script =
            "$ErrorActionPreference = 'Stop'\n"
            "$app = New-Object -ComObject Excel.Application\n"
            "$app.Visible = $false\n"
            "$app.DisplayAlerts = $false\n"
            "$app.AutomationSecurity = 3\n"
            "try {\n"
            "  $wb = $app.Workbooks.Open('{0}', 0, $true)\n"
            "  $wb.ExportAsFixedFormat(0, '{1}')\n"
            "  $wb.Close($false)\n"
            "} finally { $app.Quit() }";
    } else {
        // Every name other than Word and Excel ends up here, so app must come from
        // office_app_for_extension. Visible is not set in this script; the last argument of Open
        // keeps the presentation from getting a window.
        script =
            "$ErrorActionPreference = 'Stop'\n"
            "$app = New-Object -ComObject PowerPoint.Application\n"
            "$app.AutomationSecurity = 3\n"
            "try {\n"
            "  $pres = $app.Presentations.Open('{0}', -1, 0, 0)\n"
            "  $pres.SaveAs('{1}', 32)\n"
            "  $pres.Close()\n"
            "} finally { $app.Quit() }";
    }
    // The placeholders stand between single quotes, where an apostrophe in a path would end the
    // string early, so both paths go through ps_quote first.
    return fill_script(script, {ps_quote(input), ps_quote(output)});
}

// Word converts the PDF while opening it, so saving in another format is all that remains. The
// alerts are off because nobody could answer a dialog of the hidden window. {2} stands without
// quotes, as it comes from an int.
std::string word_import_script(const std::string& input, const std::string& output, int format) {
    return fill_script(
        "$ErrorActionPreference = 'Stop'\n"
        "$app = New-Object -ComObject Word.Application\n"
        "$app.Visible = $false\n"
        "$app.DisplayAlerts = 0\n"
        "$app.AutomationSecurity = 3\n"
        "try {\n"
        "  $doc = $app.Documents.Open('{0}', $false, $true)\n"
        "  $doc.SaveAs2('{1}', {2})\n"
        "  $doc.Close($false)\n"
        "} finally { $app.Quit() }",
        {ps_quote(input), ps_quote(output), std::to_string(format)});
}

void office_convert_script(OfficeProbe& probe, const std::filesystem::path& input, const std::filesystem::path& output,
                           const std::string& ext) {
    const auto app = office_app_for_extension(ext);
    // The extension is checked before the probe is asked, so an unknown one does not start
    // PowerShell.
    if (!app) throw std::runtime_error("No Office application handles ." + ext);
    const OfficeApps apps = probe.apps();
    const bool present = *app == "Word" ? apps.word : *app == "Excel" ? apps.excel : apps.powerpoint;
    if (!present) throw std::runtime_error("Microsoft " + *app + " is not installed");
    const std::string in = path_text(input, "Invalid input path encoding");
    const std::string out = path_text(output, "Invalid output path encoding");
    ProcessOutput run;
    try {
        run = run_powershell(office_export_script(*app, in, out));
    } catch (const PowerShellError& e) {
        throw std::runtime_error(e.what());
    }
    if (run.status != 0) throw std::runtime_error("Office conversion failed: " + tools::output_text(run.err));
    // A status of 0 alone is not taken as success; the file has to exist too.
    if (!entry_exists(output)) throw std::runtime_error("Office conversion produced no output");
}

// Takes no probe: if Word is missing, the script fails and the result is none, like any other
// failure, which leaves the caller free to try another converter.
std::optional<Bytes> word_import_pdf(const std::filesystem::path& input, const std::filesystem::path& output,
                                     const std::string& target) {
    const auto code = word_format_code(target);
    if (!code || !platform::is_valid_utf8(input.string()) || !platform::is_valid_utf8(output.string()))
        return std::nullopt;
    ProcessOutput run;
    try {
        run = run_powershell(word_import_script(input.string(), output.string(), *code));
    } catch (const PowerShellError& e) {
        std::cerr << "Vellumo: Word PDF import unavailable: " << e.what() << "\n";
        return std::nullopt;
    }
    // A run that ends with 0 but leaves no file falls through to the failure message below. A file
    // that exists but cannot be read gives none without a message.
    if (run.status == 0 && entry_exists(output)) {
        try {
            return platform::read_whole_file(output);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    std::cerr << "Vellumo: Word PDF import failed: " << tools::output_text(run.err) << "\n";
    return std::nullopt;
}

}  // namespace vellumo::devices
