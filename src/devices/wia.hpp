// The Windows back end of scanning: the WIA automation objects driven by three
// PowerShell scripts through run_powershell. Built and tested on every
// platform; the Linux program scans through SANE (scanning.hpp).
//
// Failures (app::CommandError): "Failed to run PowerShell: {}",
// "Failed to parse scanner list: {}", "Scan failed: {}",
// "Failed to read scan output: {}".
//
// Any thread.
#pragma once

#include "devices/scanning.hpp"

#include <string>
#include <vector>

namespace vellumo::devices {

std::string wia_probe_script();
// Lists the scanners as a JSON array. Windows PowerShell 5.1 has no
// ConvertTo-Json -AsArray, so the array is handed over with -InputObject, which
// keeps a one-element array an array.
std::string wia_device_list_script();
// {0} the device (quoted with ps_quote), {1} the resolution, {2} the intent,
// {3} the picture's path (quoted).
std::string wia_scan_script(const std::string& device, std::uint32_t resolution, int intent, const std::string& path);

bool probe_wia();
std::vector<ScannerInfo> list_wia_scanners();
// The device list script's output read as a JSON array of {DeviceID, Vendor, Model}.
std::vector<ScannerInfo> parse_wia_device_list(const std::string& output);
ScanResult scan_with_wia(const ScanOptions& options);

}  // namespace vellumo::devices
