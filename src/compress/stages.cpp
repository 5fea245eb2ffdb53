/*
 * Builds the command lines for Ghostscript and qpdf, runs each program on a document written to a
 * temporary folder, and loads what it produced. Both stages share this shape but differ on
 * failure. The Ghostscript stage throws, since nothing else can do its work. The qpdf stage falls
 * back to the program's own writer, and throws only when cancelled or when the final bytes cannot
 * be written or read.
 */
#include "compress/stages.hpp"

#include "app/reply.hpp"
#include "compress/objects.hpp"
#include "pdf/drawing_cost.hpp"
#include "platform/files.hpp"
#include "platform/format.hpp"
#include "tools/process.hpp"
#include "tools/temp_files.hpp"

#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace vellumo::compress {

using app::CommandError;

namespace {

// The shortest decimal that reads back as `v`.
std::string shortest(double v) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars writes
    // no terminating zero, hence the end pointer, and ignores the locale, so the PostScript built
    // from it gets a point and not a comma.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Ghostscript reads "%" in the output name as a page-number template.
std::string output_name(const std::string& path) {
    // A path "/tmp/a%d.pdf" becomes "/tmp/a%%d.pdf", which Ghostscript reads as the literal name.
    // The input path is not a template and is passed unchanged.
    std::string out;
    for (char c : path) {
        if (c == '%') out += '%';
        out += c;
    }
    return out;
}

// Turns a read failure into an empty result, which lets the qpdf stage go on to its fallback.
std::optional<Bytes> read_file(const std::filesystem::path& p, std::string* failure = nullptr) {
    try {
        return platform::read_whole_file(p);
    } catch (const std::exception& e) {
        if (failure) *failure = tools::failure_text(e);
        return std::nullopt;
    }
}

}  // namespace

// The order matters: the preset comes first, then the explicit settings, then the PostScript
// passage, and the input last, so that everything is in force before the first page is read.
std::vector<std::string> ghostscript_arguments(const CompressionOptions& o, const std::string& output,
                                               const std::string& input) {
    // -dNOPAUSE and -dBATCH keep Ghostscript from pausing after each page and from staying at its
    // prompt after the last one.
    std::vector<std::string> a{
        "-sDEVICE=pdfwrite", "-dCompatibilityLevel=1.5", "-dNOPAUSE", "-dQUIET", "-dBATCH", "-dSAFER"};
    // Keeps image data intact: no downsampling, existing JPEG data copied through, the rest Flate.
    // Automatic filter choice must be off, or Ghostscript could pick JPEG despite the filter named
    // here.
    if (o.lossless()) {
        a.push_back("-dPDFSETTINGS=/prepress");
        for (const char* k : {"Color", "Gray", "Mono"}) a.push_back(vellumo::format("-dDownsample{}Images=false", k));
        for (const char* s :
             {"-dPassThroughJPEGImages=true", "-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode",
              "-dAutoFilterGrayImages=false", "-dGrayImageFilter=/FlateEncode"})
            a.push_back(s);
    } else {
        // Only the known presets get past the options reader.
        a.push_back("-dPDFSETTINGS=/" + (o.preset.empty() ? std::string("ebook") : o.preset));
    }
    const std::pair<const char*, std::optional<std::uint32_t>> kinds[] = {
        {"Color", o.color_dpi}, {"Gray", o.gray_dpi}, {"Mono", o.mono_dpi}};
    // Runs for lossless too, so a resolution given there still asks for downsampling. An absent
    // one adds nothing and leaves the preset in charge; 0 turns downsampling off for that kind.
    for (const auto& [k, dpi] : kinds) {
        if (!dpi) continue;
        if (*dpi == 0) {
            a.push_back(vellumo::format("-dDownsample{}Images=false", k));
            continue;
        }
        a.push_back(vellumo::format("-dDownsample{}Images=true", k));
        a.push_back(vellumo::format("-d{}ImageResolution={}", k, *dpi));
        // Only images above 1.5 times the target are reduced: with 150, an image at 200 dpi stays
        // and one at 300 is resampled.
        a.push_back(vellumo::format("-d{}ImageDownsampleThreshold=1.5", k));
        // Bicubic blends neighbouring pixels into intermediate tones, which one-bit images cannot
        // hold, so Mono gets no type.
        if (std::string_view(k) != "Mono") a.push_back(vellumo::format("-d{}ImageDownsampleType=/Bicubic", k));
    }
    if (o.gray()) {
        a.push_back("-sColorConversionStrategy=Gray");
        a.push_back("-dProcessColorModel=/DeviceGray");
    }
    a.push_back(std::string("-dDetectDuplicateImages=") + (o.merges_duplicates() ? "true" : "false"));
    a.push_back("-sOutputFile=" + output_name(output));
    // Quality is ignored for lossless. -c makes Ghostscript run the following text as PostScript,
    // and -f ends that passage; without it the input path would be taken as more PostScript.
    // "medium" gives /QFactor 0.4 in both dictionaries.
    if (auto q = jpeg_factor(o); q && !o.lossless()) {
        const std::string d = "<< /QFactor " + shortest(*q) + " /Blend 1 /HSamples [2 1 1 2] /VSamples [2 1 1 2] >>";
        a.push_back("-c");
        a.push_back("<< /ColorACSImageDict " + d + " /GrayACSImageDict " + d + " >> setdistillerparams");
        a.push_back("-f");
    }
    a.push_back(input);
    return a;
}

// --recompress-flate is needed for the compression level to reach streams that are already Flate,
// which qpdf otherwise leaves as they are. An empty `encryption_from` means the output is not
// encrypted.
std::vector<std::string> qpdf_arguments(const CompressionOptions& o, const std::string& input,
                                        const std::string& output, const std::string& encryption_from) {
    std::vector<std::string> a{o.packs_object_streams() ? "--object-streams=generate" : "--object-streams=disable",
                               "--compress-streams=y", "--recompress-flate", "--compression-level=9"};
    if (o.fast_web_view) a.push_back("--linearize");
    if (!encryption_from.empty()) {
        a.push_back("--copy-encryption=" + encryption_from);
        // The password is empty because the encrypted documents handled here are those that open
        // with the empty password.
        a.push_back("--encryption-file-password=");
    }
    a.push_back(input);
    a.push_back(output);
    return a;
}

// Returns a new document read from Ghostscript's output. Failures to start, finish or produce a
// readable file become CommandError, each with its own text; other exceptions, such as a
// cancellation, pass through.
pdf::Document run_ghostscript_stage(const std::string& gs, pdf::Document& doc, const CompressionOptions& options,
                                    std::chrono::milliseconds timeout, std::uint64_t memory_limit) {
    // Comes first, so a refused document costs neither a temporary file nor a Ghostscript run.
    pdf::check_drawing_cost(doc, "Compression refused");
    // Declared outside the try block so that the folder outlives it and is still there while
    // Ghostscript runs.
    std::optional<tools::TempFolder> folder;
    std::filesystem::path in, out;
    try {
        folder.emplace(tools::TempFolder::create());
        in = folder->name("vellumo_gs_in_", ".pdf");
        out = folder->name("vellumo_gs_out_", ".pdf");
    } catch (const std::exception& e) {
        throw CommandError("Failed to write temp file: " + tools::failure_text(e));
    }
    write_document_to(doc, in.string());
    tools::ProgramRun run;
    try {
        // Ghostscript's scratch files go into the folder, which the next start
        // removes should this program be killed while it runs.
        run = tools::run_program(gs, ghostscript_arguments(options, out.string(), in.string()),
                                 tools::RunOptions{.timeout = timeout,
                                                   .environment = tools::temp_environment(folder->path()),
                                                   .memory_limit = memory_limit});
    } catch (const tools::StartError& e) {
        throw CommandError(vellumo::format("Failed to run Ghostscript: {}", e.what()));
    }
    std::error_code ignored;
    // Only the output is needed from here on. Failing to delete the input is no reason to fail the
    // stage.
    std::filesystem::remove(in, ignored);
    // The tests go from the specific to the general: a timeout, then memory, then any other
    // nonzero status with the program's error output. The cast drops fractions, so the default ten
    // minutes reads as 600 seconds.
    if (run.timed_out)
        throw CommandError(vellumo::format("Compression failed: Ghostscript did not finish within {} seconds",
                                           std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
    if (run.exit_status != 0 && tools::ran_out_of_memory(run))
        throw CommandError(vellumo::format("Compression failed: Ghostscript ran out of memory (limit {})",
                                           tools::memory_text(memory_limit)));
    if (run.exit_status != 0) throw CommandError("Compression failed: " + tools::output_text(run.err));
    // Exit status 0 does not prove that a file was written, so the output is checked before
    // loading.
    if (::access(out.c_str(), R_OK) != 0)
        throw CommandError(std::string("Failed to read compressed file: ") + std::strerror(errno));
    try {
        // The file stays open while the document lives, so the folder can go.
        return pdf::Document::load_file(out.string());
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Could not read Ghostscript's output: ") + e.what());
    }
}

// The outcome holds the final bytes, the document loaded from them, and a flag that is true when
// the fallback wrote them. A non-null `encrypted_source` is the original file whose encryption the
// result must carry.
QpdfOutcome run_qpdf_stage(const std::string& qpdf, pdf::Document& doc, const CompressionOptions& options,
                           std::chrono::milliseconds timeout, const Bytes* encrypted_source) {
    try {
        auto folder = tools::TempFolder::create();
        const auto in = folder.name("vellumo_qpdf_in_", ".pdf");
        const auto out = folder.name("vellumo_qpdf_out_", ".pdf");
        std::filesystem::path key;
        // qpdf copies encryption from a file, so the original bytes go to disk. Without them `key`
        // stays empty, which makes qpdf_arguments leave the encryption options out.
        if (encrypted_source) {
            key = folder.name("vellumo_qpdf_key_", ".pdf");
            tools::write_new_file(key, *encrypted_source);
        }
        write_document_to(doc, in.string());
        const auto run =
            tools::run_program(qpdf, qpdf_arguments(options, in.string(), out.string(), key.string()),
                               tools::RunOptions{.timeout = timeout, .memory_limit = tools::kQpdfMemory});
        // qpdf exits with 3 when it wrote the output but had warnings; that result is accepted
        // too.
        if (!run.timed_out && (run.exit_status == 0 || run.exit_status == 3)) {
            if (auto data = read_file(out)) {
                std::optional<pdf::Document> result;
                try {
                    result.emplace(pdf::Document::load_file(out.string()));
                } catch (const pdf::Error& e) {
                    throw CommandError(std::string("Could not read the result: ") + e.what());
                }
                // A result that lost its encryption is not returned; control falls through to the
                // fallback, which writes with the encryption again.
                if (!encrypted_source || result->was_encrypted()) return {std::move(*data), std::move(*result), false};
            }
        }
    } catch (const tools::Cancelled&) {
        // Must stand before the wider handlers, so that a cancellation stops the work instead of
        // starting the fallback.
        throw;
    } catch (const CommandError& e) {
        // Recognises the error thrown above by its opening words, so the two texts must change
        // together. Any other CommandError leads to the fallback.
        if (std::string_view(e.what()).rfind("Could not read the result: ", 0) == 0) throw;
        // Not written: the fallback below answers.
    } catch (const std::exception&) {
        // No folder, not started: the fallback below answers.
    }
    // Reached on every qpdf failure that did not throw out. It alters the caller's `doc` in place,
    // and the options are not consulted on this path.
    doc.compress_unfiltered_streams();
    // Lives outside the try block because write_document takes a pointer to it; null there means
    // plain output.
    std::optional<pdf::Document> encryption;
    if (encrypted_source) {
        try {
            encryption.emplace(pdf::Document::borrow(*encrypted_source));
        } catch (const pdf::Error& e) {
            throw CommandError(std::string("Could not write the PDF: ") + e.what());
        }
    }
    Bytes data = write_document(doc, encryption ? &*encryption : nullptr);
    try {
        // The bytes are read back before they are returned, so a copy that cannot be opened ends
        // in an error here.
        pdf::Document result = pdf::Document::load(data);
        return {std::move(data), std::move(result), true};
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Could not read the result: ") + e.what());
    }
}

}  // namespace vellumo::compress
