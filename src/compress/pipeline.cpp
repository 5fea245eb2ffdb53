#include "compress/pipeline.hpp"

#include "app/reply.hpp"
#include "compress/flatten.hpp"
#include "compress/measure.hpp"
#include "compress/objects.hpp"
#include "compress/removal.hpp"
#include "compress/stages.hpp"
#include "diagnostics/diagnostics.hpp"
#include "tools/tool_programs.hpp"

namespace vellumo::compress {

using app::CommandError;
using pdf::Document;

namespace {

Document load_or_fail(Bytes bytes, const char* prefix) {
    try {
        return Document::load(std::move(bytes));
    } catch (const pdf::Error& e) {
        throw CommandError(std::string(prefix) + e.what());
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

// Puts the snapshot's annotations and form into `doc`. Returns what could not
// be carried back (nothing when all of it came back).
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
    for (std::size_t i = 0; i < from.size(); ++i) {
        const auto annots = page_annotations(from[i]);
        if (annots.empty() || !to[i].is_dictionary()) continue;
        std::vector<Object> copies;
        for (const auto& a : annots) copies.push_back(copier.copy(a));
        to[i].set("Annots", Object::array(copies));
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

bool anything_lost(const Losses& l) {
    return l.form || l.comments > 0 || l.form_fields > 0 || l.links > 0;
}

}  // namespace

CompressOutcome compress_document(Bytes document, const CompressionOptions& options, const ToolPaths& tools) {
    CompressReport report;
    auto& log = report.log;
    report.original_size = document.size();
    Document doc = load_or_fail(std::move(document), "Could not read the PDF: ");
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
        if (!options.lossless()) log_code(log, "images_reduced", std::nullopt, images_reduced_value(options));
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

    QpdfOutcome result = run_qpdf_stage(tools.qpdf, doc, options, tools.qpdf_timeout);
    if (result.fallback) {
        log_code(log, "structure_skipped");
    } else {
        if (options.packs_object_streams()) log_code(log, "object_streams");
        if (options.fast_web_view) log_code(log, "fast_web_view");
    }

    report.compressed_size = result.data.size();
    report.after = measure_sizes(result.result, result.data.size());
    report.features_after = count_document_features(result.result);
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
