/*
 * Carries messages over a byte stream as length-prefixed frames. A blocking reader takes exactly
 * one frame through read_frame_body and parses it; a FrameBuffer instead gathers whatever fill
 * brings, and its next_ calls look at the front frame, parse it and only then consume it. For
 * writing, frame_of serialises straight behind an empty header, while write_frame puts a header
 * before a finished body; both end in write_framed. Stream and parse failures become WireError,
 * except that fill lets the stream's own errors through.
 */
#include "frames/frames.hpp"

#include "forms/writer.hpp"
#include "protocol/wire_error.hpp"

#include <algorithm>
#include <system_error>

namespace vellumo::share {

namespace {

// The caller must have 4 bytes at p. Widening before the shift keeps a high first byte from
// overflowing int, and the result stays below 2^32, so adding 4 to it in 64 bits cannot wrap.
// Bytes 00 01 00 00 give 65536.
std::uint64_t big_endian(const unsigned char* p) {
    return (std::uint64_t{p[0]} << 24) | (std::uint64_t{p[1]} << 16) | (std::uint64_t{p[2]} << 8) | p[3];
}

std::string over_limit(std::uint64_t n, std::uint64_t limit) {
    return "peer announced a " + std::to_string(n) + " byte message, over the " + std::to_string(limit) + " byte limit";
}

// Exactly `count` more bytes appended to `out`, in chunks, growing as they come.
void read_exact(ByteStream& stream, std::string& out, std::size_t count) {
    std::size_t left = count;
    while (left > 0) {
        // Memory grows by at most 64 KiB ahead of the bytes received, whatever length was
        // announced. With full reads, 100000 bytes take one round of 65536 and one of 34464.
        const std::size_t chunk = std::min<std::size_t>(left, 65536);
        const std::size_t at = out.size();
        out.resize(at + chunk);
        std::size_t got = 0;
        try {
            got = stream.read_some(std::span(reinterpret_cast<std::uint8_t*>(out.data() + at), chunk));
        } catch (const std::system_error& e) {
            throw WireError::io(e.what());
        }
        // A read may return less than asked; cutting the unused tail lets the next round append
        // right after the last byte received.
        out.resize(at + got);
        // Bytes were still wanted here, so a read of none means the stream ended inside the frame.
        // A count of 0 never enters the loop, so an empty body is no error.
        if (got == 0) throw WireError::io("unexpected end of file");
        left -= got;
    }
}

// Only FormError is translated; other exceptions pass through. redact must be set for a message
// whose values may not show up in error texts.
template <typename Parse>
auto parse_body(const std::string& body, Parse&& parse, bool redact = false) {
    try {
        return parse(body);
    } catch (const FormError& e) {
        throw WireError::json(redact ? e.redacted_text() : std::string(e.what()));
    }
}

}  // namespace

std::string read_frame_body(ByteStream& stream, std::uint64_t limit) {
    std::string header;
    read_exact(stream, header, 4);
    const std::uint64_t n = big_endian(reinterpret_cast<const unsigned char*>(header.data()));
    if (n > limit) throw WireError::protocol(over_limit(n, limit));
    std::string body;
    read_exact(stream, body, static_cast<std::size_t>(n));
    return body;
}

Reply read_frame(ByteStream& stream) {
    return parse_body(read_frame_body(stream, kFrameLimit), [](const std::string& b) { return parse_reply(b); });
}
Greeting read_greeting_frame(ByteStream& stream) {
    return parse_body(
        read_frame_body(stream, kHandshakeFrameLimit), [](const std::string& b) { return parse_greeting(b); }, true);
}
Hello read_hello_frame(ByteStream& stream) {
    return parse_body(read_frame_body(stream, kHandshakeFrameLimit),
                      [](const std::string& b) { return parse_hello(b); });
}
Welcome read_welcome_frame(ByteStream& stream) {
    return parse_body(read_frame_body(stream, kHandshakeFrameLimit),
                      [](const std::string& b) { return parse_welcome(b); });
}

namespace {

void check_frame_size(std::uint64_t n, std::uint64_t limit) {
    // The 4-byte header can state at most 2^32 - 1. Testing this first gives such a size the same
    // message under any limit.
    if (n >= (std::uint64_t{1} << 32)) throw WireError::protocol("message too large to frame");
    if (n > limit)
        throw WireError::protocol("message of " + std::to_string(n) + " bytes exceeds the " + std::to_string(limit) +
                                  " byte limit");
}

// The whole frame of a message, written behind room for its header: one buffer,
// sized beforehand for the documents it carries, so a large message is neither
// copied nor grown by doubling.
template <typename Write>
std::string frame_of(std::size_t document_bytes, Write&& write) {
    std::string frame;
    // 4 for the header, the document's size as Base64, and 4096 for the JSON around it. This is an
    // estimate, not a bound: a longer message still grows the string.
    frame.reserve(4 + base64_encoded_size(document_bytes) + 4096);
    // Holds the header's place, as the body length is known only after write has run. The limit is
    // therefore checked on the finished text.
    frame.append(4, '\0');
    Writer w(frame);
    write(w);
    const std::uint64_t n = frame.size() - 4;
    check_frame_size(n, kFrameLimit);
    // Highest byte first: a body of 300 bytes gets the header 00 00 01 2C.
    for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<char>((n >> (24 - 8 * i)) & 0xFF);
    return frame;
}

// Finds, at compile time, whether the alternative held has a bytes member with a size. Others
// count as 0, so an alternative that keeps its document under another name still works but starts
// with less room.
template <typename Choice>
std::size_t document_bytes_of(const Choice& choice) {
    return std::visit(
        [](const auto& v) -> std::size_t {
            if constexpr (requires { v.bytes.size(); })
                return v.bytes.size();
            else
                return 0;
        },
        choice);
}

}  // namespace

void write_framed(ByteStream& stream, std::string_view frame) {
    try {
        stream.write_all(std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()));
        stream.flush();
    } catch (const std::system_error& e) {
        throw WireError::io(e.what());
    }
}

void write_frame(ByteStream& stream, std::string_view body, std::uint64_t limit) {
    const std::uint64_t n = body.size();
    // Checked before anything is built or sent, so a refused body leaves the stream untouched.
    check_frame_size(n, limit);
    std::string frame;
    frame.reserve(4 + body.size());
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((n >> shift) & 0xFF));
    frame.append(body);
    write_framed(stream, frame);
}

std::string request_frame(std::uint64_t id, const Command& command) {
    // Codec<Request>'s form, written without copying the command into a Request.
    return frame_of(document_bytes_of(command), [&](Writer& w) {
        // Keep these members in step with Codec<Request>, since parse_request reads them at the
        // other end.
        w.begin_object();
        w.key("id");
        w.u64(id);
        w.key("command");
        Codec<Command>::write(w, command);
        w.end_object();
    });
}

std::string request_frame(const Request& r) {
    return request_frame(r.id, r.command);
}

std::string reply_frame(const Reply& r) {
    // Null when the result is not a Response; such a reply gets only the basic room.
    const auto* response = std::get_if<Response>(&r.result);
    return frame_of(response ? document_bytes_of(*response) : 0, [&](Writer& w) { Codec<Reply>::write(w, r); });
}

void write_request_frame(ByteStream& s, const Request& r) {
    write_framed(s, request_frame(r));
}
void write_hello_frame(ByteStream& s, const Hello& h) {
    write_frame(s, serialize_hello(h), kHandshakeFrameLimit);
}
void write_greeting_frame(ByteStream& s, const Greeting& g) {
    write_frame(s, serialize_greeting(g), kHandshakeFrameLimit);
}
void write_welcome_frame(ByteStream& s, const Welcome& w) {
    write_frame(s, serialize_welcome(w), kHandshakeFrameLimit);
}
void write_reply_frame(ByteStream& s, const Reply& r) {
    write_framed(s, reply_frame(r));
}

std::size_t FrameBuffer::fill(ByteStream& stream) {
    std::uint8_t scratch[kReadChunk];
    const std::size_t got = stream.read_some(scratch);
    // Appending after the read means that a throwing read leaves data_ unchanged.
    data_.append(reinterpret_cast<const char*>(scratch), got);
    // A large frame gets its room once (and a read more, for the start of the next
    // frame): its pages are only used as its bytes come,
    // and growing by doubling would copy what has come so far, twice the frame
    // at its last step.
    if (data_.size() >= 4) {
        const std::uint64_t n = big_endian(reinterpret_cast<const unsigned char*>(data_.data()));
        // A length over the limit reserves nothing and is left for peek_body to refuse. The
        // capacity test avoids reserving again on later reads: a body of 1000000 bytes gets
        // 1016388 once.
        if (n <= kFrameLimit && n > kReserveFrom && data_.capacity() < 4 + n) data_.reserve(4 + n + kReadChunk);
    }
    return got;
}

// frame counts the header too. Bytes of a following frame move to the front, so views from
// peek_body are invalid afterwards. Room up to 1 MiB is kept for reuse; of 2 MiB, it is given back
// when less than 512 KiB is still held.
void FrameBuffer::consume(std::size_t frame) {
    data_.erase(0, frame);
    // The room of a large frame is given back once it has been read.
    // (A swap: assigning a short string would keep the room.)
    if (data_.capacity() > kKeepRoom && data_.size() < data_.capacity() / 4) std::string(data_).swap(data_);
}

std::optional<std::uint64_t> FrameBuffer::front_length() const {
    if (data_.size() < 4) return std::nullopt;
    return big_endian(reinterpret_cast<const unsigned char*>(data_.data()));
}

// Gives none while the frame is incomplete, but an empty view for a complete frame with no body.
// The view points into data_ and lasts only until the buffer next changes.
std::optional<std::string_view> FrameBuffer::peek_body(std::uint64_t limit) const {
    if (data_.size() < 4) return std::nullopt;
    const std::uint64_t n = big_endian(reinterpret_cast<const unsigned char*>(data_.data()));
    if (n > limit) throw WireError::protocol(over_limit(n, limit));
    // The size is at least 4 here, so the subtraction cannot wrap.
    if (data_.size() - 4 < n) return std::nullopt;
    return std::string_view(data_).substr(4, static_cast<std::size_t>(n));
}

std::optional<Reply> FrameBuffer::next_reply() {
    const std::optional<std::string_view> body = peek_body();
    if (!body) return std::nullopt;
    // Parsed before consume, because body points into data_. If parsing throws, the frame stays at
    // the front and the next call meets it again.
    Reply reply = [&] {
        try {
            return parse_reply(*body);
        } catch (const FormError& e) {
            throw WireError::json(e.what());
        }
    }();
    consume(4 + body->size());
    return reply;
}

std::optional<Greeting> FrameBuffer::next_greeting() {
    // The call chosen sets the limit: an announced 65537 is refused here, while next_reply would
    // wait for the body.
    const std::optional<std::string_view> body = peek_body(kHandshakeFrameLimit);
    if (!body) return std::nullopt;
    Greeting greeting = [&] {
        try {
            return parse_greeting(*body);
        } catch (const FormError& e) {
            throw WireError::json(e.redacted_text());
        }
    }();
    consume(4 + body->size());
    return greeting;
}

// Takes one frame a call. A single fill can bring several small requests, so call again until none
// is returned before waiting on the stream.
std::optional<Request> FrameBuffer::next_request() {
    const std::optional<std::string_view> body = peek_body();
    if (!body) return std::nullopt;
    Request request = [&] {
        try {
            return parse_request(*body);
        } catch (const FormError& e) {
            throw WireError::json(e.what());
        }
    }();
    consume(4 + body->size());
    return request;
}

}  // namespace vellumo::share
