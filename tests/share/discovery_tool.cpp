// Drives office discovery for the namespace test (mdns_namespace.sh):
//   share_discovery_tool publish NAME PORT OFFICE SERVER FP   (until stdin closes)
//   share_discovery_tool browse MS                            (JSON rows)
#include "discovery/discovery.hpp"
#include "protocol/wire_error.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <string>

using namespace vellumo::share;

// Runs one discovery action per process, prints the result on standard output and reports through
// the exit status: 0 for done, 1 for a WireError, 2 for arguments that fit neither action.
// Publishing blocks until its input ends, while browsing returns after one search.
int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    try {
        if (what == "publish" && argc == 7) {
            // Held in a local so that the publication lives until the loop below has ended.
            auto publication =
                publish_office_mdns(argv[2], static_cast<std::uint16_t>(std::stoi(argv[3])), argv[4], argv[5], argv[6]);
            // std::endl flushes, so a script reading a pipe gets the name while the process keeps
            // running.
            std::cout << publication->full_name() << std::endl;
            // The lines themselves are ignored; the loop only waits for the end of input.
            for (std::string line; std::getline(std::cin, line);) {
            }
            return 0;
        }
        if (what == "browse" && argc == 3) {
            nlohmann::json rows = nlohmann::json::array();
            for (const FoundOffice& f : browse_offices(std::chrono::milliseconds(std::stoi(argv[2]))))
                rows.push_back({{"instance", f.instance},
                                {"addresses", f.addresses},
                                {"office", f.office},
                                {"server", f.server},
                                {"fingerprint", f.fingerprint},
                                {"protocol", f.protocol},
                                {"port", f.port},
                                {"socket_addresses", found_office_addrs(f)}});
            std::cout << rows.dump() << std::endl;
            return 0;
        }
    } catch (const WireError& e) {
        // The refusal key is read only for the Refused kind and precedes the readable text.
        if (e.kind() == WireError::Kind::Refused) std::cout << e.refusal().key << " ";
        std::cout << fmt_wire_error(e) << std::endl;
        return 1;
    }
    std::cerr << "usage: share_discovery_tool publish NAME PORT OFFICE SERVER FP | browse MS\n";
    return 2;
}
