#include "tools/thumbnails.hpp"

#include "app/reply.hpp"
#include "platform/format.hpp"
#include "platform/random.hpp"
#include "tools/process.hpp"
#include "tools/tool_programs.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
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

// One run's outcome: its pictures, or why it drew none.
struct Outcome {
    std::vector<Thumbnail> drawn;
    std::string failure;
    bool cancelled = false;
};

// Draws the pages of `run` by one pdftoppm (waiting for a turn among all);
// the caller's work scope names it for cancel_work.
Outcome draw_run(const std::string& pdftoppm, const TempFolder& folder, const std::filesystem::path& file,
                 const Run& run, std::size_t width) {
    Outcome out;
    const std::filesystem::path root = folder.name("vellumo_page_", "");
    ProgramRun ran;
    try {
        const ProgramTurns::Turn turn(drawing_turns());
        ran = run_program(pdftoppm,
                          {"-scale-dimension-before-rotation", "-f", std::to_string(run.first + 1), "-l",
                           std::to_string(run.last + 1), "-scale-to-x", std::to_string(width), "-scale-to-y", "-1",
                           "-jpeg", "-jpegopt", "quality=80", file.string(), root.string()},
                          RunOptions{.timeout = kThumbnailTimeout, .memory_limit = kPdftoppmMemory});
    } catch (const Cancelled&) {
        out.cancelled = true;
    } catch (const std::exception& e) {
        out.failure = vellumo::format("pdftoppm could not run: {}", e.what());
    }
    // Its pictures are root-N.jpg, N the page number (padded with zeros).
    const std::string stem = root.filename().string() + "-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) != 0 || !name.ends_with(".jpg")) continue;
        std::size_t number = 0;
        const char* from = name.data() + stem.size();
        const char* to = name.data() + name.size() - 4;
        const auto [end, bad] = std::from_chars(from, to, number);
        if (bad == std::errc{} && end == to && number > run.first && number <= run.last + 1 && !out.cancelled)
            out.drawn.push_back({number - 1, read_file(entry.path()), {}});
        std::filesystem::remove(entry.path(), ec);
    }
    if (out.cancelled || !out.failure.empty() || out.drawn.size() == run.last - run.first + 1) return out;
    if (ran.timed_out)
        out.failure = vellumo::format("pdftoppm did not finish within {} seconds", kThumbnailTimeout.count());
    else if (ran.signal != 0)
        out.failure = "pdftoppm ran out of memory or ended abnormally";
    else if (ran.exit_status != 0 && output_text(ran.err).find("Wrong page range") == std::string::npos)
        out.failure = "the document could not be read";
    else
        out.failure = "the page is not in the document";
    return out;
}

}  // namespace

// The document's file, and the pages drawn ahead of the window's asks: one
// thread per source draws the pages after the last asked, a run at a time,
// until kThumbnailAhead pages beyond it are drawn (or the document ends).
// The source going ends the thread and kills its program.
struct ThumbnailSources::Source {
    TempFolder folder;
    std::filesystem::path file;
    std::string pdftoppm;
    const std::string work = "thumbnails-ahead-" + platform::random_uuid_v4();

    std::mutex mutex;
    std::condition_variable wake;
    std::map<std::size_t, app::Bytes> ready;  // page: its picture at `width`, not yet answered
    std::size_t width = 0;
    std::size_t next = 0;   // the next page to draw ahead
    std::size_t until = 0;  // drawn ahead up to here (not included)
    bool ended = false;     // the document ended (or failed) at `next`
    bool closing = false;
    std::thread runner;

    Source(TempFolder f, std::filesystem::path p, std::string program)
        : folder(std::move(f)), file(std::move(p)), pdftoppm(std::move(program)) {}
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    ~Source() {
        {
            std::scoped_lock lock(mutex);
            closing = true;
        }
        wake.notify_all();
        if (runner.joinable()) {
            platform::cancel_work(work);
            runner.join();
        }
    }

    // The pictures of `pages` at `at_width` drawn ahead, taken out.
    std::vector<Thumbnail> take(const std::vector<std::size_t>& pages, std::size_t at_width) {
        std::vector<Thumbnail> taken;
        std::scoped_lock lock(mutex);
        if (at_width != width) return taken;
        for (const std::size_t page : pages)
            if (auto it = ready.find(page); it != ready.end()) {
                taken.push_back({page, std::move(it->second), {}});
                ready.erase(it);
            }
        return taken;
    }

    // The window asked for `pages` at `at_width`: the pages after them are drawn next.
    void ask_ahead(const std::vector<std::size_t>& pages, std::size_t at_width) {
        if (pages.empty()) return;
        const auto [low, high] = std::minmax_element(pages.begin(), pages.end());
        {
            std::scoped_lock lock(mutex);
            if (at_width != width) {
                ready.clear();
                width = at_width;
                next = *high + 1;
                ended = false;
            } else if (next <= *high || next > *high + 1 + kThumbnailAhead) {
                // Asked beyond what was drawn ahead, or back before it.
                next = *high + 1;
                ended = false;
            }
            until = *high + 1 + kThumbnailAhead;
            std::erase_if(ready, [&](const auto& r) { return r.first < *low || r.first >= until; });
            if (!runner.joinable()) runner = std::thread([this] { run(); });
        }
        wake.notify_all();
    }

    void run() {
        const WorkScope scope(work);
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return closing || (!ended && next < until); });
            if (closing) return;
            const Run pages{next, std::min(until, next + kThumbnailAheadRun) - 1, 0};
            const std::size_t at_width = width;
            lock.unlock();
            Outcome out = draw_run(pdftoppm, folder, file, pages, at_width);
            lock.lock();
            if (out.cancelled || closing) return;
            if (at_width != width || next != pages.first) continue;  // asked otherwise meanwhile
            for (auto& t : out.drawn) ready[t.page] = std::move(t.picture);
            next = pages.last + 1;
            if (!out.failure.empty()) ended = true;
        }
    }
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
        source = std::make_shared<Source>(std::move(folder), std::move(file), pdftoppm_);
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
    std::vector<Thumbnail> ahead = source->take(pages, width);
    std::vector<std::size_t> left;
    for (const std::size_t page : pages)
        if (std::none_of(ahead.begin(), ahead.end(), [&](const Thumbnail& t) { return t.page == page; }))
            left.push_back(page);
    const std::vector<Run> runs = runs_of(left, std::max(kThumbnailRunPages, (left.size() + programs - 1) / programs));

    std::vector<Outcome> outcomes(runs.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        const WorkScope scope(work);
        for (std::size_t at; (at = next.fetch_add(1)) < runs.size();)
            outcomes[at] = draw_run(pdftoppm_, source->folder, source->file, runs[at], width);
    };
    {
        std::vector<std::jthread> workers;
        for (std::size_t i = 1; i < std::min(programs, runs.size()); ++i) workers.emplace_back(worker);
        worker();
    }

    std::vector<Thumbnail> drawn = std::move(ahead);
    std::string failure;
    bool cancelled = false;
    for (auto& out : outcomes) {
        for (auto& t : out.drawn) drawn.push_back(std::move(t));
        cancelled = cancelled || out.cancelled;
        if (failure.empty()) failure = out.failure;
    }
    if (cancelled) throw CommandError(Cancelled().what());
    if (drawn.empty() && !pages.empty()) throw CommandError("Could not draw the thumbnails: " + failure);
    source->ask_ahead(pages, width);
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
