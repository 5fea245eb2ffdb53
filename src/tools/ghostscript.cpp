/*
 * Turns a PDF into PDF/A by running Ghostscript on temporary files, and accepts the result only
 * after checking it. In ghostscript_to_pdfa, srgb_profile finds the colour profile,
 * pdfa_definition writes its path into a PostScript prologue, and pdfa_arguments puts that
 * prologue before the document on the command line. qpdf counts the pages before and after the
 * run, and the two counts must agree. The profile path has to be the same in the prologue and in
 * the arguments, since Ghostscript opens it while running under -dSAFER.
 */
#include "tools/ghostscript.hpp"

#include "platform/files.hpp"
#include "platform/format.hpp"
#include "tools/process.hpp"
#include "tools/qpdf.hpp"
#include "tools/temp_files.hpp"
#include "tools/tool_programs.hpp"

#include <sys/stat.h>
#include <algorithm>

namespace vellumo::tools {

using app::CommandError;

namespace {

// A PostScript string literal's body: backslashes and parentheses escaped.
std::string ps_string(const std::string& s) {
    std::string out;
    // Escaping in one pass keeps an added backslash from being escaped again: a(b)\c becomes
    // a\(b\)\\c. A lone parenthesis left as it is would shift the end of the PostScript literal.
    for (char c : s) {
        if (c == '\\' || c == '(' || c == ')') out += '\\';
        out += c;
    }
    return out;
}

// How Ghostscript starts the report of an error it passed over.
constexpr std::string_view kGhostscriptErrorMark = "**** Error";

bool exists(const std::string& p) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts; a directory, or a path that
    // cannot be examined, does not.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool ran_out_of_memory(const ProgramRun& run) {
    // Asked first because a run stopped for its time can also end by a signal, which the next test
    // would take for want of memory.
    if (run.timed_out) return false;
    if (run.signal != 0) return true;
    std::string said = run.err + run.out;
    // Lower case lets one list of signs match any spelling, such as VMerror. The unsigned char
    // parameter matters: std::tolower is undefined for negative values, which bytes above 127 can
    // be as plain char.
    std::transform(said.begin(), said.end(), said.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* sign :
         {"vmerror", "out of memory", "cannot allocate memory", "bad_alloc", "failed to map segment"})
        if (said.find(sign) != std::string::npos) return true;
    return false;
}

std::string memory_text(std::uint64_t bytes) {
    // 2147483648 bytes are a whole number of GiB and give "2 GiB"; 1610612736 are not and give
    // "1536 MiB". A remainder below one MiB is dropped by the shift.
    if (bytes % kGiB == 0) return vellumo::format("{} GiB", bytes / kGiB);
    return vellumo::format("{} MiB", bytes >> 20);
}

app::Reply pdfa_reply(PdfaResult r) {
    app::BinaryParts parts;
    app::Json v;
    v["data"] = parts.add(r.data);
    v["original_size"] = r.original_size;
    v["converted_size"] = r.converted_size;
    v["conformance"] = r.conformance;
    return app::Reply::json_with_bytes(std::move(v), parts.take());
}

std::string srgb_profile() {
    // The first path that is a regular file wins. An empty answer makes ghostscript_to_pdfa refuse
    // the conversion.
    for (const char* p : {"/usr/share/color/icc/ghostscript/srgb.icc", "/usr/share/ghostscript/iccprofiles/srgb.icc"})
        if (exists(p)) return p;
    return {};
}

std::string pdfa_definition(const std::string& icc_profile) {
    // PostScript runs the prologue from top to bottom, so order matters: ICCProfile is defined
    // before the file operator opens it, and both objects are declared with /_objdef before a /PUT
    // fills them. /N 3 states three colour components, which fits the RGB conversion asked for in
    // pdfa_arguments. The last line hangs the output intent on the document's catalog; without it
    // nothing would refer to the intent.
    return "%!\n"
           "% PDF/A definition for Ghostscript\n"
           "[ /Title (PDF/A Document)\n"
           "  /DOCINFO pdfmark\n"
           "/ICCProfile (" +
           ps_string(icc_profile) +
           ") def\n"
           "[/_objdef {icc_PDFA} /type /stream /OBJ pdfmark\n"
           "[{icc_PDFA} << /N 3 >> /PUT pdfmark\n"
           "[{icc_PDFA} ICCProfile (r) file /PUT pdfmark\n"
           "[/_objdef {OutputIntent_PDFA} /type /dict /OBJ pdfmark\n"
           "[{OutputIntent_PDFA} <<\n"
           "  /Type /OutputIntent\n"
           "  /S /GTS_PDFA1\n"
           "  /DestOutputProfile {icc_PDFA}\n"
           "  /OutputConditionIdentifier (sRGB IEC61966-2.1)\n"
           "  /Info (sRGB IEC61966-2.1)\n"
           "  /OutputCondition (sRGB IEC61966-2.1)\n"
           "  /RegistryName (http://www.color.org)\n"
           ">> /PUT pdfmark\n"
           "[{Catalog} << /OutputIntents [ {OutputIntent_PDFA} ] >> /PUT pdfmark\n";
}

std::vector<std::string> pdfa_arguments(int part, const std::string& icc_profile, const std::string& output,
                                        const std::string& definition, const std::string& input) {
    // Ghostscript reads "%" in the output name as a page-number template.
    std::string out_name;
    // Doubling keeps the sign literal: a%d.pdf is passed as a%%d.pdf and names the one file
    // a%d.pdf, not a file for each page.
    for (char c : output) {
        if (c == '%') out_name += '%';
        out_name += c;
    }
    // Ghostscript runs its files in the order given, so the definition has to stand before the
    // input. -dBATCH and -dNOPAUSE keep it from stopping at a prompt that nobody would answer
    // here. Policy 1 makes it leave out features that PDF/A forbids and go on.
    return {"-dPDFA=" + std::to_string(part),
            "-dBATCH",
            "-dNOPAUSE",
            "-dQUIET",
            "-dNOOUTERSAVE",
            "-dSAFER",
            "--permit-file-read=" + icc_profile,
            "-sDEVICE=pdfwrite",
            "-dPDFACompatibilityPolicy=1",
            "-sColorConversionStrategy=RGB",
            part == 1 ? "-dCompatibilityLevel=1.4" : "-dCompatibilityLevel=1.7",
            "-sOutputFile=" + out_name,
            definition,
            input};
}

PdfaResult ghostscript_to_pdfa(const std::string& gs, const std::string& level, std::span<const std::uint8_t> document,
                               std::uint64_t original_size, std::chrono::milliseconds timeout,
                               std::uint64_t memory_limit) {
    static const char* const levels[] = {"1b", "2b", "3b", "1a", "2a", "3a"};
    if (std::find(std::begin(levels), std::end(levels), level) == std::end(levels))
        throw CommandError(
            vellumo::format("Invalid PDF/A conformance level: {}. Use: 1b, 2b, 3b, 1a, 2a, or 3a", level));
    // The list above has already fixed the length at two characters, so both this index and
    // level[0] below are in range; for "2b" the digit gives part 2.
    if (level[1] == 'a')
        throw CommandError(vellumo::format(
            "PDF/A level {} needs a tagged, accessible document, which Ghostscript cannot make. Use: 1b, 2b, or 3b",
            level));
    const int part = level[0] - '0';
    const std::string profile = srgb_profile();
    if (profile.empty())
        throw CommandError("PDF/A conversion failed: the sRGB colour profile of Ghostscript is missing");

    // Optional so that the folder can be made inside the try, where its failure gets the same
    // message as a failed write, and still live until the function ends.
    std::optional<TempFolder> folder;
    std::filesystem::path in, out, def;
    try {
        folder.emplace(TempFolder::create());
        in = folder->name("vellumo_pdfa_in_", ".pdf");
        // Only named here; Ghostscript is the one to write it.
        out = folder->name("vellumo_pdfa_out_", ".pdf");
        def = folder->name("vellumo_pdfa_def_", ".ps");
        write_new_file(in, document);
        write_new_file(def, pdfa_definition(profile));
    } catch (const std::exception& e) {
        throw CommandError("Failed to write temp file: " + failure_text(e));
    }
    // What every other command refuses is refused here too, before Ghostscript
    // (which makes a blank page of what it cannot read) runs.
    const std::string qpdf = find_tool_program(kQpdf);
    std::size_t pages = 0;
    try {
        pages = qpdf_page_count(qpdf, in);
    } catch (const CommandError& e) {
        throw app::unreadable_document(
            vellumo::format("PDF/A conversion failed: the document could not be read: {}", e.what()));
    }
    ProgramRun run;
    try {
        // Ghostscript's scratch files go into the folder (see temp_environment).
        run = run_program(
            gs, pdfa_arguments(part, profile, out.string(), def.string(), in.string()),
            RunOptions{
                .timeout = timeout, .environment = temp_environment(folder->path()), .memory_limit = memory_limit});
    } catch (const StartError& e) {
        throw CommandError(vellumo::format("Failed to run Ghostscript: {}", e.what()));
    }
    // Time-out and memory are tested before the general failure, so the message names the limit
    // that was hit instead of quoting program output.
    if (run.timed_out)
        throw CommandError(vellumo::format("PDF/A conversion failed: Ghostscript did not finish within {} seconds",
                                           std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
    if (run.exit_status != 0 && ran_out_of_memory(run))
        throw CommandError(vellumo::format("PDF/A conversion failed: Ghostscript ran out of memory (limit {})",
                                           memory_text(memory_limit)));
    // Ghostscript passes over what it cannot read with "**** Error" and still
    // exits with status 0: an error it reports fails the conversion all the same.
    const bool reported_error = run.err.find(kGhostscriptErrorMark) != std::string::npos ||
                                run.out.find(kGhostscriptErrorMark) != std::string::npos;
    if (run.exit_status != 0 || reported_error)
        throw CommandError(
            vellumo::format("PDF/A conversion failed: {} {}", trimmed_output(run.err), trimmed_output(run.out)));
    Bytes converted;
    try {
        converted = platform::read_whole_file(out);
    } catch (const std::exception& e) {
        throw CommandError("Failed to read converted file: " + failure_text(e));
    }
    // Tested before qpdf sees the file, so an empty result gets its own message instead of a
    // reading error.
    if (converted.empty()) throw CommandError("PDF/A conversion failed: Ghostscript produced an empty document");
    std::size_t converted_pages = 0;
    try {
        converted_pages = qpdf_page_count(qpdf, out);
    } catch (const CommandError& e) {
        throw CommandError(
            vellumo::format("PDF/A conversion failed: the converted document could not be read: {}", e.what()));
    }
    // Catches pages lost or added without a reported error: 12 pages in and 11 out fail the
    // conversion.
    if (converted_pages != pages)
        throw CommandError(vellumo::format("PDF/A conversion failed: the converted document has {} pages instead of {}",
                                           converted_pages, pages));
    std::string label = level;
    std::transform(label.begin(), label.end(), label.begin(), [](unsigned char c) { return std::toupper(c); });
    PdfaResult r;
    // The size is taken before the move, which leaves converted without its bytes.
    r.converted_size = converted.size();
    r.data = std::move(converted);
    r.original_size = original_size;
    r.conformance = "PDF/A-" + label;
    return r;
}

bool probe_ghostscript() {
    return probe_program(find_tool_program(kGhostscript));
}

}  // namespace vellumo::tools
