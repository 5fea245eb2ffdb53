#include "compress/pipeline.hpp"

#include "app/reply.hpp"
#include "compress/flatten.hpp"
#include "compress/measure.hpp"
#include "compress/objects.hpp"
#include "compress/removal.hpp"
#include "compress/stages.hpp"
#include "diagnostics/diagnostics.hpp"
#include "pdf/page_tools.hpp"
#include "platform/format.hpp"
#include "tools/tool_programs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace vellumo::compress {

using app::CommandError;
using pdf::Document;

namespace {

Document load_or_fail(Bytes bytes, const char* prefix) {
    try {
        return Document::load(std::move(bytes));
    } catch (const pdf::Error& e) {
        throw app::unreadable_document(std::string(prefix) + e.what());
    }
}

void log_code(std::vector<LogEntry>& log, const char* code, std::optional<std::uint64_t> count = std::nullopt,
              std::optional<std::string> value = std::nullopt) {
    log.push_back({code, count, std::move(value)});
}

std::uint32_t count_widgets(const Document& doc) {
    std::uint32_t n = 0;
    for (const auto& page : pages_of(doc))
        for (const auto& a : page_annotations(page))
            if (a.is_dictionary_like() && a.get("Subtype").is_name("Widget")) ++n;
    return n;
}

// What the annotations of `doc` are, as counted for the losses.
Losses annotations_of(const Document& doc) {
    Losses l;
    for (const auto& page : pages_of(doc))
        for (const auto& a : page_annotations(page)) {
            if (!a.is_dictionary_like()) continue;
            const Object s = a.get("Subtype");
            if (s.is_name("Link"))
                ++l.links;
            else if (s.is_name("Widget"))
                ++l.form_fields;
            else if (!s.is_name("Popup"))
                ++l.comments;
        }
    return l;
}

bool has_annotations(const Document& doc) {
    for (const auto& page : pages_of(doc))
        if (!page_annotations(page).empty()) return true;
    return false;
}

// How far Ghostscript moved a page's coordinates: it writes every page with
// its MediaBox at 0,0 and its content moved to match. None when the boxes
// cannot be read or differ in size (a page turned or cut: no plain move).
struct Offset {
    double dx = 0, dy = 0;
};
std::optional<Offset> page_offset(const Object& before, const Object& after) {
    const auto a = page_media_box(before), b = page_media_box(after);
    if (!a || !b) return std::nullopt;
    constexpr double kSameSize = 0.01;
    if (std::fabs(((*a)[2] - (*a)[0]) - ((*b)[2] - (*b)[0])) > kSameSize ||
        std::fabs(((*a)[3] - (*a)[1]) - ((*b)[3] - (*b)[1])) > kSameSize)
        return std::nullopt;
    const Offset o{(*b)[0] - (*a)[0], (*b)[1] - (*a)[1]};
    if (o.dx == 0 && o.dy == 0) return std::nullopt;
    return o;
}

Object number(double v) {
    return Object::real_text(format_pdf_number(v));
}

// The array of x, y pairs moved by the offset; the value itself when it holds
// anything but numbers in pairs.
Object moved_pairs(const Object& points, const Offset& o) {
    if (!points.is_array() || points.size() % 2 != 0) return points;
    std::vector<Object> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto v = points.at(i).number_value();
        if (!v) return points;
        out.push_back(number(*v + (i % 2 == 0 ? o.dx : o.dy)));
    }
    return Object::array(out);
}

// An explicit destination moved by its page's offset: [page /XYZ left top
// zoom], /FitH and /FitBH top, /FitV and /FitBV left, /FitR left bottom right
// top. A null coordinate (keep the current one) stays null.
Object moved_destination(const Object& dest, const std::unordered_map<ObjectId, Offset, pdf::ObjectIdHash>& offsets) {
    if (!dest.is_array() || dest.size() < 2 || !dest.at(0).is_reference()) return dest;
    const auto it = offsets.find(dest.at(0).id());
    if (it == offsets.end()) return dest;
    const Offset& o = it->second;
    const std::string kind = dest.at(1).name_value();
    // For each element after the kind: 'x', 'y' or ' ' (not a coordinate).
    std::string axes;
    if (kind == "XYZ")
        axes = "xy ";
    else if (kind == "FitH" || kind == "FitBH")
        axes = "y";
    else if (kind == "FitV" || kind == "FitBV")
        axes = "x";
    else if (kind == "FitR")
        axes = "xyxy";
    else
        return dest;
    std::vector<Object> out = dest.items();
    for (std::size_t i = 0; i < axes.size() && i + 2 < out.size(); ++i) {
        if (axes[i] == ' ') continue;
        const auto v = out[i + 2].number_value();
        if (v) out[i + 2] = number(*v + (axes[i] == 'x' ? o.dx : o.dy));
    }
    return Object::array(out);
}

// The page coordinates a carried-back annotation holds, moved by its page's
// offset: Rect, the points of QuadPoints, Vertices, L and CL, and the paths of
// InkList and Path.
void move_points(Object annot, const Offset& o) {
    for (const char* key : {"Rect", "QuadPoints", "Vertices", "L", "CL"})
        if (annot.has(key)) annot.set(key, moved_pairs(annot.get(key), o));
    for (const char* key : {"InkList", "Path"}) {
        const Object paths = annot.get(key);
        if (!paths.is_array()) continue;
        std::vector<Object> out;
        for (const auto& p : paths.items()) out.push_back(moved_pairs(p, o));
        annot.set(key, Object::array(out));
    }
}

// A link's destinations (Dest, or the D of its go-to action), moved by the
// offset of the page they name.
void move_destinations(Object annot, const std::unordered_map<ObjectId, Offset, pdf::ObjectIdHash>& offsets) {
    if (annot.get("Dest").is_array()) annot.set("Dest", moved_destination(annot.get("Dest"), offsets));
    Object action = annot.get("A");
    if (action.is_dictionary() && action.get("S").is_name("GoTo") && action.get("D").is_array())
        action.set("D", moved_destination(action.get("D"), offsets));
}

// Puts the snapshot's annotations and form into `doc`, their coordinates moved
// with the pages Ghostscript moved. Returns what could not be carried back
// (nothing when all of it came back).
Losses carry_back(const Document& snapshot, Document& doc) {
    const auto from = pages_of(snapshot);
    auto to = pages_of(doc);
    Losses lost;
    const Object snapshot_catalog = snapshot.catalog();
    const bool had_form = snapshot_catalog.is_dictionary() && snapshot_catalog.has("AcroForm");
    if (from.size() != to.size()) {
        lost = annotations_of(snapshot);
        lost.form = had_form;
        return lost;
    }
    ObjectCopier copier(snapshot, doc, build_page_map(from, to));
    std::vector<std::optional<Offset>> moved(from.size());
    std::unordered_map<ObjectId, Offset, pdf::ObjectIdHash> offsets;  // by destination page
    for (std::size_t i = 0; i < from.size(); ++i) {
        moved[i] = page_offset(from[i], to[i]);
        if (moved[i]) offsets[to[i].id()] = *moved[i];
    }
    std::unordered_set<ObjectId, pdf::ObjectIdHash> done;  // each copied annotation is moved once
    auto move_once = [&](const Object& annot, const std::optional<Offset>& o) {
        if (!annot.is_dictionary()) return;
        if (annot.is_reference() && !done.insert(annot.id()).second) return;
        if (o) move_points(annot, *o);
        move_destinations(annot, offsets);  // a link may name a page that moved
    };
    for (std::size_t i = 0; i < from.size(); ++i) {
        const auto annots = page_annotations(from[i]);
        if (annots.empty() || !to[i].is_dictionary()) continue;
        std::vector<Object> copies;
        for (const auto& a : annots) copies.push_back(copier.copy(a));
        to[i].set("Annots", Object::array(copies));
        if (offsets.empty()) continue;
        for (const auto& copy : page_annotations(to[i])) {
            move_once(copy, moved[i]);
            move_once(copy.get("Popup"), moved[i]);
        }
    }
    if (had_form) {
        Object catalog = doc.catalog();
        if (catalog.is_dictionary()) {
            catalog.set("AcroForm", copier.copy(snapshot_catalog.get("AcroForm")));
        } else {
            lost.form = true;
            lost.form_fields = count_widgets(snapshot);
        }
    }
    return lost;
}

using PixelSize = std::pair<long long, long long>;

// The width and height of each picture (image XObject) of the document.
std::set<PixelSize> picture_sizes(const Document& doc) {
    std::set<PixelSize> out;
    for (const auto& o : doc.objects()) {
        if (!o.is_stream() || !o.get("Subtype").is_name("Image")) continue;
        const auto w = o.get("Width").integer_value(), h = o.get("Height").integer_value();
        if (w && h) out.insert({*w, *h});
    }
    return out;
}

// Whether Ghostscript resampled a picture to fewer pixels: its output holds a
// picture of a size no source picture had, no larger than one that was there.
bool pictures_reduced(const std::set<PixelSize>& before, const Document& after) {
    // The source sizes by width (the set's order), each with the greatest
    // height among it and the wider ones.
    const std::vector<PixelSize> sizes(before.begin(), before.end());
    std::vector<long long> tallest(sizes.size());
    long long most = 0;
    for (std::size_t i = sizes.size(); i-- > 0;) tallest[i] = most = std::max(most, sizes[i].second);
    for (const auto& [w, h] : picture_sizes(after)) {
        if (before.count({w, h})) continue;
        const auto wider =
            std::lower_bound(sizes.begin(), sizes.end(), PixelSize{w, std::numeric_limits<long long>::min()});
        if (wider != sizes.end() && tallest[static_cast<std::size_t>(wider - sizes.begin())] >= h) return true;
    }
    return false;
}

bool anything_lost(const Losses& l) {
    return l.form || l.comments > 0 || l.form_fields > 0 || l.links > 0;
}

}  // namespace

CompressOutcome compress_document(Bytes document, const CompressionOptions& options, const ToolPaths& tools) {
    CompressReport report;
    auto& log = report.log;
    report.original_size = document.size();
    Document doc = load_or_fail(std::move(document), "Could not read the PDF: ");
    pdf::check_pages_kept(doc, "Compression refused");
    // A document that opens without a password may still be encrypted (its
    // permissions kept by an owner password): the copy is encrypted as it is.
    // Its bytes lend their encryption to the writer at the end.
    std::optional<Bytes> encrypted_source;
    if (doc.was_encrypted()) encrypted_source = doc.source();
    report.before = measure_sizes(doc, report.original_size);
    report.features_before = count_document_features(doc);

    if (options.flatten_comments) {
        const auto c = flatten_annotations(doc, true);
        if (c.flattened + c.removed > 0) log_code(log, "flattened_comments", c.flattened + c.removed);
    }
    if (options.flatten_forms) {
        // Fields whose form asks the viewer to draw their values have no (or
        // stale) appearances; burning those in would show other values than a
        // viewer does.
        doc.generate_form_appearances();
        const auto c = flatten_annotations(doc, false);
        Object catalog = doc.catalog();
        if (catalog.is_dictionary()) catalog.remove("AcroForm");
        if (c.flattened + c.removed > 0) log_code(log, "flattened_forms", c.flattened);
        if (c.no_appearance > 0) log_code(log, "no_appearance", c.no_appearance);
    }

    const bool ghostscript = !options.lossless() || options.merge_layers || options.gray();
    if (ghostscript) {
        const std::uint32_t widgets = count_widgets(doc);
        std::optional<Document> snapshot;
        if (has_annotations(doc)) {
            try {
                snapshot.emplace(doc.copy());
            } catch (const pdf::Error& e) {
                throw CommandError(std::string("Could not write the PDF: ") + e.what());
            }
            for (Object page : pages_of(doc))
                if (page.is_dictionary()) page.remove("Annots");
            Object catalog = doc.catalog();
            if (catalog.is_dictionary()) catalog.remove("AcroForm");
        }
        const auto pictures_before = options.lossless() ? std::set<PixelSize>{} : picture_sizes(doc);
        doc =
            run_ghostscript_stage(tools.ghostscript, doc, options, tools.ghostscript_timeout, tools.ghostscript_memory);
        if (snapshot) {
            report.lost = carry_back(*snapshot, doc);
            if (anything_lost(report.lost))
                log_code(log, "annotations_lost",
                         std::uint64_t{report.lost.comments} + report.lost.form_fields + report.lost.links);
            else if (widgets > 0)
                log_code(log, "forms_kept", widgets);
        }
        if (!options.lossless() && pictures_reduced(pictures_before, doc))
            log_code(log, "images_reduced", std::nullopt, images_reduced_value(options));
        if (options.gray()) log_code(log, "converted_gray");
        if (report.features_before.layers > 0) log_code(log, "merged_layers", report.features_before.layers);
        if (report.features_before.tagged && !options.remove_tags) log_code(log, "tags_lost");
    }

    if (options.remove_metadata) remove_metadata(doc, log);
    if (options.remove_thumbnails) remove_thumbnails(doc, log);
    if (options.remove_scripts) remove_scripts(doc, log);
    if (options.remove_attachments) remove_attachments(doc, log);
    if (options.remove_tags) remove_tags(doc, log);
    if (options.remove_private_data) remove_private_data(doc, log);
    if (options.merges_duplicates())
        if (const auto n = merge_duplicate_streams(doc); n > 0) log_code(log, "merged_duplicates", n);

    QpdfOutcome result =
        run_qpdf_stage(tools.qpdf, doc, options, tools.qpdf_timeout, encrypted_source ? &*encrypted_source : nullptr);
    // Never answered without the encryption it came with.
    if (encrypted_source && !result.result.was_encrypted())
        throw CommandError("Could not keep the document's encryption");
    if (result.fallback) {
        log_code(log, "structure_skipped");
    } else {
        if (options.packs_object_streams()) log_code(log, "object_streams");
        if (options.fast_web_view) log_code(log, "fast_web_view");
    }

    report.compressed_size = result.data.size();
    report.after = measure_sizes(result.result, result.data.size());
    report.features_after = count_document_features(result.result);
    // The copy as read back from its own bytes: one that does not give the
    // input's pages (an encryption the writer could not carry over, say) is
    // no answer.
    if (report.features_after.pages != report.features_before.pages)
        throw CommandError(vellumo::format("Compression failed: the compressed document has {} pages instead of {}",
                                           report.features_after.pages, report.features_before.pages));
    return {std::move(result.data), std::move(report)};
}

std::string diagnostics_detail(const CompressReport& r) {
    return std::to_string(r.original_size) + " \u2192 " + std::to_string(r.compressed_size) + " bytes, " +
           std::to_string(r.log.size()) + " steps";
}

CompressOutcome optimise_document(Bytes document, const CompressionOptions& options) {
    ToolPaths paths;
    paths.ghostscript = tools::find_tool_program(tools::kGhostscript);
    paths.qpdf = tools::find_tool_program(tools::kQpdf);
    CompressOutcome out = compress_document(std::move(document), options, paths);
    diagnostics::append_diagnostic("compress", diagnostics_detail(out.report));
    return out;
}

}  // namespace vellumo::compress
