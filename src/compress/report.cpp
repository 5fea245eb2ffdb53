/*
 * Turns the caller's JSON options into a typed record and the finished report back into JSON.
 * Reading is strict about types but tolerant of absent keys: small readers each look up one key,
 * overwrite the default only when a value is there, and throw std::invalid_argument on the first
 * value of a wrong type. The option record then drives two derived values, the resolutions text
 * and the JPEG factor. The writers nest: the report's JSON is built from those of its parts.
 */
#include "compress/report.hpp"

#include "app/args.hpp"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace vellumo::compress {

namespace {

std::string found(const Json& v) { return app::Args::describe_found(v); }

// Every type error on a single key ends here, so the wording stays the same across the readers.
// The text goes out as the exception's message.
[[noreturn]] void refuse(const Json& v, std::string_view expected, std::string_view key) {
    throw std::invalid_argument("invalid type: " + found(v) + ", expected " + std::string(expected) + " for field `" +
                                std::string(key) + "`");
}

// Null means the key is absent; a key holding JSON null still gives a pointer. The pointer aims
// into `o`, so it is good only while `o` lives unchanged.
const Json* member(const Json& o, std::string_view key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// An absent key leaves the default in `out`. JSON null is refused here, unlike in the optional
// readers below, which treat it as absent.
void read_bool(const Json& o, std::string_view key, bool& out) {
    if (const Json* v = member(o, key)) {
        if (!v->is_boolean()) refuse(*v, "a boolean", key);
        out = v->get<bool>();
    }
}

void read_tristate(const Json& o, std::string_view key, std::optional<bool>& out) {
    if (const Json* v = member(o, key); v && !v->is_null()) {
        if (!v->is_boolean()) refuse(*v, "a boolean", key);
        out = v->get<bool>();
    }
}

void read_text(const Json& o, std::string_view key, std::optional<std::string>& out) {
    if (const Json* v = member(o, key); v && !v->is_null()) {
        if (!v->is_string()) refuse(*v, "a string", key);
        out = v->get<std::string>();
    }
}

// The parser marks only non-negative integers as unsigned, so -1 and 150.0 are both refused. The
// range test comes before the cast, which would otherwise wrap 4294967296 to 0 and so switch
// downsampling off.
void read_dpi(const Json& o, std::string_view key, std::optional<std::uint32_t>& out) {
    if (const Json* v = member(o, key); v && !v->is_null()) {
        if (!v->is_number_unsigned() || v->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
            refuse(*v, "u32", key);
        out = static_cast<std::uint32_t>(v->get<std::uint64_t>());
    }
}

// The option replaces the preset before the zero test, so an explicit 0 and a preset without a
// resolution both give the dash.
std::string dpi_text(std::optional<std::uint32_t> given, std::uint32_t preset) {
    const std::uint32_t n = given.value_or(preset);
    return n == 0 ? "\u2014" : std::to_string(n);
}

}  // namespace

CompressionOptions read_options(const Json& v) {
    if (!v.is_object())
        throw std::invalid_argument("invalid type: " + found(v) + ", expected struct CompressionOptions");
    CompressionOptions o;
    if (const Json* p = member(v, "preset")) {
        if (!p->is_string()) refuse(*p, "a string", "preset");
        o.preset = p->get<std::string>();
        // An empty text passes as known and stays empty; later code treats it as "ebook".
        bool known = o.preset.empty();
        for (const char* name : kPresets) known = known || o.preset == name;
        // The first seven characters of the value's description are cut off, so this message
        // depends on the wording describe_found uses for strings.
        if (!known)
            throw std::invalid_argument("unknown preset " + found(*p).substr(7) +
                                        ", expected one of `lossless`, `screen`, `ebook`, `printer`, `prepress`");
    }
    read_dpi(v, "color_dpi", o.color_dpi);
    read_dpi(v, "gray_dpi", o.gray_dpi);
    read_dpi(v, "mono_dpi", o.mono_dpi);
    read_text(v, "jpeg_quality", o.jpeg_quality);
    read_text(v, "color_conversion", o.color_conversion);
    read_bool(v, "flatten_forms", o.flatten_forms);
    read_bool(v, "flatten_comments", o.flatten_comments);
    read_bool(v, "merge_layers", o.merge_layers);
    read_bool(v, "remove_metadata", o.remove_metadata);
    read_bool(v, "remove_thumbnails", o.remove_thumbnails);
    read_bool(v, "remove_scripts", o.remove_scripts);
    read_bool(v, "remove_attachments", o.remove_attachments);
    read_bool(v, "remove_tags", o.remove_tags);
    read_bool(v, "remove_private_data", o.remove_private_data);
    read_tristate(v, "merge_duplicates", o.merge_duplicates);
    read_tristate(v, "object_streams", o.object_streams);
    read_bool(v, "fast_web_view", o.fast_web_view);
    return o;
}

// With preset "screen" and gray_dpi 0 the result is "72 / — / 300". Lossless matches no branch, so
// its resolutions stay 0 and show as dashes unless given.
std::string images_reduced_value(const CompressionOptions& o) {
    std::uint32_t c = 0, g = 0, m = 0;
    if (o.preset == "screen")
        c = 72, g = 72, m = 300;
    else if (o.preset == "ebook" || o.preset.empty())
        c = 150, g = 150, m = 300;
    else if (o.preset == "printer" || o.preset == "prepress")
        c = 300, g = 300, m = 1200;
    return dpi_text(o.color_dpi, c) + " / " + dpi_text(o.gray_dpi, g) + " / " + dpi_text(o.mono_dpi, m);
}

// A smaller factor means finer quantisation and larger images. Without a factor,
// ghostscript_arguments adds no JPEG dictionaries.
std::optional<double> jpeg_factor(const CompressionOptions& o) {
    if (!o.jpeg_quality) return std::nullopt;
    if (*o.jpeg_quality == "high") return 0.15;
    if (*o.jpeg_quality == "medium") return 0.4;
    if (*o.jpeg_quality == "low") return 0.76;
    return std::nullopt;
}

// Json is the ordered variant, so the keys come out in the order of these assignments, here and in
// the writers below.
Json to_json(const SizeBreakdown& s) {
    Json j;
    j["images"] = s.images;
    j["fonts"] = s.fonts;
    j["content"] = s.content;
    j["attachments"] = s.attachments;
    j["metadata"] = s.metadata;
    j["structure"] = s.structure;
    j["total"] = s.total;
    return j;
}

Json to_json(const DocumentFeatures& f) {
    Json j;
    j["pages"] = f.pages;
    j["form_fields"] = f.form_fields;
    j["comments"] = f.comments;
    j["links"] = f.links;
    j["bookmarks"] = f.bookmarks;
    j["layers"] = f.layers;
    j["attachments"] = f.attachments;
    j["scripts"] = f.scripts;
    j["tagged"] = f.tagged;
    return j;
}

Json to_json(const LogEntry& e) {
    Json j;
    j["code"] = e.code;
    // Absent values are written as null rather than left out, so a reader finds the same three
    // keys in every entry.
    j["count"] = e.count ? Json(*e.count) : Json(nullptr);
    j["value"] = e.value ? Json(*e.value) : Json(nullptr);
    return j;
}

Json to_json(const Losses& l) {
    Json j;
    j["comments"] = l.comments;
    j["form_fields"] = l.form_fields;
    j["links"] = l.links;
    j["form"] = l.form;
    return j;
}

Json to_json(const CompressReport& r) {
    Json j;
    j["original_size"] = r.original_size;
    j["compressed_size"] = r.compressed_size;
    j["before"] = to_json(r.before);
    j["after"] = to_json(r.after);
    j["features_before"] = to_json(r.features_before);
    j["features_after"] = to_json(r.features_after);
    // Made an array explicitly: a default Json is null, so an empty log would otherwise come out
    // as null instead of [].
    Json log = Json::array();
    for (const auto& e : r.log) log.push_back(to_json(e));
    j["log"] = std::move(log);
    j["lost"] = to_json(r.lost);
    return j;
}

}  // namespace vellumo::compress
