// The Windows back ends (WIA scanning, Office automation) through the runner,
// with a stand-in `powershell` on PATH that records its arguments and answers
// as told.
#include "devices/powershell.hpp"
#include "devices/conversions.hpp"
#include "devices/office.hpp"
#include "devices/wia.hpp"

#include "helpers.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::devices;

namespace {

// A stand-in that keeps its fourth argument (the script) in `script` and then
// runs `body`.
struct FakePowerShell {
    fixtures::StandIns path;
    // Must stay below `path`: members are initialised in the order of declaration, and this one
    // reads `path.bin.dir`.
    std::filesystem::path script = path.bin.dir / "script.ps1";
    explicit FakePowerShell(const std::string& body) {
        // The recording comes before `body`, so it is done even when `body` exits early. `printf
        // '%s'` adds no line feed and interprets nothing, which lets a test compare the script
        // byte for byte. The first three arguments are joined with `|` in a file of their own.
        path.add("powershell", "printf '%s|%s|%s' \"$1\" \"$2\" \"$3\" > '" + (path.bin.dir / "args").string() +
                                   "'\nprintf '%s' \"$4\" > '" + script.string() + "'\n" + body);
    }
    std::string recorded_script() const { return fixtures::as_text(path.bin.read("script.ps1")); }
    std::string recorded_args() const { return fixtures::as_text(path.bin.read("args")); }
};

}  // namespace

TEST(PowerShell, WindowsCommandLineQuoting) {
    // An argument gets quotes only when it is empty or holds a blank or tab. Backslashes are
    // doubled only in front of a double quote, including the closing one: the folder ending in a
    // backslash needs two, or that backslash would escape the closing quote. In `a\\"b` the two
    // backslashes become four and the quote gains one, which makes five before it, while `x\y`
    // stays as it is.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"-Command", "plain"}, R"(powershell -Command plain)"},
        {{""}, R"(powershell "")"},
        {{"two words"}, R"(powershell "two words")"},
        {{"say \"hi\""}, R"(powershell "say \"hi\"")"},
        {{"C:\\dir with space\\"}, R"(powershell "C:\dir with space\\")"},
        {{"a\\\\\"b"}, R"(powershell a\\\\\"b)"},
        {{"tab\there"}, "powershell \"tab\there\""},
        {{"x\\y"}, R"(powershell x\y)"},
    };
    // The failure message reads the first argument, so each case needs at least one.
    for (const auto& c : cases) EXPECT_EQ(windows_command_line("powershell", c.args), c.line) << c.args[0];
    // The scripts go as one argument, every inner double quote escaped.
    const auto line = windows_command_line("powershell", powershell_arguments(office_probe_script()));
    EXPECT_EQ(line.rfind("powershell -NoProfile -NonInteractive -Command \"@('Word'", 0), 0u) << line;
    EXPECT_NE(line.find(R"((\"Registry::HKEY_CLASSES_ROOT\$_.Application\"))"), std::string::npos) << line;
}

TEST(PowerShell, EveryQuoteCharacterIsDoubled) {
    // PowerShell also accepts the curly quotes U+2018 to U+201B, in UTF-8 E2 80 98 to E2 80 9B, as
    // single quotes. Each must therefore be doubled with its own character, or a value could end
    // the string early. The last case shows such a value: with its quotes doubled, the command
    // inside remains text.
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"it's", "it''s"},
        {"\xE2\x80\x98left\xE2\x80\x99", "\xE2\x80\x98\xE2\x80\x98left\xE2\x80\x99\xE2\x80\x99"},
        {"\xE2\x80\x9A\xE2\x80\x9B", "\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9B"},
        {"\xE2\x80\x9C\"", "\xE2\x80\x9C\""},  // double quotes do not end a single-quoted string
        {"'; Remove-Item C:\\ -Recurse; '", "''; Remove-Item C:\\ -Recurse; ''"},
    };
    for (const auto& c : cases) EXPECT_EQ(ps_quote(c.in), c.out) << c.in;
    // `{0}` is replaced by the text `{1}`, and that text must not then turn into `B`. The unknown
    // `{x}` stays as written.
    EXPECT_EQ(fill_script("a {0} {1} {x} {0}", {"{1}", "B"}), "a {1} B {x} {1}") << "values are not read again";
}

TEST(PowerShell, RunnerPassesTheScriptWholeAndReportsAMissingProgram) {
    {
        FakePowerShell ps("echo out; echo err >&2; exit 3");
        // The leading line feed, both kinds of quotes and the `{0}` must arrive untouched: the
        // runner neither trims nor fills in a script.
        const std::string script = "\nline 'one'\n\"two\" {0}\n";
        const ProcessOutput out = run_powershell(script);
        // A non-zero exit is returned as a status and not thrown; the callers decide what it
        // means.
        EXPECT_EQ(out.status, 3);
        EXPECT_EQ(out.out, "out\n");
        EXPECT_EQ(out.err, "err\n");
        EXPECT_EQ(ps.recorded_args(), "-NoProfile|-NonInteractive|-Command");
        EXPECT_EQ(ps.recorded_script(), script);
    }
    // PATH is now one empty folder, so a real PowerShell on the machine cannot be found. The probe
    // turns the failed start into false, while the listing passes the error on.
    fixtures::StandIns empty(true);
    EXPECT_EQ(fixtures::error_of([] { run_powershell("x"); }), "Failed to run PowerShell: No such file or directory");
    EXPECT_FALSE(probe_wia());
    EXPECT_EQ(fixtures::error_of([] { list_wia_scanners(); }), "Failed to run PowerShell: No such file or directory");
}

TEST(Wia, ScriptsAreTheOnesWindowsPowerShell51Runs) {
    // Pins the length of the script, so an edit that changes it must update this number too.
    EXPECT_EQ(wia_probe_script().size(), 115u);
    const std::string list = wia_device_list_script();
    EXPECT_EQ(list.find("-AsArray"), std::string::npos) << "Windows PowerShell 5.1 has no -AsArray";
    // Passing the array through `-InputObject` keeps a list with one device an array; piping it in
    // would unroll it into a bare object, which `parse_wia_device_list` rejects.
    EXPECT_NE(list.find("ConvertTo-Json -InputObject @($devs) -Compress"), std::string::npos);
    // The device name carries a straight quote, a curly quote and a placeholder. The first two
    // must come out doubled, and `{3}` must not be replaced by the file path.
    const std::string scan = wia_scan_script("dev'\xE2\x80\x99{3}", 600, 2, "C:\\Temp\\o'k\\vellumo_scan_1.png");
    EXPECT_NE(scan.find("if ($info.DeviceID -eq 'dev''\xE2\x80\x99\xE2\x80\x99{3}') { $deviceInfo"), std::string::npos);
    // The one resolution argument is written to both 6147 and 6148, and the mode argument to 6146.
    EXPECT_NE(scan.find("Set-Prop $item.Properties 6147 600\n    Set-Prop $item.Properties 6148 600\n"
                        "    Set-Prop $item.Properties 6146 2\n"),
              std::string::npos);
    EXPECT_NE(scan.find("$image.SaveFile('C:\\Temp\\o''k\\vellumo_scan_1.png')"), std::string::npos);
    EXPECT_NE(scan.find("'{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}'"), std::string::npos);
}

TEST(Wia, DeviceListIsReadStrictly) {
    // An empty `error` means that the parse succeeds; otherwise it is a prefix of the expected
    // message. Blank output counts as no scanners. A missing or null vendor or model becomes an
    // empty string, but `DeviceID` is required, and a wrong type is an error. The deeply nested
    // input must end in an ordinary error and not exhaust the stack.
    const struct {
        std::string out;
        std::vector<std::string> devices;  // device|vendor|model
        std::string error;
    } cases[] = {
        {"\r\n[]\r\n", {}, ""},
        {"", {}, ""},
        {R"([{"DeviceID":"{6BDD1FC6}\\0000","Vendor":"Acme","Model":"Scan 1","Description":"x"},)"
         R"({"DeviceID":"b","Vendor":null}])",
         {"{6BDD1FC6}\\0000|Acme|Scan 1", "b||"},
         ""},
        {R"({"DeviceID":"a"})", {}, "Failed to parse scanner list: invalid type: object, expected a sequence"},
        {R"([{"Vendor":"x"}])", {}, "Failed to parse scanner list: missing field `DeviceID`"},
        {R"([{"DeviceID":"a","Model":5}])",
         {},
         "Failed to parse scanner list: invalid type: number, expected a string"},
        {R"([{"DeviceID":"a"}] trailing)", {}, "Failed to parse scanner list: "},
        {std::string(100000, '[') + std::string(100000, ']'), {}, "Failed to parse scanner list: invalid type: array"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        // Collects the devices inside the call so that an exception and a result can be looked at
        // together; `got` is compared only when no error is expected.
        const std::string error = fixtures::error_of([&] {
            for (const auto& s : parse_wia_device_list(c.out)) got.push_back(s.device + "|" + s.vendor + "|" + s.model);
        });
        if (c.error.empty()) {
            EXPECT_EQ(error, "<no error>") << c.out;
            EXPECT_EQ(got, c.devices) << c.out;
        } else {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.out << " -> " << error;
        }
    }
}

TEST(Wia, ProbeListAndScanThroughTheRunner) {
    {
        // The blanks around the answer must be trimmed. The exit code is ignored here, unlike in
        // the listing below, which gives valid JSON with exit code 2 and must come back empty.
        FakePowerShell ps("echo '  yes  '; exit 1");
        EXPECT_TRUE(probe_wia()) << "standard output decides, not the exit code";
    }
    {
        FakePowerShell ps(R"(echo '[{"DeviceID":"x","Vendor":"V","Model":"M"}]'; exit 2)");
        EXPECT_TRUE(list_wia_scanners().empty()) << "a failed script lists nothing";
    }
    {
        FakePowerShell ps(R"(echo '[{"DeviceID":"x","Vendor":"V","Model":"M"}]')");
        const auto list = list_wia_scanners();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(scanner_json(list[0]).dump(), R"({"device":"x","vendor":"V","model":"M","scanner_type":"scanner"})");
    }
    fixtures::PrivateTmp tmp;
    {
        FakePowerShell ps(
            "p=$(printf '%s' \"$4\" | sed -n \"s/.*SaveFile('\\([^']*\\)').*/\\1/p\" | sed \"s/''/'/g\")\n"
            "printf 'PNG-BYTES' > \"$p\"; echo OK");
        ScanOptions o{"dev", std::nullopt, std::nullopt, "png", std::nullopt};
        const ScanResult r = scan_with_wia(o);
        EXPECT_EQ(fixtures::as_text(r.data), "PNG-BYTES");
        const std::string script = ps.recorded_script();
        // The line feed in the pattern stops 300 from matching a longer number such as 3000.
        EXPECT_NE(script.find("6147 300\n"), std::string::npos) << "no resolution: 300";
        EXPECT_NE(script.find("6146 1\n"), std::string::npos) << "no mode: colour";
        EXPECT_EQ(tmp.leftovers(), 0u);
    }
    {
        // The message comes from standard error, with the line feed that `echo` adds removed.
        FakePowerShell ps("echo 'Scanner not found' >&2; exit 1");
        EXPECT_EQ(fixtures::error_of([] {
                      scan_with_wia({"gone", 150, "gray", "png", std::nullopt});
                  }),
                  "Scan failed: Scanner not found");
        EXPECT_NE(ps.recorded_script().find("6146 1\n"), std::string::npos) << "\"gray\" is not \"Gray\"";
    }
    {
        FakePowerShell ps("echo OK");
        // The script reports success but writes no file, so the failure appears when the result is
        // read. The resolution 0 is a given value and goes into the script as it is; the default
        // of 300 applies only when there is none.
        const auto e = fixtures::error_of([] { scan_with_wia({"d", 0, "Lineart", "png", std::nullopt}); });
        EXPECT_EQ(e, "Failed to read scan output: No such file or directory");
        EXPECT_NE(ps.recorded_script().find("6147 0\n"), std::string::npos);
        EXPECT_NE(ps.recorded_script().find("6146 4\n"), std::string::npos);
    }
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(Office, ScriptsTurnMacrosOffBeforeOpening) {
    for (const std::string app : {"Word", "Excel", "PowerPoint"}) {
        // The quote in the input name checks the escaping in each of the three scripts along with
        // the order of the steps.
        const std::string s = office_export_script(app, "C:\\in'.docx", "C:\\out.pdf");
        const auto off = s.find("$app.AutomationSecurity = 3\n");
        const auto open = s.find(".Open('C:\\in''.docx'");
        ASSERT_NE(off, std::string::npos) << app;
        ASSERT_NE(open, std::string::npos) << app;
        // The security setting affects files opened after it, so setting it later would let the
        // macros of this document run.
        EXPECT_LT(off, open) << app;
    }
    // The number 23 is handed on unchanged as the second argument of `SaveAs2`.
    const std::string import = word_import_script("a.pdf", "b.odt", 23);
    EXPECT_LT(import.find("AutomationSecurity = 3"), import.find("Documents.Open('a.pdf'"));
    EXPECT_NE(import.find("$doc.SaveAs2('b.odt', 23)"), std::string::npos);
    EXPECT_EQ(office_probe_script().size(), 140u);
}

TEST(Office, ProbeAndApplicationChoice) {
    // Each line is a name and 1 or 0, with Windows line ends that must not spoil the value.
    const OfficeApps a = parse_office_probe("Word=1\r\nExcel=0\r\nPowerPoint=1\r\n");
    EXPECT_TRUE(a.word);
    EXPECT_FALSE(a.excel);
    EXPECT_TRUE(a.powerpoint);
    EXPECT_FALSE(office_probe().apps().any()) << "no Office on this platform";
    // The extension is lowered here, which lets the lookup below find `DOCX` under `docx`. An
    // extension without an Office application, such as `txt`, gives no value.
    EXPECT_EQ(extension_of("Report.DOCX"), "docx");
    EXPECT_EQ(office_app_for_extension(extension_of("Report.DOCX")), "Word");
    EXPECT_EQ(office_app_for_extension(extension_of("sheet.csv")), "Excel");
    EXPECT_EQ(office_app_for_extension(extension_of("deck.odp")), "PowerPoint");
    EXPECT_EQ(office_app_for_extension(extension_of("notes.txt")), std::nullopt);
}

TEST(Office, ConversionThroughAStandInAndItsFailures) {
    fixtures::PrivateTmp tmp;
    const std::string writes_output =
        "p=$(printf '%s' \"$4\" | sed -n \"s/.*SaveAs2('\\([^']*\\)'.*/\\1/p\" | sed \"s/''/'/g\")\n"
        "case \"$4\" in *Test-Path*) echo Word=1; exit 0;; esac\n"
        "printf '%%PDF-from-word' > \"$p\"";
    {
        FakePowerShell ps(writes_output);
        OfficeProbe probe(true);
        EXPECT_TRUE(probe.apps().word);
        EXPECT_FALSE(probe.apps().excel);
        EXPECT_EQ(fixtures::as_text(document_to_pdf(fixtures::as_bytes("doc"), "Letter.docx", probe)),
                  "%PDF-from-word");
        EXPECT_EQ(
            fixtures::error_of([&] { office_convert_script(probe, "in.xlsx", tmp.scratch.dir / "o.pdf", "xlsx"); }),
            "Microsoft Excel is not installed");
    }
    {
        FakePowerShell ps("case \"$4\" in *Test-Path*) echo Word=1; exit 0;; esac\necho 'COM failure' >&2; exit 1");
        OfficeProbe probe(true);
        // Standard error is kept whole here, with its final line feed, unlike in the scan error
        // above.
        EXPECT_EQ(
            fixtures::error_of([&] { office_convert_script(probe, "in.docx", tmp.scratch.dir / "o.pdf", "docx"); }),
            "Office conversion failed: COM failure\n");
        // A failed import gives no value instead of an exception, so a caller has to test the
        // result.
        EXPECT_EQ(word_import_pdf("in.pdf", tmp.scratch.dir / "o.docx", "docx"), std::nullopt);
    }
    {
        // Exit code 0 is not enough: the output file must exist as well.
        FakePowerShell ps("case \"$4\" in *Test-Path*) echo Word=1; exit 0;; esac\nexit 0");
        OfficeProbe probe(true);
        EXPECT_EQ(
            fixtures::error_of([&] { office_convert_script(probe, "in.docx", tmp.scratch.dir / "o.pdf", "docx"); }),
            "Office conversion produced no output");
    }
    EXPECT_EQ(tmp.leftovers(), 0u);
}
