/*
 * Runs a PowerShell script as a child process and prepares the text that goes into one. The order
 * matters when a script is built: ps_quote doubles the quotes in each text value, fill_script then
 * puts the values into the template, and run_powershell passes the finished script as a single
 * argument. windows_command_line stands apart and joins a program and its arguments into one
 * string. The functions share no state.
 */
#include "devices/powershell.hpp"

#include "tools/process.hpp"

namespace vellumo::devices {

std::vector<std::string> powershell_arguments(const std::string& script) {
    return {"-NoProfile", "-NonInteractive", "-Command", script};
}

ProcessOutput run_powershell(const std::string& script, std::chrono::milliseconds timeout) {
    tools::ProgramRun run;
    // Any std::exception from run_program turns into a PowerShellError. A script that starts and
    // then fails is not thrown; it shows in the status.
    try {
        run = tools::run_program("powershell", powershell_arguments(script), tools::RunOptions{.timeout = timeout});
    } catch (const std::exception& e) {
        throw PowerShellError(std::string("Failed to run PowerShell: ") + e.what());
    }
    ProcessOutput out{run.exit_status, std::move(run.out), std::move(run.err)};
    if (run.timed_out) {
        // Output captured so far is kept, and the notice is appended to whatever the script had
        // already written to standard error.
        out.status = -1;
        out.err += "PowerShell did not finish within " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " seconds";
    }
    return out;
}

std::string windows_command_line(const std::string& program, const std::vector<std::string>& args) {
    auto quote = [](const std::string& a) {
        if (!a.empty() && a.find_first_of(" \t") == std::string::npos) {
            // Unquoted: only double quotes (and the backslashes before them) need escaping.
            if (a.find('"') == std::string::npos) return a;
        }
        const bool wrap = a.empty() || a.find_first_of(" \t") != std::string::npos;
        std::string out = wrap ? "\"" : "";
        // A run of backslashes is held back until the next character decides its meaning: three
        // before a letter stay three, two before a double quote become five.
        std::size_t backslashes = 0;
        for (char c : a) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            if (c == '"') {
                out.append(backslashes * 2 + 1, '\\');
            } else {
                out.append(backslashes, '\\');
            }
            backslashes = 0;
            out += c;
        }
        // A trailing run is doubled only when a closing quote follows, or its last backslash would
        // escape that quote.
        out.append(wrap ? backslashes * 2 : backslashes, '\\');
        if (wrap) out += '"';
        return out;
    };
    std::string line = quote(program);
    for (const auto& a : args) line += " " + quote(a);
    return line;
}

// Fills "{0}".."{3}" in one pass, so an inserted value is never read again as
// a placeholder; every other brace is the script's own.
std::string fill_script(const std::string& script, const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < script.size(); ++i) {
        // Only a single digit with a matching value counts: with two values, {2} is copied as it
        // stands.
        if (script[i] == '{' && i + 2 < script.size() && script[i + 2] == '}' && script[i + 1] >= '0' &&
            static_cast<std::size_t>(script[i + 1] - '0') < values.size()) {
            out += values[static_cast<std::size_t>(script[i + 1] - '0')];
            i += 2;
            continue;
        }
        out += script[i];
    }
    return out;
}

std::string ps_quote(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, the byte E2 would be negative and never equal 0xE2 without this
        // cast.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\'') {
            out += "''";
            continue;
        }
        // U+2018..U+201B in UTF-8: E2 80 98..9B.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
            const unsigned char last = static_cast<unsigned char>(text[i + 2]);
            if (last >= 0x98 && last <= 0x9B) {
                out.append(text, i, 3);
                out.append(text, i, 3);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace vellumo::devices
