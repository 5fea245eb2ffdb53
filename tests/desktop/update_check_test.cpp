/*
 * Checks version comparison, HTTP reason phrases and the update check, mostly against a Python
 * HTTPS server run as a child process on 127.0.0.1. ManifestServer makes a private certificate
 * authority, starts that server and learns its port from it. A test then picks the server's answer
 * by the URL path, and the client must be handed the authority's certificate for the connection to
 * be accepted. Failures arrive as app::CommandError and are compared as text through failure_of.
 * Later tests reach the same check through the registered command and environment variables, and
 * the last one hands a manifest string to the parser with no server running.
 */
#include "desktop/update_check.hpp"

#include "command_harness.hpp"
#include "desktop/desktop.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

using namespace vellumo;
using namespace vellumo::testing;
using app::Json;

namespace {

// A test certificate authority and a server certificate for 127.0.0.1, made
// with openssl, and the manifest server started on them.
class ManifestServer {
public:
    // The steps depend on each other: the certificates must exist before the fork because the
    // child passes their paths to Python, and the port is known only after the child has printed
    // it. Once the constructor returns, the URLs built from port_ can be used.
    ManifestServer() {
        const std::string d = quoted(dir_.path());
        const std::string script =
            "cd " + d +
            " && printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > ext.cnf && "
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
            "-days 2 -subj '/CN=Vellumo Test CA' 2>/dev/null && "
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr "
            "-subj '/CN=127.0.0.1' 2>/dev/null && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf 2>/dev/null && echo made";
        if (shell_output(script).find("made") == std::string::npos) throw std::runtime_error("openssl failed");
        // This pipe replaces the child's standard output, so the first line the server prints
        // reaches the constructor.
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string cert = (dir_ / "server.pem").string(), key = (dir_ / "server.key").string();
            ::execlp("python3", "python3", VELLUMO_MANIFEST_SERVER, cert.c_str(), key.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // Reading stops at the newline or at end of file. The parent closed its own write end just
        // before, so a child that dies early ends the loop instead of blocking it; std::stoi then
        // throws on the empty line and the test fails.
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        port_ = std::stoi(line);
    }
    // SIGKILL also ends a server that is still holding a request open, and waitpid collects the
    // child so no zombie stays. dir_ is destroyed after this body, so the certificates outlive the
    // server.
    ~ManifestServer() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    desktop::UpdateSettings settings(const std::string& which) const {
        desktop::UpdateSettings s;
        s.server = "https://127.0.0.1:" + std::to_string(port_) + "/" + which;
        s.product_page = "https://product.invalid/";
        s.extra_ca_file = (dir_ / "ca.pem").string();
        return s;
    }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string ca() const { return (dir_ / "ca.pem").string(); }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Turns a CommandError into its message. Any other exception passes through and fails the test,
// and a call that succeeds gives the marker text, which matches none of the expected errors.
std::string failure_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const app::CommandError& e) {
        return e.what();
    }
    return "(no failure)";
}

}  // namespace

// The first argument is the running version, the second the one on offer. Parts compare as
// numbers: 2.10.0 beats 2.5.0 because 10 is more than 5, although "1" sorts before "5" as text.
TEST(CompareVersions, NumbersNotText) {
    struct Case {
        const char* latest;
        bool newer;
    } cases[] = {
        {"2.5.0", false},
        {"2.5.1", true},
        {"2.10.0", true},
        {"2.4.99", false},
        {"2.5.0.0", true},
        {"2.5.0.1", true},
        {"2.5", false},
        {"2.5.0-beta.2", true},
        {"2.5.0-rc1", false},
        {" V2.5.1 ", true},
        {"vV2.6", true},
        {"\u00a0\u20032.6\u3000", true},
        {"99999999999999999999.0", false},
        {"3", true},
        {"", false},
        {"2..5", false},
        {"2.5.", false},
        {"x.y.z", false},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::compare_versions("2.5.0", c.latest), c.newer) << c.latest;
    EXPECT_FALSE(desktop::compare_versions("2.10.0", "2.9.9"));
    EXPECT_TRUE(desktop::compare_versions("2.5", "2.5.0"));
}

TEST(UpdateCheck, ReasonPhrases) {
    EXPECT_EQ(desktop::reason_phrase(404), "Not Found");
    EXPECT_EQ(desktop::reason_phrase(304), "Not Modified");
    EXPECT_EQ(desktop::reason_phrase(599), "<unknown status code>");
}

TEST(UpdateCheck, AnswersFromTheLocalServer) {
    ManifestServer server;
    // Comparing whole dumps also catches an extra or missing field. The version is passed on as
    // the server wrote it, blanks and V included, although the comparison looks past them.
    const Json newer = desktop::fetch_update_manifest("2.5.0", server.settings("newer"));
    EXPECT_EQ(newer.dump(), Json({{"current_version", "2.5.0"},
                                  {"latest_version", " V2.5.1 "},
                                  {"update_available", true},
                                  {"download_url", "https://example.invalid/get"},
                                  {"notes", "Faster saving."},
                                  {"managed_externally", false},
                                  {"is_linux", true},
                                  {"via_repo", false}})
                                .dump());
    const Json same = desktop::fetch_update_manifest("2.5.0", server.settings("same"));
    EXPECT_EQ(same["update_available"], false);
    EXPECT_EQ(same["download_url"], "https://product.invalid/");
    EXPECT_EQ(same["notes"], nullptr);

    const Json agent = desktop::fetch_update_manifest("2.5.0", server.settings("agent"));
    EXPECT_EQ(agent["notes"], "Vellumo/2.5.0");
    EXPECT_EQ(agent["download_url"], "https://product.invalid/") << "only an https link is offered";

    // Optional fields of the wrong type do not fail the check: the link falls back to the product
    // page and the notes to null. A missing version does fail it, as the "number" and "array" rows
    // below show.
    const Json wrong = desktop::fetch_update_manifest("2.5.0", server.settings("wrong-types"));
    EXPECT_EQ(wrong["download_url"], "https://product.invalid/");
    EXPECT_EQ(wrong["notes"], nullptr);
    EXPECT_EQ(desktop::fetch_update_manifest("2.5.0", server.settings("created"))["latest_version"], "2.6.0");

    struct Case {
        const char* which;
        const char* error;
    } cases[] = {
        {"missing", "Server returned error: 404 Not Found"},
        {"not-modified", "Server returned error: 304 Not Modified"},
        {"odd", "Server returned error: 599 <unknown status code>"},
        {"number", "Update manifest is missing a version."},
        {"array", "Update manifest is missing a version."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure_of([&] { desktop::fetch_update_manifest("2.5.0", server.settings(c.which)); }), c.error)
            << c.which;
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(failure_of([&] {
                  desktop::fetch_update_manifest("2.5.0", server.settings("garbage"));
              }).rfind("Unexpected update response: ", 0),
              0u);

    // Without the test authority the server is a stranger.
    auto untrusted = server.settings("same");
    // The URL is one that succeeded above, so the missing authority is what makes this request
    // fail.
    untrusted.extra_ca_file.reset();
    EXPECT_EQ(failure_of([&] {
                  desktop::fetch_update_manifest("2.5.0", untrusted);
              }).rfind("Failed to check for updates: ", 0),
              0u);
    // Plain HTTP is never spoken.
    auto plain = server.settings("same");
    plain.server = "http://127.0.0.1:9/x";
    EXPECT_EQ(
        failure_of([&] { desktop::fetch_update_manifest("2.5.0", plain); }).rfind("Failed to check for updates: ", 0),
        0u);
}

TEST(UpdateCheck, AServerThatNeverAnswersFailsAfterTenSeconds) {
    ManifestServer server;
    // The lower bound leaves half a second of slack under ten seconds and shows that the client
    // really waited. The upper one is wide enough for a heavily loaded machine.
    const auto start = std::chrono::steady_clock::now();
    const std::string e = failure_of([&] { desktop::fetch_update_manifest("2.5.0", server.settings("silent")); });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(e.rfind("Failed to check for updates: ", 0), 0u) << e;
    EXPECT_GE(took, std::chrono::milliseconds(9500));
    EXPECT_LT(took, std::chrono::seconds(120)) << "a silent server is given up on, not waited for";
}

TEST(UpdateCheck, TheCommandReadsItsSettings) {
    ManifestServer server;
    ::setenv("VELLUMO_UPDATE_URL", (server.base() + "/newer/").c_str(), 1);
    ::setenv("VELLUMO_UPDATE_CA", server.ca().c_str(), 1);
    ::setenv("VELLUMO_PRODUCT_URL", "https://product.invalid/p", 1);
    app::NoWindowHost host;
    CommandHarness h(host);
    desktop::register_desktop_commands(h.table);
    const app::Reply r = h.call("check_for_updates");
    ASSERT_FALSE(r.is_error()) << r.value;
    EXPECT_EQ(r.value["latest_version"], " V2.5.1 ");
    ::setenv("VELLUMO_UPDATE_URL", (server.base() + "/missing").c_str(), 1);
    // The second call sees the changed variable, so the address is read on each call and not kept
    // from the first.
    EXPECT_EQ(h.call("check_for_updates").value, "Server returned error: 404 Not Found");

    // Inside the sandbox no request is made.
    ::setenv("FLATPAK_ID", "", 1);
    ::setenv("VELLUMO_UPDATE_URL", "https://127.0.0.1:9", 1);
    // A request to the address just set would come back as an error text. Instead the answer
    // repeats the running version as the latest and marks updates as managed elsewhere.
    EXPECT_EQ(h.call("check_for_updates").value.dump(), Json({{"current_version", "2.5.0"},
                                                              {"latest_version", "2.5.0"},
                                                              {"update_available", false},
                                                              {"download_url", ""},
                                                              {"notes", nullptr},
                                                              {"managed_externally", true},
                                                              {"is_linux", true},
                                                              {"via_repo", false}})
                                                            .dump());
    ::unsetenv("FLATPAK_ID");
}

// An 800 KB manifest nested 200,000 levels deep is refused as it is read.
TEST(UpdateCheck, DeeplyNestedManifestIsRefused) {
    // The text is well-formed JSON with a higher version and an https link, so its depth is the
    // one reason to refuse it.
    std::string deep = "{\"version\":\"9.0\",\"notes\":";
    deep += std::string(200000, '[') + std::string(200000, ']') + ",\"url\":\"https://a.invalid/\"}";
    const std::string error = failure_of([&] { desktop::update_info_from_manifest(deep, "2.5.0", {}); });
    EXPECT_EQ(error, "Unexpected update response: JSON nested deeper than 512 levels");
}
