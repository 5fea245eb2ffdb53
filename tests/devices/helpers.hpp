// Shared by the device tests: the commands through the real dispatcher, a
// folder on PATH for stand-in programs, and the text of a CommandError.
#pragma once

#include "app/reply.hpp"
#include "command_harness.hpp"
#include "devices/commands.hpp"
#include "pdf/fixtures.hpp"
#include "tools/fake_program.hpp"

#include <cstdlib>
#include <string>

namespace fixtures {

// The text of the CommandError (or other exception) that `f` throws.
template <typename F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

// Puts a folder of stand-in programs first on PATH (or makes it all of PATH)
// for the life of the object.
struct StandIns {
    Scratch bin;
    std::string old_path;
    explicit StandIns(bool only = false) {
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        const std::string path = only ? bin.dir.string() : bin.dir.string() + ":" + old_path;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~StandIns() { ::setenv("PATH", old_path.c_str(), 1); }
    std::string add(const std::string& name, const std::string& body) { return fake_program(bin.dir, name, body); }
};

// The devices commands through the dispatcher.
struct DeviceCommands : vellumo::testing::CommandHarness {
    DeviceCommands() { vellumo::devices::register_devices_commands(table); }
    explicit DeviceCommands(vellumo::app::Host& window) : CommandHarness(window) {
        vellumo::devices::register_devices_commands(table);
    }
};

inline std::string text_of(const vellumo::app::Reply& r) {
    return r.value.is_string() ? r.value.get<std::string>() : r.value.dump();
}

}  // namespace fixtures
