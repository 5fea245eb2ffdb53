#include "pdf/commands.hpp"

#include "diagnostics/diagnostics.hpp"
#include "pdf/document.hpp"
#include "pdf/encryption.hpp"
#include "pdf/forms.hpp"
#include "pdf/page_tools.hpp"
#include "pdf/sanitiser.hpp"
#include "pdf/security_scan.hpp"
#include "platform/base64.hpp"

#include <limits>
#include <optional>

namespace vellumo::pdf {

using app::Args;
using app::CommandError;
using app::Reply;
using app::RunMode;

namespace {

// A Base64 `data` argument, decoded after every argument has been read.
Bytes decode_data(const std::string& text) {
    try {
        return platform::base64_decode(text);
    } catch (const platform::Base64Error& e) {
        throw CommandError(std::string("Failed to decode data: ") + e.what());
    }
}

std::int64_t read_degrees(Args& a) {
    const std::int64_t d = a.signed_whole("degrees");
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        a.fail("degrees", "invalid value: integer `" + std::to_string(d) + "`, expected i32");
    return d;
}

// The body on a thread with a large stack (libqpdf recurses over what it reads).
template <class Body>
Reply deep(Body&& body) {
    std::optional<Reply> reply;
    run_with_large_stack([&] { reply.emplace(body()); });
    return std::move(*reply);
}

}  // namespace

void register_pdf_commands(app::CommandTable& table) {
    table.add("get_pdf_info", RunMode::AtOnce, [](Args& a) {
        return [data = a.byte_array("data")] { return deep([&] { return Reply::json(to_json(get_pdf_info(data))); }); };
    });
    table.add("delete_pdf_page", RunMode::AtOnce, [](Args& a) {
        auto data = a.byte_array("data");
        return [data = std::move(data), page = a.whole("pageNumber")] {
            return deep([&] { return Reply::byte_array(delete_page(data, page)); });
        };
    });
    table.add("rotate_pdf_page", RunMode::AtOnce, [](Args& a) {
        auto data = a.byte_array("data");
        auto page = a.whole("pageNumber");
        return [data = std::move(data), page, degrees = read_degrees(a)] {
            return deep([&] { return Reply::byte_array(rotate_page(data, page, degrees)); });
        };
    });
    table.add("extract_pdf_pages", RunMode::AtOnce, [](Args& a) {
        auto data = a.byte_array("data");
        return [data = std::move(data), pages = a.whole_list("pageNumbers")] {
            return deep([&] { return Reply::byte_array(extract_pages(data, pages)); });
        };
    });
    table.add("merge_pdfs", RunMode::AtOnce, [](Args& a) {
        return [list = a.byte_array_list("pdfDataList")]() mutable -> Reply { merge_pdfs(std::move(list)); };
    });

    table.add("is_pdf_encrypted", RunMode::Pool, [](Args& a) {
        return [data = decode_data(a.text("data"))] {
            return deep([&] { return Reply::json(to_json(probe_encryption(data))); });
        };
    });
    table.add("decrypt_pdf", RunMode::Pool, [](Args& a) {
        auto data = a.byte_array("data");
        return [data = std::move(data), password = a.text("password")] {
            return deep([&] { return Reply::byte_array(decrypt_document(data, password)); });
        };
    });
    table.add("encrypt_pdf", RunMode::Pool, [](Args& a) {
        auto data = a.byte_array("data");
        auto user = a.text("userPassword");
        auto owner = a.text("ownerPassword");
        const bool print = a.boolean("allowPrinting");
        const bool copy = a.boolean("allowCopying");
        const bool modify = a.boolean("allowModification");
        return [data = std::move(data), user = std::move(user), owner = std::move(owner), print, copy, modify] {
            return deep([&] { return Reply::byte_array(encrypt_document(data, user, owner, print, copy, modify)); });
        };
    });
    table.add("inspect_pdf_forms", RunMode::Pool, [](Args& a) {
        return [data = decode_data(a.text("data"))] {
            return deep([&] { return Reply::json(to_json(inspect_forms(data))); });
        };
    });
    table.add("scan_pdf_security", RunMode::Pool, [](Args& a) {
        return [data = decode_data(a.text("data"))] {
            SecurityReport report;
            run_with_large_stack([&] { report = scan_document_security(data); });
            diagnostics::append_diagnostic("security scan", report.risk_level + ": " + report.summary);
            return Reply::json(to_json(report));
        };
    });
    table.add("sanitize_pdf", RunMode::Pool, [](Args& a) {
        return [data = a.byte_array("data")] { return deep([&] { return to_reply(strip_active_content(data)); }); };
    });
}

}  // namespace vellumo::pdf
