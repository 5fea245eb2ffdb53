// Picture replacement: a new picture put under the object number of a named
// image XObject, so every painting of that object shows the new picture.
//
// The picture arrives as `NewImageWire` (8-bit grey or RGB samples with an
// optional transparency plane, or a whole JPEG file) and is checked before the
// session is touched. A JPEG's own frame header must agree with the declared
// width, height and components (1 or 3), so a CMYK or mislabelled JPEG is
// refused rather than written under the wrong colour space; then the JPEG is
// decoded once, holding none of its samples, so a damaged or truncated one is
// refused rather than written into the file.
//
// A picture has at most kMaxPicturePixels pixels, checked before anything is
// decoded: a JPEG of a few kilobytes can claim 30000x30000, and decoding it
// (here, or in any reader of the saved file) would take gigabytes.
//
// Threading: decode_new_image on any thread; the rest under the session's lock.
#pragma once

#include "app/reply.hpp"
#include "marks/page_objects.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vellumo::marks {

// 40 megapixels: more than a camera's photograph at full size (24 to 36),
// 120 MB as RGB samples.
inline constexpr std::uint64_t kMaxPicturePixels = 40'000'000;

struct NewImageWire {
    std::uint32_t width = 0, height = 0;
    std::uint8_t components = 0;
    std::optional<std::string> samples, alpha, dct;  // Base64
};
// Reads the record: an object with the keys above (unknown keys ignored) or an
// array of the six values in order. Throws std::invalid_argument with the
// reader's text.
NewImageWire read_new_image_wire(const app::Json& v);

struct NewImage {
    std::uint32_t width = 0, height = 0;
    std::uint8_t components = 0;
    std::optional<pdf::Bytes> samples, alpha, dct;
};

// Decodes and checks the picture. Throws app::CommandError with the picture's
// failure texts, among them "The picture is {w}x{h}, more than the 40,000,000
// pixels a picture may have." and "The JPEG data could not be decoded: {the
// decoder's text}".
NewImage decode_new_image(const NewImageWire& wire);

// The width, height and components of a JPEG's frame header; none when the
// bytes hold no frame header.
struct JpegFrame {
    std::uint32_t width = 0, height = 0;
    int components = 0;
};
std::optional<JpegFrame> read_jpeg_frame(const pdf::Bytes& jpeg);

// Replaces the picture listed as `name` in the resources of the form stream
// (or of the page) and answers its object id. Throws app::CommandError.
ObjectId replace_xobject_image(pdf::Document& d, const Object& page, const std::optional<ObjectId>& stream,
                               const std::string& name, const NewImage& image);

// The transform that fits a w × h picture into `bbox` keeping its proportions,
// about the box's centre; none when no fitting is needed.
std::optional<Matrix> fitting_matrix(std::uint32_t w, std::uint32_t h, const double bbox[4]);

}  // namespace vellumo::marks
