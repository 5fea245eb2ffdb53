// The header's search query found in a page's text as the page's own search
// finds it (web/src/features/text/pageText.ts, `searchMatcher`): letter case
// and compatibility forms (NFKC) ignored on both sides, each character folded
// on its own; any run of white space in the query matches any run of white
// space in the text (a line end included); occurrences that overlap count
// each. What the back end uses on the pages too long to send whole.
//
// Any thread; a TextQuery is read only once made.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::tools {

class TextQuery {
public:
    // The query folded; nullopt when it holds nothing but white space.
    static std::optional<TextQuery> of(std::string_view query);

    // Calls `hit` with each occurrence's [start, end) in `text` (UTF-8 bytes),
    // in order.
    void each(std::string_view text, const std::function<void(std::size_t, std::size_t)>& hit) const;

private:
    std::vector<std::u32string> words_;
};

}  // namespace vellumo::tools
