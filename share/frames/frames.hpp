// Frames: every message of a sharing connection is one frame, a 4-byte big-endian
// body length followed by the body (the message's compact JSON), in both
// directions. No type, magic or checksum: a frame's place in the conversation says
// what it holds.
//
// Limits: a body may be up to kFrameLimit (256 MiB) once signed in; the handshake
// frames (Hello, Greeting, Welcome) up to kHandshakeFrameLimit (64 KiB), so that a
// peer that has not signed in cannot make us hold much. A reader refuses an
// announced length over its limit before reading any body byte, with "peer
// announced a {N} byte message, over the {limit} byte limit"; read_frame_body grows
// its buffer as bytes arrive instead of reserving the announced length, and
// FrameBuffer (used only once signed in) reserves room for a large frame, whose
// memory is used only as its bytes arrive.
//
// Errors are WireError: Io (the stream's failure, "unexpected end of file" for an
// end inside a frame), Protocol (the limits), Json (the body's refusal; for a
// Greeting the refusal without echoed values, since it may carry a password).
//
// One thread per stream direction; a FrameBuffer belongs to one connection.
#pragma once

#include "protocol/envelope.hpp"
#include "tls/stream.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::share {

inline constexpr std::uint64_t kFrameLimit = 268435456;
inline constexpr std::uint64_t kHandshakeFrameLimit = 65536;
inline constexpr std::size_t kReadChunk = 16384;

// One whole body from a blocking stream.
std::string read_frame_body(ByteStream& stream, std::uint64_t limit);

Reply read_frame(ByteStream& stream);              // the client's replies
Greeting read_greeting_frame(ByteStream& stream);  // the host, once per connection
Hello read_hello_frame(ByteStream& stream);        // the client, first frame
Welcome read_welcome_frame(ByteStream& stream);    // the client, answer to its greeting

// Frames `body` ("message too large to frame" at 2^32 bytes and over; "message of
// {N} bytes exceeds the {limit} byte limit" over the limit; nothing is written
// then), writes header and body in one call and flushes.
void write_frame(ByteStream& stream, std::string_view body, std::uint64_t limit = kFrameLimit);
// A whole frame, header and body, serialised once into a buffer sized beforehand
// for the document it carries (the same bytes as write_frame of serialize_request
// or serialize_reply; the same refusals over kFrameLimit). A caller that holds a
// large message can let it go before writing the frame.
std::string request_frame(const Request& request);
std::string request_frame(std::uint64_t id, const Command& command);
std::string reply_frame(const Reply& reply);
// Writes a frame made by request_frame or reply_frame and flushes.
void write_framed(ByteStream& stream, std::string_view frame);
void write_request_frame(ByteStream& stream, const Request& request);
void write_hello_frame(ByteStream& stream, const Hello& hello);
void write_greeting_frame(ByteStream& stream, const Greeting& greeting);
void write_welcome_frame(ByteStream& stream, const Welcome& welcome);
void write_reply_frame(ByteStream& stream, const Reply& reply);

// A connection's read buffer (the host session's and the client's): bytes received
// and not yet consumed. Once the length of a frame over 64 KiB within the limit is
// known, room for the whole frame is reserved (address space; memory is used as
// its bytes arrive), and that room is given back when the frame has been consumed.
class FrameBuffer {
public:
    // One read of at most 16 KiB appended; 0 when the peer closed. Stream errors
    // (time-outs included) pass unchanged as std::system_error; nothing is appended.
    std::size_t fill(ByteStream& stream);
    // The next Request when a whole frame is buffered (consumed from the front), none
    // while it is not. An over-limit length is refused as soon as its 4 bytes are
    // there; a refused body leaves the buffer as it was.
    std::optional<Request> next_request();
    // The same for the client's replies.
    std::optional<Reply> next_reply();
    // The same for the host's reading of a Greeting: within the handshake limit, and
    // a refusal of its body says no value it held (it may carry a password).
    std::optional<Greeting> next_greeting();
    // The same for any body (the fuzz target and tests).
    std::optional<std::string_view> peek_body(std::uint64_t limit = kFrameLimit) const;
    // The length the frame at the front announces, once its 4 bytes are there.
    std::optional<std::uint64_t> front_length() const;
    void append(std::string_view bytes) { data_.append(bytes); }
    std::size_t size() const { return data_.size(); }
    const std::string& data() const { return data_; }

private:
    static constexpr std::uint64_t kReserveFrom = 65536;
    static constexpr std::size_t kKeepRoom = 1 << 20;
    void consume(std::size_t frame);
    std::string data_;
};

}  // namespace vellumo::share
