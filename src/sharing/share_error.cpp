/*
 * Brings failures of the office book, commands and connections into one ShareError form that can
 * be sent as JSON. Book, command and wire errors are first reduced to a Said and an English text,
 * then pass through share_error_from_said, which carries over the key and the named values. Errors
 * made from a bare key and text have an empty params object.
 */
#include "sharing/share_error.hpp"

#include "office/people.hpp"

namespace vellumo::sharing {

namespace {

// A Said's parameters, already in byte order of their names.
app::Json params_of(const share::Said& said) {
    app::Json params = app::Json::object();
    // The value crosses between the two JSON types as text, so a number arrives as a number and a
    // string as a string.
    for (const auto& [name, value] : said.params) params[name] = app::Json::parse(value.dump());
    return params;
}

}  // namespace

// The base class is initialised first and copies the message, so moving it into message_
// afterwards leaves what() intact.
ShareError::ShareError(std::string key, std::string message, app::Json params)
    : std::runtime_error(message), key_(std::move(key)), message_(std::move(message)), params_(std::move(params)) {}

app::Json ShareError::to_json() const {
    app::Json v = app::Json::object();
    v["key"] = key_;
    v["message"] = message_;
    v["params"] = params_;
    return v;
}

ShareError share_error_new(std::string key, std::string message) {
    return ShareError(std::move(key), std::move(message));
}

ShareError share_error_from_said(const share::Said& said, std::string message) {
    return ShareError(said.key, std::move(message), params_of(said));
}

ShareError share_error_from_book(const share::BookError& error) {
    return share_error_from_said(share::book_error_said(error), error.what());
}

ShareError share_error_from_command(const share::CommandError& error) {
    return share_error_from_said(error.said, share::fmt_command_error(error));
}

ShareError share_error_from_wire(const share::WireError& error) {
    return share_error_from_said(share::wire_error_said(error), share::fmt_wire_error(error));
}

ShareError share_error_internal(std::string failure) {
    return ShareError("share.err.internal", std::move(failure));
}

}  // namespace vellumo::sharing
