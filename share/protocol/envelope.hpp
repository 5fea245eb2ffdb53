// The envelopes of a sharing connection: Hello, Greeting, Welcome, Request, Reply.
//
// On a connection the host writes one Hello, the client one Greeting, the host one
// Welcome; then the client sends Requests and the host answers each with a Reply of
// the same id (and pushes Replies with id 0 that carry news).
//
//   Hello    {"protocol": u32, "server", "office", "pairing_open": bool}
//            (or the array of the four: "struct Hello with 4 elements")
//   Greeting {"greeting": "pair"|"authenticate", "args": {...}}
//            pair {"device_name", "nonce", "proof", "replaces": string|null}
//            ("replaces" always written; missing reads as none)
//            authenticate {"device_token", "login", "password"}
//   Welcome  {"welcome": "paired"|"authenticated"|"refused", "args": {...}}
//            paired {"device_token", "proof"}; authenticated {"actor": Actor};
//            refused {"reason", "said": Said}
//   Request  {"id": u64, "command": Command}      (or [id, command])
//   Reply    {"id": u64, "result": {"Ok": Response} | {"Err": CommandError}}
//            (or [id, result]); a second key in the result: "expected value"; a bare
//            "Ok": "invalid type: unit variant, expected newtype variant".
//
// The parse_* functions read a whole frame body: one value, then only white space.
// They throw FormError (with its place); a caller that logs a refused Greeting logs
// redacted_text() only, since a sign-in greeting carries a password.
//
// Any thread; plain values.
#pragma once

#include "protocol/command.hpp"
#include "protocol/command_error.hpp"
#include "protocol/response.hpp"

#include <optional>
#include <string>
#include <variant>

namespace vellumo::share {

inline constexpr std::uint32_t kProtocolVersion = 1;

struct Hello {
    std::uint32_t protocol = kProtocolVersion;
    std::string server;
    std::string office;
    bool pairing_open = false;
    bool operator==(const Hello&) const = default;
};

namespace greeting {
struct Pair {
    std::string device_name;
    std::string nonce;
    std::string proof;
    std::optional<std::string> replaces;
    bool operator==(const Pair&) const = default;
};
struct Authenticate {
    std::string device_token;
    std::string login;
    std::string password;
    bool operator==(const Authenticate&) const = default;
};
}  // namespace greeting
using Greeting = std::variant<greeting::Pair, greeting::Authenticate>;

namespace welcome {
struct Paired {
    std::string device_token;
    std::string proof;
    bool operator==(const Paired&) const = default;
};
struct Authenticated {
    Actor actor;
    bool operator==(const Authenticated&) const = default;
};
struct Refused {
    std::string reason;
    Said said;
    bool operator==(const Refused&) const = default;
};
}  // namespace welcome
using Welcome = std::variant<welcome::Paired, welcome::Authenticated, welcome::Refused>;

struct Request {
    std::uint64_t id = 0;
    Command command;
    bool operator==(const Request&) const = default;
};

using ReplyResult = std::variant<Response, CommandError>;

struct Reply {
    std::uint64_t id = 0;  // 0: news pushed by the host
    ReplyResult result;
    bool operator==(const Reply&) const = default;
};

template <>
struct Codec<Hello> {
    static Hello read(Cursor& c);
    static void write(Writer& w, const Hello& h);
};
template <>
struct Codec<Greeting> {
    static Greeting read(Cursor& c);
    static void write(Writer& w, const Greeting& g);
};
template <>
struct Codec<Welcome> {
    static Welcome read(Cursor& c);
    static void write(Writer& w, const Welcome& g);
};
template <>
struct Codec<Request> {
    static Request read(Cursor& c);
    static void write(Writer& w, const Request& r);
};
template <>
struct Codec<ReplyResult> {
    static ReplyResult read(Cursor& c);
    static void write(Writer& w, const ReplyResult& r);
};
template <>
struct Codec<Reply> {
    static Reply read(Cursor& c);
    static void write(Writer& w, const Reply& r);
};

std::string serialize_hello(const Hello& hello);
std::string serialize_greeting(const Greeting& greeting);
std::string serialize_welcome(const Welcome& welcome);
std::string serialize_request(const Request& request);
std::string serialize_reply(const Reply& reply);

Hello parse_hello(std::string_view body);
Greeting parse_greeting(std::string_view body);
Welcome parse_welcome(std::string_view body);
Request parse_request(std::string_view body);
Reply parse_reply(std::string_view body);

}  // namespace vellumo::share
