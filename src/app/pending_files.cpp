/*
 * Sorts a launch's PDF arguments into two lists under one mutex: paths the page can open, and
 * display names of those that are not valid UTF-8. queue_launch_files fills both, and the
 * registered commands empty them, the paths one at a time from the front and the names all at
 * once. A later launch goes through on_second_instance, which queues first and then tells the
 * page.
 */
#include "app/pending_files.hpp"

#include "platform/files.hpp"
#include "platform/text.hpp"

#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace vellumo::app {

namespace {

std::mutex queue_mutex;
std::deque<std::string> queue;
std::vector<std::string> unnamable;

// True when the text ends with ".pdf" in any letter case. ASCII folding equals
// the full Unicode lower-case mapping here: no other character lower-cases to
// ".", "p", "d" or "f".
bool names_pdf(const std::string& s) {
    // Shorter text would put the pointer below before the start of the string.
    if (s.size() < 4) return false;
    const char* e = s.data() + s.size() - 4;
    // Setting bit 0x20 folds the case: 'P' is 0x50 and becomes 0x70, which is 'p'.
    return e[0] == '.' && (e[1] | 0x20) == 'p' && (e[2] | 0x20) == 'd' && (e[3] | 0x20) == 'f';
}

}  // namespace

std::vector<std::string> collect_pending_pdf_args(const std::vector<std::string>& args, const std::string& base) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!names_pdf(arg) || !platform::is_valid_utf8(arg)) continue;
        std::filesystem::path p(arg);
        // With base "/home/u", the argument "docs/a.PDF" becomes "/home/u/docs/a.PDF". base has
        // not been checked for UTF-8, hence the conversion of the joined text.
        if (p.is_absolute() || base.empty())
            out.push_back(arg);
        else
            out.push_back(platform::lossy_utf8((std::filesystem::path(base) / p).string()));
    }
    return out;
}

std::vector<std::string> collect_unnamable_pdf_args(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < args.size(); ++i)
        if (names_pdf(args[i]) && !platform::is_valid_utf8(args[i]))
            out.push_back(platform::lossy_utf8(std::filesystem::path(args[i]).filename().string()));
    return out;
}

void queue_launch_files(const std::vector<std::string>& args, const std::string& base) {
    // push_pending_files takes queue_mutex itself and the mutex is not recursive, so the lock
    // below must come after this call.
    push_pending_files(collect_pending_pdf_args(args, base));
    const auto names = collect_unnamable_pdf_args(args);
    std::lock_guard lock(queue_mutex);
    unnamable.insert(unnamable.end(), names.begin(), names.end());
}

void push_pending_files(const std::vector<std::string>& paths) {
    std::lock_guard lock(queue_mutex);
    queue.insert(queue.end(), paths.begin(), paths.end());
}

std::optional<std::string> pop_pending_file() {
    std::lock_guard lock(queue_mutex);
    if (queue.empty()) return std::nullopt;
    std::string path = std::move(queue.front());
    queue.pop_front();
    return path;
}

void clear_pending_files() {
    std::lock_guard lock(queue_mutex);
    queue.clear();
    unnamable.clear();
}

void on_second_instance(Host& host, const std::vector<std::string>& args, const std::string& cwd) {
    // Queued before the event goes out, so that a page which fetches on hearing it finds the
    // files.
    queue_launch_files(args, cwd);
    host.present_main_window();
    host.emit("open-pending-files", nullptr);
}

namespace {

Reply get_pending_file_data() {
    // The path leaves the queue before the file is read, so a file that cannot be read is logged
    // and not tried again.
    auto path = pop_pending_file();
    if (!path) return Reply::null();
    Bytes data;
    try {
        data = platform::read_whole_file(*path);
    } catch (const std::exception& e) {
        std::cerr << "Failed to read pending file " << *path << ": " << e.what() << std::endl;
        return Reply::null();
    }
    std::string name = platform::lossy_utf8(std::filesystem::path(*path).filename().string());
    // A queued path that ends in a slash has no file name.
    if (name.empty()) name = "Untitled.pdf";
    BinaryParts parts;
    // parts.add has to run before parts.take below, which is why the record is built in its own
    // statement.
    Json record = {{"path", *path}, {"name", name}, {"data", parts.add(data)}};
    return Reply::json_with_bytes(std::move(record), parts.take());
}

}  // namespace

void register_pending_file_commands(CommandTable& table) {
    table.add("get_pending_file", RunMode::AtOnce, [](Args&) {
        return [] {
            auto path = pop_pending_file();
            return path ? Reply::json(*path) : Reply::null();
        };
    });
    table.add("get_pending_file_data", RunMode::AtOnce, [](Args&) { return [] { return get_pending_file_data(); }; });
    table.add("take_unnamable_pending_files", RunMode::AtOnce, [](Args&) {
        return [] {
            std::vector<std::string> names;
            {
                std::lock_guard lock(queue_mutex);
                // The swap empties the shared list under the lock, so a name added meanwhile falls
                // into this answer or the next, not both. The JSON is built after the lock is
                // released.
                names.swap(unnamable);
            }
            return Reply::json(Json(names));
        };
    });
}

}  // namespace vellumo::app
