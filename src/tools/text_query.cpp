/*
 * Finds a folded query in UTF-8 text and reports occurrences as byte ranges of the original text.
 * The query is folded and split into words at white space; the text is folded the same way, with
 * the source byte offset kept beside each folded character, and the words are then matched in turn
 * with white space between them. Folding can lengthen a character, so a place in the folded text
 * must go through those offsets before it is reported.
 */
#include "tools/text_query.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <unordered_map>

namespace vellumo::tools {

namespace {

// The white space of the page's search (a regular expression's \s).
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// One character's search form: its compatibility form in lower case.
class Folder {
public:
    // The reference answered for an ASCII character holds only until the next call, which may
    // overwrite ascii_; one into seen_ stays good as the map grows, since an unordered_map does
    // not move its elements.
    const std::u32string& fold(char32_t c) {
        if (c < 0x80) {
            ascii_.assign(1, c >= 'A' && c <= 'Z' ? c + 32 : c);
            return ascii_;
        }
        if (const auto it = seen_.find(c); it != seen_.end()) return it->second;
        UErrorCode status = U_ZERO_ERROR;
        const auto* nfkc = icu::Normalizer2::getNFKCInstance(status);
        icu::UnicodeString plain(static_cast<UChar32>(c));
        if (U_SUCCESS(status)) plain = nfkc->normalize(plain, status);
        if (U_FAILURE(status)) plain = icu::UnicodeString(static_cast<UChar32>(c));
        plain.toLower(icu::Locale::getRoot());
        std::u32string out;
        for (int32_t i = 0; i < plain.length();) {
            const UChar32 p = plain.char32At(i);
            out.push_back(static_cast<char32_t>(p));
            i += U16_LENGTH(p);
        }
        return seen_.emplace(c, std::move(out)).first->second;
    }

private:
    std::u32string ascii_;
    std::unordered_map<char32_t, std::u32string> seen_;
};

// Calls `each(code point, its byte offset)` for the UTF-8 text (an invalid
// byte reads as U+FFFD).
template <typename F>
void decode(std::string_view text, F&& each) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        each(c < 0 ? char32_t(0xFFFD) : static_cast<char32_t>(c), static_cast<std::size_t>(at));
    }
}

}  // namespace

std::optional<TextQuery> TextQuery::of(std::string_view query) {
    Folder folder;
    TextQuery q;
    std::u32string word;
    decode(query, [&](char32_t c, std::size_t) {
        for (const char32_t f : folder.fold(c)) {
            // White space is tested after folding because one character can fold to a space and
            // more: U+00A8 becomes a space and U+0308, which ends the current word and starts
            // another.
            if (!is_space(f)) {
                word.push_back(f);
            } else if (!word.empty()) {
                q.words_.push_back(std::move(word));
                word.clear();
            }
        }
    });
    if (!word.empty()) q.words_.push_back(std::move(word));
    if (q.words_.empty()) return std::nullopt;
    return q;
}

void TextQuery::each(std::string_view text, const std::function<void(std::size_t, std::size_t)>& hit) const {
    // The text's search form, and for each of its characters the byte where
    // the character it came from starts.
    Folder folder;
    std::u32string hay;
    std::vector<uint32_t> from;
    hay.reserve(text.size());
    from.reserve(text.size());
    decode(text, [&](char32_t c, std::size_t at) {
        for (const char32_t f : folder.fold(c)) {
            hay.push_back(f);
            from.push_back(static_cast<uint32_t>(at));
        }
    });
    const std::u32string_view h(hay);
    const auto& first = words_.front();
    // Going on from p + 1, not from the end of the match, finds overlaps: aa in aaa hits at 0 and
    // 1.
    for (std::size_t p = h.find(first); p != std::u32string_view::npos; p = h.find(first, p + 1)) {
        std::size_t q = p + first.size();
        bool whole = true;
        for (std::size_t w = 1; whole && w < words_.size(); ++w) {
            const std::size_t spaces = q;
            while (q < h.size() && is_space(h[q])) ++q;
            // At least one white space character must have been passed, so the query "a b" does
            // not match "ab".
            whole = q > spaces && h.substr(q, words_[w].size()) == words_[w];
            q += words_[w].size();
        }
        if (!whole) continue;
        const std::size_t start = from[p];
        std::size_t end = q < from.size() ? from[q] : text.size();
        // A character whose search form is several letters ends where the next starts.
        if (end <= start) {
            // Searching f in the ligature U+FB01, which folds to f and i, gives start 0 and
            // from[1] also 0; the end then moves past the continuation bytes to 3.
            end = start + 1;
            while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
        }
        hit(start, end);
    }
}

}  // namespace vellumo::tools
