#include "compress/commands.hpp"

#include "compress/pipeline.hpp"
#include "pdf/walk_budget.hpp"
#include "platform/base64.hpp"
#include "tools/commands.hpp"
#include "tools/process.hpp"

namespace vellumo::compress {

using app::Args;
using app::CommandError;
using app::Reply;
using app::RunMode;

void register_compress_commands(app::CommandTable& table) {
    table.add("compress_pdf", RunMode::Pool, [](Args& a) {
        const app::Json data = a.value("data");
        const bool as_text = data.is_string();
        Bytes bytes;
        if (!as_text) bytes = a.byte_array("data");
        auto work = tools::read_work_id(a);
        CompressionOptions options;
        try {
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
        return [bytes = std::move(bytes), options = std::move(options), as_text, work = std::move(work)]() mutable {
            pdf::check_walk_budget(bytes);
            const tools::WorkScope scope(work);
            CompressOutcome out;
            try {
                out = optimise_document(std::move(bytes), options);
            } catch (const tools::Cancelled& e) {
                throw CommandError(e.what());
            }
            app::Json v;
            if (as_text) {
                v["data"] = platform::base64_encode(out.data);
                v["report"] = to_json(out.report);
                return Reply::json(std::move(v));
            }
            // The document is the reply's only binary part: it is moved in
            // rather than copied through BinaryParts.
            v["data"] = {{"$bytes", {0, out.data.size()}}};
            v["report"] = to_json(out.report);
            return Reply::json_with_bytes(std::move(v), std::move(out.data));
        };
    });
}

}  // namespace vellumo::compress
