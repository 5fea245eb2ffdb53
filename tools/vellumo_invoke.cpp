// Runs one command through the dispatcher without a window and prints its reply.
//
//   vellumo-invoke NAME [JSON-ARGS] [--bytes KEY=FILE]... [--raw FILE] [--out FILE]
//
// JSON-ARGS is the argument object ("{}" when left out; "@FILE" reads it from a
// file). --bytes sends the file's bytes as the byte-array argument KEY, the way the
// page sends a Uint8Array. --raw sends the file as a bytes payload instead of an
// object. --out writes a binary or byte-array reply to FILE.
//
// Prints a JSON reply as JSON (byte arrays inside it as "<N bytes>"), a binary or
// byte-array reply as "binary reply: N bytes" / "byte array: N bytes", and an
// error as its text on standard error with exit code 1. Unknown names answer
// "Command {} not found" the same way.
#include "app/context.hpp"
#include "app/dispatcher.hpp"
#include "app/host.hpp"
#include "app/json.hpp"
#include "app/runtime.hpp"
#include "platform/files.hpp"

#include <fstream>
#include <future>
#include <iostream>

using namespace vellumo;

namespace {

std::string read_text(const std::string& path) {
    auto b = platform::read_whole_file(path);
    return std::string(b.begin(), b.end());
}

// Byte arrays nested in a JSON reply print as their size.
void replace_byte_refs(app::Json& v) {
    if (v.is_object()) {
        auto ref = v.find("$bytes");
        if (v.size() == 1 && ref != v.end() && ref->is_array() && ref->size() == 2) {
            v = "<" + std::to_string((*ref)[1].get<std::uint64_t>()) + " bytes>";
            return;
        }
        for (auto& [k, e] : v.items()) replace_byte_refs(e);
    } else if (v.is_array()) {
        for (auto& e : v) replace_byte_refs(e);
    }
}

int usage() {
    std::cerr << "usage: vellumo-invoke NAME [JSON-ARGS] [--bytes KEY=FILE]... [--raw FILE] [--out FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 2) return usage();
    std::string name = argv[1];
    std::string json_args = "{}";
    std::string out_file, raw_file;
    std::vector<std::pair<std::string, std::string>> byte_args;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--bytes" && i + 1 < argc) {
            std::string kv = argv[++i];
            auto eq = kv.find('=');
            if (eq == std::string::npos) return usage();
            byte_args.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (a == "--raw" && i + 1 < argc) {
            raw_file = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out_file = argv[++i];
        } else if (i == 2) {
            json_args = a.size() > 1 && a[0] == '@' ? read_text(a.substr(1)) : a;
        } else {
            return usage();
        }
    }

    app::Payload payload;
    if (!raw_file.empty()) {
        payload = app::Payload::raw(read_text(raw_file));
    } else if (byte_args.empty()) {
        payload = app::Payload::json(json_args);
    } else {
        app::Json object = app::parse_json(json_args);
        std::string parts;
        for (const auto& [key, file] : byte_args) {
            std::string data = read_text(file);
            object[key] = {{"$bytes", {parts.size(), data.size()}}};
            parts += data;
        }
        const std::string text = object.dump();
        std::string body;
        const auto n = static_cast<std::uint32_t>(text.size());
        body += static_cast<char>(n >> 24);
        body += static_cast<char>(n >> 16);
        body += static_cast<char>(n >> 8);
        body += static_cast<char>(n);
        body += text;
        body += parts;
        payload = app::Payload{app::Payload::Kind::JsonWithBinary, std::move(body)};
    }

    app::NoWindowHost host;
    app::CallContext context(host, app::Runtime::shared());
    std::promise<app::Reply> promise;
    auto future = promise.get_future();
    auto sink = std::make_shared<std::promise<app::Reply>>(std::move(promise));
    const bool known = app::dispatch_command(app::command_table(), app::Request{name, std::move(payload)}, context,
                                             [sink](app::Reply r) { sink->set_value(std::move(r)); });
    if (!known) {
        std::cerr << app::command_not_found(name) << "\n";
        return 1;
    }
    app::Reply reply = future.get();
    using Kind = app::Reply::Kind;
    switch (reply.kind) {
    case Kind::Error:
        std::cerr << (reply.value.is_string() ? reply.value.get<std::string>() : reply.value.dump()) << "\n";
        return 1;
    case Kind::Json:
        if (!out_file.empty() && !reply.bytes.empty()) {
            std::ofstream(out_file, std::ios::binary)
                .write(reinterpret_cast<const char*>(reply.bytes.data()), static_cast<std::streamsize>(reply.bytes.size()));
        }
        replace_byte_refs(reply.value);
        std::cout << reply.value.dump(-1, ' ', false, app::Json::error_handler_t::replace) << "\n";
        return 0;
    case Kind::Binary:
    case Kind::ByteArray:
        if (!out_file.empty())
            std::ofstream(out_file, std::ios::binary)
                .write(reinterpret_cast<const char*>(reply.bytes.data()), static_cast<std::streamsize>(reply.bytes.size()));
        std::cout << (reply.kind == Kind::Binary ? "binary reply: " : "byte array: ") << reply.bytes.size()
                  << " bytes\n";
        return 0;
    }
    return 0;
} catch (const std::exception& e) {
    std::cerr << "vellumo-invoke: " << e.what() << "\n";
    return 2;
}
