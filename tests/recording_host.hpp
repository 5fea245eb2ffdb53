// A window host that records the events it is sent, from any thread.
#pragma once

#include "app/host.hpp"

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vellumo::testing {

// One mutex guards the list for writers and readers alike, so a test may look while other threads
// still emit.
class RecordingHost final : public app::Host {
public:
    void emit(std::string_view event, const app::Json& payload) override {
        std::lock_guard lock(mutex_);
        // The name is copied into a string because a string_view need not outlive the call.
        events_.emplace_back(std::string(event), payload);
    }
    void present_main_window() override {}
    // Returns a copy taken under the lock, so later events neither change it nor invalidate a loop
    // over it.
    std::vector<std::pair<std::string, app::Json>> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::size_t count(const std::string& name) {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& e : events_) n += e.first == name;
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, app::Json>> events_;
};

}  // namespace vellumo::testing
