// Test helper: saves the office book in OFFICE_DIR COUNT times, adding a person
// with a long name each time, so that a test can watch (strace) or interrupt
// (kill -9) the saves.
#include "store/book_store.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: share_save_book OFFICE_DIR COUNT\n";
        return 2;
    }
    using namespace vellumo::share;
    try {
        BookStore store = BookStore::load(argv[1]);
        const long count = std::atol(argv[2]);
        for (long i = 0; i < count; ++i) {
            Book& book = store.book();
            const std::int64_t id = take_next_id(book);
            book.people.push_back(Person{id, "user" + std::to_string(id), std::string(2000, 'x') + "\u00e9",
                                         Role::Reviewer, "$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaA", false,
                                         "2024-01-01T00:00:00.000Z"});
            store.save();
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
