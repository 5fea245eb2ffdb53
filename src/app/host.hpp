// What the program needs of the window shell, seen from the command layer. The
// shell implements it over GTK; the headless command runner implements it with
// no window at all.
#pragma once

#include "app/reply.hpp"

#include <string_view>

namespace vellumo::app {

class Host {
public:
    virtual ~Host() = default;

    // Emits a window event to the page. Any thread; delivered on the main thread.
    virtual void emit(std::string_view event, const Json& payload) = 0;

    // Restores the main window if minimised, shows it and gives it the focus.
    // Main thread. Does nothing when there is no window.
    virtual void present_main_window() = 0;
};

// A Host with no window: events and window requests go nowhere.
class NoWindowHost final : public Host {
public:
    void emit(std::string_view, const Json&) override {}
    void present_main_window() override {}
};

}  // namespace vellumo::app
