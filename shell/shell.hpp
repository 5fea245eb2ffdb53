// The desktop shell: one GTK window "main" with a WebKitGTK view that shows the
// embedded web interface from the application's own URL scheme, carries IPC
// requests from the page to the program and window events back, and hands a
// later launch over to the running instance.
//
// This header exposes no GTK type: the rest of the program sees only it.
//
// Main thread, except where a function says otherwise.
#pragma once

#include "app/dispatcher.hpp"
#include "app/host.hpp"
#include "platform/single_instance.hpp"
#include "shell/config.hpp"

#include <functional>
#include <stdexcept>
#include <string>

namespace vellumo::shell {

struct Options {
    // Lets WebKitWebDriver drive the window. Off unless the program is started with
    // the switch "--automation".
    bool automation = false;
};

struct Callbacks {
    // Called once when the window exists, before the first IPC request is served.
    std::function<void(app::Host&)> setup;
    // Called when the event loop ends (the window has closed).
    std::function<void()> on_exit;
    // A later launch handed its working folder and arguments over.
    std::function<void(app::Host&, const platform::Handover&)> on_second_instance;
    // Hands an IPC request for the program's own commands over; false when the
    // name is not a command (the shell then answers "Command {} not found").
    std::function<bool(app::Request, app::ReplySink)> invoke;
};

// A failure while building the application (no display, say).
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the application and runs its event loop until the window closes.
// `launch` is this process's working folder and arguments: when another
// instance runs, they are handed to it and run_application returns 0 before any
// window exists. Throws BuildError when the application cannot be built.
int run_application(int& argc, char**& argv, const AppConfig& config, const Options& options,
                    const Callbacks& callbacks, const platform::Handover& launch);

}  // namespace vellumo::shell
