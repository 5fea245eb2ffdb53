// A library writer that the tests watch with strace and interrupt with kill -9:
//   library_tool save {library} {pdf} {count}
// opens the library, then saves the PDF as a new version of its first document
// `count` times, printing "saved {version}" after each save has been answered;
//   library_tool add {library} {pdf} {name}
// adds the PDF as a new document by that name, printing "added {id}".
#include "library/library.hpp"

#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char** argv) {
    using namespace vellumo::share;
    const std::string mode = argc == 5 ? argv[1] : "";
    if (mode != "save" && mode != "add") {
        std::cerr << "usage: library_tool save {library} {pdf} {count} | add {library} {pdf} {name}\n";
        return 2;
    }
    try {
        std::ifstream in(argv[3], std::ios::binary);
        const Bytes pdf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Library lib = Library::open(argv[2]);
        if (mode == "add") {
            std::cout << "added " << lib.add_document(argv[4], pdf, "tool").id << std::endl;
            return 0;
        }
        const std::string id = lib.index().docs.begin()->first;
        const int count = std::stoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            const auto row = lib.save_document_version(id, lib.index().docs.at(id).version, pdf, "tool",
                                                       SaveDetails{"save", std::nullopt, std::nullopt});
            std::cout << "saved " << row.version << std::endl;
        }
    } catch (const CommandError& e) {
        std::cerr << e.message << "\n";
        return 1;
    }
    return 0;
}
