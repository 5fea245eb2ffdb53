// The whole-document commands' work in a process of its own, bounded in time
// and memory and cancelled like an outside program.
//
// libqpdf cannot be interrupted and holds every object it reads, so a walk of
// a large document (a million pages) could take minutes and gigabytes of the
// window's back end with it. Such a command's work runs instead in
// vellumo-walk, a small executable started through the supervisor of outside
// programs (platform/process.hpp): its address space is capped (RLIMIT_AS),
// it is killed past its time, when its work is cancelled (cancel_work, the
// page's cancel_external_work) and when this process ends. The document goes
// to it as a private 0600 file in a 0700 work folder (never through its
// arguments, nor the passwords of encrypt_pdf, which travel on its standard
// input), and its answer comes back the same way. Nothing of this process is
// shared with it: a refused walk leaves the open document, the back end and
// every other command as they were.
//
// A document below kInProcessBytes of at most kInProcessObjects objects is
// walked here, on a thread with a large stack: starting the worker costs
// 10 to 20 ms, more than the whole walk of such a document (0.6 ms for three
// pages), and one so small is gone through in well under a second.
//
// Refusals are the catalogue's records: "budget.tooSlow" {megabytes, seconds}
// past the time limit, "budget.tooMuchMemory" {megabytes, limit} (limit in
// MB) past the memory limit, and "budget.tooLarge" of walk_budget.hpp; a
// cancel answers "The operation was cancelled".
//
// Any thread (a pool's: it waits for the worker).
#pragma once

#include "app/reply.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vellumo::pdf {

// The name of the worker's executable.
inline constexpr const char* kWalkWorkerName = "vellumo-walk";

// The limits of one walk. The environment may lower or raise them (the tests
// do): VELLUMO_WALK_TIME_LIMIT_MS, VELLUMO_WALK_MEMORY_LIMIT_MB, and
// VELLUMO_WALK_IN_PROCESS_BYTES for the size below which a document is walked here.
struct WalkLimits {
    std::chrono::milliseconds time{std::chrono::minutes(3)};
    std::uint64_t memory = 3ull << 30;  // the worker's address space, its libraries and stack included
    std::uint64_t in_process_bytes = 0;
};
inline constexpr std::uint64_t kInProcessBytes = 4'000'000;
inline constexpr std::uint64_t kInProcessObjects = 20'000;
WalkLimits walk_limits(std::chrono::milliseconds time = WalkLimits{}.time);

// The work of `command` on `data`, as this process would answer it: the walk
// itself, no budget checked. `args` holds the command's own arguments (not the
// document). Throws app::CommandError as the command does.
//   get_pdf_info, scan_pdf_security, sanitize_pdf {}
//   delete_pdf_page {pageNumber}, rotate_pdf_page {pageNumber, degrees},
//   extract_pdf_pages {pageNumbers}
//   encrypt_pdf {userPassword, ownerPassword, allowPrinting, allowCopying, allowModification}
//   prepare_pdfa {}: the drawing-cost check before PDF/A conversion, and the
//     document with its missing field appearances drawn (a byte array), or
//     null to convert the document as it is
app::Reply walk_body(std::string_view command, const app::Json& args, std::span<const std::uint8_t> data);

// A walk's work: walk_body, or another module's (compress_pdf's, which runs
// Ghostscript and qpdf besides).
using WalkBody =
    std::function<app::Reply(std::string_view command, const app::Json& args, std::span<const std::uint8_t> data)>;

// The command's answer within the limits: walked here by `body` below the
// in-process size (after check_walk_budget), otherwise in the worker, under
// work `work` ("" for none) either way, and stopped past `time` (unless the
// environment sets the limit). Throws app::CommandError with the refusals above.
app::Reply bounded_walk(std::string_view command, const app::Json& args, std::span<const std::uint8_t> data,
                        const std::string& work, const WalkBody& body = walk_body,
                        std::chrono::milliseconds time = WalkLimits{}.time);

// The worker's side: `vellumo-walk COMMAND INPUT OUTPUT`, the arguments as
// JSON on standard input, the work done by `body`. Answers its exit status.
int walk_worker_main(int argc, char** argv, const WalkBody& body = walk_body);

}  // namespace vellumo::pdf
