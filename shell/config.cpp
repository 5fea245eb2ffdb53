#include "shell/config.hpp"

namespace vellumo::shell {

std::string content_security_policy(const std::vector<std::string>& script_hashes) {
    std::string script_src = "script-src 'self' 'wasm-unsafe-eval'";
    for (const auto& h : script_hashes) script_src += " " + h;
    return "default-src 'self'; " + script_src +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
           "connect-src 'self'; worker-src 'self' blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; "
           "form-action 'none'";
}

}  // namespace vellumo::shell
