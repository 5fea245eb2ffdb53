// libqpdf behind Document and Object. See document.hpp for the rules.
#include "pdf/document.hpp"

#include "platform/text.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Count.hh>
#include <qpdf/Pl_DCT.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <limits>
#include <new>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace vellumo::pdf {

// The constructors below build the handle inside Object's raw bytes. A libqpdf whose handle
// outgrew these limits stops the build here.
static_assert(sizeof(QPDFObjectHandle) <= 16 && alignof(QPDFObjectHandle) <= 8,
              "Object's storage must hold a QPDFObjectHandle");

// Turns Object's raw bytes into a handle and back. h() gives the handle in place, so assigning
// through it rebinds that Object. get() gives a copy that shares the object underneath, so a
// change made through the copy, such as replaceKey, still shows in each Object that holds it.
struct Access {
    // The handle was made by placement new in storage of another type; std::launder is what makes
    // a pointer to those bytes usable as a pointer to the handle.
    static QPDFObjectHandle& h(Object& o) { return *std::launder(reinterpret_cast<QPDFObjectHandle*>(o.storage_)); }
    static const QPDFObjectHandle& h(const Object& o) {
        return *std::launder(reinterpret_cast<const QPDFObjectHandle*>(o.storage_));
    }
    // libqpdf's accessors are not const; the handle is a shared pointer, so a
    // copy reads the same object.
    static QPDFObjectHandle get(const Object& o) { return h(o); }
    static Object make(QPDFObjectHandle x) {
        Object o;
        h(o) = std::move(x);
        return o;
    }
};

namespace {

// Keys and names pass through Object without their slash, while libqpdf wants it: "Root" becomes
// "/Root". A key that already has one would become "//Root" and match nothing.
std::string slash(std::string_view key) {
    std::string k;
    k.reserve(key.size() + 1);
    k += '/';
    k += key;
    return k;
}

// The dictionary of a dictionary or of a stream; an uninitialised handle otherwise.
QPDFObjectHandle dict_of(QPDFObjectHandle h) {
    if (!h.isInitialized()) return {};
    if (h.isDictionary()) return h;
    // This is the stream's own dictionary, not a copy, so set() and remove() on a stream edit the
    // stream itself.
    if (h.isStream()) return h.getDict();
    return {};
}

// Big-endian UTF-16 units (an odd last byte is the high byte of a last unit).
std::string utf16be_to_utf8(std::string_view b) {
    std::vector<std::uint16_t> units;
    // The extra unit is for an odd last byte: 00 41 00 gives the units 0x0041 and 0x0000.
    units.reserve(b.size() / 2 + 1);
    for (std::size_t i = 0; i < b.size(); i += 2) {
        const auto hi = static_cast<std::uint8_t>(b[i]);
        const auto lo = i + 1 < b.size() ? static_cast<std::uint8_t>(b[i + 1]) : 0;
        units.push_back(static_cast<std::uint16_t>((hi << 8) | lo));
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint16_t u = units[i];
        // A high surrogate followed by a low one makes a single character: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            platform::append_utf8(out, 0x10000 + ((u - 0xD800u) << 10) + (units[i + 1] - 0xDC00u));
            // The low half is used up; read again, it would come out as a stray surrogate.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Half a pair has no character of its own and becomes U+FFFD. The unit after it is
            // still read by itself, so D83D 0041 gives U+FFFD and then "A".
            platform::append_utf8(out, 0xFFFD);
        } else {
            platform::append_utf8(out, u);
        }
    }
    return out;
}

// To be called only inside a catch block: the bare throw raises the exception being handled, and
// with none in flight the program ends. Error and its subclasses keep their type, other standard
// exceptions become an Error with the same message, and anything else leaves as it came.
[[noreturn]] void rethrow_as_error() {
    try {
        throw;
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(e.what());
    }
}

// The page tree's depth, found by our own walk (each node once, an explicit
// stack), before libqpdf walks it by recursion: a tree deeper than the bound
// is refused. A tree that cannot be read is left for libqpdf to report.
void check_page_tree_depth(QPDF& qpdf) {
    QPDFObjectHandle root = qpdf.getTrailer().getKey("/Root");
    if (!root.isDictionary()) return;
    std::set<QPDFObjGen> seen;
    std::vector<std::pair<QPDFObjectHandle, int>> stack{{root.getKey("/Pages"), 0}};
    while (!stack.empty()) {
        auto [node, depth] = std::move(stack.back());
        stack.pop_back();
        if (!node.isDictionary()) continue;
        // Only indirect nodes are remembered, which is enough to end a loop, since a loop has to
        // go through a reference. Direct nodes all carry the number 0 0, so after the first one
        // the rest would be taken for repeats.
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second) continue;
        // /Pages itself is at depth 0, so a node exactly at the bound still passes and the next
        // level down is refused.
        if (depth > kMaxPageTreeDepth)
            throw Error("the page tree is nested deeper than " + std::to_string(kMaxPageTreeDepth) + " levels");
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray()) continue;
        for (auto& kid : kids.aitems()) stack.emplace_back(kid, depth + 1);
    }
}

}  // namespace

// A script with the mark FE FF is UTF-16; any other is taken as UTF-8 with bad bytes replaced.
// That second case differs from Object::text(), which reads unmarked strings as PDFDocEncoding.
std::string script_text_of(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF)
        return utf16be_to_utf8(bytes.substr(2));
    return platform::lossy_utf8(bytes);
}

// ---- Object ----

Object::Object() {
    // An empty Object holds an uninitialised handle, not a PDF null. kind() answers Null for both,
    // but the code that hands a value to libqpdf has to tell them apart.
    new (storage_) QPDFObjectHandle();
}
Object::Object(const Object& o) {
    new (storage_) QPDFObjectHandle(Access::h(o));
}
Object::Object(Object&& o) noexcept {
    // The source is left with a constructed handle, because its destructor will still run on those
    // bytes.
    new (storage_) QPDFObjectHandle(std::move(Access::h(o)));
}
Object& Object::operator=(const Object& o) {
    Access::h(*this) = Access::h(o);
    return *this;
}
Object& Object::operator=(Object&& o) noexcept {
    Access::h(*this) = std::move(Access::h(o));
    return *this;
}
Object::~Object() {
    // Raw storage destroys nothing by itself; without this call the shared object's reference
    // count would never go down.
    Access::h(*this).~QPDFObjectHandle();
}

Object Object::null() {
    return Access::make(QPDFObjectHandle::newNull());
}
Object Object::boolean(bool v) {
    return Access::make(QPDFObjectHandle::newBool(v));
}
Object Object::integer(long long v) {
    return Access::make(QPDFObjectHandle::newInteger(v));
}
Object Object::real(double v) {
    // At most six decimals, with trailing zeros cut: 0.5 is written as 0.5 and 0.1234567 as
    // 0.123457.
    return Access::make(QPDFObjectHandle::newReal(v, 6, true));
}
// Keeps the digits as they are spelled, where real() would round them to six decimals.
Object Object::real_text(std::string_view text) {
    return Access::make(QPDFObjectHandle::newReal(std::string(text)));
}

Object Object::name(std::string_view n) {
    return Access::make(QPDFObjectHandle::newName(slash(n)));
}
Object Object::string(std::string_view bytes) {
    return Access::make(QPDFObjectHandle::newString(std::string(bytes)));
}
// The array takes the handles themselves, so an item that is a reference stays one and its target
// is not copied in.
Object Object::array(const std::vector<Object>& items) {
    std::vector<QPDFObjectHandle> v;
    v.reserve(items.size());
    for (const auto& i : items) v.push_back(Access::get(i));
    return Access::make(QPDFObjectHandle::newArray(v));
}
Object Object::dictionary() {
    return Access::make(QPDFObjectHandle::newDictionary());
}

// A reference answers with the kind of the object it leads to. Uninitialised and reserved handles
// read as Null, so a missing key and a null value look alike to callers.
Object::Kind Object::kind() const {
    QPDFObjectHandle h = Access::get(*this);
    if (!h.isInitialized()) return Kind::Null;
    switch (h.getTypeCode()) {
        case ::ot_null:
            return Kind::Null;
        case ::ot_boolean:
            return Kind::Boolean;
        case ::ot_integer:
            return Kind::Integer;
        case ::ot_real:
            return Kind::Real;
        case ::ot_string:
            return Kind::String;
        case ::ot_name:
            return Kind::Name;
        case ::ot_array:
            return Kind::Array;
        case ::ot_dictionary:
            return Kind::Dictionary;
        case ::ot_stream:
            return Kind::Stream;
        case ::ot_uninitialized:
        case ::ot_reserved:
            return Kind::Null;
        default:
            return Kind::Other;
    }
}

bool Object::is_name(std::string_view n) const {
    if (!is_name()) return false;
    const std::string v = Access::get(*this).getName();
    // Compared without building a slashed copy: "/Type" has 5 characters, "Type" has 4, and the
    // rest after the slash must be equal.
    return v.size() == n.size() + 1 && std::string_view(v).substr(1) == n;
}

bool Object::is_reference() const {
    const auto& h = Access::h(*this);
    return h.isInitialized() && h.isIndirect();
}

// A direct object has no number and gets the default ObjectId, so callers that need to tell the
// two apart ask is_reference() first.
ObjectId Object::id() const {
    if (!is_reference()) return {};
    const QPDFObjGen og = Access::h(*this).getObjGen();
    return ObjectId{static_cast<std::uint32_t>(og.getObj()), static_cast<std::uint16_t>(og.getGen())};
}

// The kind is tested before libqpdf is asked, here and in the getters below, so a value of the
// wrong type gives nullopt and is not mistaken for a real false or 0.
std::optional<bool> Object::boolean_value() const {
    if (!is_boolean()) return std::nullopt;
    return Access::get(*this).getBoolValue();
}
std::optional<long long> Object::integer_value() const {
    if (!is_integer()) return std::nullopt;
    return Access::get(*this).getIntValue();
}
std::optional<double> Object::number_value() const {
    if (!is_number()) return std::nullopt;
    return Access::get(*this).getNumericValue();
}
// The slash is cut off. An empty answer means either that this is no name or that it is the empty
// name "/".
std::string Object::name_value() const {
    if (!is_name()) return {};
    return Access::get(*this).getName().substr(1);
}
std::string Object::string_bytes() const {
    if (!is_string()) return {};
    return Access::get(*this).getStringValue();
}
// Text strings come in three encodings, told apart by their first bytes: FE FF for UTF-16, EF BB
// BF for UTF-8, and PDFDocEncoding when there is no mark. The mark is not part of the result.
std::string Object::text() const {
    if (!is_string()) return {};
    const std::string b = string_bytes();
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFE && static_cast<unsigned char>(b[1]) == 0xFF)
        return utf16be_to_utf8(std::string_view(b).substr(2));
    if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) return platform::lossy_utf8(b.substr(3));
    return QUtil::pdf_doc_to_utf8(b);
}

std::size_t Object::size() const {
    if (!is_array()) return 0;
    return static_cast<std::size_t>(Access::get(*this).getArrayNItems());
}
Object Object::at(std::size_t i) const {
    // size() is 0 for anything but an array, so this one test covers both a wrong kind and an
    // index past the end.
    if (i >= size()) return Object();
    return Access::make(Access::get(*this).getArrayItem(static_cast<int>(i)));
}
std::vector<Object> Object::items() const {
    std::vector<Object> out;
    if (!is_array()) return out;
    for (auto& item : Access::get(*this).aitems()) out.push_back(Access::make(item));
    return out;
}
// Replaces the items inside the shared array, so other Objects holding the same array see the new
// items. On any other kind nothing happens.
void Object::set_items(const std::vector<Object>& items) {
    std::vector<QPDFObjectHandle> v;
    v.reserve(items.size());
    for (const auto& i : items) v.push_back(Access::get(i));
    if (is_array()) Access::h(*this).setArrayFromVector(v);
}
void Object::append(const Object& item) {
    if (is_array()) Access::h(*this).appendItem(Access::get(item));
}

// Works on a dictionary or on a stream's dictionary. libqpdf counts a key whose value is null as
// absent.
bool Object::has(std::string_view key) const {
    QPDFObjectHandle d = dict_of(Access::get(*this));
    return d.isInitialized() && d.hasKey(slash(key));
}
Object Object::get(std::string_view key) const {
    QPDFObjectHandle d = dict_of(Access::get(*this));
    const std::string k = slash(key);
    if (!d.isInitialized() || !d.hasKey(k)) return Object();
    return Access::make(d.getKey(k));
}
// The keys come in sorted order, as libqpdf returns them in a set, not in the order of the file.
std::vector<std::string> Object::keys() const {
    std::vector<std::string> out;
    QPDFObjectHandle d = dict_of(Access::get(*this));
    if (!d.isInitialized()) return out;
    for (const auto& k : d.getKeys()) out.push_back(k.substr(1));
    return out;
}
void Object::set(std::string_view key, const Object& value) {
    QPDFObjectHandle d = dict_of(Access::get(*this));
    // d is only a copy of the handle, yet the key lands in the shared dictionary. An Object that
    // has no dictionary is left alone without an error.
    if (d.isInitialized()) d.replaceKey(slash(key), Access::get(value));
}
void Object::remove(std::string_view key) {
    QPDFObjectHandle d = dict_of(Access::get(*this));
    if (d.isInitialized()) d.removeKey(slash(key));
}

bool Object::has_filter() const {
    if (!is_stream()) return false;
    return Access::get(*this).getDict().hasKey("/Filter");
}
std::optional<Bytes> Object::decoded_data() const {
    if (!is_stream()) return std::nullopt;
    try {
        // This level undoes the general and specialised filters but not lossy ones, so a JPEG
        // image (DCTDecode) ends in the catch and gives nullopt.
        auto buf = Access::get(*this).getStreamData(qpdf_dl_specialized);
        const auto* p = buf->getBuffer();
        return Bytes(p, p + buf->getSize());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
// The stream's bytes with its filters still applied. An empty answer can mean an empty stream, a
// failed read or an object that is no stream.
Bytes Object::raw_data() const {
    if (!is_stream()) return {};
    try {
        auto buf = Access::get(*this).getRawStreamData();
        const auto* p = buf->getBuffer();
        return Bytes(p, p + buf->getSize());
    } catch (const std::exception&) {
        return {};
    }
}

// The data must already be encoded the way the dictionary's /Filter says; nothing is compressed
// here. Unlike set_stream(), an object that is no stream is an Error.
void Object::replace_stream(const Object& dictionary, const Bytes& data) {
    try {
        QPDFObjectHandle h = Access::get(*this);
        if (!h.isStream()) throw Error("not a stream: " + describe());
        QPDFObjectHandle d = Access::get(dictionary);
        QPDFObjectHandle filter = d.hasKey("/Filter") ? d.getKey("/Filter") : QPDFObjectHandle::newNull();
        QPDFObjectHandle parms = d.hasKey("/DecodeParms") ? d.getKey("/DecodeParms") : QPDFObjectHandle::newNull();
        // The dictionary goes in before the data because replaceStreamData writes the filter, its
        // parameters and the length into the dictionary then in force. The copy keeps those writes
        // out of the caller's dictionary.
        h.replaceDict(d.shallowCopy());
        h.replaceStreamData(std::string(data.begin(), data.end()), filter, parms);
    } catch (...) {
        rethrow_as_error();
    }
}

// The copy is a direct object even when the source has a number of its own, so it can be changed
// and then stored elsewhere. Streams and plain values give an empty Object.
Object Object::shallow_copy() const {
    QPDFObjectHandle h = Access::get(*this);
    if (!h.isInitialized() || !(h.isDictionary() || h.isArray())) return Object();
    return Access::make(h.shallowCopy());
}

namespace {

// A pipeline end that hands every chunk to a function.
class SinkPipeline : public Pipeline {
public:
    explicit SinkPipeline(const std::function<void(const std::uint8_t*, std::size_t)>& sink)
        : Pipeline("sink", nullptr), sink_(sink) {}
    void write(unsigned char const* data, size_t len) override { sink_(data, len); }
    // Nothing is held back and no pipeline follows, so there is nothing to flush.
    void finish() override {}

private:
    // Held by reference: the function must outlive the pipeline, as it does in read_stored(),
    // where the pipeline ends with the call.
    const std::function<void(const std::uint8_t*, std::size_t)>& sink_;
};

// A pipeline end that keeps at most `max` bytes. The write that would pass
// them throws, which stops the decoders in front of it (libqpdf reports the
// stream as failed); `over` tells why it failed.
class CappedBuffer : public Pipeline {
public:
    struct Over : std::exception {
        const char* what() const noexcept override { return "decoded data past its bound"; }
    };
    explicit CappedBuffer(std::size_t max) : Pipeline("capped buffer", nullptr), max_(max) {}
    void write(unsigned char const* data, size_t len) override {
        // A decoder may still flush what it holds after the first throw; those late bytes are
        // dropped without a second one.
        if (over) return;
        // bytes never grows past max_, so the subtraction cannot wrap, whereas adding len to the
        // size could overflow. With a bound of 10 and 8 bytes held, a chunk of 3 is refused whole,
        // since only 2 more fit.
        if (len > max_ - bytes.size()) {
            over = true;
            throw Over();
        }
        bytes.insert(bytes.end(), data, data + len);
    }
    void finish() override {}

    Bytes bytes;
    bool over = false;

private:
    std::size_t max_;
};

[[noreturn]] void throw_too_many_bytes(std::size_t max) {
    throw LimitError(LimitError::Bound::Bytes, "more than " + std::to_string(max) + " bytes once decoded");
}

}  // namespace

std::optional<Bytes> Object::decoded_data(std::size_t max_bytes) const {
    if (!is_stream()) return std::nullopt;
    QPDFObjectHandle h = Access::get(*this);
    // Without a filter the decoded size is the stored size, so a stream that is too large is
    // refused before any of it is kept.
    if (!h.getDict().hasKey("/Filter") && stored_size() > max_bytes) throw_too_many_bytes(max_bytes);
    CappedBuffer buffer(max_bytes);
    bool filtered = false;
    try {
        // The zero asks for no re-encoding, and the last two arguments silence warnings and say
        // that no second try follows. The return value is left unread: `filtered` and `over`
        // decide the outcome.
        h.pipeStreamData(&buffer, &filtered, 0, qpdf_dl_specialized, true, false);
    } catch (const std::exception&) {
        // A failure other than our own Over means the data could not be had at all.
        if (!buffer.over) return std::nullopt;
    }
    // Tested after a normal return as well, because libqpdf may catch Over itself and only report
    // the stream as failed.
    if (buffer.over) throw_too_many_bytes(max_bytes);
    // As decoded_data(): filters that cannot be applied give no answer; data
    // whose decoding failed part-way is answered as far as it went.
    if (!filtered) return std::nullopt;
    // A member of a local variable is not moved on its own; without std::move the whole buffer
    // would be copied.
    return std::move(buffer.bytes);
}

// Hands over the stored bytes chunk by chunk, filters still applied, without gathering them. When
// the answer is false, the sink may already have had part of the data.
bool Object::read_stored(const std::function<void(const std::uint8_t*, std::size_t)>& sink) const {
    if (!is_stream()) return false;
    try {
        SinkPipeline pipe(sink);
        // With nothing to decode, the answer tells nothing about success.
        Access::get(*this).pipeStreamData(&pipe, 0, qpdf_dl_none);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::uint64_t Object::stored_size() const {
    if (!is_stream()) return 0;
    try {
        Pl_Discard discard;
        // The bytes are counted as they pass and then thrown away, so a large stream costs time
        // but no memory. A failed read gives 0, the same as an empty stream.
        Pl_Count count("count", &discard);
        Access::get(*this).pipeStreamData(&count, 0, qpdf_dl_none);
        return static_cast<std::uint64_t>(count.getCount());
    } catch (const std::exception&) {
        return 0;
    }
}

// Like replace_stream(), but an object that is no stream is passed over silently, and the new
// dictionary may be given as a stream, whose own dictionary is then used.
void Object::set_stream(const Object& dictionary, const Bytes& stored) {
    if (!is_stream()) return;
    QPDFObjectHandle s = Access::get(*this);
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle src = dict_of(Access::get(dictionary));
    if (src.isInitialized())
        for (const auto& k : src.getKeys()) d.replaceKey(k, src.getKey(k));
    // A missing filter is passed as null, not left uninitialised, so that the stream ends up with
    // no filter and not with a leftover one.
    QPDFObjectHandle filter = d.hasKey("/Filter") ? d.getKey("/Filter") : QPDFObjectHandle::newNull();
    QPDFObjectHandle parms = d.hasKey("/DecodeParms") ? d.getKey("/DecodeParms") : QPDFObjectHandle::newNull();
    s.replaceDict(d);
    s.replaceStreamData(std::string(stored.begin(), stored.end()), filter, parms);
    // Written last, so that the count of the bytes just stored wins over any /Length copied from
    // the given dictionary.
    s.getDict().replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(stored.size())));
}

std::string Object::describe() const {
    // Indexed by the numeric value of Kind, so the order here must follow the order of that enum.
    static const char* const names[] = {"null", "boolean", "integer",    "real",   "string",
                                        "name", "array",   "dictionary", "stream", "object"};
    std::string s = names[static_cast<int>(kind())];
    // Indirect objects also show their number, as in "dictionary 12 0 R".
    if (is_reference()) s += " " + std::to_string(id().number) + " " + std::to_string(id().generation) + " R";
    return s;
}

std::string Object::unparse() const {
    QPDFObjectHandle h = Access::get(*this);
    if (!h.isInitialized()) return "null";
    // An indirect object is written as its reference, such as "12 0 R", not as its contents.
    return h.unparse();
}

// ---- Document ----

struct Document::Impl {
    Bytes bytes;  // libqpdf reads from this buffer for the document's whole life
    // Members are destroyed in reverse order, so the QPDF goes first, while the buffer it reads
    // from still exists. Keep it declared after bytes.
    std::unique_ptr<QPDF> qpdf = std::make_unique<QPDF>();
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Only the pointer moves. The Impl stays where it is on the heap, so the addresses libqpdf holds
// stay valid.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::load(const Bytes& bytes, const std::string& password) {
    // Makes a copy and gives it to the overload that takes ownership, so the caller's buffer may
    // go away afterwards.
    return load(Bytes(bytes), password);
}

// Empty for a document opened by load_file() or borrow(), which keep no bytes of their own.
const Bytes& Document::source() const {
    return impl_->bytes;
}

Document Document::load_file(const std::string& path, const std::string& password) {
    auto impl = std::make_unique<Impl>();
    try {
        impl->qpdf->setSuppressWarnings(true);
        impl->qpdf->setAttemptRecovery(true);
        // libqpdf opens the path itself and reads objects from it when they are needed, so the
        // file has to stay in place while the document is in use.
        impl->qpdf->processFile(path.c_str(), password.c_str());
        impl->qpdf->getTrailer();
    } catch (const QPDFExc& e) {
        // QPDFExc is itself a std::exception, so it has to be caught first. A wrong or missing
        // password gets its own type, which lets a caller ask for one and tell it from a damaged
        // file.
        if (e.getErrorCode() == qpdf_e_password) throw PasswordError(e.what());
        if (e.getErrorCode() == qpdf_e_unsupported) throw UnsupportedError(e.what());
        throw LoadError(e.what());
    } catch (const std::exception& e) {
        throw LoadError(e.what());
    }
    return Document(std::move(impl));
}

Document Document::load(Bytes&& bytes, const std::string& password) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    // Taken after the bytes have moved into the Impl and before the Impl moves into the call: the
    // order of a call's arguments is not fixed, so reading impl->bytes there could find impl
    // already empty.
    const std::uint8_t* data = impl->bytes.data();
    const std::size_t size = impl->bytes.size();
    return open_in_memory(std::move(impl), data, size, password);
}

// Nothing is copied: the caller must keep the data alive and unchanged for as long as the document
// exists.
Document Document::borrow(const std::uint8_t* data, std::size_t size, const std::string& password) {
    return open_in_memory(std::make_unique<Impl>(), data, size, password);
}

Document Document::open_in_memory(std::unique_ptr<Impl> impl, const std::uint8_t* data, std::size_t size,
                                  const std::string& password) {
    try {
        impl->qpdf->setSuppressWarnings(true);
        impl->qpdf->setAttemptRecovery(true);
        impl->qpdf->processMemoryFile("document", reinterpret_cast<const char*>(data), size, password.c_str());
        // A damaged page tree or a missing catalog only shows when it is read;
        // the trailer must at least be there.
        impl->qpdf->getTrailer();
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) throw PasswordError(e.what());
        if (e.getErrorCode() == qpdf_e_unsupported) throw UnsupportedError(e.what());
        throw LoadError(e.what());
    } catch (const std::exception& e) {
        throw LoadError(e.what());
    }
    return Document(std::move(impl));
}

// Tells how the document was when it was read. Saving it without encryption does not change the
// answer.
bool Document::was_encrypted() const {
    return impl_->qpdf->isEncrypted();
}

Object Document::trailer() const {
    return Access::make(impl_->qpdf->getTrailer());
}

// For callers that need the catalog: a missing or broken one is an Error, where catalog() answers
// with an empty Object.
Object Document::readable_catalog() const {
    try {
        return Access::make(impl_->qpdf->getRoot());
    } catch (...) {
        rethrow_as_error();
    }
}

Object Document::catalog() const {
    Object root = trailer().get("Root");
    return root.is_dictionary() ? root : Object();
}

std::vector<Object> Document::pages() const {
    try {
        // Must come before getAllPages(), which descends the tree by recursion and would use up
        // the stack on one nested too deeply.
        check_page_tree_depth(*impl_->qpdf);
        std::vector<Object> out;
        for (const auto& p : impl_->qpdf->getAllPages()) out.push_back(Access::make(p));
        return out;
    } catch (...) {
        rethrow_as_error();
    }
}

std::optional<std::size_t> Document::unreadable_page() const {
    const auto all = pages();
    // The answer is a page number counted from 1, as remove_pages() takes them, not an index.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!all[i].is_dictionary()) return i + 1;
    return std::nullopt;
}

void Document::remove_pages(const std::vector<std::size_t>& numbers) {
    try {
        check_page_tree_depth(*impl_->qpdf);
        QPDF& qpdf = *impl_->qpdf;
        const std::vector<QPDFObjectHandle> all = qpdf.getAllPages();
        std::vector<bool> doomed(all.size(), false);
        std::size_t removed = 0;
        // Numbers out of range and repeats are passed over: with 5 pages, {2, 2, 9} marks one page
        // and removed is 1. The count must be exact, as the reserve below subtracts it.
        for (std::size_t n : numbers)
            if (n >= 1 && n <= all.size() && !doomed[n - 1]) {
                doomed[n - 1] = true;
                ++removed;
            }
        if (removed == 0) return;
        // One flat list of the pages kept under the root (what libqpdf's own
        // removal does page by page, renumbering every page after each one:
        // quadratic in the page count). What the pages inherited from the
        // nodes above them is written on each page first.
        qpdf.pushInheritedAttributesToPage();
        QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
        std::vector<QPDFObjectHandle> kept;
        kept.reserve(all.size() - removed);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (!doomed[i]) {
                QPDFObjectHandle page = all[i];
                // The nodes between the root and the page drop out of the tree, so each page has
                // to name the root as its parent.
                page.replaceKey("/Parent", root);
                kept.push_back(page);
            }
        root.replaceKey("/Kids", QPDFObjectHandle::newArray(kept));
        // /Count must match the new list; with every page removed the tree stays in place with no
        // kids and a count of 0.
        root.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(kept.size())));
        // libqpdf keeps its own list of pages, and it still holds the removed ones until it is
        // rebuilt here.
        qpdf.updateAllPagesCache();
    } catch (...) {
        rethrow_as_error();
    }
}

std::size_t Document::object_count() const {
    // (libqpdf's getObjectCount() reads every object first.)
    return impl_->qpdf->getXRefTable().size();
}

// Reads every object of the file, which object_count() avoids.
std::vector<Object> Document::objects() const {
    std::vector<Object> out;
    for (const auto& o : impl_->qpdf->getAllObjects()) out.push_back(Access::make(o));
    return out;
}

Object Document::object(ObjectId id) const {
    return Access::make(impl_->qpdf->getObject(static_cast<int>(id.number), id.generation));
}

void Document::remove_object(ObjectId id) {
    // The number stays and now holds null, which PDF treats like a missing value. References to it
    // therefore need not be found and cleaned up.
    impl_->qpdf->replaceObject(static_cast<int>(id.number), id.generation, QPDFObjectHandle::newNull());
}

// For data already encoded as the dictionary's /Filter says. The overload that takes only data
// makes a stream without a filter. Either way the result is indirect from the start, so it can be
// put into other objects as a reference.
Object Document::add_stream(const Object& dictionary, const Bytes& data) {
    try {
        QPDFObjectHandle s = QPDFObjectHandle::newStream(impl_->qpdf.get());
        Object o = Access::make(s);
        o.replace_stream(dictionary, data);
        return o;
    } catch (...) {
        rethrow_as_error();
    }
}

Object Document::add_object(const Object& value) {
    QPDFObjectHandle v = Access::get(value);
    if (!v.isInitialized()) v = QPDFObjectHandle::newNull();
    // A value that already has a number is not given a second one: the new object holds null
    // instead, so callers pass direct values.
    if (v.isIndirect()) v = QPDFObjectHandle::newNull();
    return Access::make(impl_->qpdf->makeIndirectObject(v));
}

void Document::replace_object(ObjectId id, const Object& value) {
    QPDFObjectHandle v = Access::get(value);
    // An empty Object is stored as null. Whatever libqpdf then refuses reaches the caller as an
    // Error.
    if (!v.isInitialized()) v = QPDFObjectHandle::newNull();
    try {
        impl_->qpdf->replaceObject(static_cast<int>(id.number), id.generation, v);
    } catch (...) {
        rethrow_as_error();
    }
}

void Document::set_page_content(const Object& page, std::string_view content) {
    try {
        QPDFObjectHandle p = Access::get(page);
        if (!p.isDictionary()) throw Error("the page is not a dictionary");
        // The whole of /Contents gives way to one stream without a filter, even where it was an
        // array of several.
        p.replaceKey("/Contents", QPDFObjectHandle::newStream(impl_->qpdf.get(), std::string(content)));
    } catch (...) {
        rethrow_as_error();
    }
}

Object Document::add_stream(std::string_view data) {
    return Access::make(impl_->qpdf->newStream(std::string(data)));
}

Document Document::copy() const {
    // Written out and read back, so the two documents share nothing. The writer numbers objects
    // anew, so an ObjectId from this document must not be used on the copy. An encrypted document
    // gives an unencrypted copy.
    return load(save());
}

void Document::compress_unfiltered_streams() {
    for (auto& o : impl_->qpdf->getAllObjects()) {
        if (!o.isStream() || o.getDict().hasKey("/Filter")) continue;
        // One try for each stream: a stream that cannot be read or packed stays as it is, and the
        // loop goes on to the next.
        try {
            auto data = o.getRawStreamData();
            Pl_Buffer out("flate out");
            Pl_Flate flate("flate", &out, Pl_Flate::a_deflate);
            flate.write(data->getBuffer(), data->getSize());
            // The last compressed bytes come out only here, so the buffer must not be read before
            // it.
            flate.finish();
            auto packed = out.getBufferSharedPointer();
            // Deflate adds a header and a checksum, so an empty or tiny stream would grow; it is
            // kept as it is unless packing makes it smaller.
            if (packed->getSize() >= data->getSize()) continue;
            o.replaceStreamData(std::string(reinterpret_cast<const char*>(packed->getBuffer()), packed->getSize()),
                                QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        } catch (const std::exception&) {
        }
    }
}

bool Document::generate_form_appearances() {
    try {
        QPDFObjectHandle form = impl_->qpdf->getRoot().getKey("/AcroForm");
        if (!form.isDictionary()) return false;
        QPDFObjectHandle need = form.getKey("/NeedAppearances");
        // Appearances are drawn only when the form asks for it. False also stands for a failure,
        // so true means that libqpdf went through the form.
        if (!need.isBool() || !need.getBoolValue()) return false;
        QPDFAcroFormDocumentHelper helper(*impl_->qpdf);
        helper.generateAppearancesIfNeeded();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Draws text and choice fields that have a value but no usable appearance. With /NeedAppearances
// set, the existing appearances of such fields are drawn again too. The answer tells whether at
// least one was drawn.
bool Document::draw_missing_field_appearances() {
    bool drawn = false;
    try {
        QPDFObjectHandle form = impl_->qpdf->getRoot().getKey("/AcroForm");
        if (!form.isDictionary()) return false;
        QPDFObjectHandle need = form.getKey("/NeedAppearances");
        const bool asked = need.isBool() && need.getBoolValue();
        QPDFAcroFormDocumentHelper helper(*impl_->qpdf);
        for (auto& field : helper.getFormFields()) {
            // A field that cannot be read or drawn is skipped without stopping the others.
            try {
                const std::string type = field.getFieldType();
                if (type != "/Tx" && type != "/Ch") continue;
                if (field.getValueAsString().empty()) continue;
                for (auto& annot : helper.getAnnotationsForField(field)) {
                    QPDFObjectHandle ap = annot.getAppearanceStream("/N");
                    bool current = !asked && ap.isStream();
                    if (current) {
                        // An appearance stream with no bytes shows nothing, so it counts as
                        // missing.
                        auto data = ap.getRawStreamData();
                        current = data && data->getSize() > 0;
                    }
                    if (current) continue;
                    field.generateAppearance(annot);
                    drawn = true;
                }
            } catch (const std::exception&) {
            }
        }
        // Left at true, the flag would have viewers draw the fields again in their own way.
        if (drawn || asked) form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(false));
    } catch (const std::exception&) {
    }
    return drawn;
}

namespace {

Bytes write(QPDF& qpdf, const Encryption* encryption, QPDF* encryption_of = nullptr, bool keep_streams = false) {
    try {
        // The writer puts the right count in /Size, but writes the key only
        // when the trailer has one; a trailer rebuilt from a damaged file may not.
        qpdf.getTrailer().replaceKey("/Size", QPDFObjectHandle::newInteger(0));
        QPDFWriter w(qpdf);
        w.setOutputMemory();
        // The writer would otherwise carry the input's encryption over, so a plain save() of an
        // encrypted document comes out unencrypted. Encryption is added only by the two cases
        // below.
        w.setPreserveEncryption(false);
        if (keep_streams) {
            // Both settings are needed to leave the stored streams alone: this one stops the
            // writer from compressing plain streams, the next from decoding filtered ones.
            w.setCompressStreams(false);
            w.setDecodeLevel(qpdf_dl_none);
        }
        if (encryption_of) w.copyEncryptionParameters(*encryption_of);
        if (encryption) {
            // One choice governs four separate PDF permissions: assembling pages, annotating,
            // filling in forms and other changes. Access for screen readers is allowed in every
            // case, and the metadata is encrypted too.
            const bool m = encryption->allow_modification;
            w.setR6EncryptionParameters(encryption->user_password.c_str(), encryption->owner_password.c_str(), true,
                                        encryption->allow_copying, m, m, m, m,
                                        encryption->allow_printing ? qpdf_r3p_full : qpdf_r3p_none, true);
        }
        w.write();
        auto buf = w.getBufferSharedPointer();
        const auto* p = buf->getBuffer();
        return Bytes(p, p + buf->getSize());
    } catch (const std::exception& e) {
        throw SaveError(e.what());
    }
}

}  // namespace

Bytes Document::save() const {
    return write(*impl_->qpdf, nullptr);
}

Bytes Document::save_keeping_streams() const {
    return write(*impl_->qpdf, nullptr, nullptr, true);
}

// Writes straight to the path, without first building the whole output in memory, and like save()
// leaves the result unencrypted.
void Document::save_to_file(const std::string& path) const {
    try {
        impl_->qpdf->getTrailer().replaceKey("/Size", QPDFObjectHandle::newInteger(0));
        QPDFWriter w(*impl_->qpdf, path.c_str());
        w.setPreserveEncryption(false);
        w.write();
    } catch (const std::exception& e) {
        throw SaveError(e.what());
    }
}

Bytes Document::save_with_encryption_of(const Document& source) const {
    // With an unencrypted source there would be no parameters to copy, so this is refused before
    // the writer starts.
    if (!source.was_encrypted()) throw SaveError("the document to copy the encryption from is not encrypted");
    return write(*impl_->qpdf, nullptr, source.impl_->qpdf.get());
}

Bytes Document::save_encrypted(const Encryption& e) const {
    // The passwords go to libqpdf as C strings, which end at the first NUL: "ab", NUL, "cd" would
    // encrypt with "ab" alone.
    if (e.user_password.find('\0') != std::string::npos || e.owner_password.find('\0') != std::string::npos)
        throw SaveError("a password cannot hold a NUL character");
    return write(*impl_->qpdf, &e);
}

// ---- Content streams ----

namespace {

// Operands kept compact. libqpdf gives each object it parses a description
// of its own (a string per operand); a page of a million operations would hold
// a million of them. Numbers, names, booleans and null are made again without
// one, and equal ones (most of a page's numbers) share one handle: they are
// never changed in place.
class OperandPool {
public:
    QPDFObjectHandle compact(QPDFObjectHandle o) {
        char kind;
        std::string text;
        switch (o.getTypeCode()) {
            case ::ot_integer:
                kind = 'i';
                text = std::to_string(o.getIntValue());
                break;
            case ::ot_real:
                kind = 'r';
                // The text is kept, not the value, so 1.50 and 1.5 are separate entries and each
                // is written back as it was spelled.
                text = o.getRealValue();
                break;
            case ::ot_name:
                kind = 'n';
                text = o.getName();
                break;
            case ::ot_boolean:
                kind = o.getBoolValue() ? 't' : 'f';
                break;
            case ::ot_null:
                kind = '0';
                break;
            default:
                // Strings, arrays and dictionaries are not shared; each operand keeps its own
                // handle.
                return o;
        }
        // The leading letter keeps kinds apart: the integer 5 is "i5" and the name F1 is "n/F1".
        // Booleans and null have no text, so the letter is their whole key.
        std::string key = kind + text;
        auto it = shared_.find(key);
        if (it != shared_.end()) return it->second;
        QPDFObjectHandle made = kind == 'i'   ? QPDFObjectHandle::newInteger(o.getIntValue())
                                : kind == 'r' ? QPDFObjectHandle::newReal(text)
                                : kind == 'n' ? QPDFObjectHandle::newName(text)
                                : kind == '0' ? QPDFObjectHandle::newNull()
                                              : QPDFObjectHandle::newBool(kind == 't');
        // Once the pool holds 65536 entries, new values are still made but no longer remembered,
        // so content with endless different numbers cannot grow the map without limit.
        if (shared_.size() < kShared) shared_.emplace(std::move(key), made);
        return made;
    }

private:
    static constexpr std::size_t kShared = 1 << 16;
    std::unordered_map<std::string, QPDFObjectHandle> shared_;
};

// Integers wider than 64 bits, rewritten as reals to be parsed (libqpdf
// refuses them): each gets a "." after it, and `spelled` maps that text back.
struct WideIntegers {
    std::string content;
    std::unordered_set<std::string> spelled;  // the texts with their "."
};

bool fits_64_bits(const std::string& text) {
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for this number's. 9223372036854775807 still fits; one more does not.
    errno = 0;
    (void)std::strtoll(text.c_str(), nullptr, 10);
    return errno != ERANGE;
}

WideIntegers widen_integers(std::string_view bytes) {
    WideIntegers out;
    auto input = std::make_shared<BufferInputSource>("content", std::string(bytes));
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    std::size_t copied = 0;
    for (;;) {
        // The last argument lets bad tokens come back as tokens and not as exceptions, so damaged
        // content is still read to its end.
        QPDFTokenizer::Token t = tokenizer.readToken(input, "content", true);
        const auto type = t.getType();
        if (type == QPDFTokenizer::tt_eof) break;
        if (type == QPDFTokenizer::tt_integer && !fits_64_bits(t.getRawValue())) {
            // The offset is where the token starts, so adding its length gives its end. For
            // "12345678901234567890 0 m" that is 20: the digits are copied, a "." follows, and
            // copying goes on from the space.
            const auto end = static_cast<std::size_t>(input->getLastOffset()) + t.getRawValue().size();
            out.content.append(bytes.substr(copied, end - copied));
            out.content += '.';
            copied = end;
            out.spelled.insert(t.getRawValue() + ".");
        } else if (type == QPDFTokenizer::tt_word && t.getValue() == "ID") {
            // Image data up to EI, after the one white-space byte that ends ID.
            char ch;
            input->read(&ch, 1);
            // Image data is binary and may hold bytes that look like numbers. Reading it as one
            // token keeps a "." from being put inside it.
            tokenizer.expectInlineImage(input);
            if (tokenizer.readToken(input, "content", true).getType() != QPDFTokenizer::tt_inline_image) break;
        }
    }
    // Whatever follows the last widened integer is copied unchanged, including everything after an
    // image whose end was not found.
    out.content.append(bytes.substr(copied));
    return out;
}

// Puts back the text of each widened integer, at any depth of arrays and
// dictionaries.
QPDFObjectHandle restore_wide_integers(QPDFObjectHandle o, const std::unordered_set<std::string>& spelled) {
    auto restored = [&](QPDFObjectHandle x) -> std::optional<QPDFObjectHandle> {
        if (!x.isReal()) return std::nullopt;
        const std::string text = x.getRealValue();
        if (!spelled.count(text)) return std::nullopt;
        // Still a real for libqpdf, but with the text of the original integer, so writing it out
        // gives the same digits as before.
        return QPDFObjectHandle::newReal(text.substr(0, text.size() - 1));
    };
    if (auto r = restored(o)) return *r;
    // An explicit stack, so deeply nested operands do not use up the call stack. Items are
    // replaced inside their containers, which belong to this parse alone.
    std::vector<QPDFObjectHandle> stack{o};
    while (!stack.empty()) {
        QPDFObjectHandle x = stack.back();
        stack.pop_back();
        if (x.isArray()) {
            for (int i = 0; i < x.getArrayNItems(); ++i) {
                QPDFObjectHandle item = x.getArrayItem(i);
                if (auto r = restored(item))
                    x.setArrayItem(i, *r);
                else if (item.isArray() || item.isDictionary())
                    stack.push_back(item);
            }
        } else if (x.isDictionary()) {
            for (const auto& key : x.getKeys()) {
                QPDFObjectHandle item = x.getKey(key);
                if (auto r = restored(item))
                    x.replaceKey(key, *r);
                else if (item.isArray() || item.isDictionary())
                    stack.push_back(item);
            }
        }
    }
    return o;
}

// Ends a parse that passed its budget.
struct OverBudget {
    LimitError::Bound bound;
};

// The values of an object: itself and the items of its arrays and
// dictionaries, at any depth.
std::size_t values_of(QPDFObjectHandle o) {
    // [1 2 [3]] counts 5: two arrays and three numbers. A dictionary with one number in it counts
    // 3: itself, the key and the value. count_within() must arrive at the same totals.
    std::size_t n = 0;
    std::vector<QPDFObjectHandle> stack{std::move(o)};
    while (!stack.empty()) {
        QPDFObjectHandle x = std::move(stack.back());
        stack.pop_back();
        ++n;
        if (x.isArray()) {
            for (auto& item : x.getArrayAsVector()) stack.push_back(std::move(item));
        } else if (x.isDictionary()) {
            for (auto& [key, item] : x.getDictAsMap()) {
                ++n;  // the key
                stack.push_back(item);
            }
        }
    }
    return n;
}

// Receives the content piece by piece: operands gather in pending_ until an operator arrives and
// takes them all. An inline image becomes a single "BI" operation whose operands are its entries
// followed by its data, a layout encode_content() relies on.
class OperationCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    OperationCollector(const ContentBudget& budget, const std::unordered_set<std::string>* spelled)
        : budget_(budget), spelled_(spelled) {}

    std::vector<Operation> ops;
    std::size_t values = 0;

    void handleObject(QPDFObjectHandle o, size_t, size_t) override {
        if (o.isOperator()) {
            const std::string op = o.getOperatorValue();
            if (op == "BI") {
                in_image_ = true;
                pending_.clear();
            } else if (op == "ID" && in_image_) {
                // The data follows as an inline-image object.
            } else if (op == "EI" && in_image_) {
                in_image_ = false;
                // Recorded only at EI, when the entries and the data have both been gathered.
                add("BI");
            } else {
                add(op);
            }
            return;
        }
        if (o.isInlineImage()) {
            count(1);
            pending_.push_back(Object::string(o.getInlineImageValue()));
            return;
        }
        // Counted before the operand is converted or kept, so content past the budget stops here.
        count(o.isArray() || o.isDictionary() ? values_of(o) : 1);
        // Has to precede the pool, which would otherwise store and share the number with its added
        // ".".
        if (spelled_) o = restore_wide_integers(o, *spelled_);
        pending_.push_back(Access::make(pool_.compact(o)));
    }
    // Operands after the last operator belong to no operation and are dropped.
    void handleEOF() override {}

private:
    void count(std::size_t n) {
        values += n;
        if (values > budget_.values) throw OverBudget{LimitError::Bound::Values};
    }
    void add(const std::string& op) {
        // Checked before adding, so a budget of 3 allows three operations and the fourth throws.
        if (ops.size() >= budget_.operations) throw OverBudget{LimitError::Bound::Operations};
        count(1);
        ops.push_back({op, std::move(pending_)});
        // A vector that has been moved from need not be empty, so it is cleared before it is used
        // again.
        pending_.clear();
    }

    const ContentBudget& budget_;
    const std::unordered_set<std::string>* spelled_;
    OperandPool pool_;
    bool in_image_ = false;
    std::vector<Object> pending_;
};

// Counts the operators and the values of content with the tokenizer alone
// (nothing is built), stopping once either passes its budget.
void count_within(std::string_view bytes, const ContentBudget& budget) {
    auto input = std::make_shared<BufferInputSource>("content", std::string(bytes));
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    std::size_t operators = 0, values = 0;
    for (;;) {
        QPDFTokenizer::Token t = tokenizer.readToken(input, "content", true);
        const auto type = t.getType();
        if (type == QPDFTokenizer::tt_eof) return;
        // The opening bracket already stood for the whole container, just as values_of() counts it
        // once.
        if (type == QPDFTokenizer::tt_array_close || type == QPDFTokenizer::tt_dict_close) continue;
        // An inline image (BI, its entries, ID, its data, EI) is one operation.
        const bool word = type == QPDFTokenizer::tt_word;
        // BI has already counted for the operation, so EI adds nothing.
        if (word && t.getValue() == "EI") continue;
        // ID adds a value, for the image data, but no operation. "BI /W 1 ID", data, "EI" thus
        // comes to one operation and 4 values, the same as in the collector.
        if (word && t.getValue() == "ID") {
            char ch;
            input->read(&ch, 1);
            tokenizer.expectInlineImage(input);
            if (tokenizer.readToken(input, "content", true).getType() != QPDFTokenizer::tt_inline_image) return;
        }
        // The operation bound is checked first, as the collector does.
        if (word && t.getValue() != "ID" && ++operators > budget.operations)
            throw OverBudget{LimitError::Bound::Operations};
        if (++values > budget.values) throw OverBudget{LimitError::Bound::Values};
    }
}

// One pass of libqpdf's content parser over the bytes, read where they lie.
std::vector<Operation> parse_once(std::string_view bytes, ContentBudget& budget,
                                  const std::unordered_set<std::string>* spelled) {
    try {
        // Each value takes a byte at least: shorter content cannot pass the budget.
        if (bytes.size() > std::min(budget.operations, budget.values)) count_within(bytes, budget);
        // The parser wants a stream that belongs to a document, so an empty one is made for the
        // length of the parse.
        QPDF scratch;
        scratch.setSuppressWarnings(true);
        scratch.emptyPDF();
        auto data =
            std::make_shared<Buffer>(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size());
        OperationCollector collector(budget, spelled);
        QPDFObjectHandle::parseContentStream(scratch.newStream(data), &collector);
        // The budget is reduced only after a parse that succeeded, so one budget can bound several
        // contents together. The collector has refused anything beyond it, so neither subtraction
        // can wrap.
        budget.operations -= collector.ops.size();
        budget.values -= collector.values;
        return std::move(collector.ops);
    } catch (const OverBudget& over) {
        // This is what was left of the budget when the parse began, which is less than the full
        // bound if earlier contents used some of it.
        const std::size_t max = over.bound == LimitError::Bound::Operations ? budget.operations : budget.values;
        throw LimitError(over.bound, "more than " + std::to_string(max) +
                                         (over.bound == LimitError::Bound::Operations ? " operations" : " values"));
    }
}

}  // namespace

std::vector<Operation> parse_content(std::string_view bytes) {
    ContentBudget unbounded;
    return parse_content(bytes, unbounded);
}

std::vector<Operation> parse_content(std::string_view bytes, ContentBudget& budget) {
    try {
        try {
            return parse_once(bytes, budget, nullptr);
        } catch (const std::range_error&) {
            // libqpdf's refusal of an integer past 64 bits; read it again as a real.
        }
        // The failed pass took nothing from the budget, so this one starts with the same amount.
        // `wide` must live until the parse is over, since both the stream's bytes and the
        // collector's set lie in it.
        const WideIntegers wide = widen_integers(bytes);
        return parse_once(wide.content, budget, &wide.spelled);
    } catch (...) {
        rethrow_as_error();
    }
}

std::string encode_content(const std::vector<Operation>& operations) {
    std::string out;
    for (const auto& op : operations) {
        if (op.op == "BI") {
            out += "BI ";
            // The last operand is the image data; only the entries before it are written between
            // BI and ID.
            const std::size_t n = op.operands.empty() ? 0 : op.operands.size() - 1;
            for (std::size_t i = 0; i < n; ++i) out += op.operands[i].unparse() + " ";
            out += "ID ";
            // Written as raw bytes: unparse() would give a PDF string with its delimiters and
            // escapes, which is not image data.
            if (!op.operands.empty()) out += op.operands.back().string_bytes();
            out += "EI\n";
            continue;
        }
        for (const auto& operand : op.operands) out += operand.unparse() + " ";
        out += op.op + "\n";
    }
    return out;
}

std::string page_content(const Object& page) {
    return page_content(page, std::numeric_limits<std::size_t>::max());
}

std::string page_content(const Object& page, std::size_t max_bytes) {
    std::vector<Object> streams;
    const Object contents = page.get("Contents");
    if (contents.is_array())
        streams = contents.items();
    else
        streams.push_back(contents);
    std::string out;
    bool first = true;
    for (const auto& s : streams) {
        // The line break put between two streams, which keeps the last token of one from running
        // into the first of the next. It counts against the bound.
        const std::size_t joint = first ? 0 : 1;
        // Checked first so that the subtraction below cannot wrap. With a bound of 10 and 6 bytes
        // gathered, the next stream may hold 3.
        if (out.size() + joint > max_bytes) throw_too_many_bytes(max_bytes);
        const auto data = s.decoded_data(max_bytes - out.size() - joint);
        // A stream that cannot be decoded is left out, and its line break with it.
        if (!data) continue;
        if (!first) out += '\n';
        first = false;
        out.append(data->begin(), data->end());
    }
    return out;
}

// Decodes the image for real and counts the bytes that come out, keeping none: a 100 by 50 picture
// with three components gives 15000. Data that does not decode ends as an Error.
std::uint64_t decoded_jpeg_size(const Bytes& jpeg) {
    try {
        Pl_Discard discard;
        Pl_Count count("jpeg samples", &discard);
        Pl_DCT decoder("jpeg check", &count);
        decoder.write(jpeg.data(), jpeg.size());
        // The decoder gathers its input and works only when finished, so the count means nothing
        // before this.
        decoder.finish();
        return static_cast<std::uint64_t>(count.getCount());
    } catch (...) {
        rethrow_as_error();
    }
}

// ---- Walks ----

NameTree read_name_tree(const Object& root, std::size_t node_budget) {
    NameTree out;
    std::unordered_set<ObjectId, ObjectIdHash> visited;
    std::vector<Object> stack{root};
    std::size_t nodes = 0;
    while (!stack.empty()) {
        Object node = std::move(stack.back());
        stack.pop_back();
        if (!node.is_dictionary()) continue;
        // A node reached a second time by reference is skipped, which ends loops and keeps shared
        // nodes from giving their entries twice.
        if (node.is_reference() && !visited.insert(node.id()).second) continue;
        if (++nodes > node_budget) {
            // The entries found so far are kept, and the flag tells the caller that the tree went
            // on.
            out.complete = false;
            break;
        }
        const Object names = node.get("Names");
        // Names and values alternate, so 5 items give 2 pairs and the odd one is dropped. The test
        // adds to i because size() - 1 would wrap for an empty list.
        for (std::size_t i = 0; i + 1 < names.size(); i += 2)
            out.entries.emplace_back(names.at(i).string_bytes(), names.at(i + 1));
        const auto kids = node.get("Kids").items();
        // Pushed last to first, so the first kid is taken off the stack next and the entries come
        // out in the order of the tree.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

std::vector<std::pair<std::string, Object>> name_tree_entries(const Object& root) {
    // Drops the `complete` flag: a caller that must know whether the walk reached the end uses
    // read_name_tree().
    return read_name_tree(root).entries;
}

// Runs the body on a thread of its own with a larger stack and waits for it, for work that
// recurses deeply. To the caller it acts like a plain call: it returns when the body is done and
// throws what the body threw.
void run_with_large_stack(const std::function<void()>& body) {
    std::exception_ptr failure;
    // Points at variables of this frame, which stay valid because the function does not return
    // before the thread has ended.
    struct Call {
        const std::function<void()>* body;
        std::exception_ptr* failure;
    } call{&body, &failure};
    // An exception that left the thread's function would end the program, so it is stored here and
    // thrown again in the caller's thread.
    auto start = [](void* p) -> void* {
        auto* c = static_cast<Call*>(p);
        try {
            (*c->body)();
        } catch (...) {
            *c->failure = std::current_exception();
        }
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kLargeStackBytes);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, start, &call);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        body();  // no thread to be had: run here
        return;
    }
    // Only after the join is `failure` sure to have been written, and no longer in use by the
    // other thread.
    pthread_join(thread, nullptr);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vellumo::pdf
