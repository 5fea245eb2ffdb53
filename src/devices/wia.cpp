/*
 * Runs the WIA back end by building PowerShell scripts, handing them to run_powershell and reading
 * back what they leave behind. Listing takes its answer from standard output: the script prints
 * JSON, which parse_wia_device_list turns into ScannerInfo records. Scanning takes its answer from
 * a picture file that the script saves in a temporary folder, with the exit status saying whether
 * that file may be read. A PowerShellError becomes a CommandError when listing or scanning, but
 * the probe turns it into a plain false. No state is kept between calls.
 */
#include "devices/wia.hpp"

#include "devices/powershell.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "tools/process.hpp"
#include "tools/temp_files.hpp"

namespace vellumo::devices {

using app::CommandError;
using app::Json;

std::string wia_probe_script() {
    return "\n"
           "try {\n"
           "    $dm = New-Object -ComObject WIA.DeviceManager\n"
           "    if ($dm) { 'yes' } else { 'no' }\n"
           "} catch {\n"
           "    'no'\n"
           "}\n";
}

// Each property is read in a try of its own, so a scanner that cannot tell its manufacturer is
// still listed, with '' in that place. If the WIA objects themselves fail, the script prints '[]',
// which the parser takes as no scanners, not as an error. DeviceID, Vendor and Model must keep
// these names, because parse_wia_device_list looks them up by key.
std::string wia_device_list_script() {
    return "\n"
           "$ErrorActionPreference = 'SilentlyContinue'\n"
           "try {\n"
           "    $dm = New-Object -ComObject WIA.DeviceManager\n"
           "    $devs = @()\n"
           "    foreach ($info in $dm.DeviceInfos) {\n"
           "        if ($info.Type -eq 1) {  # 1 = Scanner\n"
           "            $name = try { $info.Properties(\"Name\").Value } catch { '' }\n"
           "            $manuf = try { $info.Properties(\"Manufacturer\").Value } catch { '' }\n"
           "            $desc = try { $info.Properties(\"Description\").Value } catch { '' }\n"
           "            $devs += [PSCustomObject]@{\n"
           "                DeviceID = $info.DeviceID\n"
           "                Vendor = $manuf\n"
           "                Model = $name\n"
           "                Description = $desc\n"
           "            }\n"
           "        }\n"
           "    }\n"
           "    if ($devs.Count -eq 0) { '[]' } else { ConvertTo-Json -InputObject @($devs) -Compress }\n"
           "} catch {\n"
           "    '[]'\n"
           "}\n";
}

// With resolution 300 and intent 2 the script sets 6147 and 6148 to 300 and 6146 to 2; Set-Prop
// swallows a refusal, so the scanner then keeps its own value. The 'Stop' preference turns errors
// into exceptions, which reach the catch and put their message on the error stream that
// scan_with_wia quotes. An existing file is removed first because WIA's SaveFile does not
// overwrite.
std::string wia_scan_script(const std::string& device, std::uint32_t resolution, int intent, const std::string& path) {
    std::string script =
        "\n"
        "$ErrorActionPreference = 'Stop'\n"
        "try {\n"
        "    $dm = New-Object -ComObject WIA.DeviceManager\n"
        "    $deviceInfo = $null\n"
        "    foreach ($info in $dm.DeviceInfos) {\n"
        "        if ($info.DeviceID -eq '{0}') { $deviceInfo = $info; break }\n"
        "    }\n"
        "    if (-not $deviceInfo) { Write-Error 'Scanner not found'; exit 1 }\n"
        "    $device = $deviceInfo.Connect()\n"
        "    $item = $device.Items.Item(1)\n"
        "\n"
        "    # Set scan properties (silently ignore unsupported ones)\n"
        "    function Set-Prop($props, $id, $value) {\n"
        "        foreach ($p in $props) { if ($p.PropertyID -eq $id) { try { $p.Value = $value } catch {}; return } }\n"
        "    }\n"
        "    # 6147 = horizontal DPI, 6148 = vertical DPI, 6146 = intent\n"
        "    Set-Prop $item.Properties 6147 {1}\n"
        "    Set-Prop $item.Properties 6148 {1}\n"
        "    Set-Prop $item.Properties 6146 {2}\n"
        "\n"
        "    $cd = New-Object -ComObject WIA.CommonDialog\n"
        "    # ShowTransfer returns the image; second arg = bool ShowProgress\n"
        "    $image = $cd.ShowTransfer($item, '{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}', $false)\n"
        "    if (-not $image) { Write-Error 'Scan cancelled'; exit 1 }\n"
        "\n"
        "    if (Test-Path '{3}') { Remove-Item '{3}' -Force }\n"
        "    $image.SaveFile('{3}')\n"
        "    Write-Output 'OK'\n"
        "} catch {\n"
        "    Write-Error $_.Exception.Message\n"
        "    exit 1\n"
        "}\n";
    // The place in this list is the placeholder's number, so the order must match {0} to {3}. The
    // device and the path stand inside single-quoted PowerShell strings and need ps_quote; the two
    // numbers stand bare.
    return fill_script(script, {ps_quote(device), std::to_string(resolution), std::to_string(intent), ps_quote(path)});
}

bool probe_wia() {
    try {
        // Trimmed because PowerShell ends its output with a line break, which would make the
        // comparison fail.
        return tools::trimmed_output(run_powershell(wia_probe_script()).out) == "yes";
    } catch (const PowerShellError&) {
        return false;
    }
}

std::vector<ScannerInfo> parse_wia_device_list(const std::string& output) {
    const std::string text = tools::trimmed_output(output);
    // Json::parse throws on empty text, so a script that printed nothing must be caught here to
    // count as an empty list.
    if (text.empty() || text == "[]") return {};
    std::vector<ScannerInfo> out;
    try {
        const Json list = Json::parse(text);
        if (!list.is_array())
            throw std::runtime_error("invalid type: " + std::string(list.type_name()) + ", expected a sequence");
        for (const auto& dev : list) {
            if (!dev.is_object())
                throw std::runtime_error("invalid type: " + std::string(dev.type_name()) + ", expected struct WiaDev");
            // The ID is the one field a record cannot do without, since a scan finds its device by
            // it. One record without it rejects the whole list.
            auto id = dev.find("DeviceID");
            if (id == dev.end()) throw std::runtime_error("missing field `DeviceID`");
            if (!id->is_string())
                throw std::runtime_error("invalid type: " + std::string(id->type_name()) + ", expected a string");
            // A missing or null field reads as "", while any other type is an error: a Vendor of 5
            // ends as "Failed to parse scanner list: invalid type: number, expected a string".
            auto optional_text = [&](const char* key) -> std::string {
                auto it = dev.find(key);
                if (it == dev.end() || it->is_null()) return "";
                if (!it->is_string())
                    throw std::runtime_error("invalid type: " + std::string(it->type_name()) + ", expected a string");
                return it->get<std::string>();
            };
            out.push_back({id->get<std::string>(), optional_text("Vendor"), optional_text("Model")});
        }
    } catch (const std::exception& e) {
        throw CommandError(std::string("Failed to parse scanner list: ") + e.what());
    }
    return out;
}

std::vector<ScannerInfo> list_wia_scanners() {
    ProcessOutput run;
    try {
        run = run_powershell(wia_device_list_script());
    } catch (const PowerShellError& e) {
        throw CommandError(e.what());
    }
    // A script that ran but failed means no scanners; only a failure to run PowerShell at all is
    // reported as an error.
    if (run.status != 0) return {};
    return parse_wia_device_list(run.out);
}

ScanResult scan_with_wia(const ScanOptions& options) {
    // Declared outside the try so that the folder outlasts it: PowerShell writes the picture there
    // and the last step reads it.
    std::optional<tools::TempFolder> folder;
    std::filesystem::path picture;
    try {
        folder.emplace(tools::TempFolder::create());
        picture = folder->name("vellumo_scan_", ".png");
    } catch (const std::exception& e) {
        throw CommandError("Failed to read scan output: " + tools::failure_text(e));
    }
    const std::string script = wia_scan_script(options.device, options.resolution.value_or(300),
                                               scan_intent(options.mode), platform::lossy_utf8(picture.string()));
    ProcessOutput run;
    try {
        // A scan gets kScanTimeout, 600 seconds, in place of run_powershell's default limit.
        run = run_powershell(script, kScanTimeout);
    } catch (const PowerShellError& e) {
        throw CommandError(e.what());
    }
    // Checked before the file is touched, so the user sees the script's own message and not a
    // complaint about an absent picture.
    if (run.status != 0) throw CommandError("Scan failed: " + tools::trimmed_output(run.err));
    try {
        return ScanResult{platform::read_whole_file(picture)};
    } catch (const std::exception& e) {
        throw CommandError("Failed to read scan output: " + tools::failure_text(e));
    }
}

}  // namespace vellumo::devices
