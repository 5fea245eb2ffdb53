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
//
//   vellumo-invoke --script FILE
//
// runs the commands of FILE in order in one process (so commands that keep
// state between calls, such as the mark-editing session, can be driven), one a
// line: NAME JSON-ARGS or NAME @FILE, optionally followed by --bytes KEY=FILE
// and --out FILE as above. Blank lines and lines starting with # are skipped.
// The text $LAST inside a line's arguments stands for the latest answer that
// was a JSON string (a session identifier, say), so one opening serves the
// lines after it. Each answer is
// printed as above, errors too, but on standard output as "error: TEXT" so
// the answers stay in order; the exit code is 1 when any command failed.
// FILE "-" reads the lines from standard input as they come, and window events
// are printed among the answers as "event: NAME PAYLOAD" (another program can
// then drive one running back end, the office sharing tests do).
#include "app/context.hpp"
#include "app/dispatcher.hpp"
#include "app/host.hpp"
#include "app/json.hpp"
#include "app/runtime.hpp"
#include "platform/files.hpp"

#include "marks/mark_session.hpp"
#include "pdf/outline.hpp"
#include "tools/thumbnails.hpp"
#include "sharing/sharing.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <iostream>
#include <regex>
#include <sstream>

using namespace vellumo;

namespace {

// Read straight into the text (a large argument file is not held twice).
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::system_error(errno, std::generic_category(), path);
    std::string text;
    in.seekg(0, std::ios::end);
    if (const auto size = in.tellg(); size > 0) text.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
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
    std::cerr << "usage: vellumo-invoke NAME [JSON-ARGS] [--bytes KEY=FILE]... [--raw FILE] [--out FILE]\n"
                 "       vellumo-invoke --script FILE\n";
    return 2;
}

// A request body whose files are mapped, not read: the JSON header ends on a
// page boundary and each file is mapped at one of its own, so a command reads
// a large document from the disk only where it looks (as the window's back end
// reads a document it already holds, without a copy of its own).
class MappedBody {
public:
    ~MappedBody() {
        if (base_ != MAP_FAILED) ::munmap(base_, size_);
    }

    // The body, or none when a file cannot be mapped (not a regular file, say).
    static std::shared_ptr<MappedBody> make(app::Json object,
                                            const std::vector<std::pair<std::string, std::string>>& byte_args) {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const auto whole_pages = [page](std::size_t n) { return (n + page - 1) / page * page; };
        std::vector<std::pair<platform::Fd, std::size_t>> files;
        std::size_t parts = 0, end = 0;
        for (const auto& [key, file] : byte_args) {
            platform::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
            struct stat st {};
            if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
            const auto length = static_cast<std::size_t>(st.st_size);
            object[key] = {{"$bytes", {parts, length}}};
            end = parts + length;
            parts += whole_pages(length);
            files.emplace_back(std::move(fd), length);
        }
        const std::string text = object.dump();
        const std::size_t head = whole_pages(4 + text.size());
        auto body = std::shared_ptr<MappedBody>(new MappedBody(head + parts));
        if (body->base_ == MAP_FAILED) return nullptr;
        char* const binary = static_cast<char*>(body->base_) + head;
        char* const start = binary - 4 - text.size();
        const auto n = static_cast<std::uint32_t>(text.size());
        const char length[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                                static_cast<char>(n)};
        std::memcpy(start, length, 4);
        std::memcpy(start + 4, text.data(), text.size());
        std::size_t at = 0;
        for (const auto& [fd, length] : files) {
            if (length > 0 &&
                ::mmap(binary + at, length, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd.get(), 0) == MAP_FAILED)
                return nullptr;
            at += whole_pages(length);
        }
        body->text_ = std::string_view(start, static_cast<std::size_t>(binary + end - start));
        return body;
    }

    std::string_view text() const { return text_; }

private:
    explicit MappedBody(std::size_t size)
        : base_(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)), size_(size) {}

    void* base_;
    std::size_t size_;
    std::string_view text_;
};

app::Payload make_payload(std::string json_args, const std::string& raw_file,
                          const std::vector<std::pair<std::string, std::string>>& byte_args) {
    if (!raw_file.empty()) return app::Payload::raw(read_text(raw_file));
    if (byte_args.empty()) return app::Payload::json(std::move(json_args));
    app::Json object = app::parse_json(json_args);
    if (auto mapped = MappedBody::make(object, byte_args)) {
        app::Payload payload{app::Payload::Kind::JsonWithBinary, {}};
        payload.view = mapped->text();
        payload.owner = std::move(mapped);
        return payload;
    }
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
    return app::Payload{app::Payload::Kind::JsonWithBinary, std::move(body)};
}

std::optional<app::Reply> invoke(app::CallContext& context, const std::string& name, app::Payload payload) {
    auto sink = std::make_shared<std::promise<app::Reply>>();
    auto future = sink->get_future();
    const bool known = app::dispatch_command(app::command_table(), app::Request{name, std::move(payload)}, context,
                                             [sink](app::Reply r) { sink->set_value(std::move(r)); });
    if (!known) return std::nullopt;
    return future.get();
}

void write_out(const std::string& out_file, const app::Bytes& bytes) {
    if (out_file.empty()) return;
    std::ofstream(out_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Prints the reply; false for an error.
bool print(app::Reply reply, const std::string& out_file, std::ostream& errors, const char* error_prefix) {
    using Kind = app::Reply::Kind;
    switch (reply.kind) {
    case Kind::Error:
        errors << error_prefix << (reply.value.is_string() ? reply.value.get<std::string>() : reply.value.dump())
               << "\n";
        return false;
    case Kind::Json:
        if (reply.text) {
            std::cout << *reply.text << "\n";
            return true;
        }
        if (!reply.bytes.empty()) write_out(out_file, reply.bytes);
        replace_byte_refs(reply.value);
        std::cout << reply.value.dump(-1, ' ', false, app::Json::error_handler_t::replace) << "\n";
        return true;
    case Kind::Binary:
    case Kind::ByteArray:
        write_out(out_file, reply.bytes);
        std::cout << (reply.kind == Kind::Binary ? "binary reply: " : "byte array: ") << reply.bytes.size()
                  << " bytes\n";
        return true;
    }
    return true;
}

// Standard output is shared by the answers and the events of other threads.
std::mutex out_mutex;

// Prints window events among the script's answers.
class ScriptHost final : public app::Host {
public:
    void emit(std::string_view event, const app::Json& payload) override {
        std::lock_guard lock(out_mutex);
        std::cout << "event: " << event << " " << payload.dump() << std::endl;
    }
    void present_main_window() override {}
};

int run_script(app::CallContext& context, const std::string& file) {
    std::istringstream text(file == "-" ? std::string() : read_text(file));
    std::istream& lines = file == "-" ? std::cin : static_cast<std::istream&>(text);
    std::string line;
    std::optional<std::string> last;
    bool ok = true;
    static const std::regex trailing(R"(\s+--(out|bytes)\s+(\S+)\s*$)");
    while (std::getline(lines, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const auto space = line.find_first_of(" \t");
        const std::string name = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        std::string out_file;
        std::vector<std::pair<std::string, std::string>> byte_args;
        std::smatch m;
        while (std::regex_search(rest, m, trailing)) {
            if (m[1] == "out") {
                out_file = m[2];
            } else {
                const std::string kv = m[2];
                const auto eq = kv.find('=');
                if (eq == std::string::npos) throw std::runtime_error("--bytes needs KEY=FILE: " + line);
                byte_args.emplace(byte_args.begin(), kv.substr(0, eq), kv.substr(eq + 1));
            }
            rest = rest.substr(0, static_cast<std::size_t>(m.position(0)));
        }
        const auto start = rest.find_first_not_of(" \t");
        rest = start == std::string::npos ? std::string("{}") : rest.substr(start);
        std::string json_args = rest.size() > 1 && rest[0] == '@' ? read_text(rest.substr(1)) : rest;
        if (last) {
            for (auto at = json_args.find("$LAST"); at != std::string::npos; at = json_args.find("$LAST", at + last->size()))
                json_args.replace(at, 5, *last);
        }
        auto reply = invoke(context, name, make_payload(std::move(json_args), {}, byte_args));
        std::lock_guard lock(out_mutex);
        if (!reply) {
            std::cout << "error: " << app::command_not_found(name) << std::endl;
            ok = false;
            continue;
        }
        if (reply->kind == app::Reply::Kind::Json && reply->value.is_string()) last = reply->value.get<std::string>();
        ok = print(std::move(*reply), out_file, std::cout, "error: ") && ok;
        std::cout.flush();
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 2) return usage();
    ScriptHost script_host;
    app::NoWindowHost no_window;
    app::Host& host = std::string(argv[1]) == "--script" ? static_cast<app::Host&>(script_host) : no_window;
    app::CallContext context(host, app::Runtime::shared());
    context.manage(std::make_shared<marks::MarkSession>());
    context.manage(std::make_shared<pdf::OutlineReaders>());
    context.manage(std::make_shared<tools::ThumbnailSources>());
    // The sharing state's threads send no event once the host is gone.
    struct Detach {
        std::shared_ptr<sharing::EventSender> events;
        ~Detach() { events->detach(); }
    } events{std::make_shared<sharing::EventSender>(&host)};
    context.manage(sharing::make_sharing(events.events));
    if (std::string(argv[1]) == "--script") {
        if (argc != 3) return usage();
        return run_script(context, argv[2]);
    }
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
    auto reply = invoke(context, name, make_payload(std::move(json_args), raw_file, byte_args));
    if (!reply) {
        std::cerr << app::command_not_found(name) << "\n";
        return 1;
    }
    return print(std::move(*reply), out_file, std::cerr, "") ? 0 : 1;
} catch (const std::exception& e) {
    std::cerr << "vellumo-invoke: " << e.what() << "\n";
    return 2;
}
