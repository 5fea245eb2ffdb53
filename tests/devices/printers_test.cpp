/*
 * Checks the printing code without sending anything to a printer. Most tests feed tables of values
 * to plain functions that order printers, limit copies and build the Windows messages and
 * Ghostscript arguments. The one test that calls the print service points `CUPS_SERVER` at a
 * socket that does not exist, and it clears that variable before checking the results.
 */
#include "devices/printers.hpp"

#include "helpers.hpp"

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::devices;

TEST(Printers, DefaultFirstOthersInTheSchedulersOrder) {
    // Covers a printer without a name, which must be dropped, and two names that differ only in
    // case, which must stay separate printers.
    const std::vector<std::pair<std::string, std::string>> system = {
        {"A", "first"}, {"B", ""}, {"", "nameless"}, {"C", "third"}, {"b", "case differs"}};
    // Puts a star after a default printer, so one string shows both the order and the mark.
    auto names = [](const std::vector<PrinterInfo>& l) {
        std::string s;
        for (const auto& p : l) s += p.name + (p.is_default ? "*" : "") + ",";
        return s;
    };
    EXPECT_EQ(names(order_printers(system, "B")), "B*,A,C,b,");
    EXPECT_EQ(names(order_printers(system, std::nullopt)), "A,B,C,b,");
    EXPECT_EQ(names(order_printers(system, "gone")), "A,B,C,b,");
    // Both entries named X match the default, so both are marked and moved to the front;
    // duplicates are not merged.
    EXPECT_EQ(names(order_printers({{"X", ""}, {"Y", ""}, {"X", ""}}, "X")), "X*,X*,Y,");
    EXPECT_TRUE(order_printers({}, "B").empty());
    EXPECT_EQ(printer_json(order_printers(system, "B")[0]).dump(),
              R"({"name":"B","is_default":true,"description":""})");
}

TEST(Printers, CopiesAreAtLeastOneAndCapped) {
    // No value and 0 both become 1, and everything above 999 becomes 999. The input is 64 bits
    // wide and the result 32, so the limit must apply before the value is narrowed.
    const struct {
        std::optional<std::uint64_t> in;
        std::uint32_t out;
    } cases[] = {{std::nullopt, 1}, {0, 1}, {1, 1}, {3, 3}, {999, 999}, {1000, 999}, {4294967295u, 999}};
    for (const auto& c : cases) EXPECT_EQ(copy_count(c.in), c.out);
}

TEST(Printers, AnUnreachableSchedulerIsAClearError) {
    fixtures::Scratch s;
    ::setenv("CUPS_SERVER", (s.dir / "no-cupsd.sock").c_str(), 1);
    // `error_of` catches the exceptions, so the variable is sure to be cleared afterwards. The
    // assertions wait until then.
    const auto list = fixtures::error_of([] { enumerate_printers(); });
    const auto print = fixtures::error_of([] { print_pdf(fixtures::as_bytes("%PDF"), "Office", 2); });
    const auto print_default = fixtures::error_of([] { print_pdf(fixtures::as_bytes("%PDF"), std::nullopt, 2); });
    ::unsetenv("CUPS_SERVER");
    EXPECT_EQ(list, "CUPS-Get-Printers failed: the print service at " + (s.dir / "no-cupsd.sock").string() +
                        " cannot be reached");
    EXPECT_EQ(print, "Could not print to \"Office\": the print service at " + (s.dir / "no-cupsd.sock").string() +
                         " cannot be reached (code 1282).");
    // Without a chosen printer the message names none.
    EXPECT_EQ(print_default.rfind("Could not print: the print service at ", 0), 0u) << print_default;
}

TEST(Printers, WindowsBackEndTextsAndArguments) {
    // 33 and -1 have no text of their own and share the general one.
    const struct {
        long value;
        const char* text;
    } cases[] = {{0, "the system is out of memory"},
                 {2, "the file could not be found"},
                 {31, "no program on this PC is registered to print PDF files"},
                 {32, "the library required by the association was not found"},
                 {33, "the shell refused the request"},
                 {-1, "the shell refused the request"}};
    for (const auto& c : cases) EXPECT_EQ(shell_error_description(c.value), c.text) << c.value;
    // The printer name contains a blank and still sits in one element without quotes; quoting
    // belongs to the step that builds a command line.
    EXPECT_EQ(ghostscript_print_arguments("Office Laser", 3, "C:\\t\\vellumo_print_1.pdf"),
              (std::vector<std::string>{"-dPrinted", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-q", "-dNumCopies=3",
                                        "-sDEVICE=mswinpr2", "-sOutputFile=%printer%Office Laser",
                                        "C:\\t\\vellumo_print_1.pdf"}));
    EXPECT_EQ(ghostscript_exit_text(1), "exit code: 1");
    // Negative codes are shown as unsigned 32-bit hexadecimal: 4294967296 - 1073741819 =
    // 3221225477, which is 0xc0000005.
    EXPECT_EQ(ghostscript_exit_text(-1073741819), "exit code: 0xc0000005");
    // Both causes appear in one message: the text for shell code 31 first, then what Ghostscript
    // reported.
    EXPECT_EQ(printto_failure_text("Office Laser", 31, "exit code: 1"),
              "Could not print to \"Office Laser\": no program on this PC is registered to print PDF files (code 31). "
              "Ghostscript, which is there for exactly this case, also failed: exit code: 1");
}
