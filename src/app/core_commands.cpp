#include "app/core_commands.hpp"

#include "app/version.hpp"

namespace vellumo::app {

void register_core_commands(CommandTable& table) {
    table.add("get_app_version", RunMode::AtOnce, [](Args&) { return [] { return Reply::json(kVersion); }; });
    // The device is read (it is required) but the answer is the same for every device.
    table.add("get_scanner_options", RunMode::AtOnce, [](Args& a) {
        a.text("device");
        return [] { return Reply::json(kScannerOptionsText); };
    });
}

}  // namespace vellumo::app
