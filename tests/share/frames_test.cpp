// Frames over a stream held in memory: the length rules, the handshake limit, the
// buffer that grows as bytes arrive, and the host's buffered reading.
#include "frames/frames.hpp"
#include "protocol/wire_error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vellumo::share {
namespace {

// Gives out `input` in reads of at most `chunk` bytes; counts what was asked.
class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(std::string input, std::size_t chunk = 1 << 20) : in_(std::move(input)), chunk_(chunk) {}
    std::size_t read_some(std::span<std::uint8_t> buffer) override {
        // The size asked for is noted before it is cut down to what is left or to `chunk_`, so the
        // tests see how large a buffer the reader really offered.
        largest_request = std::max(largest_request, buffer.size());
        // `n` can't pass what is left, so `pos_` stays within the input and the subtraction can't
        // wrap. Once everything is given out the result is 0, which readers take as the end of the
        // stream.
        const std::size_t n = std::min({buffer.size(), in_.size() - pos_, chunk_});
        std::memcpy(buffer.data(), in_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    void write_all(std::span<const std::uint8_t> bytes) override {
        ++writes;
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void flush() override { ++flushes; }
    std::size_t consumed() const { return pos_; }

    std::string out;
    int writes = 0, flushes = 0;
    std::size_t largest_request = 0;

private:
    std::string in_;
    std::size_t pos_ = 0, chunk_;
};

// Four bytes, highest first: 65537 becomes 00 01 00 01. Bits above the lowest 32 are dropped, so
// callers keep `n` within that range.
std::string header(std::uint64_t n) {
    return {static_cast<char>((n >> 24) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
            static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
}
std::string frame(const std::string& body) {
    return header(body.size()) + body;
}

// Returns "OK" when the call throws nothing. Exceptions other than `WireError` pass through and
// fail the test.
std::string wire_text(auto&& call) {
    try {
        call();
        return "OK";
    } catch (const WireError& e) {
        return fmt_wire_error(e);
    }
}

const std::string kHello = R"({"protocol":1,"server":"host","office":"Office","pairing_open":true})";

TEST(Frames, BlockingReadTable) {
    struct Case {
        std::string input;
        const char* expected;
    };
    // The hello limit is inclusive: 65536 spaces are read and then refused as JSON without a
    // value, while 65537 are refused by length. `kHello` has 68 characters, so after the added
    // space the `x` is at column 70. An input that ends inside the header or the body gives the
    // same io error.
    const Case cases[] = {
        {frame(kHello), "OK"},
        {frame(kHello + " \r\n\t"), "OK"},
        {frame(kHello + " x"), "json: trailing characters at line 1 column 70"},
        {frame(""), "json: EOF while parsing a value at line 1 column 0"},
        {header(65536) + std::string(65536, ' '), "json: EOF while parsing a value at line 1 column 65536"},
        {header(65537) + std::string(65537, ' '),
         "protocol: peer announced a 65537 byte message, over the 65536 byte limit"},
        {header(268435457), "protocol: peer announced a 268435457 byte message, over the 65536 byte limit"},
        {std::string("\0\0", 2), "io: unexpected end of file"},
        {header(100) + "{\"protocol\"", "io: unexpected end of file"},
    };
    for (const auto& c : cases) {
        // Reads of at most 7 bytes make the reader put the body together from many pieces, as a
        // slow connection would.
        MemoryStream s(c.input, 7);
        EXPECT_EQ(wire_text([&] { read_hello_frame(s); }), c.expected) << c.input.substr(0, 40);
    }
    // Over the limit: refused before any body byte is read.
    MemoryStream over(header(65537) + std::string(10, ' '));
    EXPECT_THROW(read_hello_frame(over), WireError);
    // The four bytes taken are the length header.
    EXPECT_EQ(over.consumed(), 4u);
}

TEST(Frames, BufferGrowsAsBytesArrive) {
    // A peer announces the largest body and sends ten bytes: no large buffer is made.
    MemoryStream s(header(kFrameLimit) + "0123456789");
    EXPECT_EQ(wire_text([&] { read_frame_body(s, kFrameLimit); }), "io: unexpected end of file");
    // The stream would serve up to 1 << 20 bytes per read, so this bound comes from the reader's
    // own steps and not from the stream.
    EXPECT_LE(s.largest_request, 65536u);
}

TEST(Frames, BodyOfExactlyTheLimit) {
    // The limit itself is allowed, and one byte more is refused. The second stream holds a header
    // alone, so that refusal can't depend on a body arriving.
    std::string input = header(kFrameLimit);
    input.append(kFrameLimit, 'a');
    MemoryStream s(std::move(input));
    EXPECT_EQ(read_frame_body(s, kFrameLimit).size(), kFrameLimit);
    MemoryStream over(header(kFrameLimit + 1));
    EXPECT_EQ(wire_text([&] { read_frame(over); }),
              "protocol: peer announced a 268435457 byte message, over the 268435456 byte limit");
}

TEST(Frames, WritingLimitsAndOneWritePerFrame) {
    MemoryStream s("");
    write_hello_frame(s, parse_hello(kHello));
    // The text matches byte for byte because `kHello` already has its fields in the order they are
    // written, without spaces. Header and body leave in a single write, followed by one flush.
    EXPECT_EQ(s.out, frame(kHello));
    EXPECT_EQ(s.writes, 1);
    EXPECT_EQ(s.flushes, 1);

    MemoryStream none("");
    EXPECT_EQ(wire_text([&] { write_frame(none, std::string(11, 'x'), 10); }),
              "protocol: message of 11 bytes exceeds the 10 byte limit");
    const char small[1] = {'x'};
    // Checked from the length alone: the bytes are never touched.
    EXPECT_EQ(wire_text([&] { write_frame(none, std::string_view(small, std::size_t{1} << 32)); }),
              "protocol: message too large to frame");
    EXPECT_EQ(none.writes, 0);
}

// The first greeting shows that the kind of mistake is still named. In the second, the password
// has already been read when its duplicate is met, and it must not reach the error text.
TEST(Frames, GreetingRefusalDoesNotEchoThePassword) {
    MemoryStream s(frame(R"({"greeting":"authenticate","args":{"device_token":"t","login":"ann","password":7}})"));
    const std::string text = wire_text([&] { read_greeting_frame(s); });
    EXPECT_NE(text.find("invalid type"), std::string::npos) << text;
    MemoryStream secret(frame(
        R"({"greeting":"authenticate","args":{"device_token":"t","login":"ann","password":"hunter2","password":"x"}})"));
    EXPECT_EQ(wire_text([&] { read_greeting_frame(secret); }).find("hunter2"), std::string::npos);
}

TEST(Frames, BufferedReading) {
    const std::string request = R"({"id":7,"command":{"command":"whoami"}})";
    FrameBuffer buffer;
    // The length is passed explicitly because the literal would otherwise end at its first zero
    // byte. Three bytes are one short of a header, so no request comes out and the bytes stay.
    buffer.append(std::string("\0\0\0", 3));
    EXPECT_FALSE(buffer.next_request());
    EXPECT_EQ(buffer.size(), 3u);

    FrameBuffer two;
    const std::string third = frame(request).substr(0, 2);
    MemoryStream s(frame(request) + frame(R"({"id":8,"command":["describe",null]})") + third);
    // `fill` returns 0 at the end of the stream, so both frames and the start of a third are held
    // before anything is parsed. Requests then come out in order, and the two leftover bytes
    // remain at the front for the next fill.
    while (two.fill(s) > 0) {
    }
    ASSERT_EQ(two.next_request()->id, 7u);
    ASSERT_EQ(two.next_request()->id, 8u);
    EXPECT_FALSE(two.next_request());
    EXPECT_EQ(two.data(), third);

    FrameBuffer partial;
    // Ten bytes are the whole header and six bytes of body: the length is known, but the request
    // has to wait.
    partial.append(frame(request).substr(0, 10));
    EXPECT_FALSE(partial.next_request());
    EXPECT_EQ(partial.size(), 10u);

    FrameBuffer over;
    over.append(header(kFrameLimit + 1));
    EXPECT_EQ(wire_text([&] { over.next_request(); }),
              "protocol: peer announced a 268435457 byte message, over the 268435456 byte limit");

    FrameBuffer bad;
    bad.append(frame("{\"id\":1}"));
    EXPECT_EQ(wire_text([&] { bad.next_request(); }), "json: missing field `command` at line 1 column 7");
    // Four header bytes and eight of body make 12. A frame that fails to parse is not removed from
    // the buffer.
    EXPECT_EQ(bad.size(), 12u);  // left as it was
}

// A document's frame is made in one buffer and reads back the same; the read
// buffer reserves a large frame's room once it knows its length and gives it back
// after the frame.
TEST(Frames, LargeFramesAreMadeOnceAndTheirRoomGivenBack) {
    Bytes pdf(1200000);
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats; `i` = 37
    // gives 259, stored as 3. A piece lost or moved would therefore show in the comparison below.
    for (std::size_t i = 0; i < pdf.size(); ++i) pdf[i] = static_cast<std::uint8_t>(i * 7);
    const Command add = cmd::AddDocument{"a.pdf", pdf};
    // The frame built directly must equal the one made by serializing first and putting the header
    // in front, for requests and for replies.
    EXPECT_EQ(request_frame(7, add), frame(serialize_request(Request{7, add})));
    EXPECT_EQ(request_frame(Request{8, cmd::Whoami{}}), frame(serialize_request(Request{8, cmd::Whoami{}})));
    const Reply document{9, Response{resp::Document{DocumentRow{}, pdf}}};
    EXPECT_EQ(reply_frame(document), frame(serialize_reply(document)));
    const Reply refused{10, internal_command_error("no")};
    EXPECT_EQ(reply_frame(refused), frame(serialize_reply(refused)));

    const std::string small = frame(R"({"id":8,"command":["describe",null]})");
    const std::string big = request_frame(7, add);
    MemoryStream s(big + small, kReadChunk);
    FrameBuffer buffer;
    buffer.fill(s);
    EXPECT_GE(buffer.data().capacity(), big.size()) << "room for the whole frame at its first read";
    // A string that outgrows its room moves its characters to a new address, so an unchanged
    // pointer after the loop shows that nothing was reallocated, not even for the small frame
    // behind the large one.
    const char* room = buffer.data().data();
    while (buffer.size() < big.size() + small.size()) buffer.fill(s);
    EXPECT_EQ(buffer.data().data(), room) << "never moved while the frame came";
    const auto request = buffer.next_request();
    ASSERT_TRUE(request);
    EXPECT_EQ(std::get<cmd::AddDocument>(request->command).bytes, pdf);
    // Taking the request out shrinks the buffer, and the small frame that had already arrived must
    // come through that unchanged.
    EXPECT_LT(buffer.data().capacity(), 65536u) << "the room is given back";
    EXPECT_EQ(buffer.data(), small);
    EXPECT_EQ(buffer.next_request()->id, 8u);

    // With no bytes left over, the room has to be given back as well, so the shrinking can't
    // depend on a following frame.
    FrameBuffer alone;  // nothing after the frame
    MemoryStream only(big, kReadChunk);
    while (alone.fill(only) > 0) {
    }
    ASSERT_TRUE(alone.next_request());
    EXPECT_LT(alone.data().capacity(), 65536u) << "the room is given back";
}

}  // namespace
}  // namespace vellumo::share
