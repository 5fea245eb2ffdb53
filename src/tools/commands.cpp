/*
 * Registers the window's commands that depend on outside programs, and carries the progress of
 * such work back to the window. Each row pairs a lambda that reads and checks the request's
 * arguments with the body it returns, so a bad argument fails before a body exists. The thumbnail
 * rows share one ThumbnailSources in the application's state: open_thumbnails gives the source
 * name that draw_thumbnails and close_thumbnails then take. Drawing that carries a workId can be
 * ended through cancel_external_work under the same name.
 */
#include "tools/commands.hpp"

#include "platform/format.hpp"

#include "tools/ghostscript.hpp"
#include "tools/page_texts.hpp"
#include "tools/process.hpp"
#include "tools/qpdf.hpp"
#include "tools/thumbnails.hpp"
#include "tools/tool_programs.hpp"

namespace vellumo::tools {

using app::Args;
using app::Reply;
using app::RunMode;

std::string read_work_id(Args& a) {
    auto id = a.optional_text("workId");
    if (!id) return {};
    if (!platform::is_work_id(*id)) a.fail("workId", "expected 1 to 64 letters, digits, \"-\" or \"_\"");
    return *id;
}

WorkProgress::WorkProgress(app::Host& host, std::string work) : host_(&host), work_(std::move(work)) {}

void WorkProgress::operator()(std::string_view stage, std::size_t done, std::size_t total) {
    // A default-made progress has no host and a request without workId has an empty name; both are
    // silent here, so callers need no test of their own.
    if (!host_ || work_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        const bool new_stage = stage != stage_;
        // With a total of 5000, step 0 goes out, step 1 some 30 ms later is dropped, and step 5000
        // passes whatever the time. A drop returns before sent_ moves, so the 100 ms count from
        // the last event sent, not from the last call.
        if (!new_stage && done != 0 && done < total && now - sent_ < std::chrono::milliseconds(100)) return;
        stage_ = stage;
        sent_ = now;
    }
    // Sent after the lock is released, so a slow emit does not hold up other threads reporting
    // their steps.
    host_->emit(kWorkProgressEvent, {{"workId", work_}, {"stage", stage}, {"done", done}, {"total", total}});
}

void register_tools_commands(app::CommandTable& table) {
    table.add(
        "is_qpdf_available", RunMode::Pool, [](Args&) { return [] { return Reply::json(probe_qpdf()); }; },
        app::answer_on_failure(false));
    table.add(
        "is_ghostscript_available", RunMode::Pool,
        [](Args&) { return [] { return Reply::json(probe_ghostscript()); }; }, app::answer_on_failure(false));
    register_page_text_commands(table);
    table.add("cancel_external_work", RunMode::AtOnce, [](Args& a) {
        auto work = a.text("workId");
        if (!platform::is_work_id(work)) a.fail("workId", "expected 1 to 64 letters, digits, \"-\" or \"_\"");
        return [work = std::move(work)] { return Reply::json(platform::cancel_work(work)); };
    });

    // Thumbnails drawn by pdftoppm (tools/thumbnails.hpp): open_thumbnails
    // {data} answers {source}; draw_thumbnails {source, pages, width, workId?}
    // answers [{page, picture} | {page, error}] in the order asked, each
    // picture a JPEG byte array; close_thumbnails {source} removes its file.
    table.add("open_thumbnails", RunMode::Pool, [](Args& a) {
        return [sources = &a.context().state<ThumbnailSources>(), data = a.document("data").view()] {
            return Reply::json({{"source", sources->open(data)}});
        };
    });
    table.add("draw_thumbnails", RunMode::Pool, [](Args& a) {
        auto source = a.text("source");
        auto wholes = a.whole_list("pages");
        if (wholes.size() > kThumbnailMaxPages)
            a.fail("pages", vellumo::format("expected at most {} pages", kThumbnailMaxPages));
        const std::uint64_t width = a.whole("width");
        if (width < kThumbnailMinWidth || width > kThumbnailMaxWidth)
            a.fail("width", vellumo::format("expected {} to {} pixels", kThumbnailMinWidth, kThumbnailMaxWidth));
        std::vector<std::size_t> pages(wholes.begin(), wholes.end());
        // read_work_id runs in the capture list, while the arguments are still at hand, so a
        // malformed name fails the request before drawing starts.
        return [sources = &a.context().state<ThumbnailSources>(), source = std::move(source),
                pages = std::move(pages), width, work = read_work_id(a)] {
            auto drawn = sources->draw(source, pages, width, work);
            app::BinaryParts parts;
            app::Json out = app::Json::array();
            // A page that could not be drawn gets its own entry with the error, so one bad page
            // does not cost the others their pictures.
            for (const auto& t : drawn)
                if (t.error.empty())
                    out.push_back({{"page", t.page}, {"picture", parts.add(t.picture)}});
                else
                    out.push_back({{"page", t.page}, {"error", t.error}});
            return Reply::json_with_bytes(std::move(out), parts.take());
        };
    });
    table.add("close_thumbnails", RunMode::Pool, [](Args& a) {
        return [sources = &a.context().state<ThumbnailSources>(), source = a.text("source")] {
            sources->close(source);
            return Reply::null();
        };
    });
}

}  // namespace vellumo::tools
