// WireError: the failure of a sharing connection, and how it is shown.
//
//   Io                "io: {system text}"
//   Protocol          "protocol: {text}"      (a breach of the protocol, told in words)
//   ProtocolMismatch  "the host speaks protocol {theirs}, this copy of Vellumo speaks
//                      {ours} — update both to the same version"
//   Json              "json: {refusal}"       (a frame body the readers refused)
//   Refused           "{message}"             (the host refused the greeting)
//   Tls               "tls: {text}"
//
// wire_error_said() gives the Said shown to the user: "share.err.protocol" with
// "theirs" and "ours" for a mismatch, the refusal's own Said for Refused, and
// "share.err.connection" with "detail" = the whole line above for the others.
//
// Any thread.
#pragma once

#include "protocol/said.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vellumo::share {

class WireError : public std::runtime_error {
public:
    enum class Kind { Io, Protocol, ProtocolMismatch, Json, Refused, Tls };

    static WireError io(std::string text);
    static WireError protocol(std::string text);
    static WireError mismatch(std::uint32_t theirs, std::uint32_t ours);
    static WireError json(std::string refusal);
    static WireError refused(std::string message, Said said);
    static WireError tls(std::string text);

    Kind kind() const { return kind_; }
    // The variant's own text (the system's, the refusal's, the message).
    const std::string& detail() const { return detail_; }
    std::uint32_t theirs() const { return theirs_; }
    std::uint32_t ours() const { return ours_; }
    const Said& refusal() const { return said_; }

private:
    WireError(Kind kind, std::string detail, std::uint32_t theirs, std::uint32_t ours, Said said);
    Kind kind_;
    std::string detail_;
    std::uint32_t theirs_, ours_;
    Said said_;
};

std::string fmt_wire_error(const WireError& e);
Said wire_error_said(const WireError& e);

}  // namespace vellumo::share
