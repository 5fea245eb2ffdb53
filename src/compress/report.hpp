// The records of the document optimiser: its options, its before-and-after
// report, and the log codes the steps write.
//
// Plain values; any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::compress {

using Json = nlohmann::ordered_json;

// The `options` argument of compress_pdf. Every key may be left out.
struct CompressionOptions {
    // "lossless", "screen", "ebook", "printer" or "prepress"; empty counts as
    // "ebook". The reader refuses every other text, so no unknown settings name
    // ever reaches Ghostscript.
    std::string preset;
    std::optional<std::uint32_t> color_dpi;  // 0: no downsampling; absent: the preset's
    std::optional<std::uint32_t> gray_dpi;
    std::optional<std::uint32_t> mono_dpi;
    std::optional<std::string> jpeg_quality;      // "high", "medium", "low"; other texts count as absent
    std::optional<std::string> color_conversion;  // "gray" converts; anything else keeps colours
    bool flatten_forms = false;
    bool flatten_comments = false;
    bool merge_layers = false;  // with "lossless", forces the Ghostscript stage
    bool remove_metadata = false;
    bool remove_thumbnails = false;
    bool remove_scripts = false;
    bool remove_attachments = false;
    bool remove_tags = false;
    bool remove_private_data = false;
    std::optional<bool> merge_duplicates;  // absent behaves as true
    std::optional<bool> object_streams;    // absent behaves as true
    bool fast_web_view = false;

    bool lossless() const { return preset == "lossless"; }
    bool gray() const { return color_conversion && *color_conversion == "gray"; }
    bool merges_duplicates() const { return merge_duplicates.value_or(true); }
    bool packs_object_streams() const { return object_streams.value_or(true); }
};

// The known presets, in the order the refusal lists them.
inline constexpr const char* kPresets[] = {"lossless", "screen", "ebook", "printer", "prepress"};

// Reads the options record. Keys other than the eighteen are ignored. Throws
// std::invalid_argument with the reader's description (used as the reason of
// the argument error) for: a value of a type the key does not allow (null for
// `preset` or a plain boolean; a negative, fractional or too large resolution;
// a number for a text), or a preset that is not one of kPresets:
//   "invalid type: {found}, expected {what} for field `{key}`"
//   "unknown preset `{text}`, expected one of `lossless`, `screen`, `ebook`, `printer`, `prepress`"
// (A key given twice cannot reach this reader: the JSON parser keeps the last.)
CompressionOptions read_options(const Json& value);

// The colour, grey and black-and-white resolutions reported by
// "images_reduced": each the option when given, else the preset's default
// (screen 72/72/300, ebook or empty 150/150/300, printer and prepress
// 300/300/1200), written in decimal, or "—" for 0; joined by " / ".
std::string images_reduced_value(const CompressionOptions& o);

// The JPEG quantisation factor of `jpeg_quality`: high 0.15, medium 0.4, low
// 0.76; none for any other text.
std::optional<double> jpeg_factor(const CompressionOptions& o);

struct SizeBreakdown {
    std::uint64_t images = 0, fonts = 0, content = 0, attachments = 0, metadata = 0, structure = 0, total = 0;
};

struct DocumentFeatures {
    std::uint32_t pages = 0, form_fields = 0, comments = 0, links = 0, bookmarks = 0, layers = 0, attachments = 0,
                  scripts = 0;
    bool tagged = false;
};

struct LogEntry {
    std::string code;
    std::optional<std::uint64_t> count;
    std::optional<std::string> value;
};

// What the Ghostscript stage took away and could not put back. All zero when
// everything came back. The interface warns with these before the result is
// saved, whatever the log says.
struct Losses {
    std::uint32_t comments = 0;     // annotations other than links, widgets and pop-ups
    std::uint32_t form_fields = 0;  // widget annotations, and the form itself (see `form`)
    std::uint32_t links = 0;
    bool form = false;  // the document's form (AcroForm) was not carried back
};

struct CompressReport {
    std::uint64_t original_size = 0;
    std::uint64_t compressed_size = 0;
    SizeBreakdown before, after;
    DocumentFeatures features_before, features_after;
    std::vector<LogEntry> log;
    Losses lost;
};

Json to_json(const SizeBreakdown& s);
Json to_json(const DocumentFeatures& f);
Json to_json(const LogEntry& e);
Json to_json(const Losses& l);
// {original_size, compressed_size, before, after, features_before,
//  features_after, log, lost}.
Json to_json(const CompressReport& r);

}  // namespace vellumo::compress
