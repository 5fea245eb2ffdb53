// Actor, OfficeInfo, Role and Hold: the small records of the sharing protocol.
//
// Role: "editor", "reviewer" or "viewer", written as the bare string. Read as a
// choice of names: the string, or {"viewer": null} (on the buffered path
// {"viewer": {}} too); an unknown name is refused with
// "unknown variant `{name}`, expected one of `editor`, `reviewer`, `viewer`".
//
// Actor {"user_id": i64, "display_name", "role", "is_host": bool}: all four always
// written; "is_host" false when missing (also when the array form stops after "role").
// OfficeInfo {"office", "server"}. Hold {"item", "holder", "session"}.
// Each is read as an object or as an array in that order ("struct Actor with 4
// elements", "struct OfficeInfo with 2 elements", "struct Hold with 3 elements").
//
// Any thread; plain values.
#pragma once

#include "forms/record.hpp"

#include <cstdint>
#include <string>

namespace vellumo::share {

enum class Role { Editor, Reviewer, Viewer };

std::string_view role_name(Role role);

struct Actor {
    std::int64_t user_id = 0;
    std::string display_name;
    Role role = Role::Editor;
    bool is_host = false;

    bool operator==(const Actor&) const = default;
};

struct OfficeInfo {
    std::string office;
    std::string server;

    bool operator==(const OfficeInfo&) const = default;
};

struct Hold {
    std::string item;
    std::string holder;
    std::string session;

    bool operator==(const Hold&) const = default;
};

// The host's own actor: user 0, its computer's name, editor, is_host.
Actor host_actor(std::string display_name);

template <>
struct Codec<Role> {
    static Role read(Cursor& c);
    static void write(Writer& w, Role r);
};
template <>
struct Codec<Actor> {
    static Actor read(Cursor& c);
    static void write(Writer& w, const Actor& a);
};
template <>
struct Codec<OfficeInfo> {
    static OfficeInfo read(Cursor& c);
    static void write(Writer& w, const OfficeInfo& o);
};
template <>
struct Codec<Hold> {
    static Hold read(Cursor& c);
    static void write(Writer& w, const Hold& h);
};

}  // namespace vellumo::share
