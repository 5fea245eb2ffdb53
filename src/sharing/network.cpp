#include "sharing/network.hpp"

namespace vellumo::sharing {

namespace {

// No host server, discovery or client connection in this build: every network
// step fails as a connection that cannot be made.
class NoNetwork final : public Network {
public:
    std::unique_ptr<HostServer> start_server(std::shared_ptr<share::Engine>, const std::filesystem::path&,
                                             const std::string&, std::uint16_t) override {
        throw unavailable();
    }
    std::unique_ptr<Publication> publish(HostServer&, share::Engine&, const std::string&) override {
        throw unavailable();
    }
    std::vector<FoundOffice> browse(std::chrono::milliseconds) override { throw unavailable(); }
    share::PairedHost pair(const std::vector<std::string>&, const std::string&, const std::string&,
                           const ReplacedToken&) override {
        throw unavailable();
    }
    SignedIn sign_in(const std::vector<std::string>&, const share::PairedHost&, const std::string&,
                     const std::string&) override {
        throw unavailable();
    }

private:
    static share::WireError unavailable() {
        return share::WireError::protocol("office networking is not available in this build");
    }
};

}  // namespace

std::shared_ptr<Network> make_network() { return std::make_shared<NoNetwork>(); }

}  // namespace vellumo::sharing
