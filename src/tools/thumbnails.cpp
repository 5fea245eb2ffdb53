#include "tools/thumbnails.hpp"

#include "app/reply.hpp"
#include "platform/format.hpp"
#include "platform/random.hpp"
#include "tools/process.hpp"
#include "tools/tool_programs.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <iterator>
#include <thread>

namespace vellumo::tools {

using app::CommandError;

namespace {

// pdftoppm holds one page's drawing at a time; a hostile page (a picture of
// 100,000 by 100,000 dots, say) fails its allocations instead.
constexpr std::uint64_t kPdftoppmMemory = kGiB;
constexpr std::size_t kThumbnailRunPages = 8;

struct Run {
    std::size_t first = 0;  // from 0
    std::size_t last = 0;
    std::size_t order = 0;  // the earliest place among the pages asked
};

// Runs of consecutive pages, none longer than `cap`, the run holding the page
// asked first going first.
std::vector<Run> runs_of(const std::vector<std::size_t>& asked, std::size_t cap) {
    std::vector<std::pair<std::size_t, std::size_t>> pages;  // page, place asked
    for (std::size_t i = 0; i < asked.size(); ++i) pages.emplace_back(asked[i], i);
    std::sort(pages.begin(), pages.end());
    std::vector<Run> runs;
    for (const auto& [page, place] : pages) {
        if (!runs.empty() && runs.back().last == page) {
            runs.back().order = std::min(runs.back().order, place);  // asked twice
            continue;
        }
        if (!runs.empty() && runs.back().last + 1 == page && page - runs.back().first < cap) {
            runs.back().last = page;
            runs.back().order = std::min(runs.back().order, place);
        } else {
            runs.push_back({page, page, place});
        }
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.order < b.order; });
    return runs;
}

app::Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return app::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::size_t thumbnail_programs() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
}

namespace {

// The pdftoppm drawing now, over every source.
ProgramTurns& drawing_turns() {
    static ProgramTurns turns(thumbnail_programs());
    return turns;
}

}  // namespace

struct ThumbnailSources::Source {
    TempFolder folder;
    std::filesystem::path file;
};

ThumbnailSources::ThumbnailSources() : ThumbnailSources(find_tool_program(kPdftoppm)) {}
ThumbnailSources::ThumbnailSources(std::string pdftoppm) : pdftoppm_(std::move(pdftoppm)) {}
ThumbnailSources::~ThumbnailSources() = default;

std::string ThumbnailSources::open(std::span<const std::uint8_t> document) {
    std::shared_ptr<Source> source;
    try {
        TempFolder folder = TempFolder::create();
        auto file = folder.name("vellumo_thumbnails_", ".pdf");
        write_new_file(file, document);
        source = std::make_shared<Source>(Source{std::move(folder), std::move(file)});
    } catch (const std::exception& e) {
        throw CommandError("Failed to write temporary file: " + failure_text(e));
    }
    std::string name = platform::random_uuid_v4();
    std::scoped_lock lock(mutex_);
    held_.emplace_front(name, std::move(source));
    while (held_.size() > kThumbnailSourceCount) held_.pop_back();
    return name;
}

std::shared_ptr<ThumbnailSources::Source> ThumbnailSources::find(const std::string& name) {
    std::scoped_lock lock(mutex_);
    auto it = std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == name; });
    if (it == held_.end())
        throw CommandError("Those thumbnails are no longer open", app::Json{{"$thumbnailsGone", name}});
    held_.splice(held_.begin(), held_, it);
    return it->second;
}

std::vector<Thumbnail> ThumbnailSources::draw(const std::string& name, const std::vector<std::size_t>& pages,
                                              std::size_t width, const std::string& work) {
    // Kept while it draws, even should the window close it meanwhile.
    const std::shared_ptr<Source> source = find(name);
    const std::size_t programs = thumbnail_programs();
    // Starting a program costs more than drawing a few small pages: a run is
    // cut among programs only where each keeps kThumbnailRunPages at least.
    const std::vector<Run> runs =
        runs_of(pages, std::max(kThumbnailRunPages, (pages.size() + programs - 1) / programs));

    struct Outcome {
        std::vector<Thumbnail> drawn;
        std::string failure;
        bool cancelled = false;
    };
    std::vector<Outcome> outcomes(runs.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        const WorkScope scope(work);
        for (std::size_t at; (at = next.fetch_add(1)) < runs.size();) {
            const Run& run = runs[at];
            Outcome& out = outcomes[at];
            const std::filesystem::path root = source->folder.name("vellumo_page_", "");
            ProgramRun ran;
            try {
                const ProgramTurns::Turn turn(drawing_turns());
                ran = run_program(pdftoppm_,
                                  {"-scale-dimension-before-rotation", "-f", std::to_string(run.first + 1), "-l",
                                   std::to_string(run.last + 1), "-scale-to-x", std::to_string(width), "-scale-to-y",
                                   "-1", "-jpeg", "-jpegopt", "quality=80", source->file.string(), root.string()},
                                  RunOptions{.timeout = kThumbnailTimeout, .memory_limit = kPdftoppmMemory});
            } catch (const Cancelled&) {
                out.cancelled = true;
            } catch (const StartError& e) {
                out.failure = vellumo::format("pdftoppm could not run: {}", e.what());
            } catch (const std::exception& e) {
                out.failure = vellumo::format("pdftoppm could not run: {}", e.what());
            }
            // Its pictures are root-N.jpg, N the page number (padded with zeros).
            const std::string stem = root.filename().string() + "-";
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(source->folder.path(), ec)) {
                const std::string file = entry.path().filename().string();
                if (file.rfind(stem, 0) != 0 || !file.ends_with(".jpg")) continue;
                std::size_t number = 0;
                const char* from = file.data() + stem.size();
                const char* to = file.data() + file.size() - 4;
                const auto [end, bad] = std::from_chars(from, to, number);
                if (bad == std::errc{} && end == to && number > run.first && number <= run.last + 1 && !out.cancelled)
                    out.drawn.push_back({number - 1, read_file(entry.path()), {}});
                std::filesystem::remove(entry.path(), ec);
            }
            if (out.cancelled || !out.failure.empty() || out.drawn.size() == run.last - run.first + 1) continue;
            if (ran.timed_out)
                out.failure = vellumo::format("pdftoppm did not finish within {} seconds", kThumbnailTimeout.count());
            else if (ran.signal != 0)
                out.failure = "pdftoppm ran out of memory or ended abnormally";
            else if (ran.exit_status != 0 && output_text(ran.err).find("Wrong page range") == std::string::npos)
                out.failure = "the document could not be read";
            else
                out.failure = "the page is not in the document";
        }
    };
    {
        std::vector<std::jthread> workers;
        for (std::size_t i = 1; i < std::min(programs, runs.size()); ++i) workers.emplace_back(worker);
        worker();
    }

    std::vector<Thumbnail> drawn;
    std::string failure;
    bool cancelled = false;
    for (auto& out : outcomes) {
        for (auto& t : out.drawn) drawn.push_back(std::move(t));
        cancelled = cancelled || out.cancelled;
        if (failure.empty()) failure = out.failure;
    }
    if (cancelled) throw CommandError(Cancelled().what());
    if (drawn.empty() && !pages.empty()) throw CommandError("Could not draw the thumbnails: " + failure);
    // In the order asked; a page not drawn says why.
    std::vector<Thumbnail> answer;
    for (const std::size_t page : pages) {
        if (std::any_of(answer.begin(), answer.end(), [&](const Thumbnail& t) { return t.page == page; })) continue;
        auto it = std::find_if(drawn.begin(), drawn.end(), [&](const Thumbnail& t) { return t.page == page; });
        if (it != drawn.end() && !it->picture.empty()) {
            answer.push_back(std::move(*it));
            continue;
        }
        std::string why;
        for (std::size_t r = 0; r < runs.size() && why.empty(); ++r)
            if (page >= runs[r].first && page <= runs[r].last) why = outcomes[r].failure;
        answer.push_back({page, {}, why.empty() ? "the page could not be drawn" : why});
    }
    return answer;
}

void ThumbnailSources::close(const std::string& name) {
    std::shared_ptr<Source> gone;
    {
        std::scoped_lock lock(mutex_);
        auto it = std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == name; });
        if (it == held_.end()) return;
        gone = std::move(it->second);
        held_.erase(it);
    }
    // The folder goes here (or with the last drawing still under way).
}

std::size_t ThumbnailSources::open_count() const {
    std::scoped_lock lock(mutex_);
    return held_.size();
}

}  // namespace vellumo::tools
