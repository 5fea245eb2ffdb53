// A host on 127.0.0.1 (or the --bind address) for the independent Python client: an office with the
// person "alice" (password "correct horse"), a library with one PDF and N paired
// computers made up front. It prints {"port", "fingerprint", "tokens"} as one JSON
// line and then answers lines on its standard input:
//   window  -> {"code": "ABCD-EFGH"}     (a new pairing window)
//   notice  -> {"high": n}               (an office_changed notice)
//   peers   -> {"peers": n}              (rows of the hosting status)
//   quit
// Usage: share_host_tool FOLDER [--devices N] [--stall-ms MS] [--handshake-ms MS]
//        [--frame-budget-mb MB] [--computer-budget-mb MB] [--bind ADDRESS]
#include "host/host_server.hpp"
#include "office/people.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using namespace vellumo::share;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: share_host_tool FOLDER [--devices N] [--stall-ms MS]\n";
        return 2;
    }
    const fs::path root = argv[1];
    int devices = 0;
    std::string bind_to = "127.0.0.1";
    HostOptions options{"hostbox"};
    options.handshake_timeout = std::chrono::milliseconds(5000);
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--devices") devices = std::stoi(argv[i + 1]);
        if (flag == "--stall-ms") options.stalled_frame_timeout = std::chrono::milliseconds(std::stoi(argv[i + 1]));
        if (flag == "--handshake-ms") options.handshake_timeout = std::chrono::milliseconds(std::stoi(argv[i + 1]));
        if (flag == "--frame-budget-mb") options.frame_budget = std::stoul(argv[i + 1]) << 20;
        if (flag == "--computer-budget-mb") options.frame_budget_per_computer = std::stoul(argv[i + 1]) << 20;
        if (flag == "--bind") bind_to = argv[i + 1];
        if (flag == "--end-lines-ms") options.end_lines_every = std::chrono::milliseconds(std::stoi(argv[i + 1]));
    }
    fs::create_directories(root / "library");
    std::ofstream(root / "library" / "a.pdf") << "%PDF-1.4\n%%EOF\n";
    BookStore store = BookStore::load(root / "office");
    add_person(store, "alice", "Alice", Role::Editor, hash_new_password("correct horse"));
    auto engine = std::make_shared<Engine>(std::move(store), "hostbox");
    if (auto e = engine->set_library_folder(root / "library")) {
        std::cerr << e->message << "\n";
        return 1;
    }
    nlohmann::json tokens = nlohmann::json::array();
    for (int i = 0; i < devices; ++i)
        tokens.push_back(engine->register_paired_device(std::nullopt, "pc" + std::to_string(i)));
    const HostIdentity identity = load_or_create_identity(root / "office");
    auto server = HostServer::start(Listener::bind(bind_to, 0), engine, identity, options);
    std::cout
        << nlohmann::json{{"port", server->port()}, {"fingerprint", identity.fingerprint}, {"tokens", tokens}}.dump()
        << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "window") {
            std::cout << nlohmann::json{{"code", server->start_pairing_window()}}.dump() << std::endl;
        } else if (line == "notice") {
            engine->push_notice(What{What::Kind::OfficeChanged});
            std::cout << nlohmann::json{{"high", engine->news_counter()}}.dump() << std::endl;
        } else if (line == "peers") {
            std::cout << nlohmann::json{{"peers", server->connected_computers().size()}}.dump() << std::endl;
        } else if (line == "quit") {
            break;
        }
    }
    server->stop();
    return 0;
}
