/*
 * Runs a whole-document command either in the calling process or in a separate worker process held
 * to a time and a memory limit. bounded_walk chooses the route; walk_worker_main is the worker's
 * side of it. The document travels in a temporary file, the arguments as JSON on standard input,
 * and the answer as JSON on standard output, with any bytes in a second file. The exit status
 * tells an answer from a failed allocation or a bad call. What walk_worker_main prints and what
 * read_answer accepts must change together.
 */
#include "pdf/walk_worker.hpp"

#include "pdf/document.hpp"
#include "pdf/drawing_cost.hpp"
#include "pdf/encryption.hpp"
#include "pdf/page_tools.hpp"
#include "pdf/sanitiser.hpp"
#include "pdf/security_scan.hpp"
#include "pdf/walk_budget.hpp"
#include "platform/files.hpp"
#include "platform/format.hpp"
#include "platform/process.hpp"
#include "tools/temp_files.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

namespace vellumo::pdf {

using app::CommandError;
using app::Json;
using app::Reply;

namespace {

// The worker's exit status when an allocation failed (its memory limit).
constexpr int kOutOfMemory = 3;
// Its exit status when it could not do its work at all (a bad call).
constexpr int kUnusable = 2;

// Gives nothing when the variable is unset, empty, has trailing characters ("10s") or overflows,
// and the caller's default then stands. "0" is a real value. errno is cleared first because
// strtoull sets it on failure but does not reset it on success.
std::optional<std::uint64_t> whole_from_environment(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(v, &end, 10);
    if (errno || *end) return std::nullopt;
    return n;
}

std::uint64_t megabytes_of(std::uint64_t bytes) {
    return (bytes + 999'999) / 1'000'000;
}

// Puts the text both in the exception and in the record's "message", so a reader of either gets
// the same wording.
[[noreturn]] void refuse(const std::string& key, const std::string& text, Json params) {
    throw CommandError(text, Json{{"key", key}, {"message", text}, {"params", std::move(params)}});
}

[[noreturn]] void too_slow(std::uint64_t bytes, std::chrono::milliseconds limit) {
    const std::uint64_t megabytes = megabytes_of(bytes);
    // Rounds up, so a limit of 1500 ms is named as 2 seconds and one of 200 ms as 1 second.
    const auto seconds = static_cast<std::uint64_t>((limit.count() + 999) / 1000);
    refuse("budget.tooSlow",
           vellumo::format("Going through this document of {} MB took longer than the {} {} the program allows "
                           "itself, and was stopped",
                           megabytes, seconds, seconds == 1 ? "second" : "seconds"),
           Json{{"megabytes", megabytes}, {"seconds", seconds}, {"count", seconds}});
}

[[noreturn]] void too_much_memory(std::uint64_t bytes, std::uint64_t limit) {
    const std::uint64_t megabytes = megabytes_of(bytes);
    const std::uint64_t limit_mb = limit / 1'000'000;
    refuse("budget.tooMuchMemory",
           vellumo::format("Going through this document of {} MB needs more than the {} MB of memory the program "
                           "allows itself, and was stopped",
                           megabytes, limit_mb),
           Json{{"megabytes", megabytes}, {"limit", limit_mb}});
}

// The worker's executable (platform::find_own_program); empty when there is
// none (the walk then runs here, after the estimate).
const std::string& worker_program() {
#ifdef VELLUMO_WALK_BUILD_PATH
    // A function-local static, so the lookup runs once per process and later calls get the same
    // path, even an empty one.
    static const std::string found = platform::find_own_program(kWalkWorkerName, VELLUMO_WALK_BUILD_PATH);
#else
    static const std::string found = platform::find_own_program(kWalkWorkerName, nullptr);
#endif
    return found;
}

// Set by the worker's allocation failure handler: a walk that failed after an
// allocation failed (libqpdf may answer it as an error of its own) is a walk
// past the memory limit.
volatile std::sig_atomic_t allocation_failed = 0;

// operator new calls its handler again and again until memory is found or the handler throws, so
// this one must throw. It removes itself, so later failures throw bad_alloc directly, while the
// flag stays set for the catch clauses of walk_worker_main.
void note_allocation_failure() {
    allocation_failed = 1;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

// Bytes that are not valid UTF-8 are replaced; by default dump would throw on them and the answer
// would be lost.
void print_answer(const Json& answer) {
    const std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The answer the worker wrote: {"kind": "json" | "text" | "bytes" | "error" |
// "failure", "value", "parts"} on its standard output, the bytes in `output`.
Reply read_answer(const std::string& out, const std::filesystem::path& output) {
    Json answer;
    try {
        answer = Json::parse(out);
    } catch (const Json::exception&) {
        throw std::runtime_error("the document walk ended without an answer");
    }
    const std::string kind = answer.value("kind", "");
    const Json value = answer.value("value", Json());
    // Rethrows the worker's refusal as the CommandError it was there: a plain string stays plain
    // text, and a record keeps its key and parameters along with its message.
    if (kind == "error") {
        if (value.is_string()) throw CommandError(value.get<std::string>());
        throw CommandError(value.value("message", std::string()), value);
    }
    if (kind == "failure") throw std::runtime_error(value.is_string() ? value.get<std::string>() : value.dump());
    const auto bytes = [&] {
        std::error_code ec;
        // The worker writes this file only when its reply has bytes, so a missing file means an
        // empty result, not a failure.
        if (!std::filesystem::exists(output, ec)) return app::Bytes();
        return platform::read_whole_file(output, std::numeric_limits<std::uint64_t>::max());
    };
    if (kind == "bytes") return Reply::byte_array(bytes());
    if (kind == "text") return Reply::json_text(value.get<std::string>());
    if (kind == "json")
        return answer.value("parts", false) ? Reply::json_with_bytes(value, bytes()) : Reply::json(value);
    throw std::runtime_error("the document walk answered in a form this program does not know");
}

// Whether the document is small enough in bytes and in objects to be walked
// here (one that cannot be read is: the command then says why).
bool walks_here(std::span<const std::uint8_t> data, const WalkLimits& limits) {
    // Size is tested first, so a document at or over the limit is not even opened here to count
    // its objects. A limit of 0 sends every document to the worker when there is one.
    if (data.size() >= limits.in_process_bytes) return false;
    try {
        return Document::borrow(data.data(), data.size()).object_count() <= kInProcessObjects;
    } catch (const Error&) {
        return true;
    }
}

}  // namespace

// Values from the environment win over the caller's time and the built-in thresholds. The memory
// value is in units of 1,000,000 bytes, the same unit the refusal texts use.
WalkLimits walk_limits(std::chrono::milliseconds time) {
    WalkLimits l;
    l.time = time;
    l.in_process_bytes = kInProcessBytes;
    if (auto v = whole_from_environment("VELLUMO_WALK_TIME_LIMIT_MS")) l.time = std::chrono::milliseconds(*v);
    if (auto v = whole_from_environment("VELLUMO_WALK_MEMORY_LIMIT_MB")) l.memory = *v * 1'000'000;
    if (auto v = whole_from_environment("VELLUMO_WALK_IN_PROCESS_BYTES")) l.in_process_bytes = *v;
    return l;
}

// Picks the walk by command name and unpacks its arguments. at() throws when an argument is
// missing, so an incomplete call fails instead of running with a default.
Reply walk_body(std::string_view command, const Json& args, std::span<const std::uint8_t> data) {
    if (command == "get_pdf_info") return Reply::json(to_json(get_pdf_info(data)));
    if (command == "scan_pdf_security") return Reply::json(to_json(scan_document_security(data)));
    if (command == "sanitize_pdf") return to_reply(strip_active_content(data));
    if (command == "delete_pdf_page") return Reply::byte_array(delete_page(data, args.at("pageNumber")));
    if (command == "rotate_pdf_page")
        return Reply::byte_array(rotate_page(data, args.at("pageNumber"), args.at("degrees")));
    if (command == "extract_pdf_pages")
        return Reply::byte_array(extract_pages(data, args.at("pageNumbers").get<std::vector<std::uint64_t>>()));
    if (command == "encrypt_pdf")
        return Reply::byte_array(encrypt_document(data, args.at("userPassword"), args.at("ownerPassword"),
                                                  args.at("allowPrinting"), args.at("allowCopying"),
                                                  args.at("allowModification")));
    if (command == "prepare_pdfa") {
        // Ghostscript keeps of a field only what its appearance draws: a
        // field whose value has no current appearance is given one first.
        std::optional<Document> doc;
        try {
            doc.emplace(Document::borrow(data));
        } catch (const Error&) {
            return Reply::null();  // Ghostscript says why it cannot read it
        }
        // Stands outside both try blocks, so a refusal thrown here reaches the caller instead of
        // becoming a null reply.
        check_drawing_cost(*doc, "PDF/A conversion refused");
        try {
            // Bytes come back only when an appearance was actually drawn. Nothing to draw, and an
            // Error while drawing or saving, both answer null, meaning there is no replacement
            // document.
            if (doc->draw_missing_field_appearances()) return Reply::byte_array(doc->save());
        } catch (const Error&) {
        }
        return Reply::null();
    }
    throw std::invalid_argument("no such walk: " + std::string(command));
}

// Runs body here or in the worker and gives back its reply either way. On both routes a
// cancellation becomes a CommandError carrying the same text.
Reply bounded_walk(std::string_view command, const Json& args, std::span<const std::uint8_t> data,
                   const std::string& work, const WalkBody& body, std::chrono::milliseconds time) {
    const WalkLimits limits = walk_limits(time);
    const std::string& worker = worker_program();
    if (worker.empty() || walks_here(data, limits)) {
        // Without a worker, documents of any size come this way, and this estimate is then what
        // holds back the large ones; the time and memory limits apply only to the worker.
        check_walk_budget(data);
        std::optional<Reply> reply;
        try {
            run_with_large_stack([&] {
                const platform::WorkScope scope(work);  // the outside programs the body runs
                reply.emplace(body(command, args, data));
            });
        } catch (const platform::Cancelled& e) {
            throw CommandError(e.what());
        }
        return std::move(*reply);
    }
    // The budget's estimate is checked in the worker too: counting a large
    // document's objects is itself work to bound.
    std::optional<tools::TempFolder> folder;
    std::filesystem::path input;
    std::filesystem::path output;
    // A failure to create the folder or write the copy becomes a CommandError with its reason. The
    // folder is declared outside this block because it must last until read_answer has read the
    // output.
    try {
        folder.emplace(tools::TempFolder::create());
        input = folder->name("vellumo_walk_in_", ".pdf");
        output = folder->name("vellumo_walk_out_", ".bin");
        tools::write_new_file(input, data);
    } catch (const std::exception& e) {
        throw CommandError("The document could not be prepared for its walk: " + tools::failure_text(e));
    }
    platform::RunOptions options;
    options.feed_input = true;
    // Arguments go through standard input, which keeps the passwords of encrypt_pdf out of the
    // worker's command line, where other processes could list them.
    options.input = args.dump(-1, ' ', false, Json::error_handler_t::replace);
    options.timeout = limits.time;
    options.memory_limit = limits.memory;
    options.environment = tools::temp_environment(folder->path());
    platform::ProgramRun run;
    {
        const platform::WorkScope scope(work);
        try {
            run = platform::run_program(worker, {std::string(command), input.string(), output.string()}, options);
        } catch (const platform::Cancelled& e) {
            throw CommandError(e.what());
        } catch (const platform::StartError& e) {
            throw CommandError(std::string("The document walk could not be started: ") + e.what());
        }
    }
    // Tested before the exit status and signal, so a run stopped for its time is reported as too
    // slow whatever way it ended.
    if (run.timed_out) too_slow(data.size(), limits.time);
    // Besides the worker's own status, abort, segmentation fault and bus error are counted as
    // running into the memory limit, since a process short of memory may die that way before it
    // can report.
    if (run.exit_status == kOutOfMemory || run.signal == SIGABRT || run.signal == SIGSEGV || run.signal == SIGBUS)
        too_much_memory(data.size(), limits.memory);
    // Statuses 0 and 1 both come with a printed answer for read_answer. Any other ending, such as
    // status 2 for a bad call, has none to parse.
    if (run.exit_status != 0 && run.exit_status != 1)
        throw std::runtime_error(run.signal
                                     ? vellumo::format("the document walk ended by signal {}", run.signal)
                                     : vellumo::format("the document walk ended with status {}", run.exit_status));
    return read_answer(run.out, output);
}

// Expects the program name, the command, the input path and the output path, matching the three
// arguments bounded_walk passes.
int walk_worker_main(int argc, char** argv, const WalkBody& body) {
    if (argc != 4) return kUnusable;
    // Installed before the arguments and the document are read, so a failed allocation there is
    // recorded too.
    std::set_new_handler(note_allocation_failure);
    const std::string command = argv[1];
    try {
        const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        const Json args = Json::parse(input);
        const app::Bytes data = platform::read_whole_file(argv[2], std::numeric_limits<std::uint64_t>::max());
        std::optional<Reply> reply;
        run_with_large_stack([&] {
            check_walk_budget(data);
            reply.emplace(body(command, args, data));
        });
        // Written before the answer is printed, so a printed answer of kind "bytes" has its file
        // in place.
        if (!reply->bytes.empty()) tools::write_new_file(argv[3], reply->bytes);
        Json answer;
        // Text is tested before the kind, so a reply holding ready JSON text is passed on as it is
        // and not serialised again.
        if (reply->text) {
            answer = {{"kind", "text"}, {"value", *reply->text}};
        } else if (reply->kind == Reply::Kind::ByteArray || reply->kind == Reply::Kind::Binary) {
            answer = {{"kind", "bytes"}};
        } else {
            answer = {{"kind", "json"}, {"value", reply->value}, {"parts", reply->with_parts}};
        }
        print_answer(answer);
        // bad_alloc is caught ahead of std::exception, its base, which would otherwise report it
        // as an ordinary failure.
        return 0;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const CommandError& e) {
        // The library may turn a failed allocation into an error of its own; the flag shows the
        // real cause, so the parent reports the memory limit instead of a misleading message.
        if (allocation_failed) return kOutOfMemory;
        print_answer({{"kind", "error"}, {"value", e.value()}});
        // A refusal is a proper answer, hence status 0; an unexpected exception below ends with 1.
        // The parent tells them apart by "kind", not by status.
        return 0;
    } catch (const std::exception& e) {
        if (allocation_failed) return kOutOfMemory;
        print_answer({{"kind", "failure"}, {"value", e.what()}});
        return 1;
    }
}

}  // namespace vellumo::pdf
