// Scanning through SANE, with SANE's own "test" backend as the scanner.
#include "devices/scanning.hpp"

#include "helpers.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::devices;
using app::Json;

namespace {

// SANE configured with nothing but the test backend, for the test's life.
struct SaneTestBackend {
    // Members are destroyed after the destructor body has run, so the variable is cleared while
    // the folder object still exists.
    fixtures::Scratch conf;
    SaneTestBackend() {
        // SANE's `dll.conf` names the back ends to load, one on each line. Real scanners on the
        // machine therefore cannot change the results.
        conf.write("dll.conf", fixtures::as_bytes("test\n"));
        ::setenv("SANE_CONFIG_DIR", conf.dir.c_str(), 1);
    }
    ~SaneTestBackend() { ::unsetenv("SANE_CONFIG_DIR"); }
};

// Reads the size from the PNG header. An 8-byte signature, a 4-byte length and the 4-byte chunk
// type come first, so the width starts at byte 16 and the height at byte 20, both with the high
// byte first. The caller must make sure that 24 bytes are there.
std::pair<std::uint32_t, std::uint32_t> png_size(const fixtures::Bytes& png) {
    auto be32 = [&](std::size_t at) {
        return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 |
               png[at + 3];
    };
    return {be32(16), be32(20)};
}

}  // namespace

TEST(Sane, TheTestBackendThroughTheFourOperations) {
    // Has to exist before the first SANE call, so that the programs started by the test see the
    // configuration.
    SaneTestBackend sane;
    fixtures::PrivateTmp tmp;
    EXPECT_TRUE(probe_sane());
    const auto scanners = list_sane_scanners();
    ASSERT_GE(scanners.size(), 1u);
    EXPECT_EQ(scanner_json(scanners[0]).dump(),
              R"({"device":"test:0","vendor":"Noname","model":"frontend-tester","scanner_type":"scanner"})");

    Json options = Json::array();
    // Dumping all options as one text also fixes their order and the order of their values.
    for (const auto& o : sane_device_options("test:0")) options.push_back(scanner_option_json(o));
    EXPECT_EQ(options.dump(),
              R"([{"name":"mode","values":["Gray","Color"],"active":true},)"
              R"({"name":"resolution","values":["75","100","150","200","300","600","1200"],"active":true},)"
              R"({"name":"source","values":["Flatbed","Automatic Document Feeder"],"active":true}])");
    EXPECT_TRUE(sane_device_options("net:evil.example:test:0").empty()) << "only listed devices are asked";

    // 80 x 100 mm at 75 dpi.
    const ScanResult colour = scan_with_sane({"test:0", 75, "Color", "png", "Flatbed"});
    ASSERT_GT(colour.data.size(), 24u);
    EXPECT_EQ(fixtures::as_text(fixtures::Bytes(colour.data.begin() + 1, colour.data.begin() + 4)), "PNG");
    // 80 mm / 25.4 * 75 = 236.2 and 100 mm / 25.4 * 75 = 295.3, both cut to whole pixels. At 150
    // dpi the width below is 472.4, cut to 472.
    EXPECT_EQ(png_size(colour.data), (std::pair<std::uint32_t, std::uint32_t>{236, 295}));
    EXPECT_EQ(colour.data[25], 2) << "colour type 2: RGB";
    const ScanResult gray = scan_with_sane({"test:0", 150, "Gray", "png", std::nullopt});
    EXPECT_EQ(png_size(gray.data).first, 472u);
    EXPECT_EQ(gray.data[25], 0) << "colour type 0: grey";

    // A device name that looks like an option is refused as unknown, because it is not among the
    // listed scanners.
    EXPECT_EQ(fixtures::error_of([] {
                  scan_with_sane({"--help", 75, std::nullopt, "png", std::nullopt});
              }),
              "Scan failed: Scanner not found");
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Sane, OptionLinesAreRead) {
    // Only mode, resolution and source are kept. `--depth` is passed over, and `--source-ish`
    // shows that the whole name must match and not just its beginning. The unit in `600dpi` and
    // the default in brackets are not part of the values, while `[inactive]` clears the `active`
    // flag.
    const std::string out =
        "All options specific to device `x':\n"
        "  Scan Mode:\n"
        "    --mode Lineart|Gray|Color [Color]\n"
        "        Selects the scan mode.\n"
        "    --resolution 75|150|300|600dpi [150]\n"
        "    --source Flatbed|ADF [inactive]\n"
        "    --depth 8|16 [8]\n"
        "    --source-ish nothing [x]\n";
    Json got = Json::array();
    for (const auto& o : parse_sane_options(out)) got.push_back(scanner_option_json(o));
    EXPECT_EQ(got.dump(), R"([{"name":"mode","values":["Lineart","Gray","Color"],"active":true},)"
                          R"({"name":"resolution","values":["75","150","300","600"],"active":true},)"
                          R"({"name":"source","values":["Flatbed","ADF"],"active":false}])");
    // The ends of the range lose their unit and the remark about steps.
    const auto narrow = parse_sane_options("    --resolution 10..50dpi (in steps of 1) [25]\n");
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].values, (std::vector<std::string>{"10", "50"})) << "a range without usual values: its ends";
    EXPECT_TRUE(parse_sane_options("").empty());
}

TEST(Sane, ChoicesBecomeOneArgumentEach) {
    // No mode here is called exactly `Color` or `Lineart`, so the requested choice has to be
    // matched to the device's own wording.
    const std::vector<ScannerOption> offered = {{"mode", {"Binary", "Gray", "24bit Color"}, true},
                                                {"resolution", {"100", "250", "400"}, true},
                                                {"source", {"Flatbed", "ADF Duplex"}, true}};
    auto args = [&](ScanOptions o) {
        std::string s;
        for (const auto& a : sane_scan_arguments(o, offered)) s += a + " ";
        return s;
    };
    // Without a request, 300 dpi and colour are wanted. The nearest offered resolution is 250,
    // which is 50 away, against 100 for 400.
    EXPECT_EQ(args({"d", std::nullopt, std::nullopt, "png", std::nullopt}), "--resolution=250 --mode=24bit Color ");
    // 325 lies 75 from both 250 and 400, and the tie goes to the higher one.
    EXPECT_EQ(args({"d", 325, "Gray", "png", "ADF Duplex"}), "--resolution=400 --mode=Gray --source=ADF Duplex ");
    // A source that is not offered is left out instead of being replaced, while 0 dpi moves to the
    // lowest value, 100.
    EXPECT_EQ(args({"d", 0, "Lineart", "png", "Tray"}), "--resolution=100 --mode=Binary ");
    // An unknown mode falls back to colour, so the requested text itself does not reach the
    // arguments.
    EXPECT_EQ(args({"d", 300, "Color; rm -rf /", "png", std::nullopt}), "--resolution=250 --mode=24bit Color ");
    EXPECT_TRUE(sane_scan_arguments({"d", 300, "Gray", "png", "ADF"}, {{"mode", {"Gray"}, false}}).empty())
        << "inactive and missing options are not set";
    // The comparison respects case: `gray` is not recognised and gets the same 1 as no mode at
    // all.
    EXPECT_EQ(scan_intent("gray"), 1);
    EXPECT_EQ(scan_intent(std::nullopt), 1);
}
