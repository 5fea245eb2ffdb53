/*
 * Runs the window, dialog and opener commands that the page may call by name. One table holds both
 * the permitted names and their code, so a command is allowed exactly when it has a row.
 * handle_service finds the row, wraps the payload as arguments and passes the reply sink by
 * reference; most rows answer at once, while a message box moves the sink away and answers when
 * the user closes it. Errors thrown while a row runs become error replies, so a row should read
 * its arguments before it acts or gives the sink away.
 */
#include "shell/services.hpp"

#include "shell/dialogs.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <optional>
#include "platform/format.hpp"

namespace vellumo::shell {

namespace {

using app::Args;
using app::Reply;

// `run` gets the sink by reference: a service that answers later must move it out, since the
// caller's sink does not outlive the call.
struct Service {
    std::string_view name;
    // Reads the arguments and does the work; replies through the sink, possibly later.
    std::function<void(ServiceHost&, Args&, app::ReplySink&)> run;
};

// Gives what follows the first bar, "title" for "plugin:window|title", or the whole name when
// there is no bar.
std::string_view command_part(std::string_view name) {
    auto bar = name.find('|');
    return bar == std::string_view::npos ? name : name.substr(bar + 1);
}

// A missing kind compares unequal to both texts, so it falls through to the information box, as
// does an unknown one.
GtkMessageType message_type(const std::optional<std::string>& kind) {
    if (kind == "warning") return GTK_MESSAGE_WARNING;
    if (kind == "error") return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

// A modal message box over the window that answers through the sink when the
// user closes it: null for a message, or whether the affirmative button was
// chosen. A question's default button (Enter) is the negative one unless
// `defaultButton` is "yes"; closing the box (Escape) answers false. A question
// given a `cancelLabel` has a third button, Cancel, which (as Escape does then)
// answers null: neither yes nor no.
void show_box(ServiceHost& host, Args& a, app::ReplySink& reply, const char* yes_key, const char* no_key,
              const char* yes_default, const char* no_default) {
    // All arguments are read and checked before any widget exists and before the sink is moved. An
    // argument error therefore leaves no half-built box behind, and handle_service still has a
    // sink to answer with.
    const std::string message = a.text("message");
    const auto title = a.optional_text("title");
    const auto kind = a.optional_text("kind");
    const bool question = yes_key != nullptr;
    std::string yes, no;
    std::optional<std::string> cancel;
    bool yes_is_default = false;
    if (question) {
        yes = a.optional_text(yes_key).value_or(yes_default);
        no = a.optional_text(no_key).value_or(no_default);
        cancel = a.optional_text("cancelLabel");
        const auto default_button = a.optional_text("defaultButton");
        if (default_button && *default_button != "yes" && *default_button != "no")
            a.fail("defaultButton", "unknown variant, expected `yes` or `no`");
        yes_is_default = default_button == "yes";
    }
    // The message goes through "%s" because GTK takes a printf format here; a percent sign in the
    // page's text would otherwise be read as a directive. A question starts without buttons, as
    // its own are added below.
    GtkWidget* box =
        gtk_message_dialog_new(host.window(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               message_type(kind), question ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.value_or("Vellumo").c_str());
    // The text can be selected and copied (an address to open elsewhere, an error to report).
    GList* labels =
        gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))));
    // The message area holds the labels as plain children, so they are found by type. g_list_free
    // then frees the list but not the widgets.
    for (GList* l = labels; l; l = l->next)
        if (GTK_IS_LABEL(l->data)) gtk_label_set_selectable(GTK_LABEL(l->data), TRUE);
    g_list_free(labels);
    if (question) {
        // The order of these calls is the order of the buttons: Cancel, no, yes.
        if (cancel) gtk_dialog_add_button(GTK_DIALOG(box), cancel->c_str(), GTK_RESPONSE_CANCEL);
        GtkWidget* no_button = gtk_dialog_add_button(GTK_DIALOG(box), no.c_str(), GTK_RESPONSE_NO);
        GtkWidget* yes_button = gtk_dialog_add_button(GTK_DIALOG(box), yes.c_str(), GTK_RESPONSE_YES);
        // Enter answers the default button and Escape answers no: unless the
        // caller says the affirmative answer is harmless, both keep what the
        // question could lose (work, a password).
        gtk_dialog_set_default_response(GTK_DIALOG(box), yes_is_default ? GTK_RESPONSE_YES : GTK_RESPONSE_NO);
        // Focus is set along with the default response, because Enter activates a focused button
        // whatever the default is.
        gtk_widget_grab_focus(yes_is_default ? yes_button : no_button);
    }
    struct Pending {
        app::ReplySink reply;
        bool question;
        bool cancellable;
    };
    // This function returns while the box is still open, so what the answer needs moves to the
    // heap. The signal connection owns it and frees it through the notifier passed below.
    auto* pending = new Pending{std::move(reply), question, cancel.has_value()};
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer p) {
            auto* pd = static_cast<Pending*>(p);
            if (pd->reply) {
                // Escape and the window's close button arrive as GTK_RESPONSE_DELETE_EVENT, which
                // is neither yes nor no, just like Cancel.
                const bool answered = response == GTK_RESPONSE_YES || response == GTK_RESPONSE_NO;
                pd->reply(!pd->question || (pd->cancellable && !answered) ? Reply::null()
                                                                          : Reply::json(response == GTK_RESPONSE_YES));
                // Clearing the sink keeps a second response from answering again.
                pd->reply = nullptr;
            }
            // Destroying the box drops the connection that owns `pd`, so this comes last and
            // nothing uses `pd` after it.
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        pending, [](gpointer p, GClosure*) { delete static_cast<Pending*>(p); }, GConnectFlags(0));
    gtk_widget_show(box);
    // Comes after the box is shown, since the fitting works on dialogs already over the window.
    fit_dialogs_to_work_area(host.window());
}

// The table is built on first use and shared by lookup and dispatch. Its size must equal the
// number of rows: too small does not compile, and too large leaves rows with an empty name and no
// function to run.
const std::array<Service, 13>& services() {
    static const std::array<Service, 13> table{{
        {"plugin:window|set_title",
         [](ServiceHost& h, Args& a, app::ReplySink& r) {
             const std::string title = a.text("title");
             // The window can be null; the command then does nothing and still answers, so the
             // page is not left waiting.
             if (h.window()) gtk_window_set_title(h.window(), title.c_str());
             r(Reply::null());
         }},
        {"plugin:window|title",
         [](ServiceHost& h, Args&, app::ReplySink& r) {
             r(Reply::json(h.window() ? gtk_window_get_title(h.window()) : ""));
         }},
        {"plugin:window|theme", [](ServiceHost& h, Args&, app::ReplySink& r) { r(Reply::json(h.window_theme())); }},
        {"plugin:window|set_theme",
         [](ServiceHost& h, Args& a, app::ReplySink& r) {
             auto theme = a.optional_text("theme");
             // A missing theme passes the check and reaches the host as none; just a text other
             // than the two names is refused.
             if (theme && *theme != "light" && *theme != "dark")
                 a.fail("theme", "unknown variant, expected `light` or `dark`");
             h.set_window_theme(theme);
             r(Reply::null());
         }},
        {"plugin:window|is_focused",
         [](ServiceHost& h, Args&, app::ReplySink& r) {
             r(Reply::json(h.window() && gtk_window_is_active(h.window())));
         }},
        {"plugin:window|set_focus",
         [](ServiceHost& h, Args&, app::ReplySink& r) {
             if (h.window()) gtk_window_present(h.window());
             r(Reply::null());
         }},
        {"plugin:window|set_close_handler",
         [](ServiceHost& h, Args& a, app::ReplySink& r) {
             h.set_close_handler(a.boolean("enabled"));
             r(Reply::null());
         }},
        {"plugin:window|close",
         [](ServiceHost& h, Args&, app::ReplySink& r) {
             // This is a request like a click on the close button: a handler of the window's
             // delete event can still stop it. The destroy command below does not ask.
             if (h.window()) gtk_window_close(h.window());
             r(Reply::null());
         }},
        {"plugin:window|destroy",
         [](ServiceHost& h, Args&, app::ReplySink& r) {
             // Answered first, while the window that the answer goes to is still there.
             r(Reply::null());
             h.destroy_window();
         }},
        {"plugin:dialog|message",
         [](ServiceHost& h, Args& a, app::ReplySink& r) { show_box(h, a, r, nullptr, nullptr, nullptr, nullptr); }},
        {"plugin:dialog|ask",
         [](ServiceHost& h, Args& a, app::ReplySink& r) { show_box(h, a, r, "yesLabel", "noLabel", "Yes", "No"); }},
        {"plugin:dialog|confirm",
         [](ServiceHost& h, Args& a, app::ReplySink& r) {
             show_box(h, a, r, "okLabel", "cancelLabel", "Ok", "Cancel");
         }},
        {"plugin:opener|open_url",
         [](ServiceHost&, Args& a, app::ReplySink& r) {
             const std::string url = a.text("url");
             // The check comes before the launch because the desktop would pick a handler for any
             // scheme, including files and other programs' own.
             if (!opener_allows(url)) return r(Reply::error("Not allowed to open url " + url));
             GError* error = nullptr;
             if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
                 // The message is copied, since g_clear_error frees the original.
                 std::string text = error ? error->message : "failed to open the address";
                 g_clear_error(&error);
                 return r(Reply::error(text));
             }
             r(Reply::null());
         }},
    }};
    return table;
}

}  // namespace

bool capability_allows(std::string_view name) {
    for (const auto& s : services())
        if (s.name == name) return true;
    return false;
}

// Cuts the prefix up to the first colon and joins the two halves around the bar with a dot:
// "plugin:window|minimize" becomes "window.minimize not allowed by the window's capability".
std::string capability_refusal(std::string_view name) {
    std::string_view rest = name.substr(name.rfind(':') == std::string_view::npos ? 0 : name.find(':') + 1);
    const auto bar = rest.find('|');
    const std::string_view service = bar == std::string_view::npos ? rest : rest.substr(0, bar);
    return vellumo::format("{}.{} not allowed by the window's capability", service, command_part(name));
}

bool opener_allows(std::string_view url) {
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"})
        if (url.size() > prefix.size() && g_ascii_strncasecmp(url.data(), prefix.data(), prefix.size()) == 0)
            return true;
    return false;
}

void handle_service(ServiceHost& host, const std::string& name, app::Payload payload, app::ReplySink reply) {
    for (const auto& s : services()) {
        if (s.name != name) continue;
        // The payload is moved inside the loop, which works because a matching row ends in the
        // return below and so takes it at most once.
        Args args(name, std::move(payload));
        try {
            s.run(host, args, reply);
        } catch (const app::ArgError& e) {
            reply(Reply::error(e.what()));
        } catch (const std::exception& e) {
            reply(Reply::error(e.what()));
        }
        return;
    }
    // Reached when no row has the name; the payload is then dropped unread.
    reply(Reply::error(capability_refusal(name)));
}

}  // namespace vellumo::shell
