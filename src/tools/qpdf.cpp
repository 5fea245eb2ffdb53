/*
 * Each operation starts qpdf as a separate program and judges it by how the run ended and what it
 * left behind. Repair and decryption share one path: the document goes into a private folder, qpdf
 * writes a second file there, and that file is read into memory before the folder is removed on
 * return. The time-out is looked at before any output, and standard error is reworded for the
 * reader only when no usable result came. The page count reads the caller's file in place, and the
 * probes turn every ordinary failure into false.
 */
#include "tools/qpdf.hpp"

#include "platform/files.hpp"
#include "platform/format.hpp"
#include "tools/process.hpp"
#include "tools/temp_files.hpp"
#include "tools/tool_programs.hpp"

#include <algorithm>
#include <charconv>

namespace vellumo::tools {

using app::CommandError;

namespace {

// The cast drops the fraction, so 2500 ms reads as 2; 400 ms would read as 0 and is raised to 1.
long long seconds_of(std::chrono::milliseconds t) {
    return std::max<long long>(1, std::chrono::duration_cast<std::chrono::seconds>(t).count());
}

// A missing or unreadable output becomes empty bytes, so the callers go on to report what qpdf
// said instead of a file error.
Bytes read_output(const std::filesystem::path& p) {
    try {
        return platform::read_whole_file(p);
    } catch (const std::exception&) {
        return {};
    }
}

// Says nothing of a time-out, which callers test first, nor of whether a file was written, which
// repair and decryption check by its size.
bool finished(const ProgramRun& run) {
    return run.exit_status == 0 || run.exit_status == 3;
}

// qpdf's standard error for the reader: the work files named as the document
// and its copy (their temporary paths mean nothing to the reader).
std::string told(const ProgramRun& run, const std::filesystem::path& in, const std::filesystem::path& out,
                 const std::string& name, const std::string& copy) {
    std::string text = trimmed_output(run.err);
    // The two files come before their folder because its path is the start of theirs: replaced
    // first, it would leave "the document/vellumo_repair_in_….pdf" in the message. The search goes
    // on after each replacement, so a name that itself holds the path is not replaced again and
    // again.
    for (const auto& [path, said] :
         {std::pair{out.string(), copy}, std::pair{in.string(), name}, std::pair{out.parent_path().string(), name}})
        for (std::size_t at = 0; (at = text.find(path, at)) != std::string::npos; at += said.size())
            text.replace(at, path.size(), said);
    return text;
}

}  // namespace

Bytes qpdf_repair(const std::string& qpdf, std::span<const std::uint8_t> document, const std::string& name,
                  std::chrono::milliseconds timeout) {
    // Declared outside the try block so that the folder outlives the writing and stays until the
    // function returns or throws.
    std::optional<TempFolder> folder;
    std::filesystem::path in, out;
    try {
        folder.emplace(TempFolder::create());
        in = folder->name("vellumo_repair_in_", ".pdf");
        out = folder->name("vellumo_repair_out_", ".pdf");
        write_new_file(in, document);
    } catch (const std::exception& e) {
        throw CommandError("Failed to write temporary file: " + failure_text(e));
    }
    ProgramRun run;
    // Only a failure to start is reworded here; any other exception from the run reaches the
    // caller unchanged.
    try {
        run =
            run_program(qpdf, {in.string(), out.string()}, RunOptions{.timeout = timeout, .memory_limit = kQpdfMemory});
    } catch (const StartError& e) {
        throw CommandError(vellumo::format("Could not run qpdf: {}", e.what()));
    }
    // Must come before the output is read: a run stopped halfway can leave a partly written file.
    if (run.timed_out)
        throw CommandError(vellumo::format("The document could not be repaired: qpdf did not finish within {} seconds",
                                           seconds_of(timeout)));
    Bytes result = read_output(out);
    // Both conditions count: status 3 with a non-empty file is a success, status 0 with an empty
    // one is a failure.
    if (finished(run) && !result.empty()) return result;
    const std::string err = told(run, in, out, name, "the repaired copy");
    if (err.empty()) throw CommandError("The document is too damaged to repair");
    throw CommandError("The document could not be repaired: " + err);
}

Bytes qpdf_decrypt(const std::string& qpdf, std::span<const std::uint8_t> document, const std::string& password,
                   const std::string& name, std::chrono::milliseconds timeout) {
    std::optional<TempFolder> folder;
    std::filesystem::path in, out;
    try {
        folder.emplace(TempFolder::create());
        in = folder->name("vellumo_decrypt_in_", ".pdf");
        out = folder->name("vellumo_decrypt_out_", ".pdf");
        write_new_file(in, document);
    } catch (const std::exception& e) {
        throw CommandError("Failed to write temporary file: " + failure_text(e));
    }
    ProgramRun run;
    try {
        // The password goes through standard input because a program's arguments can be seen in
        // the system's process list.
        run = run_program(
            qpdf, {"--password-file=-", "--decrypt", in.string(), out.string()},
            RunOptions{.feed_input = true, .input = password, .timeout = timeout, .memory_limit = kQpdfMemory});
    } catch (const StartError& e) {
        throw CommandError(vellumo::format("Could not run qpdf: {}", e.what()));
    }
    if (run.timed_out)
        throw CommandError(vellumo::format("The document could not be decrypted: qpdf did not finish within {} seconds",
                                           seconds_of(timeout)));
    // This lowered copy serves only the search below; the message for the reader is built from the
    // original text.
    std::string lower = output_text(run.err);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Tested before the output, so a wrong password gets its own message whatever the exit status
    // is.
    if (lower.find("invalid password") != std::string::npos) throw CommandError("Incorrect password");
    Bytes result = read_output(out);
    if (finished(run) && !result.empty()) return result;
    const std::string err = told(run, in, out, name, "the decrypted copy");
    if (err.empty()) throw CommandError("The document could not be decrypted");
    throw CommandError("The document could not be decrypted: " + err);
}

std::size_t qpdf_page_count(const std::string& qpdf, const std::filesystem::path& path,
                            std::chrono::milliseconds timeout) {
    ProgramRun run;
    try {
        run = run_program(qpdf, {"--show-npages", path.string()}, RunOptions{.timeout = timeout});
    } catch (const StartError& e) {
        throw CommandError(vellumo::format("Could not run qpdf: {}", e.what()));
    }
    if (run.timed_out)
        throw CommandError(vellumo::format("qpdf did not finish within {} seconds", seconds_of(timeout)));
    if (finished(run)) {
        const std::string text = trimmed_output(run.out);
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The whole text must be one number: "12" answers 12, while "12 pages" stops at the space
        // and falls through to the error below, as does a number too large for the type.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return n;
    }
    // qpdf's verdict is its last line; the temporary file's name means nothing to the reader.
    std::string err = trimmed_output(run.err);
    // The text is already trimmed, so the last line break stands before the last line. "WARNING:
    // x", then "qpdf: /tmp/a.pdf: damaged" ends up as "the file: damaged".
    if (const auto nl = err.rfind('\n'); nl != std::string::npos) err.erase(0, nl + 1);
    if (err.rfind("qpdf: ", 0) == 0) err.erase(0, 6);
    for (std::size_t at; (at = err.find(path.string())) != std::string::npos;)
        err.replace(at, path.string().size(), "the file");
    throw CommandError(err.empty() ? std::string("qpdf could not read it") : err);
}

bool probe_program(const std::string& program, std::chrono::milliseconds timeout) {
    try {
        const ProgramRun run = run_program(program, {"--version"}, RunOptions{.timeout = timeout});
        // Stricter than the document runs: status 3 does not count here.
        return !run.timed_out && run.exit_status == 0;
    } catch (const std::exception&) {
        // A program that cannot be started lands here too, so a missing one is simply not
        // available.
        return false;
    }
}

bool probe_qpdf() {
    return probe_program(find_tool_program(kQpdf));
}

}  // namespace vellumo::tools
