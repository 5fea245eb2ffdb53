#include "desktop/default_app.hpp"

#include "desktop/theme.hpp"
#include "platform/format.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <chrono>

namespace vellumo::desktop {

namespace {

constexpr std::chrono::seconds kXdgMimeLimit{10};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    // "vellumo" is ASCII, and no other letter lower-cases into one of its letters.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

app::Json status_json(const DefaultAppStatus& s) {
    return {{"kind", s.kind},
            {"isDefault", s.is_default ? app::Json(*s.is_default) : app::Json(nullptr)},
            {"canSet", s.can_set}};
}

DefaultAppStatus unknown_status() {
    return {"other", std::nullopt, false};
}

DefaultAppStatus status_from_reg_query(const platform::ProgramResult& reg) {
    DefaultAppStatus s{"windows", std::nullopt, false};
    if (!reg.started) return s;
    if (reg.exit_code != 0) {
        s.is_default = false;
        return s;
    }
    const std::string out = platform::lossy_utf8(reg.out);
    std::size_t at = 0;
    while (at <= out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string_view line = trim(std::string_view(out).substr(at, end - at));
        at = end + 1;
        if (!line.starts_with("ProgId")) continue;
        std::vector<std::string_view> words;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && is_space(line[i])) ++i;
            const std::size_t start = i;
            while (i < line.size() && !is_space(line[i])) ++i;
            if (i > start) words.push_back(line.substr(start, i - start));
        }
        if (words.size() >= 3) s.is_default = ascii_lower(words[2]).find("vellumo") != std::string::npos;
        return s;
    }
    return s;
}

DefaultAppStatus status_from_xdg_mime(const platform::ProgramResult& query) {
    DefaultAppStatus s{"linux", std::nullopt, true};
    if (!query.started || query.timed_out || query.exit_code != 0) return s;
    s.is_default = trim(query.out) == kDesktopFile;
    return s;
}

DefaultAppStatus query_default_pdf_app() {
    if (running_in_flatpak()) return {"flatpak", std::nullopt, false};
    return status_from_xdg_mime(
        platform::run_program({"xdg-mime", "query", "default", "application/pdf"}, kXdgMimeLimit));
}

std::string make_default_pdf_app() {
    if (running_in_flatpak())
        throw app::CommandError("The default PDF app cannot be changed from inside the Flatpak sandbox");
    const auto r = platform::run_program({"xdg-mime", "default", kDesktopFile, "application/pdf"}, kXdgMimeLimit);
    if (!r.started) throw app::CommandError(vellumo::format("Could not set the default PDF app: {}", r.start_error));
    if (r.timed_out) throw app::CommandError("Could not set the default PDF app: xdg-mime did not finish");
    if (r.exit_code != 0) {
        const std::string why(trim(platform::lossy_utf8(r.err)));
        throw app::CommandError(
            vellumo::format("Could not set the default PDF app: {}",
                            why.empty() ? vellumo::format("xdg-mime ended with {}", r.exit_code) : why));
    }
    return "done";
}

}  // namespace vellumo::desktop
