/*
 * Builds the errors of a sharing connection and the message shown for each. The factories fill in
 * what their kind needs and leave the rest zero or empty; the constructor renders the full line
 * once, as the what() text. wire_error_said later turns an error into a Said, reusing that line
 * for the kinds without a message of their own.
 */
#include "protocol/wire_error.hpp"

namespace vellumo::share {

namespace {

std::string render(WireError::Kind kind, const std::string& detail, std::uint32_t theirs, std::uint32_t ours) {
    switch (kind) {
    case WireError::Kind::Io: return "io: " + detail;
    case WireError::Kind::Protocol: return "protocol: " + detail;
    case WireError::Kind::ProtocolMismatch:
        return "the host speaks protocol " + std::to_string(theirs) + ", this copy of Vellumo speaks " +
               std::to_string(ours) + " — update both to the same version";
    case WireError::Kind::Json: return "json: " + detail;
    case WireError::Kind::Refused: return detail;
    case WireError::Kind::Tls: return "tls: " + detail;
    }
    // Reached only by a value outside the listed kinds.
    return detail;
}

}  // namespace

// The base class is initialised first, so render reads detail before it is moved into detail_.
WireError::WireError(Kind kind, std::string detail, std::uint32_t theirs, std::uint32_t ours, Said said)
    : std::runtime_error(render(kind, detail, theirs, ours)), kind_(kind), detail_(std::move(detail)), theirs_(theirs),
      ours_(ours), said_(std::move(said)) {}

WireError WireError::io(std::string text) { return WireError(Kind::Io, std::move(text), 0, 0, {}); }
WireError WireError::protocol(std::string text) { return WireError(Kind::Protocol, std::move(text), 0, 0, {}); }
// The detail stays empty here; mismatch(2, 1) puts both numbers into what() and keeps them for
// theirs() and ours().
WireError WireError::mismatch(std::uint32_t theirs, std::uint32_t ours) {
    return WireError(Kind::ProtocolMismatch, "", theirs, ours, {});
}
WireError WireError::json(std::string refusal) { return WireError(Kind::Json, std::move(refusal), 0, 0, {}); }
WireError WireError::refused(std::string message, Said s) {
    return WireError(Kind::Refused, std::move(message), 0, 0, std::move(s));
}
WireError WireError::tls(std::string text) { return WireError(Kind::Tls, std::move(text), 0, 0, {}); }

std::string fmt_wire_error(const WireError& e) { return e.what(); }

Said wire_error_said(const WireError& e) {
    switch (e.kind()) {
    case WireError::Kind::ProtocolMismatch:
        return said_with_u32(said_with_u32(said("share.err.protocol"), "theirs", e.theirs()), "ours", e.ours());
    case WireError::Kind::Refused: return e.refusal();
    // Covers Io, Protocol, Json and Tls. The parameter is the whole line, such as "tls: closed",
    // not the bare detail() "closed".
    default: return said_with_str(said("share.err.connection"), "detail", fmt_wire_error(e));
    }
}

}  // namespace vellumo::share
