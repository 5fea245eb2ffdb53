/*
 * Serves the text of a PDF's pages to the window by running pdfinfo and pdftotext on a private
 * copy of the document. open_page_texts writes or reuses a copy and gives an id; read_page_texts
 * takes that id and a range of pages, and capped_page_texts trims the texts to what one answer may
 * hold. The open documents sit in one list guarded by open_mutex, and an entry leaves it by being
 * closed or by being the oldest when too many are open. The program runs go through run_tool,
 * which makes them wait for room in a shared budget.
 */
#include "tools/page_texts.hpp"

#include "platform/files.hpp"
#include "platform/format.hpp"
#include "platform/random.hpp"
#include "tools/commands.hpp"
#include "tools/ghostscript.hpp"
#include "tools/process.hpp"
#include "tools/temp_files.hpp"
#include "tools/tool_programs.hpp"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace vellumo::tools {

using app::Args;
using app::CommandError;
using app::Reply;
using app::RunMode;

namespace {

// The document's private copy, one for every reader of the same bytes (two
// searches of one document read one file): it goes with its last reader.
struct Copy {
    TempFolder folder;
    std::filesystem::path file;
    // Set before the copy is put in the list and only read from then on, so readers need no lock
    // for it.
    std::size_t pages = 0;
    std::size_t hash = 0, size = 0;  // of the bytes, to find the copy again
};

// One opening of a document. Several may point to the same Copy, each under its own id, so closing
// one leaves the others readable.
struct Opened {
    std::string id;
    std::shared_ptr<Copy> copy;
};

// Guards the list alone. Files are read and programs run without it, so a long read does not block
// an opening or a closing.
std::mutex open_mutex;
// The oldest first. A read holds its document, so closing one while it is
// read removes the file once that read is done.
std::deque<std::shared_ptr<Opened>> open_texts;

// The budget every pdfinfo and pdftotext run shares, whatever search or
// document it reads for: at most kPageTextRuns at once, and their memory
// limits together at most kPageTextMemoryTotal. A run waits until it fits.
class TextBudget {
public:
    class Turn {
    public:
        Turn(TextBudget& budget, std::uint64_t memory) : budget_(budget), memory_(memory) {
            std::unique_lock lock(budget_.mutex_);
            // Both conditions are tested under the lock and the run is booked before it is
            // released, so two waiters cannot take the same room. A request above
            // kPageTextMemoryTotal would never fit and would wait for ever.
            budget_.freed_.wait(lock, [&] {
                return budget_.running_ < kPageTextRuns && budget_.memory_ + memory_ <= kPageTextMemoryTotal;
            });
            ++budget_.running_;
            budget_.memory_ += memory_;
        }
        ~Turn() {
            {
                std::lock_guard lock(budget_.mutex_);
                --budget_.running_;
                budget_.memory_ -= memory_;
            }
            // Waiters ask for different amounts, so all are woken: a single wake-up could go to
            // one that still does not fit while another that does sleeps on.
            budget_.freed_.notify_all();
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        TextBudget& budget_;
        std::uint64_t memory_;
    };

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t running_ = 0;
    std::uint64_t memory_ = 0;
};

TextBudget& text_budget() {
    // A function's static is made once, even when several threads arrive together, which gives the
    // whole process one budget.
    static TextBudget budget;
    return budget;
}

RunOptions limits(std::uint64_t memory) {
    RunOptions options;
    options.timeout = kPageTextTimeout;
    options.memory_limit = memory;
    return options;
}

// What a program said of the document, its path named as "the document".
std::string said(const ProgramRun& run, const std::filesystem::path& file) {
    std::string text = trimmed_output(run.err);
    // The test for an empty path keeps the loop finite, since an empty string is found at every
    // turn.
    for (std::size_t at; !file.empty() && (at = text.find(file.string())) != std::string::npos;)
        text.replace(at, file.string().size(), "the document");
    // Poppler repeats itself; the last line says what ended it.
    if (const auto line = text.rfind('\n'); line != std::string::npos) text = text.substr(line + 1);
    // A time-out is named before anything the program printed. A signal counts as want of memory
    // only when the program left no words of its own, and the exit status is the last resort.
    if (run.timed_out) return vellumo::format("it took longer than {} seconds", kPageTextTimeout.count() / 1000);
    if (run.signal != 0 && text.empty()) return "it ran out of memory";
    return text.empty() ? vellumo::format("exit status {}", run.exit_status) : text;
}

[[noreturn]] void unreadable(const std::string& why) {
    throw CommandError("Could not read the document's text: " + why);
}

// Runs the program in its turn of the budget: first within an equal share of
// it (what every ordinary page needs); when that runs out of memory, once more
// with kPageTextMemory, waiting until that much of the budget is free.
ProgramRun run_tool(const char* name, const std::vector<std::string>& args) {
    try {
        ProgramRun run;
        {
            // This turn ends with the block, before the larger one is asked for. Held across the
            // second wait, the shares of several retries could together block the very memory each
            // of them is waiting for.
            const TextBudget::Turn turn(text_budget(), kPageTextShare);
            run = run_program(find_tool_program(name), args, limits(kPageTextShare));
        }
        // A failure for another reason, such as a damaged file or a time-out, is returned as it
        // is, since more memory would not change it. Callers therefore still have to look at
        // exit_status.
        if (run.exit_status == 0 || !ran_out_of_memory(run)) return run;
        const TextBudget::Turn turn(text_budget(), kPageTextMemory);
        return run_program(find_tool_program(name), args, limits(kPageTextMemory));
    } catch (const StartError& e) {
        unreadable(vellumo::format("{} could not be started: {}", name, e.what()));
    }
}

std::size_t page_count(const std::filesystem::path& file) {
    const auto run = run_tool(kPdfinfo, {"--", file.string()});
    if (run.exit_status != 0) unreadable(said(run, file));
    // "Pages:          12"
    for (std::size_t at = 0; at < run.out.size();) {
        auto end = run.out.find('\n', at);
        // A last line without a newline runs to the end of the output; at then moves past the size
        // and the loop ends.
        if (end == std::string::npos) end = run.out.size();
        const std::string_view line(run.out.data() + at, end - at);
        if (line.starts_with("Pages:")) {
            auto digits = line.substr(6);
            while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
            std::size_t n = 0;
            // from_chars takes no leading blanks, which is why they were stripped, and stops at
            // the first character that is not a digit. A count of 0, or one that does not parse or
            // fit, leaves the loop for the failure below.
            const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (ec == std::errc() && n > 0) return n;
            break;
        }
        at = end + 1;
    }
    unreadable("it holds no pages");
}

std::shared_ptr<Opened> find_open(const std::string& id) {
    // The pointer is copied under the lock, so the caller's document outlives a closing that
    // happens meanwhile. An id that was closed or pushed out of the list gives null.
    std::lock_guard lock(open_mutex);
    for (const auto& o : open_texts)
        if (o->id == id) return o;
    return nullptr;
}

}  // namespace

namespace {

// An open copy of exactly these bytes, if any.
std::shared_ptr<Copy> copy_of(std::span<const std::uint8_t> document, std::size_t hash) {
    // Candidates are gathered under the lock and their files compared after it is released.
    // Holding the pointers keeps the files in place during that time.
    std::vector<std::shared_ptr<Copy>> same;
    {
        std::lock_guard lock(open_mutex);
        for (const auto& o : open_texts)
            if (o->copy->hash == hash && o->copy->size == document.size()) same.push_back(o->copy);
    }
    // Equal hash and size do not prove equal content, so the bytes decide. A copy whose file
    // cannot be read is passed over, and the caller then writes a new one.
    for (const auto& copy : same) try {
            const auto bytes = platform::read_whole_file(copy->file);
            if (std::equal(bytes.begin(), bytes.end(), document.begin(), document.end())) return copy;
        } catch (const std::exception&) {
        }
    return nullptr;
}

}  // namespace

OpenedPageTexts open_page_texts(std::span<const std::uint8_t> document) {
    const std::size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(document.data()), document.size()));
    // The id is new even when the copy is shared. Nothing enters the list until the copy is
    // complete, so a failed write or page count below leaves no entry behind.
    auto opened = std::make_shared<Opened>(Opened{platform::random_uuid_v4(), copy_of(document, hash)});
    if (!opened->copy) {
        auto copy = std::make_shared<Copy>(Copy{TempFolder::create(), {}, 0, hash, document.size()});
        copy->file = copy->folder.name("vellumo_text_in_", ".pdf");
        try {
            write_new_file(copy->file, document);
        } catch (const std::exception& e) {
            throw CommandError("Failed to write temp file: " + failure_text(e));
        }
        copy->pages = page_count(copy->file);
        opened->copy = std::move(copy);
    }
    // Declared outside the locked block so that, if this is the last holder, the copy is removed
    // after the mutex is released.
    std::shared_ptr<Opened> oldest;
    {
        std::lock_guard lock(open_mutex);
        open_texts.push_back(opened);
        // The oldest is judged by when it was opened; reading a document does not move it back in
        // the list. Later reads with its id fail as no longer open.
        if (open_texts.size() > kOpenPageTexts) {
            oldest = std::move(open_texts.front());
            open_texts.pop_front();
        }
    }
    return {opened->id, opened->copy->pages};
}

std::vector<std::string> read_page_texts(const std::string& id, std::size_t first, std::size_t last) {
    const auto opened = find_open(id);
    if (!opened) throw CommandError("The document's text is no longer open");
    // Passing this test means 1 <= first <= last <= pages, so last - first + 1 below cannot wrap
    // around.
    if (first < 1 || last < first || last > opened->copy->pages)
        throw CommandError(vellumo::format("Pages {} to {} are not pages of the document (1 to {})", first, last,
                                           opened->copy->pages));
    if (last - first + 1 > kPagesPerRead)
        throw CommandError(vellumo::format("At most {} pages are read at once", kPagesPerRead));
    // -raw: the text in the order the page draws it, as pdf.js reads it.
    const ProgramRun run = run_tool(kPdftotext, {"-q", "-raw", "-enc", "UTF-8", "-f", std::to_string(first), "-l",
                                                 std::to_string(last), "--", opened->copy->file.string(), "-"});
    if (run.exit_status != 0) unreadable(said(run, opened->copy->file));
    std::vector<std::string> pages;
    pages.reserve(last - first + 1);
    std::size_t at = 0;
    // pdftotext ends each page with a form feed. For pages 3 to 5 an output of A\fB\f\f gives "A",
    // "B" and "": a page without text still keeps its place.
    for (std::size_t end; (end = run.out.find('\f', at)) != std::string::npos; at = end + 1)
        pages.push_back(output_text(run.out.substr(at, end - at)));
    // The position in the list is the only link between a text and its page, so a count that
    // differs would assign texts to the wrong pages.
    if (pages.size() != last - first + 1)
        unreadable(vellumo::format("pdftotext gave {} pages of {}", pages.size(), last - first + 1));
    return pages;
}

PageTextAnswer capped_page_texts(std::vector<std::string> pages, std::size_t first,
                                 const std::optional<TextQuery>& query) {
    PageTextAnswer answer;
    answer.texts.reserve(pages.size());
    std::size_t sent = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::string& text = pages[i];
        // sent never passes kAnswerTextCap, as keep is at most what is left, so the subtraction
        // cannot wrap. With 10 bytes left, a text of 25 keeps 10 at most; with none left, a page
        // that has text is answered as an empty string with a cut entry.
        std::size_t keep = std::min({text.size(), kPageTextCap, kAnswerTextCap - sent});
        if (keep == text.size()) {
            sent += keep;
            answer.texts.push_back(std::move(text));
            continue;
        }
        // Cut at a character's start.
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
        // Counted after the step back to a character's start. A cut that falls on the second byte
        // of a two-byte character drops the first as well, and that byte stays available to later
        // pages.
        sent += keep;
        // The page number counts from 1 like first: with first 11, the text at index 2 is page 13.
        // The length is the whole text's, taken before the resize.
        CutPageText cut{first + i, text.size(), std::nullopt, {}};
        if (query) {
            std::size_t count = 0;
            // Searches the whole text, so matches beyond the cut are counted too. Matches "Foo",
            // "foo", "Foo" give a count of 3 and the hits Foo 2 and foo 1. Once kCutHitTexts
            // different spellings are held, a new one adds only to the count, which can then
            // exceed the sum of the hits.
            query->each(text, [&](std::size_t start, std::size_t end) {
                ++count;
                const std::string_view hit(text.data() + start, end - start);
                const auto same =
                    std::find_if(cut.hits.begin(), cut.hits.end(), [&](const auto& h) { return h.first == hit; });
                if (same != cut.hits.end())
                    ++same->second;
                else if (cut.hits.size() < kCutHitTexts)
                    cut.hits.emplace_back(std::string(hit), 1);
            });
            cut.count = count;
        }
        // Must follow the search, which needs the full text; the hits hold their own strings and
        // survive the cut.
        text.resize(keep);
        text.shrink_to_fit();
        answer.texts.push_back(std::move(text));
        answer.cut.push_back(std::move(cut));
    }
    return answer;
}

bool close_page_texts(const std::string& id) {
    // Declared before the lock, so it is destroyed after it: a copy that goes with this entry is
    // removed once the mutex is free.
    std::shared_ptr<Opened> closed;
    std::lock_guard lock(open_mutex);
    const auto it = std::find_if(open_texts.begin(), open_texts.end(), [&](const auto& o) { return o->id == id; });
    if (it == open_texts.end()) return false;
    closed = std::move(*it);
    open_texts.erase(it);
    return true;
}

std::size_t open_page_text_count() {
    std::lock_guard lock(open_mutex);
    return open_texts.size();
}

void register_page_text_commands(app::CommandTable& table) {
    table.add("open_page_texts", RunMode::Pool, [](Args& a) {
        return [document = a.document("document").view()] {
            const auto opened = open_page_texts(document.bytes());
            return Reply::json({{"id", opened.id}, {"pages", opened.pages}});
        };
    });
    table.add("read_page_texts", RunMode::Pool, [](Args& a) {
        auto id = a.text("id");
        const auto first = a.whole("first");
        const auto last = a.whole("last");
        const auto asked = a.optional_text("query");
        auto query = asked ? TextQuery::of(*asked) : std::nullopt;
        auto work = read_work_id(a);
        return [id = std::move(id), first, last, query = std::move(query), work = std::move(work)] {
            // Names this thread's work for as long as the body runs, so that cancel_external_work
            // can reach the pdftotext run started inside.
            WorkScope scope(work);
            const auto answer = capped_page_texts(read_page_texts(id, first, last), first, query);
            auto cut = app::Json::array();
            for (const auto& c : answer.cut) {
                app::Json page{{"page", c.page}, {"length", c.length}};
                // Absent without a query, which differs from a count of 0, where the page was
                // searched and nothing was found.
                if (c.count) {
                    page["count"] = *c.count;
                    auto hits = app::Json::array();
                    for (const auto& [text, n] : c.hits) hits.push_back({{"text", text}, {"count", n}});
                    page["hits"] = std::move(hits);
                }
                cut.push_back(std::move(page));
            }
            return Reply::json({{"texts", answer.texts}, {"cut", std::move(cut)}});
        };
    });
    table.add("close_page_texts", RunMode::AtOnce,
              [](Args& a) { return [id = a.text("id")] { return Reply::json(close_page_texts(id)); }; });
}

}  // namespace vellumo::tools
