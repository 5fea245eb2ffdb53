/*
 * Keeps the office book in memory and in step with its file. load reads the file and settles the
 * counter, save rewrites it whole, and change edits a copy so that a failure leaves the old book
 * in place.
 */
#include "store/book_store.hpp"

#include "store/private_file.hpp"

#include <system_error>

namespace vellumo::share {

namespace fs = std::filesystem;

BookError::BookError(Kind kind, const std::string& text, std::optional<Said> said, std::optional<fs::path> set_aside)
    : std::runtime_error(text), kind_(kind), said_(std::move(said)), set_aside_(std::move(set_aside)) {}

namespace {

BookError io_error(const std::exception& e) {
    return BookError(BookError::Kind::Io, std::string("io: ") + e.what());
}

}  // namespace

BookStore BookStore::load(const fs::path& office_dir) {
    const fs::path path = office_dir / "office.json";
    std::optional<std::string> text;
    try {
        text = read_file_if_present(path);
    } catch (const std::exception& e) {
        throw io_error(e);
    }
    if (!text) return BookStore(path, Book{});
    Book book;
    try {
        book = deserialize_book(*text);
    } catch (const FormError& e) {
        std::string message = std::string("the office file is damaged: ") + e.what();
        std::optional<fs::path> aside;
        // A failed move must not hide the damage: its text joins the message and `aside` stays
        // empty.
        try {
            aside = set_aside_damaged(path);
            message += " (it was moved to " + aside->string() + ")";
        } catch (const std::exception& moved) {
            message += std::string(" (it could not be moved aside: ") + moved.what() + ")";
        }
        throw BookError(BookError::Kind::Damaged, message, std::nullopt, aside);
    }
    // The result is ignored, so a corrected counter reaches the file only with the next save.
    settle_next_id(book);
    return BookStore(path, std::move(book));
}

void BookStore::save() const {
    std::string text;
    try {
        // The text is complete before any file is touched, so a refusal here leaves the file
        // alone.
        text = serialize_book(book_);
    } catch (const FormError& e) {
        throw BookError(BookError::Kind::Damaged, std::string("the office file is damaged: ") + e.text());
    }
    try {
        write_private_file(path_, "office.json.tmp", text);
    } catch (const std::exception& e) {
        throw io_error(e);
    }
}

void BookStore::change(const std::function<void(Book&)>& edit) {
    Book next = book_;
    edit(next);
    // save writes book_, so the edit goes in first and `next` holds the old book for the way back.
    // After success that old book is destroyed, and references into its lists taken earlier
    // through book() are no longer valid.
    std::swap(book_, next);
    try {
        save();
    } catch (...) {
        std::swap(book_, next);
        throw;
    }
}

}  // namespace vellumo::share
