// Picture replacement: the picture's checks, what is written in place of the
// old image (judged by qpdf and pdfimages), the look-up failures and the
// keep-aspect fitting.
#include "marks/picture.hpp"
#include "support.hpp"

namespace {

using namespace marks_test;
using vellumo::marks::decode_new_image;
using vellumo::marks::NewImageWire;
using vellumo::marks::read_new_image_wire;
using vellumo::platform::base64_encode;

// A JPEG made by ImageMagick at test time.
Bytes jpeg(const std::string& size, const std::string& colourspace) {
    fixtures::Scratch s;
    const auto r = fixtures::run("convert", {"-size", size, "xc:orange", "-colorspace", colourspace,
                                             (s.dir / "p.jpg").string()});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return s.read("p.jpg");
}

std::string b64(const Bytes& b) { return base64_encode(b); }
std::string b64(const std::string& s) { return base64_encode(std::string_view(s)); }

// A JPEG of a noisy 64x64 picture, so its scan is long enough to damage; the
// same one every time (a fixed seed), so its damaged forms read alike.
Bytes noisy_jpeg() {
    fixtures::Scratch s;
    const auto r = fixtures::run(
        "convert", {"-seed", "7", "-size", "64x64", "plasma:", "-quality", "90", (s.dir / "n.jpg").string()});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return s.read("n.jpg");
}

// The JPEG with the frame header changed to claim w x h (the scan left as it is).
Bytes claiming(std::uint32_t w, std::uint32_t h) {
    // Looks from just after the two-byte start marker for the baseline frame header, 0xFF 0xC0.
    // Two length bytes and a precision byte follow the marker, so the height lies at i + 5 and the
    // width at i + 7, high byte first: 30000 is 0x7530 and is written as 0x75, 0x30. Only the low
    // 16 bits of an argument are kept, so 65535 is the largest size that can be claimed.
    Bytes j = noisy_jpeg();
    for (std::size_t i = 2; i + 9 < j.size(); ++i)
        if (j[i] == 0xFF && j[i + 1] == 0xC0) {
            j[i + 5] = static_cast<std::uint8_t>(h >> 8);
            j[i + 6] = static_cast<std::uint8_t>(h);
            j[i + 7] = static_cast<std::uint8_t>(w >> 8);
            j[i + 8] = static_cast<std::uint8_t>(w);
            break;
        }
    return j;
}

// 0: the scan's bytes replaced by garbage after its first hundred; 1: cut at half.
Bytes garbled(const Bytes& jpeg, int how) {
    // Finds the start-of-scan marker, 0xFF 0xDA, so that the frame header before it stays whole.
    // The size and component checks then still pass, and the failure has to come from decoding the
    // body.
    std::size_t scan = 0;
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            scan = i;
            break;
        }
    Bytes out = jpeg;
    if (how == 1) {
        // Half is counted from the scan's marker, not from the start of the file: with the marker
        // at 600 in 2600 bytes, the cut falls at 600 + 1000 = 1600.
        out.resize(scan + (jpeg.size() - scan) / 2);
    } else {
        // The exclusive or changes only the low six bits of 0x5A, so the filler lies between 0x40
        // and 0x7F. A 0xFF inside it is therefore followed by neither a stuffed zero nor a restart
        // marker (0xD0 to 0xD7), and the decoder meets a marker that does not belong in a scan.
        // The last two bytes, where the end marker stands, are kept.
        for (std::size_t i = scan + 100; i + 2 < out.size(); ++i) out[i] = (i % 7 == 0) ? 0xFF : 0x5A ^ (i & 0x3F);
    }
    return out;
}

// Several wires break more than one rule, and the expected text shows which check comes first. The
// 0x2 picture has no pixels either, but its size is reported; the one with 4 components carries a
// JPEG of another size, but the component count is reported. Reordering the checks changes these
// texts.
TEST(Picture, ChecksInOrder) {
    const std::string rgb_jpeg = b64(jpeg("4x2", "sRGB"));
    const Bytes photo = noisy_jpeg();
    // The decoder's own texts follow.
    const char* garbage_text = "The JPEG data could not be decoded: Unsupported marker type 0x60";
    const char* truncated_text = "The JPEG data could not be decoded: invalid jpeg data reading from buffer";
    // Raw samples need width x height x components bytes: 2 x 2 x 3 is 12, so 12 pass and 11 do
    // not. Transparency takes one byte per pixel. For the limit, 40000 x 1001 is 40,040,000, just
    // above 40,000,000. The 30000 x 30000 JPEG has that size written into its frame header too, so
    // header and claim agree and the limit is what refuses it.
    struct Case {
        Json wire;
        const char* text;  // empty: accepted
    } cases[] = {
        {{{"width", 2}, {"height", 2}, {"components", 3}, {"samples", b64(std::string(12, 'x'))}}, ""},
        {{{"width", 2}, {"height", 2}, {"components", 3}, {"samples", b64(std::string(11, 'x'))}},
         "The picture claims to be 2x2 with 3 samples per pixel, but has 11 bytes."},
        {{{"width", 0}, {"height", 2}, {"components", 3}}, "The picture has no size."},
        {{{"width", 2}, {"height", 2}, {"components", 4}, {"dct", rgb_jpeg}},
         "A picture with 4 samples per pixel is not supported."},
        {{{"width", 2}, {"height", 2}, {"components", 1}}, "The picture has no pixels."},
        {{{"width", 2}, {"height", 2}, {"components", 1}, {"dct", ""}}, "The JPEG data is empty."},
        {{{"width", 2}, {"height", 2}, {"components", 1}, {"samples", b64(std::string(4, 'x'))}, {"alpha", b64(std::string(3, 'x'))}},
         "The picture's transparency is 3 bytes for 4 pixels."},
        {{{"width", 2}, {"height", 2}, {"components", 1}, {"samples", "AAA\n"}},
         "Could not read the picture's pixels: Invalid symbol 10, offset 3."},
        {{{"width", 2}, {"height", 2}, {"components", 1}, {"samples", "AAAAAA=="}, {"alpha", "A"}},
         "Could not read the picture's transparency: Invalid input length: 1"},
        // A JPEG with samples of the wrong length: the samples are not looked at.
        {{{"width", 4}, {"height", 2}, {"components", 3}, {"dct", rgb_jpeg}, {"samples", b64(std::string(1, 'x'))}}, ""},
        // The JPEG's own header decides.
        {{{"width", 5}, {"height", 2}, {"components", 3}, {"dct", rgb_jpeg}},
         "The JPEG data is 4x2 with 3 components, but the picture claims 5x2 with 3."},
        {{{"width", 4}, {"height", 2}, {"components", 3}, {"dct", b64(jpeg("4x2", "CMYK"))}},
         "The JPEG data is 4x2 with 4 components, but the picture claims 4x2 with 3."},
        {{{"width", 4}, {"height", 2}, {"components", 3}, {"dct", b64(jpeg("4x2", "Gray"))}},
         "The JPEG data is 4x2 with 1 components, but the picture claims 4x2 with 3."},
        {{{"width", 4}, {"height", 2}, {"components", 3}, {"dct", b64(std::string("not a jpeg"))}},
         "The JPEG data has no frame header."},
        // The size is bounded before anything is decoded.
        {{{"width", 30000}, {"height", 30000}, {"components", 3}, {"dct", b64(claiming(30000, 30000))}},
         "The picture is 30000x30000, more than the 40,000,000 pixels a picture may have."},
        {{{"width", 40000}, {"height", 1001}, {"components", 1}, {"samples", ""}},
         "The picture is 40000x1001, more than the 40,000,000 pixels a picture may have."},
        // The body after the header must decode whole.
        {{{"width", 64}, {"height", 64}, {"components", 3}, {"dct", b64(garbled(photo, 0))}}, garbage_text},
        {{{"width", 64}, {"height", 64}, {"components", 3}, {"dct", b64(garbled(photo, 1))}}, truncated_text},
        {{{"width", 64}, {"height", 64}, {"components", 3}, {"dct", b64(photo)}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire.dump().substr(0, 120));
        try {
            decode_new_image(read_new_image_wire(c.wire));
            // Reached only if nothing was thrown, so a case that expects a text fails here. A
            // refusal of a case that should pass fails in the handler instead, where its message
            // is compared with the empty text.
            EXPECT_STREQ(c.text, "");
        } catch (const vellumo::app::CommandError& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

// The same structure can arrive as an array, by position, or as an object, by field name. After
// reading, the samples are still base64 text; decode_new_image turns them into bytes.
TEST(Picture, WireForms) {
    const auto w = read_new_image_wire(Json::parse(R"([3, 1, 1, "AAAA", null, null])"));
    EXPECT_EQ(w.width, 3u);
    EXPECT_EQ(*w.samples, "AAAA");
    struct Case {
        const char* json;
        const char* text;
    } cases[] = {
        {R"([3, 1, 1, "AAAA", null])", "invalid length 5, expected struct NewImageWire with 6 elements"},
        {R"("x")", "expected struct NewImageWire with 6 elements"},
        {R"({"height": 1, "components": 1})", "missing field `width`"},
        {R"({"width": 1, "height": 1, "components": 256})", "expected at most 255"},
        {R"({"width": 4294967296, "height": 1, "components": 1})", "expected at most 4294967295"},
        {R"({"width": 1, "height": 1, "components": 1, "samples": 5})", "expected a string"},
    };
    for (const auto& c : cases) {
        try {
            read_new_image_wire(Json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.json << ": " << e.what();
        }
    }
}

// Two pages painting the same picture Im0 (object 7); the first page also
// paints the form Fm0 (object 8) that paints Im0 through the page's resources.
Bytes two_pages_one_picture() {
    // The objects are numbered by their place in this list, from 1, and the references rely on it:
    // a new entry in the middle would shift Im0 and Fm0. The resources stand on the page tree's
    // node, so both pages inherit them. The old picture carries /Interpolate so that a test can
    // see whether its entries go.
    return fixtures::make_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /Resources << /XObject << /Im0 7 0 R /Fm0 8 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>",
        fixtures::stream("", "q 100 0 0 100 50 50 cm /Im0 Do Q /Fm0 Do"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R >>",
        fixtures::stream("", "q 100 0 0 100 50 50 cm /Im0 Do Q"),
        fixtures::stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                         "/Interpolate true",
                         "\x80"),
        fixtures::stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300]", "q 10 0 0 10 0 0 cm /Im0 Do Q"),
    });
}

Json replace(Editor& ed, const std::string& id, const Json& image, const std::string& name = "Im0",
             const Json& stream = nullptr) {
    // Both indexes are 2 because in the first page's content q is operation 0, cm is 1 and Do is
    // 2; the form's content has the same shape. The box follows from the cm: a unit square scaled
    // by 100 and moved by 50 spans 50 to 150.
    return {{"session", id}, {"pageIndex", 0}, {"streamId", stream}, {"name", name}, {"opStart", 2}, {"opEnd", 2},
            {"bbox", {50, 50, 150, 150}}, {"ctm", {100, 0, 0, 100, 50, 50}}, {"keepAspect", false}, {"image", image}};
}

TEST(Picture, WhatIsWrittenInPlaceOfTheOldPicture) {
    const Bytes rgb_jpeg = jpeg("4x2", "sRGB");
    // The cases take three ways out: 100 equal bytes shrink under Flate, 12 differing bytes are
    // stored as they are, and a JPEG keeps its DCT data while its transparency becomes a second
    // image object.
    struct Case {
        const char* name;
        Json image;
        // pdfimages -list: type, width, height, colour, components, encoding
        std::vector<std::vector<std::string>> rows;
        const char* filter;
    } cases[] = {
        {"uniform grey, compressed", {{"width", 10}, {"height", 10}, {"components", 1}, {"samples", b64(std::string(100, '\x40'))}},
         {{"image", "10", "10", "gray", "1", "8", "image"}}, "/FlateDecode"},
        {"small RGB, raw", {{"width", 2}, {"height", 2}, {"components", 3}, {"samples", b64(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"))}},
         {{"image", "2", "2", "rgb", "3", "8", "image"}}, ""},  // too small to gain from compression
        {"JPEG with transparency", {{"width", 4}, {"height", 2}, {"components", 3}, {"dct", b64(rgb_jpeg)}, {"alpha", b64(std::string(8, '\x80'))}},
         {{"image", "4", "2", "rgb", "3", "8", "jpeg"}, {"smask", "4", "2", "gray", "1", "8", "image"}}, "/DCTDecode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor ed;
        const Bytes doc = two_pages_one_picture();
        const auto id = ed.open(doc);
        auto r = ed.call("replace_page_image", replace(ed, id, c.image));
        ASSERT_FALSE(r.is_error()) << r.value.dump();
        EXPECT_TRUE(fixtures::qpdf_checks(r.bytes));
        const auto rows = image_list(r.bytes);
        // Every painting of the object shows the new picture: two on page 1
        // (one through the form), one on page 2.
        std::size_t images = 0;
        for (const auto& row : rows) {
            // pdfimages prints the page and the image number first; columns 2 to 8 run from the
            // type to the encoding, as in the table's rows. The slice needs rows of at least nine
            // columns.
            const std::vector<std::string> got(row.begin() + 2, row.begin() + 9);
            bool known = false;
            for (const auto& want : c.rows) known = known || got == want;
            EXPECT_TRUE(known) << got[0] << " " << got[1] << "x" << got[2] << " " << got[3] << " " << got[6];
            images += got[0] == "image";
        }
        EXPECT_EQ(images, 3u);
        // The writer renumbers objects: the picture is the image that is no
        // other image's soft mask.
        const auto objects = fixtures::json_objects(r.bytes);
        nlohmann::json dict;
        for (const auto& [key, o] : objects) {
            if (!o.contains("stream") || o["stream"]["dict"].value("/Subtype", "") != "/Image") continue;
            // The first image found is taken for the moment and gives way to one with /SMask.
            // Without transparency there is one image object, so the first is right; with it there
            // are two, in either order, and only the picture itself carries /SMask.
            if (dict.is_null() || o["stream"]["dict"].contains("/SMask")) dict = o["stream"]["dict"];
        }
        EXPECT_EQ(dict.value("/Filter", std::string()), c.filter);
        EXPECT_FALSE(dict.contains("/Interpolate"));  // the old entries are gone
        EXPECT_EQ(dict.contains("/SMask"), c.image.contains("alpha"));
        EXPECT_EQ(objects.size(), fixtures::json_objects(ed.edit(id, Json::array())).size());
    }
}

TEST(Picture, LookUpFailures) {
    const Json grey = {{"width", 1}, {"height", 1}, {"components", 1}, {"samples", "AA=="}};
    struct Case {
        const char* name;
        // Null, or an object number with its generation: 8 is the form, 4 the first page's content
        // and 3 the page's dictionary. In both 8 and 4 operation 2 paints Im0, so the fixed
        // indexes from replace() fit.
        Json stream;
        const char* text;
    } cases[] = {
        {"Im9", nullptr, "There is no picture called Im9 on this page."},
        {"Fm0", nullptr, "Fm0 is not a picture."},
        {"Im0", Json::parse("[8,0]"), ""},  // a form without resources: the page's are used
        {"Im0", Json::parse("[4,0]"), ""},  // a content stream: the page's resources too
        {"Im0", Json::parse("[3,0]"), "Could not find that element's container: expected stream, found dictionary 3 0 R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor ed;
        const auto id = ed.open(two_pages_one_picture());
        auto r = ed.call("replace_page_image", replace(ed, id, grey, c.name, c.stream));
        if (*c.text)
            EXPECT_EQ(error_of(r), c.text);
        else
            EXPECT_FALSE(r.is_error()) << r.value.dump();
    }
    Editor ed;
    const auto id = ed.open(one_page("0 0 1 1 re f"));
    EXPECT_EQ(error_of(ed.call("replace_page_image", replace(ed, id, grey))), "The page has no pictures to replace.");
}

// The matrix is applied to a picture that already fills the box. A 200 x 100 picture in a 100 x
// 100 box keeps its width, while 0.5 turns the height of 100 into 50 and the shift of 25 centres
// it at 25 to 75. The 100 x 200 picture is the same with the axes exchanged.
TEST(Picture, FittingKeepsTheProportions) {
    const double box[4] = {0, 0, 100, 100};
    auto m = vellumo::marks::fitting_matrix(200, 100, box);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (vellumo::marks::Matrix{1, 0, 0, 0.5, 0, 25}));
    // A square picture already has the box's proportions, so there is nothing to change and no
    // matrix comes back.
    EXPECT_FALSE(vellumo::marks::fitting_matrix(100, 100, box));
    m = vellumo::marks::fitting_matrix(100, 200, box);
    EXPECT_EQ(*m, (vellumo::marks::Matrix{0.5, 0, 0, 1, 25, 0}));
    // A box of no height has no proportions to fit to; the result is empty here too.
    const double flat[4] = {0, 0, 100, 0};
    EXPECT_FALSE(vellumo::marks::fitting_matrix(200, 100, flat));
}

}  // namespace
