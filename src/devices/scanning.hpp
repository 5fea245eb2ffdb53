// Scanning: the records of the scanner commands and the Linux back end, SANE
// through its command-line front end `scanimage` (sane-utils).
//
//   is_scanner_available  `scanimage --version` runs and exits with 0
//   list_scanners         the devices SANE finds, as ScannerInfo
//   scan_device_options   the device's "source", "mode" and "resolution" options
//   scan_image            one page as PNG
//
// A device must be one that the listing names: anything else is refused before
// scanimage sees it (a SANE device name can name a network host), and every
// value travels as one "--option=value" argument.
//
// Failures (app::CommandError):
//   "Failed to run scanimage: {system text}"      (list, scan)
//   "Scan failed: Scanner not found"              (a device the listing does not name)
//   "Scan failed: {scanimage's trimmed standard error}"
//   "Failed to read scan output: {system text}"
//   "The operation was cancelled"                 (scan_image with a workId cancelled)
//
// Any thread; every call starts its own processes.
#pragma once

#include "app/reply.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::devices {

using app::Bytes;

inline constexpr std::chrono::seconds kScanTimeout{600};
inline constexpr std::chrono::seconds kScannerQueryTimeout{120};

struct ScannerInfo {
    std::string device;
    std::string vendor;
    std::string model;
};
app::Json scanner_json(const ScannerInfo& s);  // {device, vendor, model, scanner_type: "scanner"}

struct ScanOptions {
    std::string device;
    std::optional<std::uint32_t> resolution;  // none: 300
    std::optional<std::string> mode;          // none: "Color"
    std::string format;                       // not used: always PNG
    std::optional<std::string> source;
};

struct ScanResult {
    Bytes data;  // the PNG file
};
// {data (byte array), width: 0, height: 0, format: "png"}
app::Reply scan_reply(ScanResult r);

struct ScannerOption {
    std::string name;  // "source", "mode" or "resolution"
    std::vector<std::string> values;
    bool active = true;
};
app::Json scanner_option_json(const ScannerOption& o);  // {name, values, active}

// The WIA intent for a mode: "Gray" 2, "Lineart" 4, anything else 1 (colour).
int scan_intent(const std::optional<std::string>& mode);

// --- SANE ---

bool probe_sane();
std::vector<ScannerInfo> list_sane_scanners();
// The records of `scanimage --formatted-device-list` with the format this
// module asks for.
std::vector<ScannerInfo> parse_sane_device_list(const std::string& output);
// The options of a listed device; [] for any other device or when scanimage fails.
std::vector<ScannerOption> sane_device_options(const std::string& device);
// The "source", "mode" and "resolution" lines of `scanimage --all-options`. A
// resolution range offers the usual resolutions within it (its two ends when
// none fits).
std::vector<ScannerOption> parse_sane_options(const std::string& output);
// The scanimage arguments past the device and output for these options and the
// device's own options: resolution (the nearest offered value), mode (the one asked for when offered, else the offered
// one of the same kind), source (when offered).
std::vector<std::string> sane_scan_arguments(const ScanOptions& options, const std::vector<ScannerOption>& offered);
ScanResult scan_with_sane(const ScanOptions& options);

}  // namespace vellumo::devices
