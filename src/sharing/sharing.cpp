/*
 * Owns the run's office sharing state, opens the host engine when it is first needed and passes
 * its news to the window. make_sharing picks the data folder, builds the Sharing and sets its
 * event sender before handing it out, an order open_host_engine relies on to start the news
 * thread. That detached thread holds shared pointers to the sender, engine, client slot and stop
 * flag, so it can outlive the Sharing, whose destructor raises the flag. The other functions work
 * out display names and a folder private to the user.
 */
#include "sharing/sharing.hpp"

#include "platform/paths.hpp"
#include "sharing/network.hpp"
#include "store/book_store.hpp"
#include "text/conversions.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

namespace vellumo::sharing {

namespace fs = std::filesystem;

// The explicit resets are needed because members are destroyed in reverse order of declaration,
// which would drop the publication first.
Hosting::~Hosting() {
    server.reset();
    publication.reset();
}

void EventSender::emit(std::string_view name, const app::Json& payload) {
    // Held during the host call too, so once detach() returns no emit is still using the host. The
    // mutex is not recursive: the host must not call back into this sender from emit.
    std::lock_guard lock(mutex_);
    if (!host_) return;
    try {
        host_->emit(name, payload);
    } catch (...) {
        // A failure to send is ignored.
    }
}

void EventSender::detach() {
    std::lock_guard lock(mutex_);
    host_ = nullptr;
}

Sharing::Sharing(const fs::path& data_dir, std::shared_ptr<Network> network)
    : office_dir_(data_dir / "office"),
      paired_(std::make_unique<share::PairedStore>(data_dir / "share")),
      network_(network ? std::move(network) : make_network()),
      client_(std::make_shared<ClientSlot>()),
      generation_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      stopping_(std::make_shared<std::atomic<bool>>(false)) {}

Sharing::~Sharing() {
    stopping_->store(true);
    std::shared_ptr<ClientLink> link;
    {
        std::lock_guard lock(client_->info);
        link = std::move(client_->link);
    }
    // Shut down outside the info lock, which is free again before the hosting lock is taken;
    // holding it there would reverse the lock order.
    if (link) link->connection->shut_down();
    std::lock_guard lock(hosting_mutex_);
    hosting_.reset();
}

void Sharing::set_app_handle(std::shared_ptr<EventSender> events) {
    std::lock_guard lock(events_mutex_);
    events_ = std::move(events);
}

std::shared_ptr<EventSender> Sharing::events() {
    std::lock_guard lock(events_mutex_);
    return events_;
}

std::shared_ptr<share::Engine> Sharing::open_host_engine() {
    // Held for the whole opening, so a second first caller waits and gets the same engine instead
    // of loading the book twice.
    std::lock_guard lock(engine_mutex_);
    if (engine_) return engine_;
    const std::string name = computer_name();
    std::error_code ec;
    fs::create_directories(office_dir_.parent_path(), ec);
    if (ec) throw share_error_from_book(share::BookError(share::BookError::Kind::Io, "io: " + ec.message()));
    // Only the parent comes from create_directories; the office folder is made here so that a new
    // one starts with mode 0700. An existing folder keeps its mode.
    if (::mkdir(office_dir_.c_str(), 0700) != 0 && errno != EEXIST)
        throw share_error_from_book(
            share::BookError(share::BookError::Kind::Io, std::string("io: ") + std::strerror(errno)));
    std::shared_ptr<share::Engine> engine;
    try {
        engine = std::make_shared<share::Engine>(share::BookStore::load(office_dir_), name);
        engine->set_host_display_name(host_person_name());
    } catch (const share::BookError& e) {
        throw share_error_from_book(e);
    }
    // The news thread starts before the engine is kept: when it cannot start, no
    // engine is kept and the next command tries again.
    std::lock_guard events_lock(events_mutex_);
    // Without a sender the engine is kept with no news thread, and later calls return early above,
    // so the sender must be set before the first call.
    if (events_) {
        try {
            // The counter as made: a notice queued before the thread first looks is news.
            std::thread(share_news_loop, events_, engine, client_, stopping_, engine->news_counter(),
                        std::chrono::milliseconds(1000))
                .detach();
        } catch (const std::system_error& e) {
            throw share_error_internal(std::string("the office's news thread could not start: ") + e.what());
        }
        host_news_started_.store(true);
    }
    engine_ = engine;
    return engine;
}

void share_news_loop(std::shared_ptr<EventSender> events, std::shared_ptr<share::Engine> engine,
                     std::shared_ptr<ClientSlot> client, std::shared_ptr<std::atomic<bool>> stopping,
                     std::uint64_t last, std::chrono::milliseconds period) {
    for (std::uint64_t passes = 1;; ++passes) {
        // Sleep in short steps so that a dropped state ends the thread soon.
        const auto until = std::chrono::steady_clock::now() + period;
        while (std::chrono::steady_clock::now() < until) {
            if (stopping->load()) return;
            // With a period of 1000 ms the flag is checked about every 50 ms; a period shorter
            // than that is slept in one step.
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(period, std::chrono::milliseconds(50)));
        }
        if (stopping->load()) return;
        // The step runs before the counter is read, so news it adds goes out in the same pass.
        if (passes % 3 == 0) engine->tick();
        const std::uint64_t now = engine->news_counter();
        if (now > last) {
            bool linked;
            {
                std::lock_guard lock(client->info);
                linked = client->link != nullptr;
            }
            if (!linked) events->emit("share-news", app::Json(now));
            // Moves on even when a link kept the event back, so host news from that time is not
            // sent after the link ends.
            last = now;
        }
    }
}

std::string computer_name_from(std::string_view raw) {
    // Invalid UTF-8 becomes U+FFFD, one for each byte that starts no valid sequence.
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto c = static_cast<unsigned char>(raw[i]);
        // The lead byte gives the sequence length: 0xC3 shifted right by 5 is 6, so 2 bytes. A
        // continuation byte such as 0x82 matches nothing and gives 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Refuses a sequence cut off by the end, the overlong leads 0xC0 and 0xC1, and leads above
        // 0xF4, which would pass U+10FFFF.
        bool ok = n > 0 && i + n <= raw.size() && !(n == 2 && c < 0xC2) && !(n == 4 && c > 0xF4);
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(raw[i + k]) & 0xC0) == 0x80;
        if (ok && n == 3) {
            const auto c1 = static_cast<unsigned char>(raw[i + 1]);
            // After 0xE0 a low second byte is an overlong form; after 0xED a high one is a
            // surrogate.
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
        }
        if (ok && n == 4) {
            const auto c1 = static_cast<unsigned char>(raw[i + 1]);
            // The same for four bytes: overlong after 0xF0, beyond U+10FFFF after 0xF4.
            ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (ok) {
            out.append(raw.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Steps one byte only, so a valid character right after a bad byte survives. A cut-off
            // E2 82 gives two replacement characters.
            ++i;
        }
    }
    return out.empty() ? "This computer" : out;
}

std::string host_person_name() {
    std::string name;
    std::vector<char> buf(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing account returns 0 with a null result, hence both tests. The entry's strings point
    // into buf, so the name is copied out.
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found) {
        // The full name is the account's comment up to its first comma.
        const std::string_view gecos = found->pw_gecos ? found->pw_gecos : "";
        // "Front Desk,Room 4" gives "Front Desk"; without a comma the whole text is taken.
        name = share::trim_whitespace(gecos.substr(0, gecos.find(',')));
        if (name.empty() && found->pw_name) name = found->pw_name;
    }
    return name.empty() ? computer_name() : computer_name_from(name);
}

std::string computer_name() {
    char buf[256] = {};
    // One byte less than the buffer is offered, so the last zero stays and a truncated name is
    // still terminated.
    if (::gethostname(buf, sizeof buf - 1) != 0) return computer_name_from({});
    return computer_name_from(std::string_view(buf, ::strnlen(buf, sizeof buf)));
}

namespace {

// The folder exists (made 0700 when missing), is a folder and not a link, belongs
// to this user and is reachable by nobody else.
bool private_folder(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat describes a link itself rather than its target, so a link fails the folder test below.
    if (::lstat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

fs::path private_fallback_dir(const std::optional<fs::path>& runtime_dir, const fs::path& temp_dir) {
    // A relative runtime folder is passed over, and one that fails the checks falls through to the
    // temporary folder.
    if (runtime_dir && runtime_dir->is_absolute() && private_folder(*runtime_dir / "vellumo"))
        return *runtime_dir / "vellumo";
    // The user id keeps users of a shared temporary folder apart: user 1000 gets "vellumo-1000".
    const fs::path mine = temp_dir / ("vellumo-" + std::to_string(::geteuid()));
    if (private_folder(mine)) return mine;
    throw std::runtime_error("no private folder for the office files: " + mine.string() +
                             " is not a folder of this user's own");
}

fs::path sharing_data_dir() {
    if (auto data = platform::app_data_dir()) return *data;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return private_fallback_dir(runtime && *runtime ? std::optional<fs::path>(runtime) : std::nullopt,
                                platform::temp_dir());
}

std::shared_ptr<Sharing> make_sharing(std::shared_ptr<EventSender> events) {
    fs::path dir;
    try {
        dir = sharing_data_dir();
    } catch (const std::exception& e) {
        std::cerr << "vellumo: office sharing has no folder for its files: " << e.what() << std::endl;
        // Startup goes on, since constructing a Sharing touches no disk; the error appears when
        // open_host_engine tries to create this folder.
        dir = "/proc/vellumo";
    }
    auto sharing = std::make_shared<Sharing>(dir);
    sharing->set_app_handle(std::move(events));
    return sharing;
}

}  // namespace vellumo::sharing
