// Stand-ins for the network under the sharing service: a host server, an office
// link whose calls can be held until the link is shut down, and a network whose
// steps a test sets (the window host that records its events: recording_host.hpp).
#pragma once

#include "recording_host.hpp"
#include "sharing/sharing.hpp"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vellumo::testing {

// The error of a dropped connection: a message key with the host filled in as its parameter, and
// the same message in plain English beside it. FakeLink::call returns it as a value and does not
// throw it.
inline share::CommandError lost_error(const std::string& host) {
    return share::CommandError{share::CommandError::Kind::Internal,
                               share::said_with_str(share::said("share.err.connectionLost"), "host", host),
                               "The connection to " + host + " was lost",
                               {}};
}

// One mutex guards the flags and counters, and one condition variable serves calls, polls and the
// test, so each waiter rechecks its own condition when woken. A call held on one thread and a poll
// waiting on another are both ended by a single shut_down.
class FakeLink final : public sharing::OfficeLink {
public:
    // Read under the mutex but set without it, so a test changes it only while no call is running.
    // The role differs from the Editor that FakeNetwork::sign_in hands out, which shows which of
    // the two answers was used.
    share::Actor actor{5, "Ann", share::Role::Reviewer, false};

    // Calls wait until the link is shut down (a reply that never comes).
    void hold_calls() {
        std::lock_guard lock(mutex_);
        hold_ = true;
    }
    // The next call fails on the wire (the link breaks).
    void break_calls() {
        std::lock_guard lock(mutex_);
        break_ = true;
    }

    std::variant<share::Response, share::CommandError> call(const share::Command& command) override {
        std::unique_lock lock(mutex_);
        ++calls_;
        // broken_ stays set, so the calls after this one fail as well.
        if (break_) broken_ = true;
        if (hold_) {
            waiting_ = true;
            changed_.notify_all();
            // Waiting releases the mutex, so shut_down can get in and end the wait. The held call
            // then finds shut_ set and returns the lost error below.
            changed_.wait(lock, [&] { return shut_; });
        }
        if (shut_ || broken_) {
            broken_ = true;
            return lost_error("host");
        }
        if (std::holds_alternative<share::cmd::Whoami>(command)) return share::resp::Whoami{actor};
        return share::resp::Done{};
    }
    std::optional<std::uint64_t> poll_news(std::chrono::milliseconds wait) override {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [&] { return shut_ || fail_polls_ || pushed_ > high_; });
        // Checked before the news, so a number pushed just before the shutdown is not delivered.
        // Unlike a failed call, this leaves broken_ as it was.
        if (shut_ || fail_polls_) throw std::runtime_error("the host closed the connection");
        // Pushes between two polls merge: after 3 and then 5, one poll returns 5 and the next
        // waits out its time and returns nullopt. A number not above high_ is no news.
        if (pushed_ > high_) return high_ = pushed_;
        return std::nullopt;
    }
    bool broken() const override {
        std::lock_guard lock(mutex_);
        return broken_;
    }
    void shut_down() override {
        std::lock_guard lock(mutex_);
        shut_ = true;
        changed_.notify_all();
    }

    void push_news(std::uint64_t high) {
        std::lock_guard lock(mutex_);
        pushed_ = high;
        changed_.notify_all();
    }
    void fail() {
        std::lock_guard lock(mutex_);
        fail_polls_ = true;
        changed_.notify_all();
    }
    // Returns once a held call has reached its wait, so hold_calls must come before that call or
    // this blocks. waiting_ is not cleared again.
    void wait_until_calling() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_; });
    }
    bool is_shut() const {
        std::lock_guard lock(mutex_);
        return shut_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool shut_ = false, broken_ = false, waiting_ = false, hold_ = false, break_ = false, fail_polls_ = false;
    int calls_ = 0;
    // The last number pushed, and the last one poll_news handed out.
    std::uint64_t pushed_ = 0, high_ = 0;
};

class FakeServer final : public sharing::HostServer {
public:
    explicit FakeServer(std::uint16_t port) : port_(port) {}
    std::string fingerprint() const override { return std::string(64, 'a'); }
    std::uint16_t port() const override { return port_; }
    std::string start_pairing_window() override {
        std::lock_guard lock(mutex_);
        opened_ = std::chrono::steady_clock::now();
        return "ABCD-EFGH";
    }
    void end_pairing_window() override {
        std::lock_guard lock(mutex_);
        opened_.reset();
    }
    // The result is a steady_clock duration, not a count of seconds: a window opened 10 s ago
    // gives 290 s. Before the first window, or after one was ended, it is nullopt.
    std::optional<std::chrono::steady_clock::duration> pairing_seconds_left() const override {
        std::lock_guard lock(mutex_);
        if (!opened_) return std::nullopt;
        return std::chrono::seconds(300) - (std::chrono::steady_clock::now() - *opened_);
    }
    // One computer with an address and one without, so both states of the optional field are
    // covered.
    std::vector<share::ConnectedPeer> connected_computers() const override {
        return {{"bob", "laptop", "192.0.2.9:5000"}, {"Ann", "desk", std::nullopt}};
    }

private:
    std::uint16_t port_;
    mutable std::mutex mutex_;
    std::optional<std::chrono::steady_clock::time_point> opened_;
};

class FakeNetwork final : public sharing::Network {
public:
    // Taken for ports_tried, offices, browses, browse_error and last_link. The two hooks are read
    // without it, so a test sets them before the service can call in.
    std::mutex mutex;
    std::function<void(std::uint16_t port)> on_start;  // may throw WireError
    std::function<SignedIn(const std::vector<std::string>&)> on_sign_in;
    std::vector<sharing::FoundOffice> offices;
    std::vector<std::uint16_t> ports_tried;
    int browses = 0;
    std::optional<share::WireError> browse_error;  // the search's failure, when set
    std::optional<std::string> replaced_seen;
    std::string presented = std::string(64, 'b');
    std::shared_ptr<FakeLink> last_link;

    std::unique_ptr<sharing::HostServer> start_server(std::shared_ptr<share::Engine>, const std::filesystem::path&,
                                                      const std::string&, std::uint16_t port) override {
        {
            std::lock_guard lock(mutex);
            ports_tried.push_back(port);
        }
        // Called outside the lock, so the hook may block or take the mutex itself. The port is
        // already recorded, so one refused by a throwing hook still shows in ports_tried.
        if (on_start) on_start(port);
        return std::make_unique<FakeServer>(port == 0 ? 40000 : port);
    }
    std::unique_ptr<sharing::Publication> publish(sharing::HostServer&, share::Engine&, const std::string&) override {
        throw share::WireError::io("could not start mDNS");
    }
    std::vector<sharing::FoundOffice> browse(std::chrono::milliseconds) override {
        std::lock_guard lock(mutex);
        ++browses;
        if (browse_error) throw *browse_error;
        return offices;
    }
    share::PairedHost pair(const std::vector<std::string>& addresses, const std::string&, const std::string&,
                           const ReplacedToken& replaced) override {
        // The caller's callback gets the presented fingerprint, and its answer is kept for the
        // test to inspect. Each pairing then makes a new token, token-1 and then token-2, so a
        // second pairing can be told from the first.
        replaced_seen = replaced(presented);
        return share::PairedHost{presented, "token-" + std::to_string(++pairings_), "Office", "hostbox",
                                 addresses.front()};
    }
    SignedIn sign_in(const std::vector<std::string>& addresses, const share::PairedHost&, const std::string&,
                     const std::string&) override {
        // A hook replaces the whole sign-in, so last_link keeps its earlier value.
        if (on_sign_in) return on_sign_in(addresses);
        auto link = std::make_unique<ForwardLink>();
        {
            std::lock_guard lock(mutex);
            // Shared with the test, so the inner link outlives the ForwardLink that the service
            // owns and may destroy.
            last_link = link->inner;
        }
        return SignedIn{std::move(link), "Office", "hostbox", share::Actor{5, "Ann", share::Role::Editor, false},
                        addresses.front()};
    }

    // The link the service owns, forwarding to one the test keeps.
    struct ForwardLink final : sharing::OfficeLink {
        std::shared_ptr<FakeLink> inner = std::make_shared<FakeLink>();
        std::variant<share::Response, share::CommandError> call(const share::Command& c) override {
            return inner->call(c);
        }
        std::optional<std::uint64_t> poll_news(std::chrono::milliseconds w) override { return inner->poll_news(w); }
        bool broken() const override { return inner->broken(); }
        void shut_down() override { inner->shut_down(); }
    };

    // Null until a sign-in without a hook has happened.
    std::shared_ptr<FakeLink> link() {
        std::lock_guard lock(mutex);
        return last_link;
    }

private:
    int pairings_ = 0;
};

}  // namespace vellumo::testing
