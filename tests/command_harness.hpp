// Runs commands of one module through the real dispatcher, the way the window
// does, and waits for their replies.
#pragma once

#include "app/context.hpp"
#include "app/dispatcher.hpp"
#include "app/host.hpp"
#include "app/runtime.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace vellumo::testing {

struct CommandHarness {
    CommandHarness() : host(no_window) {}
    explicit CommandHarness(app::Host& h) : host(h) {}
    app::NoWindowHost no_window;
    app::Host& host;
    app::Runtime runtime{2, 4};
    app::CallContext context{host, runtime};
    app::CommandTable table;

    app::Reply call(const std::string& name, const app::Json& args = app::Json::object()) {
        return call_raw(name, args.dump());
    }
    app::Reply call_raw(const std::string& name, const std::string& json) {
        auto reply = try_call(name, json);
        if (!reply) throw std::logic_error("no such command: " + name);
        return std::move(*reply);
    }
    // The arguments as the page's client frames them: JSON whose byte arrays are
    // {"$bytes":[offset,length]} references into `parts`, sent after it.
    app::Reply call_framed(const std::string& name, const app::Json& args, const std::string& parts) {
        const std::string json = args.dump();
        const auto n = static_cast<std::uint32_t>(json.size());
        std::string body{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                         static_cast<char>(n)};
        body += json;
        body += parts;
        auto reply = try_call(name, app::Payload{app::Payload::Kind::JsonWithBinary, std::move(body)});
        if (!reply) throw std::logic_error("no such command: " + name);
        return std::move(*reply);
    }
    // None when the name is not a command of the table.
    std::optional<app::Reply> try_call(const std::string& name, const std::string& json = "{}") {
        return try_call(name, app::Payload::json(json));
    }
    std::optional<app::Reply> try_call(const std::string& name, app::Payload payload) {
        auto promise = std::make_shared<std::promise<app::Reply>>();
        auto future = promise->get_future();
        if (!app::dispatch_command(table, app::Request{name, std::move(payload)}, context,
                                   [promise](app::Reply r) { promise->set_value(std::move(r)); }))
            return std::nullopt;
        app::Reply reply = future.get();
        // An answer written as text is read back, so tests see its value.
        if (reply.text) reply.value = app::Json::parse(*reply.text);
        return reply;
    }
};

// A fresh empty folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ =
            std::filesystem::temp_directory_path() / ("vellumo-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Standard output of a shell command.
inline std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

inline std::string quoted(const std::filesystem::path& p) {
    std::string s = "'";
    for (char c : p.string()) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

}  // namespace vellumo::testing
