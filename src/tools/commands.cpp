#include "tools/commands.hpp"

#include "tools/ghostscript.hpp"
#include "tools/process.hpp"
#include "tools/qpdf.hpp"
#include "tools/tool_programs.hpp"

namespace vellumo::tools {

using app::Args;
using app::Json;
using app::Reply;
using app::RunMode;

namespace {

// The `options` record of convert_to_pdfa: {"conformance": text}; a one-element
// array holding the record is read as the record. Other members are ignored.
std::string read_conformance(Args& a) {
    Json v = a.value("options");
    if (v.is_array() && v.size() == 1) v = v[0];
    if (!v.is_object()) a.fail("options", "invalid type: " + Args::describe_found(v) + ", expected struct PdfaOptions");
    auto it = v.find("conformance");
    if (it == v.end()) a.fail("options", "missing field `conformance`");
    if (!it->is_string()) a.fail("options", "invalid type: " + Args::describe_found(*it) + ", expected a string");
    return it->get<std::string>();
}

}  // namespace

std::string read_work_id(Args& a) {
    auto id = a.optional_text("workId");
    if (!id) return {};
    if (!platform::is_work_id(*id)) a.fail("workId", "expected 1 to 64 letters, digits, \"-\" or \"_\"");
    return *id;
}

void register_tools_commands(app::CommandTable& table) {
    table.add(
        "is_qpdf_available", RunMode::Pool, [](Args&) { return [] { return Reply::json(probe_qpdf()); }; },
        app::answer_on_failure(false));
    table.add(
        "is_ghostscript_available", RunMode::Pool,
        [](Args&) { return [] { return Reply::json(probe_ghostscript()); }; }, app::answer_on_failure(false));
    table.add("convert_to_pdfa", RunMode::Pool, [](Args& a) {
        auto data = a.shared_byte_array("data");
        auto level = read_conformance(a);
        auto work = read_work_id(a);
        const std::uint64_t original_size = data.size();
        return [data = std::move(data), level = std::move(level), work = std::move(work), original_size] {
            const WorkScope scope(work);
            try {
                return pdfa_reply(ghostscript_to_pdfa(find_tool_program(kGhostscript), level, data, original_size));
            } catch (const Cancelled& e) {
                throw app::CommandError(e.what());
            }
        };
    });
    table.add("cancel_external_work", RunMode::AtOnce, [](Args& a) {
        auto work = a.text("workId");
        if (!platform::is_work_id(work)) a.fail("workId", "expected 1 to 64 letters, digits, \"-\" or \"_\"");
        return [work = std::move(work)] { return Reply::json(platform::cancel_work(work)); };
    });
}

}  // namespace vellumo::tools
