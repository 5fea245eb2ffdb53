// The rows of the external-program commands: is_qpdf_available,
// is_ghostscript_available, cancel_external_work (convert_to_pdfa, which
// measures the document first, is a row of src/pdf).
//
// A command whose body runs external programs may carry `workId`, the page's
// name for that request (platform::is_work_id); its body runs them under a
// WorkScope of that name, and cancel_external_work {workId} kills them
// (answering whether one was running): the body then fails with
// "The operation was cancelled".
//
// Such a body may also tell the window how its work goes (WorkProgress): the
// event "work-progress" {workId, stage, done, total}, `stage` a name the page
// knows, `done` of `total` for a stage that is counted, 0 of 0 for one that
// cannot be (an outside program at work).
#pragma once

#include "app/dispatcher.hpp"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace vellumo::tools {

// The optional `workId` of a request; "" when absent. One that is not a work
// name fails the arguments: expected 1 to 64 letters, digits, "-" or "_".
std::string read_work_id(app::Args& a);

inline constexpr const char* kWorkProgressEvent = "work-progress";

// The progress of one named work, sent to the window. Tells nothing for a work
// without a name. The steps of a counted stage come at most every 100 ms (the
// first and the last of the stage always), so a stage of many thousand steps
// does not flood the window. Any thread.
class WorkProgress {
public:
    WorkProgress() = default;
    WorkProgress(app::Host& host, std::string work);
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    void operator()(std::string_view stage, std::size_t done = 0, std::size_t total = 0);

private:
    app::Host* host_ = nullptr;
    std::string work_;
    std::mutex mutex_;
    std::string stage_;
    std::chrono::steady_clock::time_point sent_{};
};

void register_tools_commands(app::CommandTable& table);

}  // namespace vellumo::tools
