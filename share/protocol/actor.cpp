/*
 * Reads and writes the small sharing records through one static form per record. Reading and
 * writing share that form, so a field added to it takes effect in both directions. A Role travels
 * as a bare name instead, its enum value being the position in the name list.
 */
#include "protocol/actor.hpp"

#include <array>

namespace vellumo::share {

namespace {

// Must keep the order of Role's enumerators: role_name indexes by enum value and the reader casts
// the found position back, so "viewer" at position 2 is Role::Viewer.
constexpr std::array<std::string_view, 3> kRoles = {"editor", "reviewer", "viewer"};

const RecordForm<Actor>& actor_form() {
    // The order of the fields is part of the format, because the array form is read by position.
    static const RecordForm<Actor> f{"struct Actor",
                                     {field<&Actor::user_id>("user_id"), field<&Actor::display_name>("display_name"),
                                      field<&Actor::role>("role"), field<&Actor::is_host>("is_host", Presence::Defaulted)}};
    return f;
}

const RecordForm<OfficeInfo>& office_form() {
    static const RecordForm<OfficeInfo> f{"struct OfficeInfo",
                                          {field<&OfficeInfo::office>("office"), field<&OfficeInfo::server>("server")}};
    return f;
}

const RecordForm<Hold>& hold_form() {
    static const RecordForm<Hold> f{
        "struct Hold", {field<&Hold::item>("item"), field<&Hold::holder>("holder"), field<&Hold::session>("session")}};
    return f;
}

}  // namespace

// The index is not checked, so role must be one of the three enumerators.
std::string_view role_name(Role role) { return kRoles[static_cast<std::size_t>(role)]; }

Actor host_actor(std::string display_name) { return Actor{0, std::move(display_name), Role::Editor, true}; }

Role Codec<Role>::read(Cursor& c) { return static_cast<Role>(read_name_choice(c, kRoles)); }
void Codec<Role>::write(Writer& w, Role r) { w.string(role_name(r)); }

Actor Codec<Actor>::read(Cursor& c) { return read_record(c, actor_form()); }
void Codec<Actor>::write(Writer& w, const Actor& a) { write_record(w, actor_form(), a); }

OfficeInfo Codec<OfficeInfo>::read(Cursor& c) { return read_record(c, office_form()); }
void Codec<OfficeInfo>::write(Writer& w, const OfficeInfo& o) { write_record(w, office_form(), o); }

Hold Codec<Hold>::read(Cursor& c) { return read_record(c, hold_form()); }
void Codec<Hold>::write(Writer& w, const Hold& h) { write_record(w, hold_form(), h); }

}  // namespace vellumo::share
