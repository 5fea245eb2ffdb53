/*
 * Finds scanners and scans a page by running SANE's scanimage program and reading its text output.
 * A scan goes through several runs: one lists the devices to confirm the requested name, one asks
 * that device for its options, and the last scans into a temporary PNG that is read back as bytes.
 * The parsers take plain strings and start no program. Nothing is cached between calls, so each
 * step sees the scanner as it is at that moment.
 */
#include "devices/scanning.hpp"

#include "platform/files.hpp"
#include "platform/format.hpp"
#include "tools/process.hpp"
#include "tools/temp_files.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace vellumo::devices {

using app::CommandError;
using app::Json;
using tools::ProgramRun;
using tools::RunOptions;

namespace {

constexpr const char* kScanimage = "scanimage";
// Fields and records of the device list: control characters that no device
// name, vendor or model holds.
constexpr char kFieldSep = '\x1f';
constexpr char kRecordSep = '\x1e';

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only the haystack is lowered, so the needle must be given in lower case.
bool contains(const std::string& haystack, const std::string& needle) {
    return lower(haystack).find(needle) != std::string::npos;
}

// Accepts a value only if the whole text is a number: "300" passes, while "300dpi" and an empty
// text give none. Values with a unit go through leading_number first.
std::optional<double> number(std::string_view s) {
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// The number at the start of a value such as "300dpi".
std::string leading_number(const std::string& s) {
    std::size_t e = 0;
    while (e < s.size() && (std::isdigit(static_cast<unsigned char>(s[e])) || s[e] == '.')) ++e;
    return s.substr(0, e);
}

std::string integer_text(double v) {
    return std::to_string(static_cast<long long>(std::llround(v)));
}

// Runs scanimage on each call and compares the name exactly. It throws CommandError when the
// program cannot be started; a query that fails or times out looks like an empty list, so the
// answer is then false.
bool listed(const std::string& device) {
    const auto scanners = list_sane_scanners();
    return std::any_of(scanners.begin(), scanners.end(), [&](const ScannerInfo& s) { return s.device == device; });
}

const ScannerOption* find_option(const std::vector<ScannerOption>& options, const std::string& name) {
    for (const auto& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

}  // namespace

Json scanner_json(const ScannerInfo& s) {
    return {{"device", s.device}, {"vendor", s.vendor}, {"model", s.model}, {"scanner_type", "scanner"}};
}

// The picture is not decoded here, so width and height are sent as 0. The bytes must be added
// before take() hands the collected parts to the reply.
app::Reply scan_reply(ScanResult r) {
    app::BinaryParts parts;
    Json v;
    v["data"] = parts.add(r.data);
    v["width"] = 0;
    v["height"] = 0;
    v["format"] = "png";
    return app::Reply::json_with_bytes(std::move(v), parts.take());
}

Json scanner_option_json(const ScannerOption& o) {
    return {{"name", o.name}, {"values", o.values}, {"active", o.active}};
}

// A missing mode compares unequal to both names and so gives 1, as does any unknown mode.
// sane_scan_arguments tests for 2 and 4 and treats the rest as colour.
int scan_intent(const std::optional<std::string>& mode) {
    if (mode == "Gray") return 2;
    if (mode == "Lineart") return 4;
    return 1;
}

// Tells only that scanimage runs and exits with 0, not that a scanner is attached.
bool probe_sane() {
    try {
        const ProgramRun run =
            tools::run_program(kScanimage, {"--version"}, RunOptions{.timeout = std::chrono::seconds(30)});
        return !run.timed_out && run.exit_status == 0;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<ScannerInfo> parse_sane_device_list(const std::string& output) {
    std::vector<ScannerInfo> out;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find(kRecordSep, start);
        // The last record may lack its separator; start then moves past the end of the output and
        // the loop stops.
        if (end == std::string::npos) end = output.size();
        const std::string record = output.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> f;
        std::size_t at = 0;
        for (;;) {
            const std::size_t sep = record.find(kFieldSep, at);
            f.push_back(record.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
            if (sep == std::string::npos) break;
            at = sep + 1;
        }
        // A record needs at least a device, a vendor and a model. The type, the fourth field in
        // the requested format, is not used, and stray text after the last separator is dropped
        // here for want of fields.
        if (f.size() < 3 || f[0].empty()) continue;
        out.push_back({tools::output_text(f[0]), tools::output_text(f[1]), tools::output_text(f[2])});
    }
    return out;
}

std::vector<ScannerInfo> list_sane_scanners() {
    ProgramRun run;
    try {
        // Must match parse_sane_device_list: the fields in this order, split by kFieldSep, and
        // every device closed by kRecordSep.
        const std::string format =
            std::string("%d") + kFieldSep + "%v" + kFieldSep + "%m" + kFieldSep + "%t" + kRecordSep;
        run = tools::run_program(kScanimage, {"--formatted-device-list=" + format},
                                 RunOptions{.timeout = kScannerQueryTimeout});
    } catch (const tools::StartError& e) {
        throw CommandError(vellumo::format("Failed to run scanimage: {}", e.what()));
    }
    // A failed or late query is answered as no scanners; only a program that cannot be started is
    // reported as an error.
    if (run.timed_out || run.exit_status != 0) return {};
    return parse_sane_device_list(run.out);
}

// Reads the option lines of the scanimage help text and keeps source, mode and resolution. For
// "--resolution 75..1200dpi [300]" the constraint is "75..1200dpi" and the current value "300",
// which yields the values 75, 100, 150, 200, 300, 600 and 1200.
std::vector<ScannerOption> parse_sane_options(const std::string& output) {
    static const double kUsual[] = {75, 100, 150, 200, 300, 600, 1200, 2400};
    std::vector<ScannerOption> out;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        const std::size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line.compare(b, 2, "--") != 0) continue;
        line = line.substr(b + 2);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const std::size_t name_end = line.find_first_of(" [");
        if (name_end == std::string::npos) continue;
        const std::string name = line.substr(0, name_end);
        if (name != "source" && name != "mode" && name != "resolution") continue;
        // "--name CONSTRAINT [CURRENT]"
        const std::size_t open = line.rfind(" [");
        // When an option shows no constraint, the blank that ends the name is also the one before
        // the bracket, so open equals name_end and the line is skipped.
        if (open == std::string::npos || open <= name_end || line.back() != ']') continue;
        const std::string constraint = line.substr(name_end + 1, open - name_end - 1);
        const std::string current = line.substr(open + 2, line.size() - open - 3);

        // The current value serves only to tell whether the device accepts the option at present;
        // it is not kept.
        ScannerOption option{name, {}, current != "inactive"};
        const std::size_t dots = constraint.find("..");
        // A range has dots and no bar. A list such as "75|150|300dpi" takes the other branch,
        // where the unit is cut from each entry.
        if (name == "resolution" && dots != std::string::npos && constraint.find('|') == std::string::npos) {
            const auto lo = number(leading_number(constraint.substr(0, dots)));
            const auto hi = number(leading_number(constraint.substr(dots + 2)));
            if (lo && hi) {
                for (double r : kUsual)
                    if (r >= *lo && r <= *hi) option.values.push_back(integer_text(r));
                // A range that holds none of the usual values offers its two ends instead: 30..60
                // gives 30 and 60.
                if (option.values.empty()) option.values = {integer_text(*lo), integer_text(*hi)};
            }
        } else {
            std::size_t at = 0;
            for (;;) {
                const std::size_t bar = constraint.find('|', at);
                std::string value = constraint.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
                if (name == "resolution") value = leading_number(value);
                if (!value.empty()) option.values.push_back(tools::output_text(value));
                if (bar == std::string::npos) break;
                at = bar + 1;
            }
        }
        out.push_back(std::move(option));
    }
    return out;
}

namespace {

// Every failure gives an empty list, so a scan can still go ahead with the scanner's own settings.
// The device name is not checked here; both callers call listed first.
std::vector<ScannerOption> query_options(const std::string& device) {
    try {
        const ProgramRun run = tools::run_program(kScanimage, {"--device-name=" + device, "--all-options"},
                                                  RunOptions{.timeout = kScannerQueryTimeout});
        if (run.timed_out || run.exit_status != 0) return {};
        return parse_sane_options(run.out);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// Never passes on a std::exception: an unlisted device and a failed query both come back as no
// options.
std::vector<ScannerOption> sane_device_options(const std::string& device) {
    try {
        if (!listed(device)) return {};
    } catch (const std::exception&) {
        return {};
    }
    return query_options(device);
}

// Turns the wishes into arguments the device offers. An option that is absent, inactive or without
// values is left out, since scanimage would be asked for something the device does not take; its
// own default then applies.
std::vector<std::string> sane_scan_arguments(const ScanOptions& options, const std::vector<ScannerOption>& offered) {
    std::vector<std::string> args;
    if (const auto* o = find_option(offered, "resolution"); o && o->active && !o->values.empty()) {
        const double wanted = options.resolution.value_or(300);
        // The nearest offered value, the larger on a tie (a range offers its usual values).
        std::vector<double> values;
        for (const auto& v : o->values)
            if (auto n = number(v)) values.push_back(*n);
        if (!values.empty()) {
            double best = values.front();
            // With 200 and 300 offered, a wish for 250 is 50 away from both and gives 300; a wish
            // for 220 gives 200.
            for (double v : values)
                if (std::fabs(v - wanted) < std::fabs(best - wanted) ||
                    (std::fabs(v - wanted) == std::fabs(best - wanted) && v > best))
                    best = v;
            args.push_back("--resolution=" + integer_text(best));
        }
    }
    if (const auto* o = find_option(offered, "mode"); o && o->active && !o->values.empty()) {
        const std::string wanted = options.mode.value_or("Color");
        std::optional<std::string> chosen;
        if (std::find(o->values.begin(), o->values.end(), wanted) != o->values.end()) {
            chosen = wanted;
        } else {
            // The exact name is not offered, so the first value of the same kind is taken, in the
            // device's order: "Gray" finds "True Gray", and "Lineart" finds "Black & White". If
            // none matches, no mode is passed.
            const int intent = scan_intent(options.mode);
            for (const auto& v : o->values) {
                const bool match = intent == 2 ? contains(v, "gray") || contains(v, "grey")
                                   : intent == 4
                                       ? contains(v, "lineart") || contains(v, "binary") || contains(v, "black")
                                       : contains(v, "color") || contains(v, "colour");
                if (match) {
                    chosen = v;
                    break;
                }
            }
        }
        if (chosen) args.push_back("--mode=" + *chosen);
    }
    // A source has neither a default nor a nearest match: one that the device does not list word
    // for word is dropped silently.
    if (const auto* o = find_option(offered, "source");
        o && o->active && options.source &&
        std::find(o->values.begin(), o->values.end(), *options.source) != o->values.end())
        args.push_back("--source=" + *options.source);
    return args;
}

ScanResult scan_with_sane(const ScanOptions& options) {
    // The check comes before any other run, so only a name that scanimage itself listed is put
    // into the later command lines.
    if (!listed(options.device)) throw CommandError("Scan failed: Scanner not found");
    std::vector<std::string> args = {"--device-name=" + options.device, "--format=png"};
    for (auto& a : sane_scan_arguments(options, query_options(options.device))) args.push_back(std::move(a));

    // The folder lives until the function returns, past the try block, because scanimage writes
    // into it and the picture is read from it further down.
    std::optional<tools::TempFolder> folder;
    std::filesystem::path picture;
    try {
        folder.emplace(tools::TempFolder::create());
        picture = folder->name("vellumo_scan_", ".png");
    } catch (const std::exception& e) {
        throw CommandError("Failed to read scan output: " + tools::failure_text(e));
    }
    args.push_back("--output-file=" + picture.string());
    ProgramRun run;
    try {
        run = tools::run_program(kScanimage, args,
                                 RunOptions{.timeout = kScanTimeout, .memory_limit = tools::kScannerMemory});
    } catch (const tools::StartError& e) {
        throw CommandError(vellumo::format("Failed to run scanimage: {}", e.what()));
    }
    // Tested before the exit status, so that a run cut short gets the message about time and not a
    // general failure with whatever the program had written.
    if (run.timed_out)
        throw CommandError(vellumo::format("Scan failed: the scanner did not finish within {} seconds",
                                           static_cast<long long>(kScanTimeout.count())));
    if (run.exit_status != 0) throw CommandError("Scan failed: " + tools::trimmed_output(run.err));
    try {
        // The bytes are read into the result before the local folder object is destroyed, so the
        // result does not depend on the file.
        return ScanResult{platform::read_whole_file(picture)};
    } catch (const std::exception& e) {
        throw CommandError("Failed to read scan output: " + tools::failure_text(e));
    }
}

}  // namespace vellumo::devices
