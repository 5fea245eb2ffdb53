/*
 * Optimises a PDF for the compress_pdf command in two halves. The registered row checks the
 * arguments and gives the document to pdf::bounded_walk, which is passed compress_walk as the body
 * that does the work. The log line travels back inside the reply's JSON, and the row takes it out
 * before the page gets the answer.
 */
#include "compress/commands.hpp"

#include "compress/pipeline.hpp"
#include "diagnostics/diagnostics.hpp"
#include "pdf/walk_worker.hpp"
#include "platform/base64.hpp"
#include "tools/commands.hpp"
#include "tools/process.hpp"
#include "tools/tool_programs.hpp"

namespace vellumo::compress {

using app::Args;
using app::CommandError;
using app::Reply;
using app::RunMode;

Reply compress_walk(std::string_view command, const app::Json& args, std::span<const std::uint8_t> data) {
    // Other commands fall through to pdf::walk_body, so this one function can be the body for them
    // as well.
    if (command != "compress_pdf") return pdf::walk_body(command, args, data);
    CompressionOptions options;
    try {
        options = read_options(args.at("options"));
    } catch (const std::invalid_argument& e) {
        throw CommandError(std::string("invalid options: ") + e.what());
    }
    ToolPaths paths;
    paths.ghostscript = tools::find_tool_program(tools::kGhostscript);
    paths.qpdf = tools::find_tool_program(tools::kQpdf);
    CompressOutcome out = compress_document(Bytes(data.begin(), data.end()), options, paths);
    app::Json v;
    // The size is read here because the bytes are moved into the reply below; the reference spans
    // them from offset 0.
    v["data"] = {{"$bytes", {0, out.data.size()}}};
    v["report"] = to_json(out.report);
    v["diagnostic"] = diagnostics_detail(out.report);
    return Reply::json_with_bytes(std::move(v), std::move(out.data));
}

void register_compress_commands(app::CommandTable& table) {
    table.add("compress_pdf", RunMode::Pool, [](Args& a) {
        const app::Json data = a.value("data");
        const bool as_text = data.is_string();
        Bytes bytes;
        if (!as_text) bytes = a.byte_array("data");
        auto work = tools::read_work_id(a);
        CompressionOptions options;
        try {
            // Parsed here to reject bad options early. The body captures the raw JSON instead,
            // since compress_walk parses it again from its own arguments.
            options = read_options(a.value("options"));
        } catch (const std::invalid_argument& e) {
            a.fail("options", e.what());
        }
        if (as_text) {
            try {
                bytes = platform::base64_decode(data.get_ref<const std::string&>());
            } catch (const platform::Base64Error& e) {
                throw CommandError(std::string("Failed to decode data: ") + e.what());
            }
        }
        return [bytes = std::move(bytes), options = a.value("options"), as_text, work = std::move(work)] {
            Reply r =
                pdf::bounded_walk("compress_pdf", {{"options", options}}, bytes, work, compress_walk, kCompressTime);
            // Logged on this side because the walk may have run in another process. The key is
            // then erased so that it does not reach the page.
            diagnostics::append_diagnostic("compress", r.value.value("diagnostic", std::string()));
            r.value.erase("diagnostic");
            if (as_text) {
                app::Json v;
                v["data"] = platform::base64_encode(r.bytes);
                v["report"] = std::move(r.value["report"]);
                return Reply::json(std::move(v));
            }
            // The document is the reply's only binary part, {"$bytes": [0, size]}.
            return r;
        };
    });
}

}  // namespace vellumo::compress
