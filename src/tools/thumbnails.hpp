// Page thumbnails drawn by Poppler's pdftoppm, outside this process (a crash
// or a hang of the renderer on a hostile file takes nothing of the user's work
// with it).
//
// A thumbnail source is one document the window shows, written once into a
// private file (mode 0600, in a TempFolder of its own: 0700, removed when the
// source goes, and at the next start should this run be killed). Drawing asks
// for a list of pages at a width in pixels: the pages are cut into runs of
// consecutive pages (a long run among several programs, each keeping 8 pages
// at least), each run drawn by one pdftoppm as JPEG pictures, at most
// `thumbnail_programs()` pdftoppm at once over all sources (the others wait),
// the runs in the order the pages were asked for. Each program runs under the
// supervisor with a time and memory limit, under the request's work name, so
// cancel_external_work ends it.
//
// After each drawing, the source's own thread draws the pages after the last
// one asked (kThumbnailAhead of them, kThumbnailAheadRun pages a pdftoppm run,
// at the width last asked) and keeps their pictures until they are asked for:
// a sidebar scrolled page after page is answered without a program's start.
// A picture is kept until it is answered or falls outside the pages asked
// around; the thread and its program end with the source.
//
// ThumbnailSources holds at most kThumbnailSourceCount sources under random
// names (the least recently used goes first). A name no longer held answers
// CommandError "Those thumbnails are no longer open" with the value
// {"$thumbnailsGone": name}, upon which the window opens the document again.
//
// Any thread: one mutex, held only to add, find or drop a source.
#pragma once

#include "app/args.hpp"
#include "tools/temp_files.hpp"

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::tools {

inline constexpr const char* kPdftoppm = "pdftoppm";
inline constexpr std::size_t kThumbnailSourceCount = 4;
// Widths outside these are refused as an argument.
inline constexpr std::size_t kThumbnailMinWidth = 8;
inline constexpr std::size_t kThumbnailMaxWidth = 2048;
inline constexpr std::size_t kThumbnailMaxPages = 256;
inline constexpr std::chrono::seconds kThumbnailTimeout{60};
inline constexpr std::size_t kThumbnailAhead = 96;
inline constexpr std::size_t kThumbnailAheadRun = 16;

// How many pdftoppm may draw at once: half the cores, 1 to 4.
std::size_t thumbnail_programs();

// One page's outcome: its JPEG picture, or why it has none.
struct Thumbnail {
    std::size_t page = 0;  // from 0
    app::Bytes picture;
    std::string error;
};

class ThumbnailSources {
public:
    ThumbnailSources();
    explicit ThumbnailSources(std::string pdftoppm);
    ~ThumbnailSources();

    // Writes the document into a private file and answers the source's name.
    // Throws CommandError "Failed to write temporary file: {}".
    std::string open(std::span<const std::uint8_t> document);
    // The pictures of `pages` (from 0), `width` pixels across (the height
    // keeps the page's shape), in the order asked. A page pdftoppm did not
    // draw carries its reason; when none could be drawn, throws CommandError
    // "Could not draw the thumbnails: {}" (the document could not be read,
    // pdftoppm did not finish in time, could not run, …) or "The operation was
    // cancelled" when the work was cancelled.
    std::vector<Thumbnail> draw(const std::string& name, const std::vector<std::size_t>& pages, std::size_t width,
                                const std::string& work = {});
    void close(const std::string& name);
    std::size_t open_count() const;

    struct Source;

private:
    std::shared_ptr<Source> find(const std::string& name);

    std::string pdftoppm_;
    mutable std::mutex mutex_;
    std::list<std::pair<std::string, std::shared_ptr<Source>>> held_;  // the most recently used first
};

}  // namespace vellumo::tools
