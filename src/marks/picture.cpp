/*
 * Turns a picture sent as JSON into checked bytes and writes it over an existing image object of a
 * PDF. Data passes through three stages: read_new_image_wire checks the record's shape,
 * decode_new_image undoes the Base64 and tests the content against the declared size, and
 * replace_xobject_image finds the object through the resources and swaps its stream. The last
 * stage doesn't repeat the content checks, so it must be given what decode_new_image returned.
 * Shape errors leave as std::invalid_argument, later failures as CommandError. fitting_matrix
 * stands apart: it is plain arithmetic on the picture's size and the box it fills.
 */
#include "marks/picture.hpp"

#include "marks/page_edits.hpp"

#include "app/args.hpp"
#include "platform/base64.hpp"


#include <cmath>
#include <stdexcept>

namespace vellumo::marks {

using app::CommandError;
using app::Json;
using pdf::Bytes;

namespace {

[[noreturn]] void refuse(const std::string& text) { throw std::invalid_argument(text); }

// The sign is tested before the value is read as unsigned, since a negative number would otherwise
// wrap to a huge one. Fractions, strings and null are refused as the wrong type.
std::uint64_t whole_of(const Json& v, const char* key, std::uint64_t max) {
    if (!(v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)))
        refuse("invalid type: " + app::Args::describe_found(v) + ", expected an integer for `" + key + "`");
    const auto n = v.get<std::uint64_t>();
    if (n > max)
        refuse("invalid value: integer `" + std::to_string(n) + "`, expected at most " + std::to_string(max) +
               " for `" + key + "`");
    return n;
}

// Null gives none, just as an absent key does, because the caller leaves the value of an absent
// key null. A string of any length counts as given.
std::optional<std::string> text_of(const Json& v, const char* key) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) refuse("invalid type: " + app::Args::describe_found(v) + ", expected a string for `" + key + "`");
    return v.get<std::string>();
}

}  // namespace

NewImageWire read_new_image_wire(const Json& v) {
    NewImageWire w;
    // The order of these keys is also the order of the array form, so an index means the same
    // field in both branches and in the reads at the end.
    const char* keys[] = {"width", "height", "components", "samples", "alpha", "dct"};
    Json values[6];
    bool present[6] = {};
    if (v.is_array()) {
        if (v.size() != 6)
            refuse("invalid length " + std::to_string(v.size()) + ", expected struct NewImageWire with 6 elements");
        for (std::size_t i = 0; i < 6; ++i) {
            values[i] = v[i];
            present[i] = true;
        }
    } else if (v.is_object()) {
        for (std::size_t i = 0; i < 6; ++i) {
            auto it = v.find(keys[i]);
            if (it != v.end()) {
                values[i] = *it;
                present[i] = true;
            }
        }
    } else {
        refuse("invalid type: " + app::Args::describe_found(v) + ", expected struct NewImageWire with 6 elements");
    }
    // Only width, height and components are required; the three texts may be absent. In the array
    // form every slot counts as present, so a null width fails in whole_of as a wrong type
    // instead.
    for (std::size_t i = 0; i < 3; ++i)
        if (!present[i]) refuse(std::string("missing field `") + keys[i] + "`");
    w.width = static_cast<std::uint32_t>(whole_of(values[0], "width", 4294967295u));
    w.height = static_cast<std::uint32_t>(whole_of(values[1], "height", 4294967295u));
    // The maximum passed matches the field's type, so the cast can't lose bits: without it, 257
    // components would become 1 and pass for a grey picture.
    w.components = static_cast<std::uint8_t>(whole_of(values[2], "components", 255));
    w.samples = text_of(values[3], "samples");
    w.alpha = text_of(values[4], "alpha");
    w.dct = text_of(values[5], "dct");
    return w;
}

// Steps from marker to marker after the two opening bytes until it meets a frame header, without
// decoding any image data. Malformed or truncated input gives none.
std::optional<JpegFrame> read_jpeg_frame(const Bytes& j) {
    if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8) return std::nullopt;
    std::size_t i = 2;
    // Four bytes must remain: two for the marker and two for the length read below.
    while (i + 4 <= j.size()) {
        if (j[i] != 0xFF) return std::nullopt;
        const std::uint8_t marker = j[i + 1];
        // Moves on by one byte only, as the second FF may itself begin the real marker.
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone with no length field; reading one would take the following
        // bytes for a size.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame header before the scan
        // The length is big-endian and counts its own two bytes, so anything below 2 is malformed.
        // The second test keeps the whole segment inside the buffer.
        const std::size_t length = (std::size_t{j[i + 2]} << 8) | j[i + 3];
        if (length < 2 || i + 2 + length > j.size()) return std::nullopt;
        // C0 to CF are frame headers except C4, C8 and CC, which mark Huffman tables, a reserved
        // extension and arithmetic coding conditioning.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Eight bytes cover the length (2), precision (1), height (2), width (2) and component
            // count (1), which makes p[5] readable.
            if (length < 8) return std::nullopt;
            const std::uint8_t* p = j.data() + i + 4;
            // Height is stored before width: after the precision byte, 01 E0 02 80 03 means 640
            // wide, 480 high, 3 components.
            return JpegFrame{static_cast<std::uint32_t>((p[3] << 8) | p[4]),
                             static_cast<std::uint32_t>((p[1] << 8) | p[2]), p[5]};
        }
        i += 2 + length;
    }
    return std::nullopt;
}

NewImage decode_new_image(const NewImageWire& w) {
    NewImage image;
    auto decode = [](const std::optional<std::string>& text, const char* what) -> std::optional<Bytes> {
        if (!text) return std::nullopt;
        try {
            return platform::base64_decode(*text);
        } catch (const platform::Base64Error& e) {
            throw CommandError(std::string("Could not read the picture's ") + what + ": " + e.what());
        }
    };
    image.samples = decode(w.samples, "pixels");
    image.alpha = decode(w.alpha, "transparency");
    image.dct = decode(w.dct, "JPEG data");
    image.width = w.width;
    image.height = w.height;
    image.components = w.components;
    if (w.width == 0 || w.height == 0) throw CommandError("The picture has no size.");
    if (w.components != 1 && w.components != 3)
        throw CommandError("A picture with " + std::to_string(w.components) + " samples per pixel is not supported.");
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and slip under the
    // bound.
    const std::uint64_t pixels = std::uint64_t{w.width} * w.height;
    // The message below spells the number out, so changing the constant stops the build until the
    // text is changed too.
    static_assert(kMaxPicturePixels == 40'000'000, "the text names the bound");
    if (pixels > kMaxPicturePixels)
        throw CommandError("The picture is " + std::to_string(w.width) + "x" + std::to_string(w.height) +
                           ", more than the 40,000,000 pixels a picture may have.");
    if (!image.dct) {
        if (!image.samples) throw CommandError("The picture has no pixels.");
        // One byte per sample with no row padding: 100x50 in RGB must be exactly 15,000 bytes.
        if (image.samples->size() != pixels * w.components)
            throw CommandError("The picture claims to be " + std::to_string(w.width) + "x" + std::to_string(w.height) +
                               " with " + std::to_string(w.components) + " samples per pixel, but has " +
                               std::to_string(image.samples->size()) + " bytes.");
    } else {
        if (image.dct->empty()) throw CommandError("The JPEG data is empty.");
        // The JPEG is written as it is, so its own header decides what it
        // holds; it must be what the picture claims.
        auto frame = read_jpeg_frame(*image.dct);
        if (!frame) throw CommandError("The JPEG data has no frame header.");
        if (frame->width != w.width || frame->height != w.height || frame->components != w.components)
            throw CommandError("The JPEG data is " + std::to_string(frame->width) + "x" +
                               std::to_string(frame->height) + " with " + std::to_string(frame->components) +
                               " components, but the picture claims " + std::to_string(w.width) + "x" +
                               std::to_string(w.height) + " with " + std::to_string(w.components) + ".");
        // Written as it is, the JPEG must decode whole: its header alone
        // says nothing of the data after it.
        std::uint64_t decoded = 0;
        try {
            decoded = pdf::decoded_jpeg_size(*image.dct);
        } catch (const pdf::Error& e) {
            throw CommandError(std::string("The JPEG data could not be decoded: ") + e.what());
        }
        // Catches a decode that ends without an error but yields a different amount of data than
        // the size calls for.
        if (decoded != pixels * w.components)
            throw CommandError("The JPEG data could not be decoded: it holds " + std::to_string(decoded) +
                               " bytes of samples for " + std::to_string(pixels * w.components) + ".");
        // The JPEG wins when both are sent; the samples are dropped without having been checked.
        image.samples.reset();
    }
    // One byte per pixel whatever the component count, and required of a JPEG's transparency as
    // well.
    if (image.alpha && image.alpha->size() != pixels)
        throw CommandError("The picture's transparency is " + std::to_string(image.alpha->size()) + " bytes for " +
                           std::to_string(pixels) + " pixels.");
    return image;
}

namespace {

Object image_dictionary(std::uint32_t w, std::uint32_t h, const char* colour_space) {
    Object d = Object::dictionary();
    d.set("Type", Object::name("XObject"));
    d.set("Subtype", Object::name("Image"));
    d.set("Width", Object::integer(w));
    d.set("Height", Object::integer(h));
    d.set("ColorSpace", Object::name(colour_space));
    d.set("BitsPerComponent", Object::integer(8));
    return d;
}

// A dictionary entry that must be a dictionary, given directly or by reference.
enum class Entry { Absent, Usable, Unreadable, WrongType };
// `out` is filled even on failure so that the caller can describe what was found; it is left
// untouched when the key is absent. A reference is reported as Unreadable only after it has failed
// to pass as a dictionary.
Entry dictionary_entry(const Object& holder, std::string_view key, Object& out) {
    if (!holder.has(key)) return Entry::Absent;
    out = holder.get(key);
    if (out.is_dictionary()) return Entry::Usable;
    return out.is_reference() ? Entry::Unreadable : Entry::WrongType;
}

}  // namespace

// Every lookup and type check comes before the first change to the document. The stream is
// replaced under its existing object id, so the resources and content that name the picture need
// no edit.
ObjectId replace_xobject_image(pdf::Document& d, const Object& page, const std::optional<ObjectId>& stream,
                               const std::string& name, const NewImage& image) {
    Object resources;
    bool found = false;
    if (stream) {
        const Object s = d.object(*stream);
        if (!s.is_stream())
            throw CommandError("Could not find that element's container: expected stream, found " + s.describe());
        switch (dictionary_entry(s, "Resources", resources)) {
        // Only a form without a Resources entry falls back to the page's. One that is present but
        // unusable is an error, since the same name in the page's resources could be another
        // picture.
        case Entry::Absent: break;
        case Entry::Usable: found = true; break;
        case Entry::Unreadable:
            throw CommandError("Could not read the container's resources: " + resources.describe() +
                               " is not a dictionary");
        case Entry::WrongType: throw CommandError("The container's resources are not a dictionary.");
        }
    }
    if (!found) {
        // The page's own resources, else the nearest ancestor's.
        resources = page_resources(page);
        if (!resources.is_dictionary()) throw CommandError("The page has no resources to look the picture up in.");
    }
    Object xobjects;
    switch (dictionary_entry(resources, "XObject", xobjects)) {
    case Entry::Absent: throw CommandError("The page has no pictures to replace.");
    case Entry::Usable: break;
    case Entry::Unreadable:
        throw CommandError("Could not read the page's pictures: " + xobjects.describe() + " is not a dictionary");
    case Entry::WrongType: throw CommandError("The page's pictures are not listed as a dictionary.");
    }
    const Object entry = xobjects.get(name);
    // The entry has to be a reference, because its object id is what gets rewritten and returned.
    if (!entry.is_reference()) throw CommandError("There is no picture called " + name + " on this page.");
    Object old = d.object(entry.id());
    if (!old.is_stream())
        throw CommandError("Could not read the picture: expected stream, found " + old.describe());
    // XObject dictionaries list forms as well as images; this keeps a form from being overwritten.
    if (!old.get("Subtype").is_name("Image")) throw CommandError(name + " is not a picture.");

    // Relies on components being 1 or 3, as decode_new_image ensures; any other count would be
    // labelled RGB here.
    const char* space = image.components == 1 ? "DeviceGray" : "DeviceRGB";
    Object dict = image_dictionary(image.width, image.height, space);
    // Transparency is a separate grey image of the same size. It is added first because the
    // picture's dictionary needs its reference.
    if (image.alpha) {
        Object mask = image_dictionary(image.width, image.height, "DeviceGray");
        Bytes data;
        set_stream_data(mask, *image.alpha, data);
        dict.set("SMask", d.add_stream(mask, data));
    }
    Bytes data;
    if (image.dct) {
        dict.set("Filter", Object::name("DCTDecode"));
        data = *image.dct;
    } else {
        set_stream_data(dict, image.samples ? *image.samples : Bytes{}, data);
    }
    try {
        old.replace_stream(dict, data);
    } catch (const pdf::Error& e) {
        throw CommandError(std::string("Could not read the picture: ") + e.what());
    }
    return entry.id();
}

// The picture is taken to be stretched over the whole box already, and the matrix shrinks it
// there. A 200x100 picture in the box 0 0 100 100 has r = 2 and R = 1, so sy = 0.5 and the offset
// is 50 x 0.5 = 25: it then spans y 25 to 75 at full width.
std::optional<Matrix> fitting_matrix(std::uint32_t w, std::uint32_t h, const double bbox[4]) {
    const double bw = bbox[2] - bbox[0], bh = bbox[3] - bbox[1];
    if (w == 0 || h == 0 || bw == 0 || bh == 0 || !std::isfinite(bw) || !std::isfinite(bh)) return std::nullopt;
    const double r = static_cast<double>(w) / h, R = std::abs(bw) / std::abs(bh);
    double sx = 1, sy = 1;
    // Only the side that is too long is scaled, by a factor below 1, so the result stays inside
    // the box.
    if (r > R)
        sy = R / r;
    else
        sx = r / R;
    if (std::abs(sx - 1) < 0.000001 && std::abs(sy - 1) < 0.000001) return std::nullopt;
    const double cx = (bbox[0] + bbox[2]) / 2, cy = (bbox[1] + bbox[3]) / 2;
    // The offsets hold the centre still: cx * sx + cx * (1 - sx) = cx.
    return Matrix{sx, 0, 0, sy, cx * (1 - sx), cy * (1 - sy)};
}

}  // namespace vellumo::marks
