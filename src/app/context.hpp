// What a command can reach beyond its own arguments: the shell, the runtime and
// the application's managed states. One CallContext lives for the whole run.
//
// Any thread; the managed states guard themselves.
#pragma once

#include "app/host.hpp"
#include "app/runtime.hpp"

#include <filesystem>
#include <optional>

namespace vellumo::app {

class CallContext {
public:
    CallContext(Host& host, Runtime& runtime) : host_(host), runtime_(runtime) {}

    Host& host() const { return host_; }
    Runtime& runtime() const { return runtime_; }

private:
    Host& host_;
    Runtime& runtime_;
};

}  // namespace vellumo::app
