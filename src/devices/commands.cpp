/*
 * Connects command names to the device functions and translates between JSON and C++ values. A row
 * works in two halves: its handler reads and checks the arguments while Args is at hand, then
 * returns a job that owns the values it needs and calls into printing, recognition, scanning or
 * conversion. An argument of the wrong type is therefore reported before the job starts a program.
 * Jobs that can be cancelled open a WorkScope first and turn tools::Cancelled into a CommandError
 * with the same text.
 */
#include "devices/commands.hpp"

#include "devices/conversions.hpp"
#include "devices/ocr.hpp"
#include "devices/printers.hpp"
#include "devices/scanning.hpp"
#include "platform/base64.hpp"
#include "platform/format.hpp"
#include "platform/text.hpp"
#include "tools/commands.hpp"
#include "tools/process.hpp"

#include <limits>

namespace vellumo::devices {

using app::Args;
using app::CommandError;
using app::Json;
using app::Reply;
using app::RunMode;

namespace {

// The decoded bytes with a note of how they came, so that a conversion can answer in the same
// form; print_pdf and run_ocr keep only the bytes.
struct DocumentArg {
    Bytes bytes;
    bool sent_as_bytes = false;
};

// A document as Base64 text (white space at its ends removed) or as a byte
// array; `what` names it in the decoding error ("Failed to decode data: {}").
DocumentArg read_document(Args& a, std::string_view key, std::string_view what) {
    const Json v = a.value(key);
    // The value's type alone picks the branch: text goes on to the Base64 decoder, everything else
    // is left to byte_array to accept or refuse.
    if (!v.is_string()) return {a.byte_array(key), true};
    try {
        return {platform::base64_decode(platform::trim_space(v.get<std::string>())), false};
    } catch (const platform::Base64Error& e) {
        throw CommandError(vellumo::format("Failed to decode {}: {}", what, e.what()));
    }
}

// Narrows a whole number to 32 bits, refusing what does not fit instead of letting the cast wrap:
// 4294967295 passes, while 4294967296 would otherwise arrive as 0.
std::uint32_t u32(Args& a, std::string_view key) {
    const std::uint64_t v = a.whole(key);
    if (v > std::numeric_limits<std::uint32_t>::max())
        a.fail(key, vellumo::format("invalid value: integer `{}`, expected u32", v));
    return static_cast<std::uint32_t>(v);
}

Reply document_reply(Bytes b, bool as_bytes) {
    if (as_bytes) return Reply::byte_array(std::move(b));
    return Reply::json(platform::base64_encode(b));
}

// `options` of scan_image: {device, resolution?, mode?, format, source?}.
ScanOptions read_scan_options(Args& a) {
    const Json v = a.value("options");
    if (!v.is_object()) a.fail("options", "invalid type: " + Args::describe_found(v) + ", expected struct ScanOptions");
    // Looks up one text field. An absent field is an error only when required. Null counts as
    // absent for an optional field, but for a required one it goes on to the type check and is
    // reported as a wrong type.
    auto text = [&](const char* key, bool required) -> std::optional<std::string> {
        auto it = v.find(key);
        if (it == v.end() || (!required && it->is_null())) {
            if (required) a.fail("options", vellumo::format("missing field `{}`", key));
            return std::nullopt;
        }
        if (!it->is_string()) a.fail("options", "invalid type: " + Args::describe_found(*it) + ", expected a string");
        return it->get<std::string>();
    };
    ScanOptions o;
    // The dereference relies on a.fail not returning: with `required` set, the nullopt is reached
    // only past that call.
    o.device = *text("device", true);
    if (auto it = v.find("resolution"); it != v.end() && !it->is_null()) {
        // JSON numbers are held as unsigned, signed or floating, so 300 is accepted while -1 and
        // 300.0 are refused, before the narrowing cast.
        if (!it->is_number_unsigned() || it->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
            a.fail("options", "invalid type: " + Args::describe_found(*it) + ", expected u32");
        o.resolution = static_cast<std::uint32_t>(it->get<std::uint64_t>());
    }
    o.mode = text("mode", false);
    o.format = *text("format", true);
    o.source = text("source", false);
    return o;
}

}  // namespace

// Adds the rows to the dispatcher's table. A job must not refer to Args, which is why jobs take
// their values by capture. Rows given answer_on_failure name a fallback of the same JSON shape as
// their normal reply, so a caller can read both alike.
void register_devices_commands(app::CommandTable& table) {
    // Printing.
    table.add("list_printers", RunMode::Pool, [](Args&) {
        return [] {
            // An explicit array, so that a machine with no printers gives [] and not null, the
            // value of a default Json.
            Json list = Json::array();
            for (const auto& p : enumerate_printers()) list.push_back(printer_json(p));
            return Reply::json(std::move(list));
        };
    });
    table.add("print_pdf", RunMode::Pool, [](Args& a) {
        auto data = read_document(a, "data", "data").bytes;
        auto printer = a.optional_text("printer");
        std::optional<std::uint64_t> copies;
        // The number is read only when one was sent, so print_pdf can tell "no count given" from a
        // count.
        if (a.optional_value("copies")) copies = u32(a, "copies");
        return [data = std::move(data), printer = std::move(printer), copies] {
            print_pdf(data, printer, copies);
            return Reply::null();
        };
    });

    // Text recognition.
    table.add(
        "is_ocr_available", RunMode::Pool, [](Args&) { return [] { return Reply::json(probe_tesseract()); }; },
        app::answer_on_failure(false));
    table.add(
        "list_ocr_languages", RunMode::Pool,
        [](Args&) { return [] { return Reply::json(list_tesseract_languages()); }; },
        app::answer_on_failure(Json::array()));
    table.add("run_ocr", RunMode::Pool, [](Args& a) {
        auto picture = read_document(a, "imageBase64", "image").bytes;
        const auto width = u32(a, "width");
        const auto height = u32(a, "height");
        auto languages = a.text_list("languages");
        return [picture = std::move(picture), width, height, languages = std::move(languages)] {
            return Reply::json(ocr_json(recognise_image_text(picture, languages, width, height)));
        };
    });

    // Scanning.
    table.add(
        "is_scanner_available", RunMode::Pool, [](Args&) { return [] { return Reply::json(probe_sane()); }; },
        app::answer_on_failure(false));
    table.add("list_scanners", RunMode::Pool, [](Args&) {
        return [] {
            Json list = Json::array();
            for (const auto& s : list_sane_scanners()) list.push_back(scanner_json(s));
            return Reply::json(std::move(list));
        };
    });
    // A scan may carry `workId`: cancel_external_work then stops scanimage, and
    // the scan fails with "The operation was cancelled".
    table.add("scan_image", RunMode::Pool, [](Args& a) {
        // Both captures are evaluated in the handler, so malformed options are reported before the
        // job exists.
        return [options = read_scan_options(a), work = tools::read_work_id(a)] {
            // Has to be open before scanimage starts and stay open until it ends, so that
            // cancelling by `workId` can reach the scan.
            const tools::WorkScope scope(work);
            try {
                return scan_reply(scan_with_sane(options));
            } catch (const tools::Cancelled& e) {
                throw CommandError(e.what());
            }
        };
    });
    table.add(
        "scan_device_options", RunMode::Pool,
        [](Args& a) {
            return [device = a.text("device")] {
                Json list = Json::array();
                for (const auto& o : sane_device_options(device)) list.push_back(scanner_option_json(o));
                return Reply::json(std::move(list));
            };
        },
        app::answer_on_failure(Json::array()));

    // Document conversions.
    table.add("convert_document_to_pdf", RunMode::Pool, [](Args& a) {
        auto data = read_document(a, "data", "data");
        return [data = std::move(data), filename = a.text("filename")] {
            // The flag travels with the document up to this point, so Base64 in gives Base64 out.
            return document_reply(document_to_pdf(data.bytes, filename, office_probe()), data.sent_as_bytes);
        };
    });
    // With a `workId`, the conversion tells the window its stages (the
    // "work-progress" event, stages as pdf_to_document names them), and
    // cancel_external_work stops it: it then fails with "The operation was
    // cancelled".
    table.add("convert_pdf_to_document", RunMode::Pool, [](Args& a) {
        auto data = read_document(a, "data", "data");
        // The job keeps this pointer after the handler has returned, so the host must outlive the
        // job.
        app::Host* host = &a.context().host();
        return [data = std::move(data), target = a.text("targetExt"), work = tools::read_work_id(a), host] {
            const tools::WorkScope scope(work);
            // The callback below refers to this local, so pdf_to_document must not keep the
            // callback beyond its own return.
            tools::WorkProgress progress(*host, work);
            try {
                return document_reply(
                    pdf_to_document(data.bytes, target, office_probe(),
                                    [&](std::string_view stage, std::size_t done, std::size_t total) {
                                        progress(stage, done, total);
                                    }),
                    data.sent_as_bytes);
            } catch (const tools::Cancelled& e) {
                throw CommandError(e.what());
            }
        };
    });
    table.add("convert_text_to_pdf", RunMode::Pool, [](Args& a) {
        return [text = a.text("text"), markdown = a.boolean("isMarkdown")] {
            return Reply::byte_array(text_to_pdf(text, markdown));
        };
    });
    table.add(
        "check_document_converter", RunMode::Pool,
        [](Args&) { return [] { return Reply::json(detect_document_converter(office_probe())); }; },
        app::answer_on_failure(Json{{"available", false}, {"converter", nullptr}}));
    table.add(
        "is_libreoffice_available", RunMode::Pool,
        [](Args&) { return [] { return Reply::json(find_libreoffice() || find_onlyoffice()); }; },
        app::answer_on_failure(false));
}

}  // namespace vellumo::devices
