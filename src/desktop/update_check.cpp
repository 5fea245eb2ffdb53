/*
 * Asks the update server for a JSON manifest over HTTPS and turns it into the answer the page
 * shows. fetch_update_manifest does the transfer with libcurl, collecting the body in memory up to
 * a fixed size, and sorts failures by how far the request got. update_info_from_manifest then
 * validates the JSON and compares versions; it uses no network, so it can be run on any text.
 * Under external management, managed_update_info gives an answer of the same shape without a
 * request. Failures are thrown as CommandError.
 */
#include "desktop/update_check.hpp"

#include "app/json.hpp"

#include "platform/format.hpp"
#include "platform/text.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace vellumo::desktop {

namespace {

using app::CommandError;
using app::Json;

constexpr const char* kDefaultServer = "https://vellumo.app";
constexpr const char* kDefaultProductPage = "https://vellumo.app";
// 1,048,576 bytes. A body of exactly this size is accepted; one byte more stops the transfer.
constexpr std::size_t kMaxManifest = 1 << 20;

std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string(fallback);
}

// Decodes one UTF-8 sequence at s[i] (valid text assumed); answers the code point
// and advances i.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, and the next line keeps its payload bits. For the no-break
    // space, bytes C2 A0, n is 2 and the payload 2, and the loop makes (2 << 6) | 0x20 = 0xA0.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    return cp;
}

// The White_Space property of Unicode.
bool unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Answers a view into `s`. Decoding whole code points matters because several Unicode spaces take
// two or three bytes, which a byte-wise trim would miss or cut apart.
std::string_view trim_unicode(std::string_view s) {
    // Leading.
    std::size_t i = 0;
    while (i < s.size()) {
        // Decoding advances a copy, so `i` stays at the start of the first character that isn't a
        // space.
        std::size_t j = i;
        if (!unicode_space(next_code_point(s, j))) break;
        i = j;
    }
    s.remove_prefix(i);
    // Trailing: walk forward, remembering where the last non-space ended.
    std::size_t end = 0;
    for (std::size_t k = 0; k < s.size();) {
        const char32_t cp = next_code_point(s, k);
        // `k` already stands past the character just read. For "1.2 " the last update leaves end
        // at 3, and the final space is cut; text of spaces alone leaves end at 0.
        if (!unicode_space(cp)) end = k;
    }
    return s.substr(0, end);
}

// Reads the leading digits of each dot-separated piece: "v1.4-beta.2" splits into "1", "4-beta"
// and "2" and gives {1, 4, 2}. A piece that doesn't begin with a digit gives 0, so the result has
// at least one number even for empty text.
std::vector<std::uint64_t> version_numbers(std::string_view text) {
    // This named string has to stay alive, because `s` and every piece below are views into it.
    const std::string valid = platform::lossy_utf8(text);
    std::string_view s = trim_unicode(valid);
    while (!s.empty() && (s.front() == 'v' || s.front() == 'V')) s.remove_prefix(1);
    std::vector<std::uint64_t> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t dot = s.find('.', at);
        const std::string_view piece = s.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        std::uint64_t v = 0;
        bool overflow = false;
        for (char c : piece) {
            if (c < '0' || c > '9') break;
            const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
            // Tested before multiplying, since unsigned arithmetic would wrap silently. With v at
            // 1844674407370955161 a next digit of 5 still fits, being exactly UINT64_MAX, while 6
            // does not.
            if (v > (UINT64_MAX - d) / 10) {
                overflow = true;
                break;
            }
            v = v * 10 + d;
        }
        // A number too large for 64 bits counts as 0, so an absurd piece can't make a version look
        // newer.
        out.push_back(overflow ? 0 : v);
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    return out;
}

bool is_https(const std::string& url) {
    if (url.size() <= 8) return false;
    std::string head = url.substr(0, 8);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "https://";
}

// libcurl's global set-up should run once before any handle is made, and checks may come from
// several pool threads at the same time; call_once makes the others wait for the first.
void curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets unique_ptr release the handle on each way out of fetch_update_manifest, its many throws
// included.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Body {
    std::string data;
    bool too_large = false;
};

// libcurl calls this for each chunk received, with `user` being the Body given as
// CURLOPT_WRITEDATA. Returning a count other than the one offered makes libcurl abort the transfer
// with a write error; the flag records that size was the cause.
std::size_t collect(char* ptr, std::size_t size, std::size_t n, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t bytes = size * n;
    if (body->data.size() + bytes > kMaxManifest) {
        body->too_large = true;
        return 0;
    }
    body->data.append(ptr, bytes);
    return bytes;
}

}  // namespace

// A variable that is set but empty counts as unset. Without a certificate file named, libcurl's
// default certificates stay in use.
UpdateSettings update_settings() {
    UpdateSettings s;
    s.server = env_or("VELLUMO_UPDATE_URL", kDefaultServer);
    s.product_page = env_or("VELLUMO_PRODUCT_URL", kDefaultProductPage);
    if (const char* ca = std::getenv("VELLUMO_UPDATE_CA"); ca && *ca) s.extra_ca_file = ca;
    return s;
}

bool compare_versions(std::string_view current, std::string_view latest) {
    const auto a = version_numbers(current), b = version_numbers(latest);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return b[i] > a[i];
    return b.size() > a.size();
}

std::string reason_phrase(long status) {
    static const std::pair<long, const char*> phrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {208, "Already Reported"},
        {226, "IM Used"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    // A linear search is enough, as this runs only when a server answered with an error status.
    for (const auto& [code, text] : phrases)
        if (code == status) return text;
    return "<unknown status code>";
}

app::Json update_info_from_manifest(std::string_view body, std::string_view current, const UpdateSettings& settings) {
    Json manifest;
    try {
        manifest = app::parse_json(body);
    } catch (const app::JsonError& e) {
        throw CommandError(vellumo::format("Unexpected update response: {}", e.what()));
    }
    // Looked at before any member: valid JSON may also be an array or a bare value, and both get
    // the same message as a missing version.
    if (!manifest.is_object()) throw CommandError("Update manifest is missing a version.");
    const auto version = manifest.find("version");
    if (version == manifest.end() || !version->is_string()) throw CommandError("Update manifest is missing a version.");
    const std::string latest = version->get<std::string>();
    // The product page stands unless the manifest offers an acceptable link; a bad link is ignored
    // and doesn't fail the check.
    std::string url = settings.product_page;
    // Only an https link is offered: the dialog hands it to the system to open.
    if (auto u = manifest.find("url"); u != manifest.end() && u->is_string() && is_https(u->get<std::string>()))
        url = u->get<std::string>();
    // Notes are optional: absent or not a string, they become null instead of an error.
    Json notes = nullptr;
    if (auto n = manifest.find("notes"); n != manifest.end() && n->is_string()) notes = *n;
    return {{"current_version", std::string(current)},
            {"latest_version", latest},
            {"update_available", compare_versions(current, latest)},
            {"download_url", url},
            {"notes", notes},
            {"managed_externally", false},
            {"is_linux", true},
            {"via_repo", false}};
}

// Reports the running version as the latest too, so the page sees no update and has no link to
// offer.
app::Json managed_update_info(std::string_view current) {
    return {{"current_version", std::string(current)},
            {"latest_version", std::string(current)},
            {"update_available", false},
            {"download_url", ""},
            {"notes", nullptr},
            {"managed_externally", true},
            {"is_linux", true},
            {"via_repo", false}};
}

app::Json fetch_update_manifest(std::string_view current, const UpdateSettings& settings) {
    curl_once();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw CommandError("Failed to create HTTP client: the HTTP library could not start");

    std::string server = settings.server;
    while (!server.empty() && server.back() == '/') server.pop_back();
    const std::string url = server + "/vellumo/latest.json";
    const std::string agent = vellumo::format("Vellumo/{}", current);
    char error[CURL_ERROR_SIZE] = {};
    Body body;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // Limits the whole transfer, not only the connection. curl_easy_setopt is variadic and reads a
    // long here, hence the cast.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.limit.count()));
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A server setting with another scheme fails before any connection, leaving the status at 0.
    // Redirects aren't followed either, so a 301 ends up as a server error below.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    if (settings.extra_ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, settings.extra_ca_file->c_str());

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    // Read even after a failed transfer: 0 means no response arrived, while another value shows
    // that the server did answer.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The buffer starts empty and libcurl fills it with details when it has them; otherwise the
    // general text for the result code is used.
    const std::string why = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
    if (status == 0) throw CommandError(vellumo::format("Failed to check for updates: {}", why));
    // The status is judged before the body, so an error page that is too large is still reported
    // by its status, for example as 404 Not Found.
    if (status < 200 || status > 299)
        throw CommandError(vellumo::format("Server returned error: {} {}", status, reason_phrase(status)));
    // Must come before the check of `rc`: an oversized body also ends in a write error, and the
    // general message would hide the real reason.
    if (body.too_large) throw CommandError("Failed to read response: the manifest is larger than 1 MiB");
    if (rc != CURLE_OK) throw CommandError(vellumo::format("Failed to read response: {}", why));
    return update_info_from_manifest(body.data, current, settings);
}

}  // namespace vellumo::desktop
