// Text recognition of a page picture with Tesseract: locating the program and
// its language data, the language list, one recognition run and the reading of
// Tesseract's TSV output into paragraphs, lines and words.
//
// Any thread. The only shared state is the remembered program path, a set-once
// cell behind a mutex: the first working program found stays for the run.
#pragma once

#include "app/reply.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::devices {

using app::Bytes;

inline constexpr std::chrono::seconds kOcrTimeout{600};

struct OcrWord {
    std::string text;
    float confidence = 0;  // never negative
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct OcrLine {
    std::string text;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<OcrWord> words;
};

struct OcrParagraph {
    std::string text;
    float confidence = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<OcrLine> lines;
};

struct OcrResult {
    std::string text;
    float confidence = 0;
    std::vector<OcrParagraph> paragraphs;
    std::uint32_t image_width = 0;
    std::uint32_t image_height = 0;
};

// {text, confidence, paragraphs, image_width, image_height}, the paragraphs as
// {text, confidence, x0, y0, x1, y1, lines}, lines as {text, x0, y0, x1, y1,
// words}, words as {text, confidence, x0, y0, x1, y1}. Floats are written in
// the shortest decimal that reads back as the same 32-bit value; a value that is
// not finite as null.
app::Json ocr_json(const OcrResult& r);
app::Json float_json(float v);

// Groups Tesseract's TSV rows (header row first) into paragraphs, lines and
// words. Short or malformed rows and rows of other levels are ignored; it never
// fails. Boxes come from the paragraph and line rows themselves.
OcrResult parse_tesseract_tsv(const std::string& tsv, std::uint32_t width, std::uint32_t height);

// The candidates for the program, in order: the tool-program places beside the
// executable (tool_programs.hpp), on Windows the installer's places
// (tesseract_install_candidates), then the bare name "tesseract".
std::vector<std::string> tesseract_candidates();
// Where the Windows installer puts the program: "Tesseract-OCR\tesseract.exe"
// under %ProgramFiles%, %ProgramFiles(x86)%, %ProgramW6432%,
// %LOCALAPPDATA%\Programs and %LOCALAPPDATA%, in that order; a variable that is
// unset (none from `env`) or not valid UTF-8 gives no place. Duplicates stay.
std::vector<std::string> tesseract_install_candidates(
    const std::function<std::optional<std::string>(const char*)>& env);

// Whether `candidate --version` starts and exits with 0.
bool tesseract_version_probe(const std::string& candidate);

// The remembered program, else the first candidate that passes the probe (then
// remembered), else the bare name "tesseract" (nothing remembered, so the next
// call searches again).
std::string find_tesseract();

// The language data folder handed to Tesseract as TESSDATA_PREFIX: the first
// existing folder of the program's own folder + "tessdata" (when the program has
// a folder part), E/tessdata, E/resources/tessdata, E/binaries/tessdata,
// E/resources/binaries/tessdata, P/Resources/tessdata,
// P/Resources/binaries/tessdata, P/share/tessdata (E the executable's folder, P
// its parent). None when none exists: Tesseract then uses its own default.
std::optional<std::string> find_tessdata();
// The same search for a given program and executable path.
std::optional<std::string> find_tessdata(const std::string& program, const std::filesystem::path& executable);

// is_ocr_available: `tesseract --version` exits with 0.
bool probe_tesseract();

// list_ocr_languages: the lines of `tesseract --list-langs` after its heading,
// trimmed, empty ones dropped, in the printed order. Empty when the program
// cannot run or exits with another code than 0.
std::vector<std::string> list_tesseract_languages();
// The reading of that output alone.
std::vector<std::string> parse_language_list(const std::string& output);

// A language code is accepted when it is made only of ASCII letters, digits and
// "_", or when it is one of the codes `known` lists (list_ocr_languages also
// names script models as "script/Latin"). Anything else, a path above all, is
// refused with "Invalid OCR language: {code}".
void check_ocr_languages(const std::vector<std::string>& codes, const std::vector<std::string>& known);
bool plain_language_code(const std::string& code);

// Runs `tesseract PICTURE BASE -l LANGS --psm 3 tsv` on the picture in a private
// temporary folder ("vellumo_ocr_{uuid}.png", ".tsv"), with TESSDATA_PREFIX when
// find_tessdata() gives a folder, and reads the TSV. LANGS is the codes joined
// with "+", "eng" when there are none.
// Failures (app::CommandError):
//   "Invalid OCR language: {code}"
//   "Failed to write temp image: {system text}"
//   "Could not run OCR using {program}: {system text}"
//   "OCR failed: {trimmed standard error}"
//   "OCR failed: Tesseract did not finish within {n} seconds"
//   "Failed to read OCR output: {system text}"
OcrResult recognise_image_text(const Bytes& picture, const std::vector<std::string>& languages, std::uint32_t width,
                               std::uint32_t height, std::chrono::milliseconds timeout = kOcrTimeout);

}  // namespace vellumo::devices
