// Frames from a peer: the host's buffered reader and the blocking reader with the
// handshake limit, on any bytes delivered in pieces of any size.
#include "frames/frames.hpp"
#include "protocol/wire_error.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace vellumo::share;

namespace {

class Pieces final : public ByteStream {
public:
    // Keeps only a view of the input, so the bytes must outlive the stream.
    Pieces(std::string_view in, std::size_t piece) : in_(in), piece_(piece) {}
    std::size_t read_some(std::span<std::uint8_t> buffer) override {
        // The smallest of the room offered, the bytes left and the piece size. With 10 bytes left,
        // pieces of 4 and a large buffer, the reads return 4, 4, 2 and then 0, which marks the
        // end.
        const std::size_t n = std::min({buffer.size(), in_.size() - pos_, piece_});
        std::memcpy(buffer.data(), in_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    void write_all(std::span<const std::uint8_t>) override {}
    void flush() override {}

private:
    std::string_view in_;
    std::size_t pos_ = 0, piece_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets the piece size, from 1 to 64: 130 gives 3. It is never 0, which would
    // look like the end of the stream at once.
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    Pieces stream(rest, piece);
    FrameBuffer buffer;
    try {
        while (buffer.fill(stream) > 0) {
            // One fill may complete several frames, so the buffer is drained before more is read.
            while (auto request = buffer.next_request()) {
                if (parse_request(serialize_request(*request)) != *request) __builtin_trap();
            }
        }
    } catch (const WireError&) {
    }
    for (int i = 0; i < 3; ++i) {
        // A new stream for each reader, since reading moves the position.
        Pieces blocking(rest, piece);
        try {
            if (i == 0) (void)read_greeting_frame(blocking);
            if (i == 1) (void)read_welcome_frame(blocking);
            if (i == 2) (void)read_frame(blocking);
        } catch (const WireError&) {
        }
    }
    return 0;
}
