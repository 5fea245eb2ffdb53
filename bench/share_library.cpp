// The office library at scale: rescans and listings of a large generated library,
// and saving a large version. Figures only; nothing here passes or fails.
//
//   share_library generate DIR TEMPLATE_PDF FILES FOLDERS   a library of FILES copies
//                                                            spread over FOLDERS folders
//   share_library scan DIR ROUNDS     the first scan, then ROUNDS unchanged rescans and
//                                     list_documents (fresh and reused rescans), seconds
//   share_library save DIR PDF ROUNDS saves PDF as a new version of the first document
#include "engine/engine.hpp"
#include "library/library.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

using namespace vellumo::share;
namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Reads through the stream's buffer byte by byte, so nothing is translated. A path that cannot be
// opened gives empty Bytes rather than an error.
Bytes read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Each mode runs only with its exact argument count; anything else falls through to the usage text
// and exit code 2. A CommandError thrown in any mode is printed and gives 1.
int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    try {
        if (what == "generate" && argc == 6) {
            const fs::path dir = argv[2];
            const Bytes pdf = read_all(argv[3]);
            const int files = std::stoi(argv[4]);
            const int folders = std::stoi(argv[5]);
            for (int i = 0; i < files; ++i) {
                // The two remainders spread the copies without keeping any state: with 10 folders,
                // file 23 lands in "Folder 3/Sub 2". Ten folders give up to 70 directories, but a
                // folder count divisible by 7 leaves just one "Sub" in each folder.
                const fs::path folder =
                    dir / ("Folder " + std::to_string(i % folders)) / ("Sub " + std::to_string(i % 7));
                // Does nothing when the folder already exists, so it can run for every file.
                fs::create_directories(folder);
                std::ofstream(folder / ("Document " + std::to_string(i) + ".pdf"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
            }
            return 0;
        }
        if (what == "scan" && argc == 4) {
            const int rounds = std::stoi(argv[3]);
            auto t0 = std::chrono::steady_clock::now();
            Library lib = Library::open(argv[2]);
            std::cout << "first scan (index, one history file per document): " << seconds_since(t0) << " s, "
                      << lib.index().docs.size() << " documents\n";
            t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i) lib.rescan();
            std::cout << "rescan without changes: " << seconds_since(t0) / rounds << " s\n";
            // The engine's book comes from "office" beside the library folder, not from inside it.
            Engine engine(BookStore::load(fs::path(argv[2]) / ".." / "office"), "bench");
            // The error comes back as a value; throwing it ends the run before any listing is
            // timed.
            if (auto e = engine.set_library_folder(fs::path(argv[2]))) throw *e;
            const Actor actor{1, "Bench", Role::Viewer, false};
            t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i) engine.execute(actor, cmd::ListDocuments{});
            std::cout << "list_documents reusing a fresh rescan: " << seconds_since(t0) / rounds << " s\n";
            // The same listing again, but with tick() before each call, so the difference from the
            // previous figure is the cost of not reusing a rescan. The time of tick() itself is
            // included.
            t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i) {
                engine.tick();
                engine.execute(actor, cmd::ListDocuments{});
            }
            std::cout << "list_documents after a full rescan: " << seconds_since(t0) / rounds << " s\n";
            return 0;
        }
        if (what == "save" && argc == 5) {
            const Bytes pdf = read_all(argv[3]);
            const int rounds = std::stoi(argv[4]);
            Library lib = Library::open(argv[2]);
            // Takes the first key of the index, so the library must already hold at least one
            // document.
            const std::string id = lib.index().docs.begin()->first;
            double total = 0;
            for (int i = 0; i < rounds; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                // The version is looked up again every round, so each save names the one the index
                // holds at that moment as its base.
                lib.save_document_version(id, lib.index().docs.at(id).version, pdf, "bench", SaveDetails{"save"});
                total += seconds_since(t0);
            }
            // Whole-number division: a PDF of 2,900,000 bytes is printed as 2 MB.
            std::cout << "save of a " << pdf.size() / 1000000
                      << " MB version (outgoing version copied): " << total / rounds << " s\n";
            return 0;
        }
    } catch (const CommandError& e) {
        std::cerr << e.message << "\n";
        return 1;
    }
    std::cerr << "usage: see the top of bench/share_library.cpp\n";
    return 2;
}
