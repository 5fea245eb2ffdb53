// One running instance per user.
//
// The first instance takes an exclusive flock on "instance.lock" in a private
// folder (0700: $XDG_RUNTIME_DIR/vellumo, else the application data folder) and
// listens on the Unix-domain socket "instance.sock" beside it. A later launch
// finds the lock taken, connects, sends one hand-over message and ends once the
// running instance has acknowledged it. A hand-over happens exactly once:
//  - the later launch waits for the acknowledgement for as long as the running
//    instance holds its lock (it is alive); there is no time limit on a busy
//    instance;
//  - the running instance acknowledges a message only after reading it whole,
//    and delivers it only when the acknowledgement was sent;
//  - the later launch runs by itself only when nobody accepted its message:
//    when the instance ended without acknowledging it (the launch then takes
//    the lock and becomes the running instance), or when the lock is held but
//    nobody listens on the socket within the connect patience (it then runs
//    alone, without listening).
//
// Wire form of the hand-over, all integers unsigned 32-bit big-endian:
//   total length T (at most 1 MiB), then T bytes holding a sequence of
//   (length, bytes) texts: the working folder first, then every argument, the
//   program's own path first. The receiver answers one byte, 1.
// Texts are carried as bytes: Linux paths may hold any byte but NUL, "|" included.
//
// The receiver accepts a connection only from a peer of the same user (checked
// with SO_PEERCRED), and reads each message within kMessageDeadline in all, so a
// slow sender holds up nothing but later hand-overs, and those only that long.
//
// Threads: acquire on any thread; HandoverListener runs a thread of its own.
#pragma once

#include "platform/files.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vellumo::platform {

// How long the running instance waits for one whole hand-over message.
inline constexpr std::chrono::milliseconds kMessageDeadline{5000};

struct Handover {
    std::string cwd;
    std::vector<std::string> args;
};

std::string encode_handover(const Handover& h);
// None when the message is malformed.
std::optional<Handover> decode_handover(std::string_view body);

class SingleInstance {
public:
    enum class Outcome {
        Primary,     // this process is the running instance and listens
        HandedOver,  // another instance took our arguments: end now
        Alone,       // another instance holds the lock but did not answer: run without listening
    };

    // Tries to become the running instance in `dir`; otherwise hands `mine` over.
    static SingleInstance acquire(const std::filesystem::path& dir, const Handover& mine,
                                  std::chrono::milliseconds connect_patience = std::chrono::milliseconds(2000));

    Outcome outcome() const { return outcome_; }
    // The listening socket (Primary only), for the main loop to watch.
    int listen_fd() const { return listener_.get(); }

    // Accepts one pending connection and reads its hand-over within `deadline`
    // in all, then acknowledges it. None when there is no connection, the peer
    // is another user, the message is malformed or incomplete at the deadline,
    // or the acknowledgement could not be sent (the sender then runs by itself,
    // so the message must not be delivered as well).
    std::optional<Handover> accept_one(std::chrono::milliseconds deadline = kMessageDeadline);

private:
    bool listen_at(const std::filesystem::path& sock_path);

    Outcome outcome_ = Outcome::Alone;
    Fd lock_;
    Fd listener_;
};

// Serves the running instance's socket on a thread of its own: each hand-over
// read and acknowledged is passed to `deliver` on that thread (which should only
// hand it on, e.g. to the window's main loop). Stops and joins on destruction.
class HandoverListener {
public:
    HandoverListener(SingleInstance& instance, std::function<void(Handover)> deliver,
                     std::chrono::milliseconds deadline = kMessageDeadline);
    ~HandoverListener();
    HandoverListener(const HandoverListener&) = delete;
    HandoverListener& operator=(const HandoverListener&) = delete;

private:
    SingleInstance& instance_;
    std::function<void(Handover)> deliver_;
    std::chrono::milliseconds deadline_;
    Fd wake_read_, wake_write_;
    std::thread thread_;
};

}  // namespace vellumo::platform
