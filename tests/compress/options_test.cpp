// The options record, the report's JSON, and the argument lists of the two
// external stages.
#include "compress/report.hpp"
#include "compress/stages.hpp"

#include <gtest/gtest.h>

using namespace vellumo::compress;

namespace {

// Parses the text and hands it to read_options without catching anything. refusal depends on the
// exception getting out; in the other tests an unexpected refusal fails the test by itself.
CompressionOptions read(const std::string& json) {
    return read_options(Json::parse(json));
}

// Folds both outcomes into one string that can be compared: the message of the
// std::invalid_argument, or "(accepted)" when the record passes. No expected message reads
// "(accepted)", so a record that slips through shows up as a mismatch. Any other exception type
// escapes and fails the test.
std::string refusal(const std::string& json) {
    try {
        read(json);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(accepted)";
}

// Joins with single spaces and puts none in front of the first argument. The boundaries between
// arguments are lost, so a value holding spaces looks like several arguments; checks on the number
// or position of arguments need the vector itself.
std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

}  // namespace

TEST(CompressionOptions, EmptyRecordGivesTheDefaults) {
    const auto o = read("{}");
    EXPECT_EQ(o.preset, "");
    EXPECT_FALSE(o.lossless());
    // Absent is not the same as 0 here: an absent resolution falls back to the preset's number,
    // while an explicit 0 prints as a dash in ImagesReducedValue.
    EXPECT_FALSE(o.color_dpi || o.gray_dpi || o.mono_dpi);
    EXPECT_FALSE(jpeg_factor(o));
    EXPECT_FALSE(o.gray());
    EXPECT_FALSE(o.flatten_forms || o.flatten_comments || o.merge_layers || o.remove_metadata || o.remove_thumbnails ||
                 o.remove_scripts || o.remove_attachments || o.remove_tags || o.remove_private_data || o.fast_web_view);
    // These two options are on unless switched off, so they are asked through methods that turn
    // "not given" into true, unlike the plain flags above, which default to false.
    EXPECT_TRUE(o.merges_duplicates());
    EXPECT_TRUE(o.packs_object_streams());
    EXPECT_EQ(images_reduced_value(o), "150 / 150 / 300");
    // For these four fields null means the same as leaving the field out, and an unknown key is
    // ignored. The preset and the plain flags refuse null, as the Refusals cases show.
    const auto nulls =
        read(R"({"merge_duplicates":null,"object_streams":null,"color_dpi":null,"jpeg_quality":null,"unknown":1})");
    EXPECT_TRUE(nulls.merges_duplicates() && nulls.packs_object_streams() && !nulls.color_dpi);
}

TEST(CompressionOptions, Refusals) {
    // Each record breaks one rule and must give exactly this text. 4294967296 is 2^32, one more
    // than a u32 holds. Preset names are matched exactly, case included, because the name goes on
    // into the -dPDFSETTINGS=/ argument.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"color_dpi":-1})", "invalid type: integer `-1`, expected u32 for field `color_dpi`"},
        {R"({"gray_dpi":1.5})", "invalid type: floating point `1.5`, expected u32 for field `gray_dpi`"},
        {R"({"mono_dpi":4294967296})", "invalid type: integer `4294967296`, expected u32 for field `mono_dpi`"},
        {R"({"preset":null})", "invalid type: null, expected a string for field `preset`"},
        {R"({"flatten_forms":null})", "invalid type: null, expected a boolean for field `flatten_forms`"},
        {R"({"remove_tags":1})", "invalid type: integer `1`, expected a boolean for field `remove_tags`"},
        {R"({"jpeg_quality":5})", "invalid type: integer `5`, expected a string for field `jpeg_quality`"},
        {R"({"merge_duplicates":"yes"})",
         "invalid type: string \"yes\", expected a boolean for field `merge_duplicates`"},
        {R"({"preset":"Screen"})",
         "unknown preset \"Screen\", expected one of `lossless`, `screen`, `ebook`, `printer`, `prepress`"},
        {R"({"preset":"/screen -dNOSAFER"})",
         "unknown preset \"/screen -dNOSAFER\", expected one of `lossless`, `screen`, `ebook`, `printer`, `prepress`"},
        {R"([])", "invalid type: sequence, expected struct CompressionOptions"},
    };
    for (const auto& [json, text] : cases) EXPECT_EQ(refusal(json), text) << json;
    // The largest u32 is still accepted, which together with the refused 4294967296 pins the limit
    // from both sides.
    EXPECT_EQ(*read(R"({"color_dpi":4294967295})").color_dpi, 4294967295u);
}

TEST(CompressionOptions, TextsThatCountAsAbsent) {
    // A quality that is a string but not a known word is no error: it gives no factor, as if the
    // field were absent. Only a value of the wrong type, such as 5, is refused. The match is
    // case-sensitive, so "High" is not a known word.
    EXPECT_FALSE(jpeg_factor(read(R"({"jpeg_quality":"High"})")));
    EXPECT_FALSE(jpeg_factor(read(R"({"jpeg_quality":""})")));
    EXPECT_EQ(jpeg_factor(read(R"({"jpeg_quality":"medium"})")), 0.4);
    EXPECT_FALSE(read(R"({"color_conversion":"Gray"})").gray());
    EXPECT_FALSE(read(R"({"color_conversion":"keep"})").gray());
    EXPECT_TRUE(read(R"({"color_conversion":"gray"})").gray());
}

TEST(CompressionOptions, ImagesReducedValue) {
    // The value lists colour, grey and mono resolution in that order, each taken from the record
    // first and from the preset otherwise. For ebook with colour 0 and mono 600, colour becomes a
    // dash, grey keeps the preset's 150 and mono turns from 300 into 600.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"preset":"screen"})", "72 / 72 / 300"},
        {R"({"preset":"ebook","color_dpi":0,"mono_dpi":600})", "\u2014 / 150 / 600"},
        {R"({"preset":"printer"})", "300 / 300 / 1200"},
        {R"({"preset":"prepress","gray_dpi":96})", "300 / 96 / 1200"},
    };
    for (const auto& [json, value] : cases) EXPECT_EQ(images_reduced_value(read(json)), value) << json;
}

TEST(CompressReport, WrittenWithKeysInOrderAndNullsKept) {
    CompressReport r;
    // One entry lacks its count and the other its value, so both kinds of missing field are
    // written once.
    r.log.push_back({"images_reduced", std::nullopt, "72 / 72 / 300"});
    r.log.push_back({"merged_duplicates", 2, std::nullopt});
    const auto j = to_json(r);
    // The expected order is not alphabetical (original_size comes before compressed_size), so the
    // JSON type has to keep the order of insertion; one that sorts its keys would fail here.
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"original_size", "compressed_size", "before", "after", "features_before",
                                              "features_after", "log", "lost"}));
    EXPECT_EQ(j["log"].dump(), R"([{"code":"images_reduced","count":null,"value":"72 / 72 / 300"},)"
                               R"({"code":"merged_duplicates","count":2,"value":null}])");
    EXPECT_EQ(j["before"].dump(),
              R"({"images":0,"fonts":0,"content":0,"attachments":0,"metadata":0,"structure":0,"total":0})");
    EXPECT_EQ(
        j["features_after"].dump(),
        R"({"pages":0,"form_fields":0,"comments":0,"links":0,"bookmarks":0,"layers":0,"attachments":0,"scripts":0,"tagged":false})");
    EXPECT_EQ(j["lost"].dump(), R"({"comments":0,"form_fields":0,"links":0,"form":false})");
}

TEST(GhostscriptArguments, ByOptions) {
    const std::string fixed = "-sDEVICE=pdfwrite -dCompatibilityLevel=1.5 -dNOPAUSE -dQUIET -dBATCH -dSAFER";
    // Lossless has no settings name of its own: it starts from /prepress, then turns downsampling
    // off, passes JPEG data through and fixes Flate as the filter, since automatic filter choice
    // could pick JPEG.
    const std::string lossless =
        " -dPDFSETTINGS=/prepress -dDownsampleColorImages=false -dDownsampleGrayImages=false "
        "-dDownsampleMonoImages=false -dPassThroughJPEGImages=true -dAutoFilterColorImages=false "
        "-dColorImageFilter=/FlateEncode -dAutoFilterGrayImages=false -dGrayImageFilter=/FlateEncode";
    const std::string d = "<< /QFactor 0.76 /Blend 1 /HSamples [2 1 1 2] /VSamples [2 1 1 2] >>";
    // The lossless case also asks for low JPEG quality, which leaves no trace in the arguments,
    // while the grey conversion still applies. In the printer case 0 only switches colour
    // downsampling off, whereas 150 and 600 also bring a resolution and a threshold; mono gets no
    // downsample type. With a quality set, PostScript follows -c, and -f must end it so that IN is
    // read as a file.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"preset":"screen"})", fixed + " -dPDFSETTINGS=/screen -dDetectDuplicateImages=true -sOutputFile=OUT IN"},
        {R"({})", fixed + " -dPDFSETTINGS=/ebook -dDetectDuplicateImages=true -sOutputFile=OUT IN"},
        {R"({"preset":"lossless","color_conversion":"gray","jpeg_quality":"low"})",
         fixed + lossless +
             " -sColorConversionStrategy=Gray -dProcessColorModel=/DeviceGray -dDetectDuplicateImages=true "
             "-sOutputFile=OUT IN"},
        {R"({"preset":"printer","mono_dpi":600,"color_dpi":0,"gray_dpi":150,"merge_duplicates":false})",
         fixed + " -dPDFSETTINGS=/printer -dDownsampleColorImages=false -dDownsampleGrayImages=true "
                 "-dGrayImageResolution=150 -dGrayImageDownsampleThreshold=1.5 -dGrayImageDownsampleType=/Bicubic "
                 "-dDownsampleMonoImages=true -dMonoImageResolution=600 -dMonoImageDownsampleThreshold=1.5 "
                 "-dDetectDuplicateImages=false -sOutputFile=OUT IN"},
        {R"({"preset":"ebook","jpeg_quality":"low"})",
         fixed + " -dPDFSETTINGS=/ebook -dDetectDuplicateImages=true -sOutputFile=OUT -c << /ColorACSImageDict " + d +
             " /GrayACSImageDict " + d + " >> setdistillerparams -f IN"},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(joined(ghostscript_arguments(read(json), "OUT", "IN")), expected) << json;
    // Six fixed arguments, the settings, the duplicate switch, the output and the input make 10.
    // Counting the vector catches two arguments fused into one, which the joined text would hide.
    EXPECT_EQ(ghostscript_arguments(read(R"({"preset":"screen"})"), "OUT", "IN").size(), 10u);
    // "%" in the output path is not a page-number template.
    EXPECT_EQ(ghostscript_arguments(read("{}"), "/tmp/a%d/o.pdf", "IN")[8], "-sOutputFile=/tmp/a%%d/o.pdf");
}

TEST(QpdfArguments, ByOptions) {
    // The input comes before the output here, the reverse of ghostscript_arguments, and the
    // options stand ahead of both paths.
    EXPECT_EQ(joined(qpdf_arguments(read("{}"), "IN", "OUT")),
              "--object-streams=generate --compress-streams=y --recompress-flate --compression-level=9 IN OUT");
    EXPECT_EQ(
        joined(qpdf_arguments(read(R"({"object_streams":false,"fast_web_view":true})"), "IN", "OUT")),
        "--object-streams=disable --compress-streams=y --recompress-flate --compression-level=9 --linearize IN OUT");
    // The optional fourth argument names the file whose encryption is copied; it adds two options
    // before the paths and leaves the rest of the list as it was.
    EXPECT_EQ(joined(qpdf_arguments(read("{}"), "IN", "OUT", "KEY")),
              "--object-streams=generate --compress-streams=y --recompress-flate --compression-level=9 "
              "--copy-encryption=KEY --encryption-file-password= IN OUT");
}
