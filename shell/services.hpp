// The shell's own services that the page calls as "plugin:{service}|{command}":
// the window (title, theme, focus, close), message boxes and the opener. The
// window's capability grants a fixed list of them; every other name is refused.
//
// Main thread.
#pragma once

#include "app/dispatcher.hpp"

#include <optional>
#include <string>
#include <string_view>

typedef struct _GtkWindow GtkWindow;

namespace vellumo::shell {

// What the services need of the window shell.
class ServiceHost {
public:
    virtual ~ServiceHost() = default;
    virtual GtkWindow* window() = 0;
    virtual void set_close_handler(bool enabled) = 0;
    virtual void destroy_window() = 0;
    virtual std::string window_theme() = 0;
    virtual void set_window_theme(std::optional<std::string> theme) = 0;
    virtual void emit_event(std::string_view event, const app::Json& payload) = 0;
};

// Whether the capability of the window "main" grants the shell command
// ("plugin:dialog|message", say).
bool capability_allows(std::string_view name);

// The refusal of a name outside the capability:
// "{service}.{command} not allowed by the window's capability".
std::string capability_refusal(std::string_view name);

// Whether the opener may open the address: mailto:, tel:, http:// and https:// only.
bool opener_allows(std::string_view url);

void handle_service(ServiceHost& host, const std::string& name, app::Payload payload, app::ReplySink reply);

}  // namespace vellumo::shell
