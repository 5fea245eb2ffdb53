// Office discovery's records: TXT reading, merging repeated resolutions, the order
// of the list and the socket addresses a client tries.
#include "discovery/discovery.hpp"
#include "protocol/wire_error.hpp"

#include <gtest/gtest.h>

namespace vellumo::share {
namespace {

// Checks how a resolved mDNS service turns into a FoundOffice, how several resolutions of one
// instance are merged, and which socket addresses come out for a client. The tests build a
// ResolvedService by hand with the helper here, pass it to found_office_from or merge_resolution
// and compare the fields, so they need no network. The last test calls the real browse and publish
// functions with no bus to reach.
ResolvedService service(std::string name, std::vector<std::string> addrs,
                        std::vector<std::pair<std::string, std::optional<std::string>>> txt = {},
                        std::uint16_t port = 7374) {
    return ResolvedService{std::move(name), std::move(addrs), port, std::move(txt)};
}

TEST(Discovery, TxtProtocolNumbers) {
    struct Row {
        std::string text;
        std::uint32_t expected;
    };
    // 4294967295 is the largest std::uint32_t and is kept, while one more gives 0 instead of
    // wrapping round. Text that is not a plain number gives 0 as well.
    for (const Row& r : std::vector<Row>{{"1", 1},
                                         {"+1", 1},
                                         {"4294967295", 4294967295u},
                                         {"4294967296", 0},
                                         {"1.0", 0},
                                         {"-1", 0},
                                         {"+", 0},
                                         {"", 0},
                                         {"1a", 0}})
        EXPECT_EQ(txt_protocol(r.text), r.expected) << r.text;
}

TEST(Discovery, RecordsFromResolutions) {
    // The service resolved without addresses, so the TXT entry addr supplies the only one. There
    // is no proto entry, hence protocol 0 below.
    const FoundOffice f = found_office_from(service(
        "Front desk._vellumo._tcp.local", {},
        {{"OFFICE", "Front"}, {"office", "second"}, {"srv", std::nullopt}, {"fp", "\xff"}, {"addr", "192.168.1.5"}}));
    EXPECT_EQ(f.instance, "Front desk");
    EXPECT_EQ(f.office, "Front") << "keys ignore case; the first counts";
    EXPECT_EQ(f.server, "");
    EXPECT_EQ(f.fingerprint, "") << "not UTF-8";
    EXPECT_EQ(f.protocol, 0u);
    EXPECT_EQ(f.addresses, std::vector<std::string>{"192.168.1.5"});
    // The TXT address repeats the resolved one and is listed once.
    EXPECT_EQ(found_office_from(service("a", {"10.0.0.2"}, {{"addr", "10.0.0.2"}})).addresses,
              std::vector<std::string>{"10.0.0.2"});
    // A host name in addr is not an IP address, so it is dropped.
    EXPECT_EQ(found_office_from(service("a", {}, {{"addr", "host.local"}})).addresses, std::vector<std::string>{});
}

TEST(Discovery, RepeatedResolutionsMergeAndTheListIsInInstanceOrder) {
    std::map<std::string, FoundOffice> found;
    merge_resolution(found, service("Zeta._vellumo._tcp.local", {"10.0.0.1", "10.0.0.2"}, {{"proto", "1"}}, 1));
    merge_resolution(found, service("Zeta._vellumo._tcp.local", {"10.0.0.2", "10.0.0.3"}, {{"proto", "2"}}, 2));
    merge_resolution(found, service("alpha._vellumo._tcp.local", {"fe80::1", "10.0.0.9"}));
    const auto list = sorted_offices(found);
    ASSERT_EQ(list.size(), 2u);
    // The order is by character code: the capital Z comes before the small a.
    EXPECT_EQ(list[0].instance, "Zeta");
    EXPECT_EQ(list[0].addresses, (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "10.0.0.1"}));
    EXPECT_EQ(list[0].protocol, 2u);
    EXPECT_EQ(list[0].port, 2);
    // The link-local fe80::1 is left out, because connecting to it would also need a network
    // interface.
    EXPECT_EQ(found_office_addrs(list[1]), std::vector<std::string>{"10.0.0.9:7374"});
    FoundOffice six = found_office_from(service("x", {"fe80::1", "2001:db8::1", "10.0.0.4"}));
    // IPv4 goes first although it was listed last, and IPv6 gets brackets to keep its colons apart
    // from the port.
    EXPECT_EQ(found_office_addrs(six), (std::vector<std::string>{"10.0.0.4:7374", "[2001:db8::1]:7374"}));
    six.addresses = {"fe80::1"};
    EXPECT_FALSE(found_office_first_addr(six));
}

TEST(Discovery, WithoutADaemonPublishingAndBrowsingSayWhy) {
    // A bus address where nothing listens: Avahi cannot be reached.
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vellumo-test-bus", 1);
    try {
        browse_offices(std::chrono::milliseconds(100));
        ADD_FAILURE() << "browsed without a daemon";
    } catch (const WireError& e) {
        // Finding the text at position 0 makes this a test of the prefix; what follows it may
        // vary.
        EXPECT_EQ(std::string(e.detail()).rfind("could not start mDNS: ", 0), 0u) << e.detail();
        // The window says that the search is not available, in its own language.
        EXPECT_EQ(e.kind(), WireError::Kind::Refused);
        EXPECT_EQ(e.refusal().key, "share.err.searchUnavailable");
    }
    EXPECT_THROW(publish_office_mdns("host", 7374, "O", "S", "fp"), WireError);
}

}  // namespace
}  // namespace vellumo::share
