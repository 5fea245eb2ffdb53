// One running instance per user.
//
// The first instance takes an exclusive flock on "instance.lock" in a private
// folder (0700: $XDG_RUNTIME_DIR/vellumo, else the application data folder) and
// listens on the Unix-domain socket "instance.sock" beside it. A later launch
// finds the lock taken, connects, sends one hand-over message and, once the
// running instance has acknowledged it, ends. When the lock is taken but nobody
// answers on the socket, the later launch runs as an instance of its own.
//
// Wire form of the hand-over, all integers unsigned 32-bit big-endian:
//   total length T (at most 1 MiB), then T bytes holding a sequence of
//   (length, bytes) texts: the working folder first, then every argument, the
//   program's own path first. The receiver answers one byte, 1.
// Texts are carried as bytes: Linux paths may hold any byte but NUL, "|" included.
//
// The receiver accepts a connection only from a peer of the same user (checked
// with SO_PEERCRED).
#pragma once

#include "platform/files.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::platform {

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

    // Accepts one pending connection and reads its hand-over. None when the peer is
    // another user, the message is malformed or the peer is too slow (the read has
    // a time limit, so a stuck peer cannot freeze the caller).
    std::optional<Handover> accept_one();

private:
    Outcome outcome_ = Outcome::Alone;
    Fd lock_;
    Fd listener_;
};

}  // namespace vellumo::platform
