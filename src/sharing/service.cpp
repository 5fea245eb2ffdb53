/*
 * Carries out the sharing screen's actions in two roles: hosting this computer's office, or
 * working as a client of another. Office edits go through the engine opened from the shared state,
 * which queues notices, while client commands go over the link held in the client slot. The two
 * roles exclude each other, and the hosting lock guards that check. When both are needed, the
 * hosting lock is taken before the slot's info lock. Connecting bumps a generation counter and
 * starts a detached news thread, which ends once the counter moves on or its link is gone. Book,
 * wire and command errors leave as ShareError.
 */
#include "sharing/service.hpp"

#include "office/people.hpp"
#include "text/conversions.hpp"
#include "tls/stream.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace vellumo::sharing {

namespace fs = std::filesystem;
using share::BookError;
using share::CommandError;
using share::WireError;

namespace {

// An absent value becomes an explicit JSON null, so the key is there whether or not a value is
// set.
app::Json optional_text(const std::optional<std::string>& v) {
    return v ? app::Json(*v) : app::Json(nullptr);
}

std::string role_text(share::Role role) {
    return std::string(share::role_name(role));
}

share::What office_changed() {
    share::What w;
    w.kind = share::What::Kind::OfficeChanged;
    return w;
}

// Compares sign-in names with only the ASCII letters folded. "Anna" and "ANNA" match, while bytes
// outside A to Z must be identical, so "É" and "é" count as different names. The result does not
// depend on the locale.
bool same_login(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Runs `change` on the office book under the engine's lock and queues one
// office_changed notice when it succeeded.
template <typename F>
void change_office(Sharing& sharing, F&& change) {
    // The notice is pushed after with_book has returned. A BookError leaves through the catch, so
    // a refused change announces nothing.
    auto engine = sharing.open_host_engine();
    try {
        engine->with_book([&](share::BookStore& book) { change(book); });
    } catch (const BookError& e) {
        throw share_error_from_book(e);
    }
    engine->push_notice(office_changed());
}

// Hashing can itself be refused with a BookError, which is translated here because this runs
// outside change_office and its catch.
share::HashedPassword hash_password(std::string_view password) {
    try {
        return share::hash_new_password(password);
    } catch (const BookError& e) {
        throw share_error_from_book(e);
    }
}

ShareError not_connected() {
    return share_error_new("share.err.notConnected",
                           "this window is not connected to an office — connect to one from the Sharing screen");
}

// Takes the link out of the slot when it is still the current one.
bool take_out(ClientSlot& slot, const std::shared_ptr<ClientLink>& link) {
    std::shared_ptr<ClientLink> taken;
    {
        std::lock_guard lock(slot.info);
        // The caller may hold a link that has been replaced since. Comparing under the info lock
        // keeps a late failure on an old link from removing the new one, and the false result
        // tells the caller that the loss is not its to report.
        if (slot.link != link) return false;
        taken = std::move(slot.link);
    }
    // The link is already out of the slot and the info lock released, so closing the connection
    // holds up nobody who reads the slot.
    taken->connection->shut_down();
    return true;
}

// Writes the same form that parse_socket_address accepts: host and port for IPv4, brackets around
// the host for IPv6. A non-zero scope is kept as a number, so a link-local address with scope 2
// and port 80 reads "[fe80::1%2]:80". Any family other than AF_INET is read as IPv6, so callers
// may pass only those two.
std::string format_socket_address(const sockaddr* sa) {
    char host[INET6_ADDRSTRLEN] = {};
    if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
    }
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
    std::string text = "[" + std::string(host);
    if (in6->sin6_scope_id != 0) text += "%" + std::to_string(in6->sin6_scope_id);
    return text + "]:" + std::to_string(ntohs(in6->sin6_port));
}

}  // namespace

// ---- the status ----

ShareStatus share_status_snapshot(Sharing& sharing) {
    // The office, the hosting state and the session are read one after another under separate
    // locks. Each part is consistent in itself, but the three need not describe the same instant.
    ShareStatus status;
    {
        auto engine = sharing.open_host_engine();
        // The summary is built inside the callback and returned by value, so nothing refers into
        // the book once the engine's lock is released.
        status.office = engine->with_book([&](share::BookStore& store) {
            const share::Book& book = store.book();
            return OfficeSummary{
                book.name,    engine->server_name(), share::sorted_people(book), share::device_rows(book),
                book.library, book.versions_kept,    book.version_bytes};
        });
    }
    {
        std::lock_guard lock(sharing.hosting_lock());
        if (const auto& hosting = sharing.hosting()) {
            status.hosting.on = true;
            status.hosting.address = hosting->address;
            status.hosting.no_network = hosting->no_network;
            status.hosting.fingerprint = hosting->server->fingerprint();
            // A code is shown only while the server still reports time left, so one whose window
            // has run out disappears from the status although pairing_code is still set. Part
            // seconds are cut off: 59.9 seconds left is shown as 59.
            if (hosting->pairing_code)
                if (auto left = hosting->server->pairing_seconds_left())
                    status.hosting.pairing = PairingCode{
                        *hosting->pairing_code,
                        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(*left).count())};
            status.hosting.connected = hosting->server->connected_computers();
            // Sorted by person and then device, so the list does not jump about between two
            // snapshots. Entries equal in both keep the server's order.
            std::stable_sort(status.hosting.connected.begin(), status.hosting.connected.end(),
                             [](const share::ConnectedPeer& a, const share::ConnectedPeer& b) {
                                 return std::tie(a.person, a.device) < std::tie(b.person, b.device);
                             });
        }
    }
    status.known_hosts = known_hosts(sharing);
    // The pointer keeps the link alive even if it leaves the slot meanwhile. The info lock is
    // still needed for the copy, since a Whoami answer rewrites the session's name and role under
    // it.
    if (auto link = sharing.client()->current()) {
        std::lock_guard lock(sharing.client()->info);
        status.session = link->session;
    }
    return status;
}

app::Json to_json(const KnownHost& host) {
    app::Json v = app::Json::object();
    v["office"] = host.office;
    v["server"] = host.server;
    v["fingerprint"] = host.fingerprint;
    v["address"] = optional_text(host.address);
    return v;
}

app::Json to_json(const SessionInfo& session) {
    app::Json v = app::Json::object();
    v["office"] = session.office;
    v["server"] = session.server;
    v["fingerprint"] = session.fingerprint;
    v["signed_in_as"] = session.signed_in_as;
    v["role"] = role_text(session.role);
    v["address"] = optional_text(session.address);
    return v;
}

app::Json to_json(const share::NearbyHost& host) {
    app::Json v = app::Json::object();
    v["instance"] = host.instance;
    v["office"] = host.office;
    v["server"] = host.server;
    v["address"] = optional_text(host.address);
    v["addresses"] = host.addresses;
    v["fingerprint"] = host.fingerprint;
    v["protocol"] = host.protocol;
    return v;
}

app::Json to_json(const ShareStatus& status) {
    app::Json hosting = app::Json::object();
    hosting["on"] = status.hosting.on;
    hosting["address"] = optional_text(status.hosting.address);
    hosting["no_network"] = status.hosting.no_network;
    hosting["fingerprint"] = optional_text(status.hosting.fingerprint);
    if (status.hosting.pairing) {
        app::Json p = app::Json::object();
        p["code"] = status.hosting.pairing->code;
        p["seconds_left"] = status.hosting.pairing->seconds_left;
        hosting["pairing"] = std::move(p);
    } else {
        hosting["pairing"] = nullptr;
    }
    // Created as an array up front so that an empty list is written as [] and not as null. The
    // people, devices and known_hosts lists are handled the same way.
    hosting["connected"] = app::Json::array();
    for (const auto& c : status.hosting.connected) {
        app::Json v = app::Json::object();
        v["person"] = c.person;
        v["device"] = c.device;
        v["address"] = optional_text(c.address);
        hosting["connected"].push_back(std::move(v));
    }

    app::Json office = app::Json::object();
    office["name"] = status.office.name;
    office["server"] = status.office.server;
    office["people"] = app::Json::array();
    for (const auto& p : status.office.people) {
        // The fields are picked one by one, and the person's password hash is not among them. Keep
        // it out when adding fields here.
        app::Json v = app::Json::object();
        v["id"] = p.id;
        v["login"] = p.login;
        v["display_name"] = p.display_name;
        v["role"] = role_text(p.role);
        v["suspended"] = p.suspended;
        office["people"].push_back(std::move(v));
    }
    office["devices"] = app::Json::array();
    for (const auto& d : status.office.devices) {
        app::Json v = app::Json::object();
        v["id"] = d.id;
        v["name"] = d.name;
        v["paired_at"] = d.paired_at;
        v["last_seen"] = optional_text(d.last_seen);
        office["devices"].push_back(std::move(v));
    }
    office["library"] = optional_text(status.office.library);
    app::Json versions = app::Json::object();
    versions["kept"] = status.office.versions_kept;
    versions["bytes"] = status.office.version_bytes ? app::Json(*status.office.version_bytes) : app::Json(nullptr);
    office["versions"] = std::move(versions);

    app::Json v = app::Json::object();
    v["hosting"] = std::move(hosting);
    v["office"] = std::move(office);
    v["known_hosts"] = app::Json::array();
    for (const auto& h : status.known_hosts) v["known_hosts"].push_back(to_json(h));
    v["session"] = status.session ? to_json(*status.session) : app::Json(nullptr);
    return v;
}

// ---- hosting and the pairing window ----

std::optional<std::string> local_address(std::uint16_t port) {
    // Finds the address other computers would see without sending anything. Connecting a UDP
    // socket only makes the kernel choose a route and a source address, which getsockname then
    // reads back. The given port is appended to that address; the socket's own port is ignored.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    auto try_route = [fd](const char* ip, std::uint16_t p) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(p);
        ::inet_pton(AF_INET, ip, &to.sin_addr);
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    };
    std::optional<std::string> result;
    // The first target needs a route to the internet. On a network without one, the mDNS multicast
    // group can still select the local interface. If neither has a route, the result stays empty.
    if (try_route("8.8.8.8", 80) || try_route("224.0.0.251", 5353)) {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
            char host[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &local.sin_addr, host, sizeof host);
            result = std::string(host) + ":" + std::to_string(port);
        }
    }
    ::close(fd);
    return result;
}

// Returns the address to show and whether the computer lacks a network. A missing or loopback
// result gives the loopback address with the flag true, so the caller always has some address to
// display.
std::pair<std::string, bool> hosting_address(std::uint16_t port) {
    const std::optional<std::string> found = local_address(port);
    if (found && !found->starts_with("127.")) return {*found, false};
    return {"127.0.0.1:" + std::to_string(port), true};
}

void share_start_body(Sharing& sharing) {
    // Held until the new Hosting is in place. Two starts cannot both create a server, and
    // share_connect_body, which checks hosting under this same lock before installing its link,
    // cannot slip in between.
    std::lock_guard lock(sharing.hosting_lock());
    if (sharing.client()->current())
        throw share_error_new("share.err.connectedElsewhere",
                              "this window is connected to another office — disconnect before hosting");
    // Starting twice is not an error: the running server, its port and any open pairing window are
    // left as they are.
    if (sharing.hosting()) return;
    auto engine = sharing.open_host_engine();
    const std::string name = computer_name();
    std::unique_ptr<HostServer> server;
    try {
        server = sharing.network().start_server(engine, sharing.office_dir(), name, kSharingPort);
    } catch (const WireError&) {
        try {
            // Port 0 lets the system pick a free port when the usual one cannot be had. Only a
            // failure of this second attempt is reported.
            server = sharing.network().start_server(engine, sharing.office_dir(), name, 0);
        } catch (const WireError& e) {
            throw share_error_from_wire(e);
        }
    }
    std::unique_ptr<Publication> publication;
    try {
        publication = sharing.network().publish(*server, *engine, name);
    } catch (const std::exception&) {
        // Hosting goes on without an advertisement; the address still reaches it.
    }
    Hosting hosting;
    // The port is asked of the server because it may differ from kSharingPort after the fallback.
    // This has to come before the server pointer is moved away below.
    std::tie(hosting.address, hosting.no_network) = hosting_address(server->port());
    hosting.server = std::move(server);
    hosting.publication = std::move(publication);
    sharing.hosting() = std::move(hosting);
}

void stop_hosting(Sharing& sharing) {
    std::optional<Hosting> taken;
    {
        std::lock_guard lock(sharing.hosting_lock());
        taken = std::move(sharing.hosting());
        // Moving from an optional leaves it engaged with a moved-from value. Without this reset,
        // other code would still see hosting as on and would use a null server.
        sharing.hosting().reset();
    }
    // The server stops (its listener thread is waited for) outside the lock.
    taken.reset();
}

namespace {
ShareError not_hosting() {
    return share_error_new("share.err.notHosting", "this computer is not sharing");
}
}  // namespace

void open_pairing_window(Sharing& sharing) {
    std::lock_guard lock(sharing.hosting_lock());
    auto& hosting = sharing.hosting();
    if (!hosting) throw not_hosting();
    // The server makes the code and keeps the time, while the copy stored here is what the status
    // shows. Opening the window again replaces the earlier code.
    hosting->pairing_code = hosting->server->start_pairing_window();
}

void close_pairing_window(Sharing& sharing) {
    std::lock_guard lock(sharing.hosting_lock());
    auto& hosting = sharing.hosting();
    if (!hosting) throw not_hosting();
    hosting->server->end_pairing_window();
    hosting->pairing_code.reset();
}

// ---- people, computers, name and library ----

void add_office_person(Sharing& sharing, const std::string& login, const std::string& display_name, share::Role role,
                       const std::string& password) {
    // Only the checks use the trimmed name; it is compared with the stored logins and quoted in
    // the message. A login made of blanks alone counts as empty.
    const std::string l = share::trim_whitespace(login);
    if (l.empty() || share::trim_whitespace(display_name).empty())
        throw share_error_from_said(share::said("share.people.nameRequired"),
                                    "a person needs a sign-in name and a display name");
    // Looking the name up first means that a login already in use is refused without paying for
    // the hash.
    auto engine = sharing.open_host_engine();
    const bool taken = engine->with_book([&](share::BookStore& store) {
        for (const share::Person& p : store.book().people)
            if (same_login(p.login, l)) return true;
        return false;
    });
    if (taken)
        throw share_error_from_said(share::said_with_str(share::said("share.people.loginTaken"), "login", l),
                                    "somebody already signs in as " + l);
    // Argon2 takes tens of milliseconds: never under the engine's lock.
    const share::HashedPassword hashed = hash_password(password);
    change_office(sharing, [&](share::BookStore& b) { share::add_person(b, login, display_name, role, hashed); });
}

void update_office_person(Sharing& sharing, std::int64_t id, const share::PersonChange& change) {
    // Every field is checked before anything changes.
    std::optional<std::string> name;
    if (change.display_name) {
        name = share::trim_whitespace(*change.display_name);
        if (name->empty())
            throw share_error_from_said(share::said("share.people.nameRequired"), "a person needs a display name");
    }
    std::optional<share::HashedPassword> hashed;
    // Hashed before the engine's lock is taken, for the same reason as when adding a person. A
    // refused password ends the call here, with the book untouched.
    if (change.password) hashed = hash_password(*change.password);
    const bool any = change.display_name || change.role || change.suspended || change.password;
    change_office(sharing, [&](share::BookStore& store) {
        // A request with no fields set leaves the book alone, but change_office still pushes its
        // notice afterwards.
        if (!any) return;
        share::find_person(store.book(), id);
        // All the fields go into one store change, so a new role and a new password are applied
        // together. Unset fields keep their old values; suspended is an optional bool, so an
        // explicit false lifts a suspension while an unset one does nothing.
        store.change([&](share::Book& book) {
            for (share::Person& p : book.people) {
                if (p.id != id) continue;
                if (name) p.display_name = *name;
                if (change.role) p.role = *change.role;
                if (change.suspended) p.suspended = *change.suspended;
                if (hashed) p.password_hash = hashed->phc;
            }
        });
    });
}

void remove_office_person(Sharing& sharing, std::int64_t id) {
    change_office(sharing, [&](share::BookStore& b) { share::remove_person(b, id); });
}

void revoke_office_device(Sharing& sharing, std::int64_t id) {
    change_office(sharing, [&](share::BookStore& b) { share::revoke_device(b, id); });
}

void rename_office(Sharing& sharing, const std::string& name) {
    change_office(sharing, [&](share::BookStore& b) { share::set_office_name(b, name); });
    // Taken only after the book has been changed. The rename stands whether or not this computer
    // is hosting; the rest just renews the advertisement.
    std::lock_guard lock(sharing.hosting_lock());
    auto& hosting = sharing.hosting();
    if (!hosting) return;
    // The old advertisement is withdrawn before the new one is made, so the two never stand side
    // by side. If publishing fails, the slot stays empty and hosting continues.
    hosting->publication.reset();
    auto engine = sharing.open_host_engine();
    try {
        hosting->publication = sharing.network().publish(*hosting->server, *engine, computer_name());
    } catch (const std::exception&) {
        // Not advertised until hosting starts again or the office is renamed.
    }
}

void set_office_versions(Sharing& sharing, std::uint64_t kept, std::optional<std::uint64_t> bytes) {
    // An unset byte limit passes unchecked, while a limit of 0 is refused. For the count, both 1
    // and kMaxVersionsKept are allowed.
    if (kept < 1 || kept > kMaxVersionsKept || (bytes && *bytes < 1))
        throw share_error_from_said(
            share::said_with_u64(share::said("share.host.versionsRange"), "most", kMaxVersionsKept),
            "keep from 1 to " + std::to_string(kMaxVersionsKept) + " old versions, within a size of at least one byte");
    auto engine = sharing.open_host_engine();
    try {
        engine->set_version_limits(kept, bytes);
    } catch (const BookError& e) {
        throw share_error_from_book(e);
    }
    // The limits are set on the engine directly and not through change_office, so the notice has
    // to be pushed here, again only after success.
    engine->push_notice(office_changed());
}

void set_office_library(Sharing& sharing, const std::optional<std::string>& folder) {
    // Stays empty when no folder is given, and that empty value is passed on to the engine as the
    // choice.
    std::optional<fs::path> chosen;
    if (folder) {
        std::error_code ec;
        const fs::path sent(*folder);
        if (fs::is_directory(sent, ec)) {
            // Stored absolute and canonical, so the book names the folder itself
            // whatever the working folder or links say later.
            fs::path canonical = fs::canonical(sent, ec);
            if (ec) throw share_error_from_command(share::library_missing_error(sent));
            const char* home = std::getenv("HOME");
            std::error_code hec;
            // Compared by file identity and not by text, so another spelling of the home folder or
            // a link to it is still recognised. An unset or empty HOME skips the test, and an
            // error while comparing counts as not being home.
            const bool is_home = home && *home && fs::equivalent(canonical, fs::path(home), hec);
            // Tested on the canonical path, so a link that leads to the root folder is caught as
            // well. Only the root and the home folder itself are refused; folders inside them
            // pass.
            if (canonical == canonical.root_path() || is_home)
                throw share_error_from_said(
                    share::said_with_str(share::said("share.library.tooBroad"), "folder", canonical.string()),
                    canonical.string() +
                        " holds too much to be shared as the office library — choose a folder inside it");
            chosen = canonical;
        } else {
            chosen = sent;  // the library refuses it with the text as sent
        }
    }
    auto engine = sharing.open_host_engine();
    if (auto error = engine->set_library_folder(chosen)) throw share_error_from_command(*error);
}

// ---- remembered hosts ----

std::vector<KnownHost> known_hosts(Sharing& sharing) {
    std::vector<KnownHost> out;
    // Hosts marked as needing pairing are listed too, although share_connect_body will not use
    // them. The device token is left out of the result.
    for (const auto& r : sharing.paired().hosts())
        out.push_back(KnownHost{r.host.office, r.host.server, r.host.fingerprint, r.host.address});
    return out;
}

namespace {
// A remembered-hosts change whose file could not be written is reported.
void report_unsaved(const std::optional<share::Said>& warning) {
    if (!warning) return;
    const auto detail = warning->params.find("detail");
    // Uses the warning's own detail when it is text. The type is checked first because reading
    // another JSON type as a string would throw a different exception.
    throw share_error_from_said(*warning, detail != warning->params.end() && detail->second.is_string()
                                              ? detail->second.get<std::string>()
                                              : std::string("the remembered hosts could not be saved"));
}
}  // namespace

void forget_paired_host(Sharing& sharing, const std::string& fingerprint) {
    report_unsaved(sharing.paired().forget(fingerprint));
}

// ---- office commands, news and disconnecting ----

share::Response share_execute_body(Sharing& sharing, const share::Command& command) {
    const auto& slot = sharing.client();
    // Without a link the command goes to this computer's own engine and runs as the host's actor,
    // but only while hosting is on. With a link it goes over the wire.
    if (!slot->current()) {
        {
            std::lock_guard lock(sharing.hosting_lock());
            if (!sharing.hosting()) throw not_connected();
        }
        auto engine = sharing.open_host_engine();
        share::CommandResult result = engine->execute(engine->host_actor(), command);
        if (auto* error = std::get_if<CommandError>(&result)) throw share_error_from_command(*error);
        return std::get<share::Response>(std::move(result));
    }
    // One connection carries both commands and news polls. This lock lets one exchange run at a
    // time, so a command may wait here until the news thread's current poll ends.
    std::unique_lock traffic(slot->traffic);
    // The link may have been closed or replaced while this waited.
    const auto link = slot->current();
    if (!link) throw not_connected();
    // The local pointer keeps the connection alive during the call even if disconnect_office
    // empties the slot. That function does not wait for the traffic lock, which is how it can
    // interrupt this call.
    auto result = link->connection->call(command);
    if (link->connection->broken()) {
        // A link that failed on the wire is dropped, and the window told.
        traffic.unlock();
        // The news thread may notice the same failure. Only the side that actually removes the
        // link emits the event, so the window hears of one loss once.
        if (take_out(*slot, link))
            if (auto events = sharing.events()) events->emit("share-lost", nullptr);
    } else if (auto* response = std::get_if<share::Response>(&result)) {
        // A Whoami answer carries the person's current name and role, so the stored session is
        // brought up to date and the next status shows them.
        if (auto* who = std::get_if<share::resp::Whoami>(response)) {
            std::lock_guard lock(slot->info);
            link->session.signed_in_as = who->actor.display_name;
            link->session.role = who->actor.role;
        }
    }
    if (auto* error = std::get_if<CommandError>(&result)) throw share_error_from_command(*error);
    return std::get<share::Response>(std::move(result));
}

void disconnect_office(Sharing& sharing) {
    // The counter moves before the connection is shut down. The news thread's poll then fails with
    // a generation that is no longer its own, so it leaves without reporting a deliberate
    // disconnect as a lost link.
    sharing.generation()->fetch_add(1);
    std::shared_ptr<ClientLink> taken;
    {
        std::lock_guard lock(sharing.client()->info);
        taken = std::move(sharing.client()->link);
    }
    // Shutting the socket down ends a read that another command is waiting in.
    if (taken) taken->connection->shut_down();
}

// Runs on a detached thread, so it shares ownership of everything it uses and takes no reference
// to Sharing. The own value is the generation its link was installed under: a loop started as 5
// returns once a disconnect or a new connection makes the counter 6.
void client_news_loop(std::shared_ptr<EventSender> events, std::shared_ptr<ClientSlot> client,
                      std::shared_ptr<std::atomic<std::uint64_t>> generation, std::uint64_t own) {
    for (;;) {
        if (generation->load() != own) return;
        const auto link = client->current();
        if (!link) return;
        bool failed = false;
        std::optional<std::uint64_t> news;
        {
            std::lock_guard traffic(client->traffic);
            // The link may have changed while this waited for the lock. Starting the round again
            // releases the lock and lets the checks at the top decide.
            if (client->current() != link) continue;
            try {
                // The traffic lock is held for the whole poll, so kNewsWait also bounds how long a
                // command may be kept waiting by a quiet connection.
                news = link->connection->poll_news(kNewsWait);
            } catch (...) {
                failed = true;
            }
        }
        if (failed) {
            bool lost = false;
            {
                std::lock_guard lock(client->info);
                // Both tests are made under the info lock, in one step with the removal. If a
                // command, a disconnect or a newer connection got there first, nothing is removed
                // and no event is sent.
                if (generation->load() == own && client->link == link) {
                    client->link.reset();
                    lost = true;
                }
            }
            if (lost) {
                link->connection->shut_down();
                if (events) events->emit("share-lost", nullptr);
            }
            return;
        }
        if (news && events) events->emit("share-news", app::Json(*news));
        // The pause comes after the traffic lock has been released, which gives waiting commands a
        // chance to take it before the next poll.
        std::this_thread::sleep_for(kNewsPause);
    }
}

// ---- finding, pairing and connecting ----

std::optional<std::string> parse_socket_address(const std::string& text) {
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        if (host.find(':') == std::string::npos) return std::nullopt;
    } else {
        const auto colon = text.find(':');
        if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return std::nullopt;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    // At most five digits means the number stays at or below 99999, so stoul can neither overflow
    // nor meet a sign or a blank. The range test then refuses, for example, 70000.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const unsigned long p = std::stoul(port);
    if (p > 65535) return std::nullopt;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return std::nullopt;
    if ((text.front() == '[') != (found->ai_family == AF_INET6)) {
        ::freeaddrinfo(found);
        return std::nullopt;
    }
    std::string out = format_socket_address(found->ai_addr);
    ::freeaddrinfo(found);
    return out;
}

std::vector<share::NearbyHost> share_nearby_body(Sharing& sharing) {
    std::optional<std::string> own;
    {
        // Only the fingerprint is copied under the lock. The browse that follows takes up to
        // kBrowseTime and must not hold up starting or stopping the hosting.
        std::lock_guard lock(sharing.hosting_lock());
        if (sharing.hosting()) own = sharing.hosting()->server->fingerprint();
    }
    std::vector<FoundOffice> found;
    try {
        found = sharing.network().browse(kBrowseTime);
    } catch (const WireError& e) {
        throw share_error_from_wire(e);
    }
    std::vector<share::NearbyHost> out;
    for (auto& f : found) {
        // This computer's own advertisement comes back in the browse. It is recognised by
        // fingerprint, since names may be shared by several computers.
        if (own && f.fingerprint == *own) continue;
        share::NearbyHost h;
        h.instance = f.instance;
        h.office = f.office;
        h.server = f.server;
        h.fingerprint = f.fingerprint;
        h.protocol = f.protocol;
        h.addresses = f.addresses;
        if (!h.addresses.empty()) h.address = h.addresses.front();
        out.push_back(std::move(h));
    }
    return out;
}

KnownHost share_pair_body(Sharing& sharing, const share::NearbyHost& host, const std::string& code) {
    std::vector<std::string> addresses;
    // Addresses that do not parse are dropped quietly. The single address field is tried only when
    // the list yields nothing, and an error is raised only when that fails too.
    for (const auto& a : host.addresses)
        if (auto parsed = parse_socket_address(a)) addresses.push_back(*parsed);
    if (addresses.empty() && host.address)
        if (auto parsed = parse_socket_address(*host.address)) addresses.push_back(*parsed);
    if (addresses.empty())
        throw share_error_new("share.err.noAddress",
                              "that computer advertised no address this one can reach — "
                              "check that both computers are on the same network");
    // The registration retired on the host is the one of the fingerprint it
    // actually presents, also when pairing by address.
    auto replaced = [&sharing](const std::string& fingerprint) -> std::optional<std::string> {
        // An entry marked as needing pairing yields no token, the same as a host that is not
        // remembered at all.
        for (const auto& r : sharing.paired().hosts())
            if (r.host.fingerprint == fingerprint && !r.needs_pairing) return r.host.device_token;
        return std::nullopt;
    };
    share::PairedHost paired;
    try {
        paired = sharing.network().pair(addresses, code, computer_name(), replaced);
    } catch (const WireError& e) {
        throw share_error_from_wire(e);
    }
    // Copied out before paired is moved into the store on the next line. If saving fails, that
    // line throws and the answer is not returned, although the pairing exchange with the host has
    // already taken place.
    KnownHost answer{paired.office, paired.server, paired.fingerprint, paired.address};
    report_unsaved(sharing.paired().remember_pairing(std::move(paired)));
    return answer;
}

share::NearbyHost host_from_address(const std::string& address) {
    const std::string trimmed = share::trim_whitespace(address);
    // A typed name without a colon gets the usual sharing port; text with a colon is taken to name
    // its own port.
    const std::string target =
        trimmed.find(':') != std::string::npos ? trimmed : trimmed + ":" + std::to_string(kSharingPort);
    share::NearbyHost h;
    h.instance = target;
    h.address = target;
    h.protocol = 1;
    if (auto literal = parse_socket_address(target)) {
        h.addresses.push_back(*literal);
        return h;
    }
    const auto colon = target.rfind(':');
    const std::string name = target.substr(0, colon);
    const std::string port = target.substr(colon + 1);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // Only a host name gets as far as this lookup. If it cannot be resolved, the entry comes back
    // with no addresses, and share_pair_body then reports that there is none to reach.
    if (!name.empty() && ::getaddrinfo(name.c_str(), port.c_str(), &hints, &found) == 0) {
        for (addrinfo* a = found; a; a = a->ai_next) {
            std::string text = format_socket_address(a->ai_addr);
            // The resolver may list one address several times. Duplicates are skipped and its
            // order is kept, as the order in which to try them.
            if (std::find(h.addresses.begin(), h.addresses.end(), text) == h.addresses.end())
                h.addresses.push_back(std::move(text));
        }
        ::freeaddrinfo(found);
    }
    return h;
}

namespace {

// A sign-in's failure as the person is told it: a host whose key is not the pinned
// one says that its identity changed (nothing was sent to it); the rest as the wire
// says.
ShareError sign_in_error(const WireError& e, const std::string& address) {
    // The refusal is recognised by comparing the detail with kPinRefusal, so the network layer
    // must raise it with that same constant.
    if (e.kind() == WireError::Kind::Tls && e.detail() == share::kPinRefusal)
        return share_error_from_said(
            share::said_with_str(share::said("share.err.identityChanged"), "address", address),
            "the computer at " + address +
                " is not the host this computer paired with: its identity has changed \u2014 do not continue");
    return share_error_from_wire(e);
}

// A remembered address that did not finish its handshake in time (a host that is
// frozen accepts the connection and then says nothing) is a silent address.
WireError as_no_answer(const WireError& e, const std::string& address) {
    // The match is on the exact wording, so a change to the text where the timeout is raised has
    // to be made here too. The result is a refusal with the key "share.err.noAnswer", which
    // share_connect_body takes as a reason to search the network.
    if (e.kind() == WireError::Kind::Io && e.detail() == "the TLS handshake timed out")
        return WireError::refused(address + " did not answer",
                                  share::said_with_str(share::said("share.err.noAnswer"), "address", address));
    return e;
}

}  // namespace

SessionInfo share_connect_body(Sharing& sharing, std::shared_ptr<EventSender> events, const std::string& fingerprint,
                               const std::string& login, const std::string& password) {
    const auto hosting_here = [] {
        return share_error_new("share.err.hostingHere",
                               "this computer is hosting the office — stop sharing before connecting to another");
    };
    {
        // An early answer, before any time is spent on the network. The lock is not kept during
        // the sign-in, so the check is repeated when the link is installed.
        std::lock_guard lock(sharing.hosting_lock());
        if (sharing.hosting()) throw hosting_here();
    }
    std::optional<share::PairedHost> host;
    for (const auto& r : sharing.paired().hosts())
        if (r.host.fingerprint == fingerprint && !r.needs_pairing) {
            host = r.host;
            break;
        }
    if (!host)
        throw share_error_new("share.err.notPaired",
                              "this computer has not paired with that one — pair it first, "
                              "with the code its screen shows");

    std::optional<Network::SignedIn> signed_in;
    // Why the remembered address did not do: told when the search cannot find the
    // host elsewhere, whatever the state of the search.
    std::optional<WireError> at_remembered;
    if (host->address)
        if (auto address = parse_socket_address(*host->address)) {
            try {
                signed_in = sharing.network().sign_in({*address}, *host, login, password);
            } catch (const WireError& raw) {
                const WireError e = as_no_answer(raw, *address);
                // Another key at the pinned host's address: nothing more is tried.
                if (e.kind() == WireError::Kind::Tls && e.detail() == share::kPinRefusal)
                    throw sign_in_error(e, *address);
                // Decides whether the host may simply have another address now. Failures that are
                // not refusals, and the no-answer and link-local refusals, lead on to the search.
                // Any other refusal came from a host that was reached, so it is final and is told
                // as it is.
                const bool moved = e.kind() != WireError::Kind::Refused || e.refusal().key == "share.err.noAnswer" ||
                                   e.refusal().key == "share.err.linkLocal";
                if (!moved) throw share_error_from_wire(e);
                if (e.kind() == WireError::Kind::Refused && e.refusal().key == "share.err.noAnswer") at_remembered = e;
            }
        }
    if (!signed_in) {
        std::vector<FoundOffice> found;
        try {
            found = sharing.network().browse(kBrowseTime);
        } catch (const WireError& e) {
            if (at_remembered) throw share_error_from_wire(*at_remembered);
            throw share_error_from_wire(e);
        }
        // The host is matched by fingerprint and not by name, so another computer advertising the
        // same office name is not picked.
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const FoundOffice& f) { return f.fingerprint == fingerprint; });
        if (it == found.end()) {
            if (at_remembered) throw share_error_from_wire(*at_remembered);
            throw share_error_new("share.err.hostNotFound",
                                  "that office's host could not be found on the network — "
                                  "check that it is switched on and sharing");
        }
        try {
            signed_in = sharing.network().sign_in(it->addresses, *host, login, password);
        } catch (const WireError& e) {
            throw sign_in_error(as_no_answer(e, it->addresses.empty() ? std::string() : it->addresses.front()),
                                it->addresses.empty() ? std::string() : it->addresses.front());
        }
    }

    auto link = std::make_shared<ClientLink>();
    link->session =
        SessionInfo{signed_in->office,     signed_in->server,      fingerprint, signed_in->actor.display_name,
                    signed_in->actor.role, signed_in->peer_address};
    link->connection = std::move(signed_in->link);
    // Refreshing the remembered address is a convenience: a failed write leaves
    // the host found by the browse next time.
    if (link->session.address)
        (void)sharing.paired().connected(fingerprint, link->session.address, link->session.office);

    std::uint64_t generation;
    std::shared_ptr<ClientLink> old;
    {
        // Hosting may have started meanwhile: the check and the install under one lock.
        std::lock_guard hosting(sharing.hosting_lock());
        if (sharing.hosting()) {
            link->connection->shut_down();
            throw hosting_here();
        }
        // fetch_add returns the old value, so 4 becomes 5 and the new thread is given 5. This ends
        // any earlier news loop, and it happens before the new link becomes visible in the slot.
        generation = sharing.generation()->fetch_add(1) + 1;
        std::lock_guard lock(sharing.client()->info);
        old = std::exchange(sharing.client()->link, link);
    }
    // The replaced connection is closed after both locks are released. Its news loop then sees a
    // newer generation and leaves without an event.
    if (old) old->connection->shut_down();
    try {
        std::thread(client_news_loop, std::move(events), sharing.client(), sharing.generation(), generation).detach();
    } catch (const std::system_error& e) {
        // A link without its news thread would never report news, so the connection is undone.
        // take_out leaves the slot alone if another link has been installed since.
        take_out(*sharing.client(), link);
        throw share_error_internal(std::string("the office's news thread could not start: ") + e.what());
    }
    return link->session;
}

}  // namespace vellumo::sharing
