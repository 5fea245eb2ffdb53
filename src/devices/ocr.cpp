/*
 * Recognises the text of a page picture by running Tesseract as a separate program and turning the
 * table it writes into paragraphs, lines and words. One recognition checks the language codes,
 * stores the picture in a temporary folder, starts the program that the candidate search settled
 * on, then reads the .tsv back and groups its rows. The language data folder is searched for
 * relative to that same program, so the program has to be known first. The remembered program path
 * is the only state kept between calls. Failures of a recognition run leave as CommandError texts,
 * while the language list answers a failure with an empty list.
 */
#include "devices/ocr.hpp"

#include "platform/files.hpp"
#include "platform/format.hpp"
#include "platform/text.hpp"
#include "tools/process.hpp"
#include "tools/qpdf.hpp"
#include "tools/temp_files.hpp"
#include "tools/tool_programs.hpp"

#include <sys/stat.h>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <mutex>

namespace vellumo::devices {

using app::CommandError;
using app::Json;
using tools::ProgramRun;
using tools::RunOptions;

namespace {

// Used both as the tool name for resource_dirs and as the bare command name that is tried last.
constexpr const char* kTesseract = "tesseract";

// Rows at each line feed, a carriage return before it belonging to the
// separator; a last row without a line feed counts.
std::vector<std::string_view> rows_of(std::string_view text) {
    // The rows are views into the text, so the caller has to keep the text alive and unchanged
    // while it uses them.
    std::vector<std::string_view> rows;
    std::size_t start = 0;
    // start may equal the size: "a\n" gives the rows "a" and "", and an empty text gives one empty
    // row. Both readers drop empty rows later, so they do no harm.
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        std::string_view row = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (nl != std::string_view::npos && !row.empty() && row.back() == '\r') row.remove_suffix(1);
        rows.push_back(row);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return rows;
}

// Empty fields are kept, because the parser finds its columns by position: "a\t\tb" gives three
// fields, and an empty row gives one empty field. The views point into the row's text.
std::vector<std::string_view> fields_of(std::string_view row) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = row.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(row.substr(start));
            return fields;
        }
        fields.push_back(row.substr(start, tab - start));
        start = tab + 1;
    }
}

// An optional sign and decimal digits, within 32 bits.
std::optional<std::int32_t> parse_int(std::string_view s) {
    // std::from_chars reads a minus sign but refuses a plus, so one plus is taken off by hand; a
    // second one, as in "++5", is refused below.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    std::int32_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole field must be used up, so "12a" is no number. A value beyond 32 bits sets ec and
    // gives none as well.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// An optional sign, digits with an optional point and exponent, or the words
// inf, infinity and nan in any case.
std::optional<float> parse_float(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // std::from_chars would also accept the form "nan(...)"; refusing the bracket leaves only the
    // plain words.
    if (s.empty() || s.front() == '+' || s.find('(') != std::string_view::npos) return std::nullopt;
    float v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// stat follows symbolic links, so a link to a folder counts as one. Any error, such as a missing
// path or a denied parent, reads as no folder.
bool is_folder(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives an empty path where the link cannot be read, for example on a system without /proc.
// find_tessdata then skips every place that depends on the executable.
std::filesystem::path executable_path() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

// Guards the remembered path. It is held only to read or set the value, not while candidates are
// being probed.
std::mutex remembered_mutex;
std::optional<std::string> remembered;

// Searches for the folder anew on each call, so language data that appears while the program runs
// is found by the next run.
std::vector<std::pair<std::string, std::string>> tessdata_environment() {
    if (auto dir = find_tessdata()) return {{"TESSDATA_PREFIX", *dir}};
    return {};
}

}  // namespace

// Goes through the shortest decimal text instead of widening the float directly: 0.1f is written
// as "0.1" and read back as the double 0.1, where a plain cast would show up as
// 0.10000000149011612. The buffer is far larger than the shortest form of a float needs.
Json float_json(float v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

// Every float passes through float_json because parse_float accepts "nan" and "inf", which JSON
// numbers cannot express; such a value comes out as null.
Json ocr_json(const OcrResult& r) {
    Json paragraphs = Json::array();
    for (const auto& p : r.paragraphs) {
        Json lines = Json::array();
        for (const auto& l : p.lines) {
            Json words = Json::array();
            for (const auto& w : l.words)
                words.push_back({{"text", w.text},
                                 {"confidence", float_json(w.confidence)},
                                 {"x0", float_json(w.x0)},
                                 {"y0", float_json(w.y0)},
                                 {"x1", float_json(w.x1)},
                                 {"y1", float_json(w.y1)}});
            lines.push_back({{"text", l.text},
                             {"x0", float_json(l.x0)},
                             {"y0", float_json(l.y0)},
                             {"x1", float_json(l.x1)},
                             {"y1", float_json(l.y1)},
                             {"words", std::move(words)}});
        }
        paragraphs.push_back({{"text", p.text},
                              {"confidence", float_json(p.confidence)},
                              {"x0", float_json(p.x0)},
                              {"y0", float_json(p.y0)},
                              {"x1", float_json(p.x1)},
                              {"y1", float_json(p.y1)},
                              {"lines", std::move(lines)}});
    }
    return {{"text", r.text},
            {"confidence", float_json(r.confidence)},
            {"paragraphs", std::move(paragraphs)},
            {"image_width", r.image_width},
            {"image_height", r.image_height}};
}

// Works in two passes. The first walks the rows in order and hangs lines and words on the
// paragraph that is open; the second fills in each paragraph's text and confidence and drops
// paragraphs without text. It relies on Tesseract printing a paragraph row before its lines and a
// line row before its words.
OcrResult parse_tesseract_tsv(const std::string& tsv, std::uint32_t width, std::uint32_t height) {
    OcrResult result;
    result.image_width = width;
    result.image_height = height;
    // The block and paragraph numbers of the open paragraph, which a line row is compared with to
    // see whether it still belongs there.
    std::int32_t block = 0, paragraph = 0;
    bool paragraph_open = false, line_open = false;
    std::vector<std::string> words;
    float sum = 0;
    std::size_t counted = 0;

    const auto rows = rows_of(tsv);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto f = fields_of(rows[i]);
        // This also drops the empty row that follows the final line feed. The fields used below
        // are 0 level, 2 block, 3 paragraph, 6 to 9 left, top, width and height, 10 confidence and
        // 11 the text.
        if (f.size() < 12) continue;
        const std::int32_t level = parse_int(f[0]).value_or(0);
        const std::int32_t row_block = parse_int(f[2]).value_or(0);
        const std::int32_t row_par = parse_int(f[3]).value_or(0);
        const float left = parse_float(f[6]).value_or(0.0f);
        const float top = parse_float(f[7]).value_or(0.0f);
        const float w = parse_float(f[8]).value_or(0.0f);
        const float h = parse_float(f[9]).value_or(0.0f);
        // An unreadable confidence becomes -1, which is handled below like the negative value
        // Tesseract gives when it has none.
        const float conf = parse_float(f[10]).value_or(-1.0f);
        std::string text(f[11]);
        // A tab inside the recognised text has split it into further fields, so they are put back
        // together with their tabs.
        for (std::size_t k = 12; k < f.size(); ++k) text += "\t" + std::string(f[k]);
        // The table gives a corner and a size while the result holds two corners: left 100 with
        // width 50 gives x0 100 and x1 150.
        const float x1 = left + w, y1 = top + h;

        // Takes the box and numbers of the current row, whichever level it has, so a paragraph
        // opened by a line row starts with that line's box.
        auto open_paragraph = [&] {
            result.paragraphs.push_back(OcrParagraph{"", 0, left, top, x1, y1, {}});
            block = row_block;
            paragraph = row_par;
            paragraph_open = true;
        };
        if (level == 3) {
            open_paragraph();
            // The new paragraph has no lines yet. Without closing the line here, a word row that
            // came next would reach for the last line of an empty list.
            line_open = false;
        } else if (level == 4) {
            // A line whose block or paragraph number differs from the open one, or that comes
            // before any paragraph row, gets a paragraph of its own instead of being added to the
            // wrong one.
            if (!(paragraph_open && row_block == block && row_par == paragraph)) open_paragraph();
            result.paragraphs.back().lines.push_back(OcrLine{"", left, top, x1, y1, {}});
            line_open = true;
        } else if (level == 5) {
            const std::string word(platform::trim_space(text));
            // Words before any line row have nowhere to go, and a blank word would only add stray
            // spaces to the texts.
            if (!line_open || word.empty()) continue;
            // A word without a confidence keeps its text but stays out of the overall mean. A NaN
            // fails this comparison too and is treated the same way.
            if (conf >= 0) {
                sum += conf;
                ++counted;
            }
            words.push_back(word);
            OcrLine& line = result.paragraphs.back().lines.back();
            if (!line.text.empty()) line.text += ' ';
            line.text += word;
            line.words.push_back(OcrWord{word, conf >= 0 ? conf : 0.0f, left, top, x1, y1});
        }
    }

    // Second pass: texts and means can be worked out only now that every word has been placed.
    std::vector<OcrParagraph> kept;
    for (auto& p : result.paragraphs) {
        std::vector<std::string> texts;
        float psum = 0;
        std::size_t pcount = 0;
        for (const auto& l : p.lines) {
            // Lines without words stay in the paragraph but are left out of its text, so no double
            // spaces arise.
            if (!l.text.empty()) texts.push_back(l.text);
            for (const auto& w : l.words) {
                psum += w.confidence;
                ++pcount;
            }
        }
        p.text = join(texts, " ");
        // Unlike the overall mean, this one counts words without a confidence as 0: words with 90
        // and -1 give the paragraph (90 + 0) / 2 = 45 and the whole result 90 / 1 = 90.
        p.confidence = pcount ? psum / static_cast<float>(pcount) : 0.0f;
        if (!platform::trim_space(p.text).empty()) kept.push_back(std::move(p));
    }
    result.paragraphs = std::move(kept);
    // The overall text is all words in row order with single spaces between them; line and
    // paragraph breaks exist only in the structure.
    result.text = join(words, " ");
    result.confidence = counted ? sum / static_cast<float>(counted) : 0.0f;
    return result;
}

// Only builds names and does not look whether they exist; the probe in find_tesseract sorts that
// out. Since the variables come through env, the list can be built on any platform.
std::vector<std::string> tesseract_install_candidates(
    const std::function<std::optional<std::string>(const char*)>& env) {
    std::vector<std::string> bases;
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"})
        if (auto v = env(name); v && platform::is_valid_utf8(*v)) bases.push_back(*v);
    if (auto v = env("LOCALAPPDATA"); v && platform::is_valid_utf8(*v)) {
        bases.push_back(*v + "\\Programs");
        bases.push_back(*v);
    }
    std::vector<std::string> out;
    for (const auto& b : bases) out.push_back(b + "\\Tesseract-OCR\\tesseract.exe");
    return out;
}

std::vector<std::string> tesseract_candidates() {
    std::vector<std::string> out;
    for (const auto& c : tools::resource_dirs(kTesseract)) out.push_back(platform::lossy_utf8(c.string()));
#ifdef _WIN32
    for (auto& c : tesseract_install_candidates([](const char* name) -> std::optional<std::string> {
             const char* v = std::getenv(name);
             return v ? std::optional<std::string>(v) : std::nullopt;
         }))
        out.push_back(std::move(c));
#endif
    out.push_back(kTesseract);
    return out;
}

bool tesseract_version_probe(const std::string& candidate) {
    return tools::probe_program(candidate);
}

// Probing starts programs, so it happens outside the lock. While nothing has been found, each call
// goes through all the candidates again.
std::string find_tesseract() {
    {
        std::lock_guard lock(remembered_mutex);
        if (remembered) return *remembered;
    }
    for (const auto& candidate : tesseract_candidates()) {
        if (!tesseract_version_probe(candidate)) continue;
        std::lock_guard lock(remembered_mutex);
        // Two threads may probe at the same time. The first to get here sets the path and the
        // other returns that one, so all callers agree on a single program.
        if (!remembered) remembered = candidate;
        return *remembered;
    }
    return kTesseract;
}

std::optional<std::string> find_tessdata(const std::string& program, const std::filesystem::path& executable) {
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path prog(program);
    // The bare name "tesseract" has no folder part and adds nothing here, while "/opt/t/tesseract"
    // adds "/opt/t/tessdata".
    if (prog.has_parent_path()) candidates.push_back(prog.parent_path() / "tessdata");
    const std::filesystem::path e = executable.parent_path();
    if (!e.empty()) {
        candidates.push_back(e / "tessdata");
        candidates.push_back(e / "resources" / "tessdata");
        candidates.push_back(e / "binaries" / "tessdata");
        candidates.push_back(e / "resources" / "binaries" / "tessdata");
        // False when the executable lies directly in the root folder, which has no parent other
        // than itself. For "/usr/bin" the parent is "/usr", which gives "/usr/share/tessdata"
        // among others.
        if (e.has_relative_path()) {
            const auto p = e.parent_path();
            candidates.push_back(p / "Resources" / "tessdata");
            candidates.push_back(p / "Resources" / "binaries" / "tessdata");
            candidates.push_back(p / "share" / "tessdata");
        }
    }
    // The first folder that exists wins, whatever it contains; an empty one also hides the later
    // candidates.
    for (const auto& c : candidates)
        if (is_folder(c.string())) return platform::lossy_utf8(c.string());
    return std::nullopt;
}

// May start programs, because find_tesseract probes its candidates until one is remembered.
std::optional<std::string> find_tessdata() {
    return find_tessdata(find_tesseract(), executable_path());
}

// Probes again even when the program is already remembered, so one removed in the meantime is
// reported as not available.
bool probe_tesseract() {
    return tools::probe_program(find_tesseract());
}

std::vector<std::string> parse_language_list(const std::string& output) {
    std::vector<std::string> out;
    // The rows are views into this copy, so it has to live until the loop is done.
    const std::string text = platform::lossy_utf8(output);
    const auto rows = rows_of(text);
    // Row 0 is the heading: "heading\neng\nosd\n" gives "eng" and "osd", and the empty last row is
    // dropped.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::string code(platform::trim_space(rows[i]));
        if (!code.empty()) out.push_back(std::move(code));
    }
    return out;
}

// Failures to start, time-outs and error codes all end in the same empty list, so a caller cannot
// tell them from an installation without languages.
std::vector<std::string> list_tesseract_languages() {
    try {
        const ProgramRun run =
            tools::run_program(find_tesseract(), {"--list-langs"},
                               RunOptions{.timeout = std::chrono::seconds(60), .environment = tessdata_environment()});
        if (run.timed_out || run.exit_status != 0) return {};
        return parse_language_list(run.out);
    } catch (const std::exception&) {
        return {};
    }
}

// The ranges are spelled out so that the answer does not depend on the locale. "+" is not among
// them, since it separates codes in the "-l" argument: "eng+deu" given as one code does not pass
// as plain.
bool plain_language_code(const std::string& code) {
    return !code.empty() && std::all_of(code.begin(), code.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Throws at the first code refused; an empty list of codes passes.
void check_ocr_languages(const std::vector<std::string>& codes, const std::vector<std::string>& known) {
    for (const auto& code : codes)
        if (!plain_language_code(code) && std::find(known.begin(), known.end(), code) == known.end())
            throw CommandError("Invalid OCR language: " + platform::lossy_utf8(code));
}

OcrResult recognise_image_text(const Bytes& picture, const std::vector<std::string>& languages, std::uint32_t width,
                               std::uint32_t height, std::chrono::milliseconds timeout) {
    // Codes travel into Tesseract's "-l" argument, which it turns into file
    // names: only plain codes, or the ones it listed itself.
    const bool all_plain = std::all_of(languages.begin(), languages.end(), plain_language_code);
    // Listing the languages costs a program run, so it is done only when some code is not plain.
    // Plain codes are not checked for being installed here; that is left to Tesseract. If the
    // listing fails, the list is empty and the code that is not plain is refused.
    check_ocr_languages(languages, all_plain ? std::vector<std::string>{} : list_tesseract_languages());

    // Declared outside the try block because the folder must last until the .tsv in it has been
    // read.
    std::optional<tools::TempFolder> folder;
    std::filesystem::path base;
    try {
        folder.emplace(tools::TempFolder::create());
        // The base carries no extension: the picture adds ".png", and Tesseract adds ".tsv" to the
        // same base for its output.
        base = folder->name("vellumo_ocr_", "");
        tools::write_new_file(base.string() + ".png", picture);
    } catch (const std::exception& e) {
        throw CommandError("Failed to write temp image: " + tools::failure_text(e));
    }
    const std::string langs = languages.empty() ? "eng" : join(languages, "+");
    const std::string program = find_tesseract();
    ProgramRun run;
    // Only a failed start becomes a CommandError here; any other exception from the run goes on to
    // the caller unchanged.
    try {
        run = tools::run_program(
            program, {base.string() + ".png", base.string(), "-l", langs, "--psm", "3", "tsv"},
            RunOptions{
                .timeout = timeout, .environment = tessdata_environment(), .memory_limit = tools::kTesseractMemory});
    } catch (const tools::StartError& e) {
        throw CommandError(vellumo::format("Could not run OCR using {}: {}", program, e.what()));
    }
    // Comes before the exit status, which says nothing useful about a run that was cut off. The
    // time-out is reported in whole seconds but at least 1, so 500 ms reads as 1 and not 0.
    if (run.timed_out)
        throw CommandError(
            vellumo::format("OCR failed: Tesseract did not finish within {} seconds",
                            std::max<long long>(1, std::chrono::duration_cast<std::chrono::seconds>(timeout).count())));
    if (run.exit_status != 0) throw CommandError("OCR failed: " + tools::trimmed_output(run.err));
    Bytes tsv;
    try {
        tsv = platform::read_whole_file(base.string() + ".tsv");
    } catch (const std::exception& e) {
        throw CommandError("Failed to read OCR output: " + tools::failure_text(e));
    }
    std::string text(tsv.begin(), tsv.end());
    // The parser copies the words as they are, so invalid bytes have to be stopped here, before
    // they reach the result.
    if (!platform::is_valid_utf8(text))
        throw CommandError("Failed to read OCR output: stream did not contain valid UTF-8");
    return parse_tesseract_tsv(text, width, height);
}

}  // namespace vellumo::devices
