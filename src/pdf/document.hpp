// The adaptation layer over libqpdf: the only code in the program that includes
// qpdf's headers. Everything else sees Document and Object.
//
// What it settles once for every caller:
//  - Loading from memory. A document that opens with the empty user password
//    is loaded deciphered and counts as not protected (was_encrypted() tells
//    that it carried encryption). One that needs a password fails to load with
//    PasswordError, recognised by libqpdf's password error code, never by the
//    wording of its message. Every other failure is LoadError with libqpdf's
//    text. Warnings of damaged files are recovered from silently.
//  - Writing. save() writes the whole document without encryption;
//    save_encrypted() encrypts with new passwords, save_with_encryption_of()
//    with the encryption of another loaded document.
//  - Dictionaries. Keys are given without the leading "/" ("Root", "AA").
//    libqpdf keeps a dictionary's keys sorted, so keys() and walks over a
//    dictionary go in byte order, not in the order of the file. A key whose
//    value is null counts as absent (the PDF rule): has() is false and get()
//    answers null.
//  - References. Type tests and reads follow references: get("Root") gives an
//    object that is_dictionary() even though it is a reference, and
//    is_reference()/id() tell how it was reached. A reference to an object that
//    does not exist reads as null.
//
// Walks over the object graph (name trees, outlines, Next chains, form
// XObjects, reachability) must keep a visited set and an iterative stack or a
// depth cap; name_tree_entries() below is written that way.
//
// Threading: a Document and the Objects taken from it belong to one thread at
// a time, and every Object must be dropped before its Document. Different
// Documents are independent.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellumo::pdf {

using Bytes = std::vector<std::uint8_t>;

// The deepest page tree read: a real document's tree is a few levels deep;
// libqpdf walks it by recursion, which a tree of tens of thousands of levels
// would take past the end of the stack.
inline constexpr int kMaxPageTreeDepth = 1000;

// The stack of the threads that run libqpdf work (run_with_large_stack).
inline constexpr std::size_t kLargeStackBytes = std::size_t{256} << 20;

// Runs `body` on a thread of its own with a kLargeStackBytes stack (reserved,
// not committed) and waits for it; an exception of the body is rethrown here.
// libqpdf's readers and writer recurse over the object graph: this is the
// second guard behind the bounds checked before them.
void run_with_large_stack(const std::function<void()>& body);

// An indirect object's number and generation.
struct ObjectId {
    std::uint32_t number = 0;
    std::uint16_t generation = 0;
    // Spelled out (no defaulted <=>): the fuzz build compiles the adaptation
    // layer as C++17, as clang reads libqpdf's headers only so.
    bool operator==(const ObjectId& o) const { return number == o.number && generation == o.generation; }
    bool operator!=(const ObjectId& o) const { return !(*this == o); }
    bool operator<(const ObjectId& o) const {
        return number != o.number ? number < o.number : generation < o.generation;
    }
};
struct ObjectIdHash {
    std::size_t operator()(const ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{id.number} << 16) | id.generation);
    }
};

// A failure of the library; what() is libqpdf's own text.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The bytes did not load as a PDF document.
class LoadError : public Error {
public:
    using Error::Error;
};
// The document is encrypted and the password given (or the empty password)
// opens it neither as its user nor as its owner.
class PasswordError : public LoadError {
public:
    using LoadError::LoadError;
};
// The document uses a feature libqpdf cannot read (an unknown security
// handler, say).
class UnsupportedError : public LoadError {
public:
    using LoadError::LoadError;
};
// Writing the document failed.
class SaveError : public Error {
public:
    using Error::Error;
};
// Content passed a bound its reader set: more decoded bytes, or more
// operations, than it allowed. Reading stopped there.
class LimitError : public Error {
public:
    enum class Bound { Bytes, Operations, Values };
    LimitError(Bound bound, const std::string& text) : Error(text), bound_(bound) {}
    Bound bound() const { return bound_; }

private:
    Bound bound_;
};

class Object {
public:
    enum class Kind { Null, Boolean, Integer, Real, String, Name, Array, Dictionary, Stream, Other };

    Object();  // null
    Object(const Object&);
    Object(Object&&) noexcept;
    Object& operator=(const Object&);
    Object& operator=(Object&&) noexcept;
    ~Object();

    static Object null();
    static Object boolean(bool v);
    static Object integer(long long v);
    static Object real(double v);
    // A real written with exactly this text (a number such as "0.5" or "-12").
    static Object real_text(std::string_view text);
    static Object name(std::string_view n);  // without "/"
    static Object string(std::string_view bytes);
    static Object array(const std::vector<Object>& items = {});
    static Object dictionary();

    // The kind of the object, references followed.
    Kind kind() const;
    bool is_null() const { return kind() == Kind::Null; }
    bool is_boolean() const { return kind() == Kind::Boolean; }
    bool is_integer() const { return kind() == Kind::Integer; }
    bool is_real() const { return kind() == Kind::Real; }
    bool is_number() const { return is_integer() || is_real(); }
    bool is_string() const { return kind() == Kind::String; }
    bool is_name() const { return kind() == Kind::Name; }
    bool is_name(std::string_view n) const;  // a name equal to n (without "/")
    bool is_array() const { return kind() == Kind::Array; }
    // A dictionary; not a stream (see is_dictionary_like).
    bool is_dictionary() const { return kind() == Kind::Dictionary; }
    bool is_stream() const { return kind() == Kind::Stream; }
    // A dictionary or a stream (whose dictionary get/has/set work on).
    bool is_dictionary_like() const { return is_dictionary() || is_stream(); }

    // Whether this handle is a reference to an indirect object, and which.
    bool is_reference() const;
    ObjectId id() const;  // {0, 0} for a direct object

    // Values; none when the object is of another kind.
    std::optional<bool> boolean_value() const;
    std::optional<long long> integer_value() const;
    std::optional<double> number_value() const;  // an integer or a real
    std::string name_value() const;              // without "/"; empty when not a name
    std::string string_bytes() const;            // a string's bytes; empty when not a string
    // A text string as UTF-8: UTF-16BE after FE FF, UTF-8 after EF BB BF, else
    // PDFDocEncoding. Empty when not a string.
    std::string text() const;

    // Arrays.
    std::size_t size() const;        // 0 when not an array
    Object at(std::size_t i) const;  // null out of range
    std::vector<Object> items() const;
    void set_items(const std::vector<Object>& items);
    void append(const Object& item);

    // Dictionaries, and the dictionaries of streams.
    bool has(std::string_view key) const;
    Object get(std::string_view key) const;  // null when absent
    std::vector<std::string> keys() const;   // in byte order, null values left out
    void set(std::string_view key, const Object& value);
    void remove(std::string_view key);

    // Streams.
    bool has_filter() const;
    // The data with every filter applied; none when a filter cannot be applied.
    std::optional<Bytes> decoded_data() const;
    // The same, decoding no more than `max_bytes`: past them decoding stops
    // (a stream that inflates a thousandfold is never inflated whole) and
    // LimitError (Bound::Bytes) is thrown. An unfiltered stream counts its
    // stored bytes, known before they are read.
    std::optional<Bytes> decoded_data(std::size_t max_bytes) const;
    // The stored bytes.
    Bytes raw_data() const;
    // The number of stored bytes, counted without holding them; 0 when not a stream.
    std::uint64_t stored_size() const;
    // Hands the stored bytes to `sink` chunk by chunk, without holding them
    // whole; the chunk sizes are the library's. Returns false (after some
    // of the bytes, perhaps) when they cannot be read, or when not a stream.
    bool read_stored(const std::function<void(const std::uint8_t*, std::size_t)>& sink) const;
    // Makes this stream's dictionary a copy of `dictionary` (its entries, not
    // the object) and its stored bytes `stored`, still encoded by the filters
    // that dictionary names; Length becomes stored.size(). Nothing when not a stream.
    void set_stream(const Object& dictionary, const Bytes& stored);

    // Replaces a stream's dictionary and data: the dictionary's entries become
    // the stream's (Length is set from the data). Throws Error when this is
    // not a stream.
    void replace_stream(const Object& dictionary, const Bytes& data);
    // A direct copy of a dictionary or array one level deep (the entries are
    // shared); a stream or other kind gives null.
    Object shallow_copy() const;

    // A short description for messages: "dictionary 12 0 R" and the like.
    std::string describe() const;
    // The object in PDF syntax; a reference as "12 0 R".
    std::string unparse() const;

private:
    friend struct Access;
    alignas(8) unsigned char storage_[16];
};

// The password and permissions of save_encrypted: AES-256 (revision 6).
struct Encryption {
    std::string user_password;
    std::string owner_password;
    bool allow_printing = true;
    bool allow_copying = true;       // extraction of text and pictures
    bool allow_modification = true;  // assembling, annotating, form filling, other changes
};

class Document {
public:
    // Loads the document from memory with `password` (tried as the user and
    // as the owner password; "" is the empty user password).
    // Throws PasswordError or LoadError.
    static Document load(const Bytes& bytes, const std::string& password = "");
    // The same, keeping `bytes` without copying them.
    static Document load(Bytes&& bytes, const std::string& password = "");
    // The same, reading the bytes where they lie: the caller keeps them
    // unchanged for the document's life (a document only read, then dropped).
    static Document borrow(const std::uint8_t* data, std::size_t size, const std::string& password = "");
    template <class Contiguous>
    static Document borrow(const Contiguous& bytes, const std::string& password = "") {
        return borrow(std::data(bytes), std::size(bytes), password);
    }
    // The same from a file, read as objects are needed: the file stays open
    // (so it may be unlinked) for the document's life.
    static Document load_file(const std::string& path, const std::string& password = "");
    // The bytes the document was loaded from (not its changes since); empty for a
    // document read from a file.
    const Bytes& source() const;

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // The document carried encryption and was opened with the password given.
    bool was_encrypted() const;

    Object trailer() const;
    // The trailer's Root, when it is a dictionary; null otherwise.
    Object catalog() const;
    // The trailer's Root, which must be a dictionary; throws Error with
    // libqpdf's text ("unable to find /Root dictionary") when it is not.
    Object readable_catalog() const;

    // The page objects in page-tree order (page n is pages()[n-1]), each a
    // reference. Throws Error when the page tree cannot be read or is nested
    // deeper than kMaxPageTreeDepth levels (checked by a bounded walk of our
    // own before libqpdf's recursive one).
    std::vector<Object> pages() const;
    // The number (from 1) of the first page that is not a dictionary: one
    // libqpdf could not read (a page dictionary nested deeper than its parser
    // goes reads as null), which a copy would hold as a blank page while a
    // reader of the original still draws it. None when every page reads.
    // Throws Error as pages() does.
    std::optional<std::size_t> unreadable_page() const;
    // Removes the pages numbered (from 1) in `numbers` from the page tree;
    // numbers that name no page are passed over. Throws Error.
    void remove_pages(const std::vector<std::size_t>& numbers);

    // Every indirect object of the document in ascending (number, generation)
    // order, each as a reference.
    std::vector<Object> objects() const;
    // How many objects the cross-reference data names, none of them read.
    std::size_t object_count() const;
    Object object(ObjectId id) const;
    // Removes the object: references to it read as null from now on.
    void remove_object(ObjectId id);
    // A new indirect object holding `value` (a direct object), numbered one above
    // the highest object number, generation 0. Returns the reference.
    Object add_object(const Object& value);
    // Replaces the value of an existing indirect object with `value` (a direct
    // object). Throws Error when `value` is a stream or a reference.
    void replace_object(ObjectId id, const Object& value);
    // A new indirect stream without filters holding `data`, its dictionary only
    // Length, numbered like add_object. Returns the reference.
    Object add_stream(std::string_view data);
    // A complete, independent copy of the document (written and read again, so
    // the copy's object numbers may differ). Throws Error.
    Document copy() const;
    // Compresses with Flate every stream that has no filter, keeping the
    // compressed bytes only where they are smaller. Never fails: a stream whose
    // data cannot be read is left as it is.
    void compress_unfiltered_streams();
    // When the catalog's AcroForm asks for it (NeedAppearances true), gives the
    // text and choice fields new appearance streams that show their values and
    // clears NeedAppearances. Returns whether it did. Never fails.
    bool generate_form_appearances();
    // Gives every text and choice field holding a value a new appearance
    // stream drawn from its /V where it has no current one (none, an empty
    // stream, or NeedAppearances set), for a writer that keeps only what
    // appearances draw. Clears NeedAppearances once done. Returns whether
    // anything was drawn. Never fails: a field that cannot be drawn is left.
    bool draw_missing_field_appearances();

    // A new indirect stream with the entries of `dictionary` (Length is set
    // from the data; a Filter entry describes the data as given). It takes
    // the next free object number. Answers a reference to it.
    Object add_stream(const Object& dictionary, const Bytes& data);
    // Makes `page`'s content one new stream holding `content`, unfiltered
    // (save() compresses it). Throws Error.
    void set_page_content(const Object& page, std::string_view content);

    // The whole document, written without encryption. Throws SaveError.
    Bytes save() const;
    // The same, with every stream stored as it is held: streams without a
    // filter are not compressed and filtered ones are not decoded, so a
    // stream nobody changed keeps its bytes. Throws SaveError.
    Bytes save_keeping_streams() const;
    // The same as save(), written straight to the file at `path` (created or truncated).
    void save_to_file(const std::string& path) const;
    // The whole document encrypted with AES-256. Throws SaveError.
    Bytes save_encrypted(const Encryption& e) const;
    // The whole document encrypted as `source` is: its security handler,
    // revision, permissions, passwords (its owner and user entries and its
    // identifier are copied, so its passwords open the copy), and whether
    // metadata is encrypted. Throws SaveError, also when `source` is not
    // encrypted.
    Bytes save_with_encryption_of(const Document& source) const;

private:
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    static Document open_in_memory(std::unique_ptr<Impl> impl, const std::uint8_t* data, std::size_t size,
                                   const std::string& password);
    std::unique_ptr<Impl> impl_;
};

// One operation of a content stream: its operator and its operands in order.
// An inline image is one operation "BI" whose operands are the entries of its
// dictionary (key name, value, ...) followed by one string: the image data as
// it stands between "ID " and "EI" (with the white space before "EI").
struct Operation {
    std::string op;
    std::vector<Object> operands;
};

// The operations of content bytes. Throws Error on a syntax error libqpdf
// cannot pass over.
//
// An integer too wide for 64 bits is read as the real it spells (other
// readers read it as a number too) and keeps its text: written again by
// encode_content, it reads as it stood.
std::vector<Operation> parse_content(std::string_view bytes);
// What a reading of content may still hold: operations, and values (the
// operators, the operands, and the items of arrays and dictionaries among
// them). parse_content takes what it holds off both.
struct ContentBudget {
    std::size_t operations = static_cast<std::size_t>(-1);
    std::size_t values = static_cast<std::size_t>(-1);
};
// The same, within `budget`: content that passes it is refused with
// LimitError (Bound::Operations, or Bound::Values), large content after a
// count that holds nothing, so refusing never holds more than the budget.
std::vector<Operation> parse_content(std::string_view bytes, ContentBudget& budget);
// Content bytes for the operations: one operation a line, each operand
// followed by one space.
std::string encode_content(const std::vector<Operation>& operations);
// A page's content: its content stream, or the streams of its Contents array
// joined by a line feed, each with its filters applied (a stream that cannot
// be decoded is passed over).
std::string page_content(const Object& page);
// The same, decoding no more than `max_bytes` in all (the line feeds
// between streams included); past them LimitError (Bound::Bytes).
std::string page_content(const Object& page, std::size_t max_bytes);

// Decodes JPEG data (what a DCTDecode stream holds) through libqpdf's
// decoder to check it, keeping none of the samples, and answers how many
// bytes of samples it holds. Throws Error with the decoder's text when the
// data is damaged, truncated or not JPEG. The caller bounds the frame's size
// first: decoding a progressive JPEG holds its coefficients whole.
std::uint64_t decoded_jpeg_size(const Bytes& jpeg);

// The most nodes of one name tree that are read.
inline constexpr std::size_t kNameTreeNodeBudget = 100000;

// The entries of a name tree (Names arrays of the node and its Kids) as (key
// text bytes, value) pairs, in tree order, at any depth. Nodes reached through
// references are visited once (an explicit stack, a visited set); at most
// `node_budget` nodes are read, and `complete` tells whether the tree ended
// within them. Malformed parts are passed over.
struct NameTree {
    std::vector<std::pair<std::string, Object>> entries;
    bool complete = true;
};
NameTree read_name_tree(const Object& root, std::size_t node_budget = kNameTreeNodeBudget);
// read_name_tree(root).entries.
std::vector<std::pair<std::string, Object>> name_tree_entries(const Object& root);

// UTF-16BE (after its FE FF mark) or UTF-8 bytes as UTF-8, invalid sequences
// and unpaired surrogates replaced by U+FFFD.
std::string script_text_of(std::string_view bytes);

}  // namespace vellumo::pdf
