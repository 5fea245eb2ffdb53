/*
 * Exercises qpdf_repair, qpdf_decrypt and the probes against both the installed qpdf and small
 * shell scripts standing in for it. A script forces one outcome at a time (an exit status, a
 * message, an empty output, a hang) or records what it was given, which the real program cannot be
 * made to do on demand. Failures are compared as the text error_of catches. Where a PrivateTmp is
 * used it comes first, because it redirects TMPDIR for the work files that leftovers() counts at
 * the end.
 */
#include "tools/qpdf.hpp"

#include "app/reply.hpp"
#include "pdf/fixtures.hpp"
#include "tools/fake_program.hpp"
#include "tools/temp_env.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace vellumo;
using namespace vellumo::tools;
using namespace std::chrono_literals;
using fixtures::as_bytes;

namespace {

// The text of the CommandError that `f` throws.
template <typename F>
std::string error_of(F&& f) {
    // Only CommandError is turned into text; an exception of another type escapes and fails the
    // test.
    try {
        f();
    } catch (const app::CommandError& e) {
        return e.what();
    }
    // A call that wrongly succeeds yields this marker, so the comparison fails with a readable
    // value.
    return "<no error>";
}

// A document whose cross-reference table is missing: qpdf rebuilds it and
// exits with status 3 (warnings).
Bytes damaged_pdf() {
    const auto good = fixtures::pages_pdf(1);
    std::string text = fixtures::as_text(good);
    // The marker with its newline is 10 characters long, so this is the position of the first
    // digit of the offset. rfind picks the last marker in the file.
    const auto at = text.rfind("startxref\n") + 10;
    // Everything before the offset is kept, so the page objects are still there for qpdf to
    // recover.
    text = text.substr(0, at) + "999999\n%%EOF\n";
    return as_bytes(text);
}

}  // namespace

TEST(QpdfRepair, RepairsWhatQpdfRebuildsWithWarnings) {
    fixtures::PrivateTmp tmp;
    const Bytes damaged = damaged_pdf();
    // Without this check a fixture that qpdf accepts as it is would let the test pass with nothing
    // repaired.
    EXPECT_FALSE(fixtures::qpdf_checks(damaged));
    const Bytes repaired = qpdf_repair("qpdf", damaged);
    EXPECT_TRUE(fixtures::qpdf_checks(repaired));
    // pages_pdf gives its pages the widths 101, 102 and so on, so the width shows that the
    // original page survived.
    EXPECT_EQ(fixtures::page_widths(repaired), std::vector<int>{101});
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(QpdfRepair, FailureTexts) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch bin;
    // Repair passes the input as $1 and the output as $2. This script does write an output, so
    // only its status marks the run as failed.
    const auto no_output_status_2 =
        fixtures::fake_program(bin.dir, "qpdf2", "echo partial > \"$2\"; echo 'qpdf: broken xref' >&2; exit 2");
    // Status 0 with an empty output file: the status alone must not count as success.
    const auto empty_silent = fixtures::fake_program(bin.dir, "qpdf-empty", ": > \"$2\"; exit 0");
    const auto sleeper = fixtures::fake_program(bin.dir, "qpdf-slow", "sleep 30");
    EXPECT_EQ(error_of([&] { qpdf_repair("/nonexistent/qpdf", as_bytes("%PDF")); }),
              "Could not run qpdf: No such file or directory");
    const auto not_pdf = error_of([&] { qpdf_repair("qpdf", as_bytes("this is no PDF")); });
    // Only the start is compared, since the rest is the installed qpdf's own wording.
    EXPECT_EQ(not_pdf.rfind("The document could not be repaired: ", 0), 0u) << not_pdf;
    // Status 2 is a failed run even when it left something behind.
    EXPECT_EQ(error_of([&] { qpdf_repair(no_output_status_2, as_bytes("%PDF")); }),
              "The document could not be repaired: qpdf: broken xref");
    EXPECT_EQ(error_of([&] { qpdf_repair(empty_silent, as_bytes("%PDF")); }), "The document is too damaged to repair");
    // The name is given only because the time limit follows it. A limit of 500 ms is reported as 1
    // second, not 0.
    EXPECT_EQ(error_of([&] { qpdf_repair(sleeper, as_bytes("%PDF"), kUnnamedDocument, 500ms); }),
              "The document could not be repaired: qpdf did not finish within 1 seconds");
    EXPECT_EQ(tmp.leftovers(), 0u);
}

// qpdf's messages name the document by its own name, never by the program's
// temporary work files.
TEST(QpdfMessages, NameTheDocumentNotTheWorkFiles) {
    fixtures::PrivateTmp tmp;
    // A header with no objects or trailer, so the real qpdf has nothing to rebuild from and must
    // fail with a message.
    const Bytes damaged = as_bytes("%PDF-1.4\ngarbage\n");
    const struct {
        const char* what;
        std::function<void()> run;
        std::string starts;
    } cases[] = {
        {"repair", [&] { qpdf_repair("qpdf", damaged, "Quarterly report.pdf"); },
         "The document could not be repaired: "},
        {"decryption", [&] { qpdf_decrypt("qpdf", damaged, "pw", "Quarterly report.pdf"); },
         "The document could not be decrypted: "},
        {"repair, no name", [&] { qpdf_repair("qpdf", damaged); }, "The document could not be repaired: "},
    };
    for (const auto& c : cases) {
        const std::string text = error_of(c.run);
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.what << ": " << text;
        // The file name prefix and the folder are checked separately, so neither half of a work
        // file's path can slip through.
        EXPECT_EQ(text.find("vellumo_"), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.find(tmp.scratch.dir.string()), std::string::npos) << c.what << ": " << text;
        const std::string name =
            std::string(c.what).find("no name") == std::string::npos ? "Quarterly report.pdf" : "the document";
        // The name must stand directly before qpdf's message, where qpdf itself would print the
        // path of its input.
        EXPECT_NE(text.find(name + ": unable to find trailer dictionary"), std::string::npos) << c.what << ": " << text;
    }
}

TEST(QpdfRepair, TemporaryNamesAreDistinctAndPrivate) {
    fixtures::PrivateTmp tmp;
    fixtures::Scratch bin;
    const auto log = (bin.dir / "args").string();
    // Each run appends four fields: input, output, mode of the input's folder, mode of the input.
    // The copy gives repair a non-empty output, without which it would throw.
    const auto recorder = fixtures::fake_program(
        bin.dir, "qpdf-rec",
        "echo \"$1 $2 $(stat -c %a \"$(dirname \"$1\")\") $(stat -c %a \"$1\")\" >> " + log + "; cp \"$1\" \"$2\"");
    qpdf_repair(recorder, as_bytes("%PDF-1.4 x"));
    qpdf_repair(recorder, as_bytes("%PDF-1.4 y"));
    std::ifstream f(log);
    std::string in1, out1, dmode1, fmode1, in2, out2, dmode2, fmode2;
    f >> in1 >> out1 >> dmode1 >> fmode1 >> in2 >> out2 >> dmode2 >> fmode2;
    // Four different names out of two runs: a set would shrink if a run reused a name.
    EXPECT_EQ(std::set<std::string>({in1, out1, in2, out2}).size(), 4u);
    EXPECT_NE(in1.find("/vellumo_repair_in_"), std::string::npos);
    EXPECT_NE(out1.find("/vellumo_repair_out_"), std::string::npos);
    EXPECT_EQ(dmode1, "700");
    EXPECT_EQ(fmode1, "600");
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(QpdfDecrypt, PasswordTravelsOnStandardInputOnly) {
    fixtures::Scratch bin;
    const auto log = (bin.dir / "seen").string();
    // Decryption passes two options first, so the input is $3 and the output $4. Both logs are
    // overwritten by each run.
    const auto recorder = fixtures::fake_program(
        bin.dir, "qpdf-rec", "printf '%s ' \"$@\" > " + log + ".args; cat > " + log + ".stdin; cp \"$3\" \"$4\"");
    // The leading dash, the space and the @ are characters that a command line or an option parser
    // could misread.
    const Bytes out = qpdf_decrypt(recorder, as_bytes("%PDF-1.4 doc"), "-s3cr3t @x");
    EXPECT_EQ(fixtures::as_text(out), "%PDF-1.4 doc");
    std::ifstream args(log + ".args"), input(log + ".stdin");
    const std::string a((std::istreambuf_iterator<char>(args)), {}), i((std::istreambuf_iterator<char>(input)), {});
    // An exact match: an added newline would fail here too.
    EXPECT_EQ(i, "-s3cr3t @x");
    EXPECT_EQ(a.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(a.rfind("--password-file=- --decrypt ", 0), 0u);
    // The empty password is end of file at once.
    qpdf_decrypt(recorder, as_bytes("%PDF"), "");
    // The second run truncated the log, so an empty file shows that it got no password bytes. Its
    // cat also had to see end of file to finish.
    std::ifstream empty(log + ".stdin");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(empty)), {}), "");
}

TEST(QpdfDecrypt, RealQpdfAnswers) {
    fixtures::PrivateTmp tmp;
    const Bytes plain = fixtures::pages_pdf(2);
    const Bytes locked = fixtures::qpdf_encrypt(plain, "user", "owner", {"256"});
    EXPECT_EQ(error_of([&] { qpdf_decrypt("qpdf", locked, "wrong"); }), "Incorrect password");
    // An empty password gets the same answer as a wrong one, because this document has a user
    // password.
    EXPECT_EQ(error_of([&] { qpdf_decrypt("qpdf", locked, ""); }), "Incorrect password");
    for (const char* pw : {"user", "owner"}) {
        const Bytes out = qpdf_decrypt("qpdf", locked, pw);
        // 2 is the answer for a document that is not encrypted, so the protection is gone
        // whichever password opened it.
        EXPECT_EQ(fixtures::requires_password(out), 2) << pw;
        EXPECT_EQ(fixtures::page_widths(out), (std::vector<int>{101, 102}));
    }
    EXPECT_EQ(tmp.leftovers(), 0u);
}

TEST(QpdfDecrypt, FailureTexts) {
    fixtures::Scratch bin;
    // The message is in capitals, so the password error must be recognised whatever its case. The
    // copied output must not turn status 2 into success.
    const auto shouting =
        fixtures::fake_program(bin.dir, "q1", "cp \"$3\" \"$4\"; echo 'ERROR: INVALID PASSWORD' >&2; exit 2");
    const auto status2 =
        fixtures::fake_program(bin.dir, "q2", "cp \"$3\" \"$4\"; echo 'damaged beyond use' >&2; exit 2");
    // Status 3 means warnings only, so the output is used and the message dropped.
    const auto warns = fixtures::fake_program(bin.dir, "q3", "cp \"$3\" \"$4\"; echo 'warning' >&2; exit 3");
    // With nothing on standard error the text ends without a colon and detail.
    const auto silent = fixtures::fake_program(bin.dir, "q4", "exit 2");
    EXPECT_EQ(error_of([&] { qpdf_decrypt(shouting, as_bytes("%PDF"), "x"); }), "Incorrect password");
    EXPECT_EQ(error_of([&] { qpdf_decrypt(status2, as_bytes("%PDF"), "x"); }),
              "The document could not be decrypted: damaged beyond use");
    EXPECT_EQ(fixtures::as_text(qpdf_decrypt(warns, as_bytes("%PDF"), "x")), "%PDF");
    EXPECT_EQ(error_of([&] { qpdf_decrypt(silent, as_bytes("%PDF"), "x"); }), "The document could not be decrypted");
    EXPECT_EQ(error_of([&] { qpdf_decrypt("/nonexistent/qpdf", as_bytes("%PDF"), "x"); }),
              "Could not run qpdf: No such file or directory");
}

TEST(QpdfProbe, AnswersWhetherTheProgramRuns) {
    fixtures::Scratch bin;
    EXPECT_TRUE(probe_program("qpdf"));
    EXPECT_TRUE(probe_qpdf());
    // A program that cannot be started is answered with false, not with an exception.
    EXPECT_FALSE(probe_program("/nonexistent/qpdf"));
    EXPECT_FALSE(probe_program(fixtures::fake_program(bin.dir, "fails", "exit 1")));
    // The limit of 300 ms ends the wait; a program that hangs counts as not running.
    EXPECT_FALSE(probe_program(fixtures::fake_program(bin.dir, "hangs", "sleep 30"), 300ms));
}
