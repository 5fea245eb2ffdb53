// ShareError: how a sharing command's failure reaches the window.
//
// A dotted message key that the window translates, the English sentence it shows
// when it has none, and the named values of the translation. Sent as the error
// value {"key", "message", "params"} (params in byte order of the names, {} when
// there are none).
//
// Made by a body (share_error_new) or from the sharing library's errors: an office
// book error, an office command's refusal or a connection's failure keep their
// own Said; the others read "share.err.internal" / "share.err.connection" with the
// text as "detail".
//
// Any thread; plain values.
#pragma once

#include "app/reply.hpp"
#include "protocol/command_error.hpp"
#include "protocol/wire_error.hpp"
#include "store/book_store.hpp"

#include <stdexcept>
#include <string>

namespace vellumo::sharing {

class ShareError : public std::runtime_error {
public:
    ShareError(std::string key, std::string message, app::Json params = app::Json::object());

    const std::string& key() const { return key_; }
    const std::string& message() const { return message_; }
    const app::Json& params() const { return params_; }
    // {"key", "message", "params"}.
    app::Json to_json() const;

private:
    std::string key_;
    std::string message_;
    app::Json params_;
};

ShareError share_error_new(std::string key, std::string message);
ShareError share_error_from_said(const share::Said& said, std::string message);
ShareError share_error_from_book(const share::BookError& error);
ShareError share_error_from_command(const share::CommandError& error);
ShareError share_error_from_wire(const share::WireError& error);
// A command whose worker failed: "share.err.internal", the failure's own text, no params.
ShareError share_error_internal(std::string failure);

}  // namespace vellumo::sharing
