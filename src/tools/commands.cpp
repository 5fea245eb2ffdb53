#include "tools/commands.hpp"

#include "tools/ghostscript.hpp"
#include "tools/process.hpp"
#include "tools/qpdf.hpp"
#include "tools/tool_programs.hpp"

namespace vellumo::tools {

using app::Args;
using app::Reply;
using app::RunMode;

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
    table.add("cancel_external_work", RunMode::AtOnce, [](Args& a) {
        auto work = a.text("workId");
        if (!platform::is_work_id(work)) a.fail("workId", "expected 1 to 64 letters, digits, \"-\" or \"_\"");
        return [work = std::move(work)] { return Reply::json(platform::cancel_work(work)); };
    });
}

}  // namespace vellumo::tools
