// What a command can reach beyond its own arguments: the shell, the runtime and
// the application's managed states. One CallContext lives for the whole run.
//
// Any thread; the managed states guard themselves.
#pragma once

#include "app/host.hpp"
#include "app/runtime.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace vellumo::app {

class CallContext {
public:
    CallContext(Host& host, Runtime& runtime) : host_(host), runtime_(runtime) {}

    Host& host() const { return host_; }
    Runtime& runtime() const { return runtime_; }

    // Managed states: one object of each type, owned for the whole run.
    // Registered before the first request is served; read from any thread.
    template <typename T>
    T& manage(std::shared_ptr<T> state) {
        T& ref = *state;
        states_[std::type_index(typeid(T))] = std::move(state);
        return ref;
    }
    // Throws std::logic_error when no state of that type was registered.
    template <typename T>
    T& state() const {
        auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end()) throw std::logic_error(std::string("no managed state ") + typeid(T).name());
        return *static_cast<T*>(it->second.get());
    }

private:
    Host& host_;
    Runtime& runtime_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace vellumo::app
