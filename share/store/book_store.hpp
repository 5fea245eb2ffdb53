// The office book store: "office.json" in the host's office folder, read once when
// the office state opens and rewritten whole after every change.
//
// Not thread-safe: the host's office state lock guards the store.
#pragma once

#include "protocol/said.hpp"
#include "records/book.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace vellumo::share {

// The store's failure. what() is the text shown:
//   Io       "io: {the system's text}"
//   Damaged  "the office file is damaged: {the reader's or writer's refusal}"; when
//            the file was read, it has been moved to set_aside (see private_file.hpp)
//   Refused  its own English message, with a Said for the user
class BookError : public std::runtime_error {
public:
    enum class Kind { Io, Damaged, Refused };
    BookError(Kind kind, const std::string& text, std::optional<Said> said = std::nullopt,
              std::optional<std::filesystem::path> set_aside = std::nullopt);
    Kind kind() const { return kind_; }
    const std::optional<Said>& said() const { return said_; }
    const std::optional<std::filesystem::path>& set_aside() const { return set_aside_; }

private:
    Kind kind_;
    std::optional<Said> said_;
    std::optional<std::filesystem::path> set_aside_;
};

class BookStore {
public:
    // Reads "office.json" in `office_dir`. A missing file gives the empty book (and
    // writes nothing). A file that cannot be read: BookError Io. Text the reader
    // refuses: the file is moved aside and BookError Damaged names the refusal and
    // where the file went, so that the next start begins empty without losing it.
    // After reading, next_id is settled (settle_next_id) so no identifier in use is
    // handed out again.
    static BookStore load(const std::filesystem::path& office_dir);

    const std::filesystem::path& path() const { return path_; }
    Book& book() { return book_; }
    const Book& book() const { return book_; }

    // Rewrites the file from the book in memory: the whole text first, then
    // "office.json.tmp" (0600, flushed), renamed over "office.json" (0600 in a 0700
    // folder). BookError Damaged for the writer's refusal, Io for a file step; the
    // book in memory keeps its changes either way.
    void save() const;

    // Edits a copy of the book, saves it and keeps it; when the edit or the save
    // throws, the book in memory is left as it was and the exception goes on.
    void change(const std::function<void(Book&)>& edit);

private:
    BookStore(std::filesystem::path path, Book book) : path_(std::move(path)), book_(std::move(book)) {}
    std::filesystem::path path_;
    Book book_;
};

}  // namespace vellumo::share
