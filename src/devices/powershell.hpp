// The PowerShell runner: the one place that starts Windows PowerShell, for the
// Windows back ends of scanning (WIA) and of Office conversions. It runs one
// script to its end and hands back what the process wrote; every caller judges
// the result itself.
//
// On Linux there is normally no `powershell` program: the runner then answers
// as for any program that cannot be started. The tests put a stand-in on PATH.
//
// Any thread; every call starts its own process.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellumo::devices {

inline constexpr std::chrono::seconds kPowerShellTimeout{600};

struct ProcessOutput {
    int status = -1;  // the exit code; -1 when the process did not exit normally
    std::string out;  // standard output, as bytes
    std::string err;  // standard error, as bytes
};

// PowerShell could not be started (or waited for): what() is
// "Failed to run PowerShell: {system text}".
class PowerShellError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs `powershell -NoProfile -NonInteractive -Command SCRIPT`, the script as
// one argument, standard input empty, both outputs captured. A run that
// outlives the time-out is killed and answered as a failed run (status -1) whose
// standard error says so. Throws PowerShellError.
ProcessOutput run_powershell(const std::string& script, std::chrono::milliseconds timeout = kPowerShellTimeout);

// The four arguments the runner passes.
std::vector<std::string> powershell_arguments(const std::string& script);

// The command line that Windows builds from a program and its arguments, by
// the quoting rules of the Microsoft C runtime's argument parser: an argument
// that is empty or holds a blank or a tab is put between double quotes; a double
// quote inside is preceded by a backslash, and backslashes right before a double
// quote (or before the closing quote) are doubled.
std::string windows_command_line(const std::string& program, const std::vector<std::string>& args);

// The text as the inside of a PowerShell single-quoted string: every character
// that PowerShell reads as a single quote (U+0027, U+2018, U+2019, U+201A,
// U+201B) is doubled, so the value stays one string whatever it holds.
std::string ps_quote(const std::string& text);

// Fills the placeholders "{0}", "{1}", ... of a script with the values, in one
// pass, so an inserted value is never read again as a placeholder; every other
// brace is the script's own. Values are inserted as they are: quote texts first.
std::string fill_script(const std::string& script, const std::vector<std::string>& values);

}  // namespace vellumo::devices
