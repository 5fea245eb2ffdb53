// Cursors: one reading interface over the three reading paths of the forms.
//
//   Path::Text      UTF-8 JSON text read straight from its bytes (frame bodies, files).
//   Path::Buffered  a Buffered value read again later (content met before its tag,
//                   internally tagged choices).
//   Path::Argument  an IPC argument, already parsed by the shell (each object's keys
//                   sorted and unique).
//
// A record reader is written once against Cursor; the few rules that differ between
// the paths (how an over-long array is refused, what a choice of names accepts) are
// decided by path(). A cursor stands before one value; reading, skipping or
// capturing it moves past it.
//
// TextCursor is the tokenizer. It accepts standard JSON only (RFC 8259): white space
// is space, tab, line feed and carriage return; no comments, trailing commas, NaN or
// Infinity; strings are valid UTF-8 with their control characters escaped; arrays and
// objects nest at most kMaxDepth (127) deep, also inside skipped values. Its syntax
// refusals carry the place of the offending byte; other refusals are given the place
// where the cursor stands when they leave read_text (see record.hpp).
//
// One cursor per reading, on one thread.
#pragma once

#include "forms/error.hpp"
#include "forms/value.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::share {

enum class Path { Text, Buffered, Argument };
enum class Token { Null, True, False, Number, String, Array, Object, Other };

struct Number {
    enum class Kind { Unsigned, Signed, Float } kind = Kind::Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
};

class Cursor {
public:
    virtual ~Cursor() = default;
    virtual Path path() const = 0;

    // The kind of the next value. Text: skips white space; the end of the text is
    // refused with "EOF while parsing a value"; a byte that starts no value is Other.
    virtual Token peek() = 0;
    // Refuses the next value with "invalid type: {what was found}, expected {expected}"
    // (on the text path "expected value" when no value starts there).
    [[noreturn]] void fail_type(std::string_view expected) { throw type_error(expected); }
    // The refusal fail_type() throws; moves past the value.
    virtual FormError type_error(std::string_view expected) = 0;

    virtual void read_null() = 0;
    virtual bool read_bool() = 0;
    virtual Number read_number() = 0;
    // The string's text, escapes resolved; valid until the next call on this cursor.
    virtual std::string_view read_string() = 0;

    virtual void enter_object() = 0;
    // The next key (valid until the next key), or false at the end of the object; the
    // key's value must be read, skipped or captured next.
    virtual bool next_key(std::string_view& key) = 0;
    virtual void leave_object() = 0;

    virtual void enter_array() = 0;
    // True when a further element follows; it must be read, skipped or captured next.
    virtual bool next_element() = 0;
    // Leaves the array; elements left unread are refused: text "trailing characters"
    // ("trailing comma"), buffered "invalid length {n}, expected {k} elements in
    // sequence", argument "invalid length {n}, expected fewer elements in array".
    virtual void leave_array() = 0;

    // Checks the next value and drops it.
    virtual void skip() = 0;
    virtual Buffered capture() = 0;
    virtual FreeValue read_free() = 0;

    // The node of the next value on the tree paths; nullptr on the text path.
    virtual const Buffered* node() const { return nullptr; }
};

class TextCursor final : public Cursor {
public:
    explicit TextCursor(std::string_view text);

    Path path() const override { return Path::Text; }
    Token peek() override;
    FormError type_error(std::string_view expected) override;
    void read_null() override;
    bool read_bool() override;
    Number read_number() override;
    std::string_view read_string() override;
    void enter_object() override;
    bool next_key(std::string_view& key) override;
    void leave_object() override;
    void enter_array() override;
    bool next_element() override;
    void leave_array() override;
    void skip() override;
    Buffered capture() override;
    FreeValue read_free() override;

    // The key of an object that stands for a choice ({"name": null}): a JSON string,
    // else "invalid type: ..., expected variant identifier" ("expected value" when
    // the object closes at once).
    std::string_view choice_key();
    // The end of such an object: "}" or "expected value".
    void close_choice_object();
    [[noreturn]] void fail_expected_value();

    // Only white space may follow the value: "trailing characters".
    void finish();
    // Gives a refusal the place where the cursor stands (if it has none yet).
    void place(FormError& error) const;

    std::size_t offset() const { return pos_; }

private:
    int skip_space();
    void colon();
    [[noreturn]] void error_at(std::size_t index, const char* text) const;
    [[noreturn]] void error(const char* text) const { error_at(pos_, text); }
    [[noreturn]] void peek_error(const char* text) const { error_at(pos_ + 1 > in_.size() ? in_.size() : pos_ + 1, text); }
    void ident(const char* rest);
    Number number();
    std::string_view string_body(std::string& scratch);
    void escape(std::string& scratch);
    unsigned hex4();
    Found found_here();

    std::string_view in_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    bool pending_colon_ = false;
    std::vector<bool> first_;
    std::string key_scratch_, value_scratch_;
};

class TreeCursor final : public Cursor {
public:
    // `path` is Path::Buffered or Path::Argument; `root` must outlive the cursor.
    TreeCursor(const Buffered& root, Path path);

    Path path() const override { return path_; }
    Token peek() override;
    FormError type_error(std::string_view expected) override;
    void read_null() override;
    bool read_bool() override;
    Number read_number() override;
    std::string_view read_string() override;
    void enter_object() override;
    bool next_key(std::string_view& key) override;
    void leave_object() override;
    void enter_array() override;
    bool next_element() override;
    void leave_array() override;
    void skip() override;
    Buffered capture() override;
    FreeValue read_free() override;
    const Buffered* node() const override { return cur_; }

    static Found found(const Buffered& value);

private:
    const Buffered& take();
    struct Frame {
        const Buffered* node;
        std::size_t index;
    };
    const Buffered* cur_;
    std::vector<Frame> stack_;
    Path path_;
};

}  // namespace vellumo::share
