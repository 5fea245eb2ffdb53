/*
 * Turns each share_* request into two steps. A reader takes the arguments out of Args and resolves
 * the Sharing state, then returns a body that owns those arguments and holds Sharing by reference,
 * so Sharing must outlive a body that is still waiting to run. A refused argument ends in the
 * reader as an ArgError, before any work has begun. A ShareError thrown by a body becomes a
 * CommandError carrying its record. Commands that change the office answer with a status snapshot
 * taken after the change, so the caller needs no second request.
 */
#include "sharing/commands.hpp"

#include "records/arguments.hpp"
#include "sharing/service.hpp"

#include <utility>

namespace vellumo::sharing {

using app::Args;
using app::Body;
using app::Json;
using app::Reply;

namespace {

// Returned as an error value, not thrown, and in the same record shape that answer() gives a
// ShareError, so the caller reads one form for both.
Reply worker_failed(const std::string& failure) {
    return Reply::error_value(share_error_internal(failure).to_json());
}

// The body's answer, or its ShareError as the error record.
template <typename F>
Body answer(F&& body) {
    // The closure is mutable because a wrapped body may have a mutable call operator, as the one
    // made by then_status does.
    return [body = std::forward<F>(body)]() mutable -> Reply {
        try {
            return Reply::json(body());
        } catch (const ShareError& e) {
            // Only ShareError is translated here; any other exception leaves the body as it is.
            throw app::CommandError(e.message(), e.to_json());
        }
    };
}

// A body that answers the status once it succeeded.
template <typename F>
Body then_status(Sharing& sharing, F&& body) {
    // The change has to finish before the snapshot is taken, or the answer would show the old
    // status. When body() throws, the snapshot is skipped and answer() deals with the error.
    return answer([&sharing, body = std::forward<F>(body)]() mutable {
        body();
        return to_json(share_status_snapshot(sharing));
    });
}

Sharing& state(Args& a) {
    return a.context().state<Sharing>();
}

// A record argument read by the sharing library's own readers.
template <typename T, typename Read>
T record_arg(Args& a, std::string_view key, Read&& read) {
    // The readers are given an object holding the argument under its key, not the bare value: for
    // the key "role" and the value "x" they see {"role": "x"}. The object lives only for this
    // call, so the result must own whatever it keeps.
    Json one = Json::object();
    one[std::string(key)] = a.value(key);
    try {
        return read(&one);
    } catch (const share::ArgumentRefused& e) {
        throw app::ArgError(e.what());
    }
}

// share_execute's command: read from the request's own text when it is a plain
// JSON request (a document's Base64 decoded from it with no JSON tree of it, and
// the text let go at once), else from the shell's parsed value.
share::Command execute_command_arg(Args& a) {
    // Three outcomes: a command is returned at once, a refusal ends the request without trying the
    // second way, and no text or an empty result falls through to the parsed value below.
    if (const auto text = a.unread_json_text()) {
        try {
            if (auto command = share::command_from_ipc_text(*text, a.command(), "command")) {
                // Released only once a command exists. After an empty result the request must stay
                // intact, since the fallback still has to read the argument.
                a.release_payload();
                return std::move(*command);
            }
        } catch (const share::ArgumentRefused& e) {
            throw app::ArgError(e.what());
        }
    }
    return record_arg<share::Command>(
        a, "command", [&](const Json* p) { return share::command_from_ipc_arg(p, a.command(), "command"); });
}

// Fixes the run mode and the failure reply for the whole table; a command registered past this
// helper would have to supply both itself.
void add(app::CommandTable& t, const char* name, app::Reader read) {
    t.add(name, app::RunMode::Pool, std::move(read), worker_failed);
}

}  // namespace

// Args is used in the readers only and is not captured by a body. What a body needs later must
// therefore be copied or moved into its captures.
void register_sharing_commands(app::CommandTable& t) {
    add(t, "share_status", [](Args& a) {
        Sharing& s = state(a);
        return answer([&s] { return to_json(share_status_snapshot(s)); });
    });
    add(t, "share_start", [](Args& a) {
        Sharing& s = state(a);
        return then_status(s, [&s] { share_start_body(s); });
    });
    add(t, "share_stop", [](Args& a) {
        Sharing& s = state(a);
        return then_status(s, [&s] { stop_hosting(s); });
    });
    add(t, "share_begin_pairing", [](Args& a) {
        Sharing& s = state(a);
        return then_status(s, [&s] { open_pairing_window(s); });
    });
    add(t, "share_cancel_pairing", [](Args& a) {
        Sharing& s = state(a);
        return then_status(s, [&s] { close_pairing_window(s); });
    });
    add(t, "share_add_person", [](Args& a) {
        auto login = a.text("login");
        auto display_name = a.text("displayName");
        // Arguments are read in the order login, displayName, role, password, so when several are
        // bad the first of them decides the error.
        const auto role =
            record_arg<share::Role>(a, "role", [&](const Json* p) { return share::role_from_ipc_arg(p, a.command()); });
        auto password = a.text("password");
        Sharing& s = state(a);
        return then_status(
            s, [&s, login = std::move(login), display_name = std::move(display_name), role,
                password = std::move(password)] { add_office_person(s, login, display_name, role, password); });
    });
    add(t, "share_update_person", [](Args& a) {
        const auto id = a.signed_whole("id");
        auto change = record_arg<share::PersonChange>(
            a, "change", [&](const Json* p) { return share::person_change_from_ipc_arg(p, a.command()); });
        Sharing& s = state(a);
        return then_status(s, [&s, id, change = std::move(change)] { update_office_person(s, id, change); });
    });
    add(t, "share_remove_person", [](Args& a) {
        const auto id = a.signed_whole("id");
        Sharing& s = state(a);
        return then_status(s, [&s, id] { remove_office_person(s, id); });
    });
    add(t, "share_revoke_device", [](Args& a) {
        const auto id = a.signed_whole("id");
        Sharing& s = state(a);
        return then_status(s, [&s, id] { revoke_office_device(s, id); });
    });
    add(t, "share_set_office_name", [](Args& a) {
        auto name = a.text("name");
        Sharing& s = state(a);
        return then_status(s, [&s, name = std::move(name)] { rename_office(s, name); });
    });
    add(t, "share_set_library", [](Args& a) {
        // The folder may be left out of the request; what that means is decided by
        // set_office_library.
        auto folder = a.optional_text("folder");
        Sharing& s = state(a);
        return then_status(s, [&s, folder = std::move(folder)] { set_office_library(s, folder); });
    });
    add(t, "share_set_versions", [](Args& a) {
        // The count is required while the byte limit may be left out, and both are handed on
        // unchanged.
        const auto kept = a.whole("kept");
        const auto bytes = a.optional_whole("bytes");
        Sharing& s = state(a);
        return then_status(s, [&s, kept, bytes] { set_office_versions(s, kept, bytes); });
    });
    add(t, "share_disconnect", [](Args& a) {
        Sharing& s = state(a);
        return then_status(s, [&s] { disconnect_office(s); });
    });
    add(t, "share_forget_host", [](Args& a) {
        auto fingerprint = a.text("fingerprint");
        Sharing& s = state(a);
        return then_status(s, [&s, fingerprint = std::move(fingerprint)] { forget_paired_host(s, fingerprint); });
    });
    add(t, "share_execute", [](Args& a) {
        auto command = execute_command_arg(a);
        Sharing& s = state(a);
        // Does not go through answer(), which would wrap a JSON value: the reply here is text that
        // is already serialized. The ShareError translation is therefore repeated below.
        return [&s, command = std::move(command)]() mutable -> Reply {
            try {
                // A document's bytes go once they have been sent, before the reply is made.
                share::Command sent = std::exchange(command, share::cmd::Whoami{});
                // The exchange above left Whoami in the capture, so the body is good for one run;
                // a second would send Whoami instead of the command.
                share::Response response = share_execute_body(s, sent);
                sent = share::cmd::Whoami{};
                // The text must be complete before the response is overwritten, as it is built
                // from it.
                std::string text = share::serialize_response_for_ui(response);
                response = share::resp::Done{};  // the document's bytes go before the answer is sent
                return Reply::json_text(std::move(text));
            } catch (const ShareError& e) {
                throw app::CommandError(e.message(), e.to_json());
            }
        };
    });
    add(t, "share_nearby", [](Args& a) {
        Sharing& s = state(a);
        return answer([&s] {
            // Starting from an array makes a search that finds nothing answer [] and not null.
            Json list = Json::array();
            for (const auto& h : share_nearby_body(s)) list.push_back(to_json(h));
            return list;
        });
    });
    add(t, "share_pair", [](Args& a) {
        auto host = record_arg<share::NearbyHost>(
            a, "host", [&](const Json* p) { return share::nearby_host_from_ipc_arg(p, a.command()); });
        auto code = a.text("code");
        Sharing& s = state(a);
        return answer(
            [&s, host = std::move(host), code = std::move(code)] { return to_json(share_pair_body(s, host, code)); });
    });
    // Differs from share_pair only in where the host comes from. The address is turned into a host
    // inside the body, so a ShareError raised there is answered with its record and not as a
    // refused argument.
    add(t, "share_pair_address", [](Args& a) {
        auto address = a.text("address");
        auto code = a.text("code");
        Sharing& s = state(a);
        return answer([&s, address = std::move(address), code = std::move(code)] {
            return to_json(share_pair_body(s, host_from_address(address), code));
        });
    });
    add(t, "share_connect", [](Args& a) {
        auto fingerprint = a.text("fingerprint");
        auto login = a.text("login");
        auto password = a.text("password");
        Sharing& s = state(a);
        return answer(
            [&s, fingerprint = std::move(fingerprint), login = std::move(login), password = std::move(password)] {
                // The events object is fetched when the body runs, not when the arguments are
                // read.
                return to_json(share_connect_body(s, s.events(), fingerprint, login, password));
            });
    });
}

}  // namespace vellumo::sharing
