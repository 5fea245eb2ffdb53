// The outline read a level at a time on any bytes: every node the reader
// answers is read in turn (each once, as the window does), within a budget.
#include "pdf/outline.hpp"
#include "pdf_common.hpp"

#include <deque>
#include <set>

using namespace vellumo::pdf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_pdf::attempt([&] {
        OutlineReader reader(Document::load(fuzz_pdf::bytes_of(data, size)));
        std::deque<std::optional<ObjectId>> next{std::nullopt};
        std::set<ObjectId> seen;
        for (int budget = 2000; !next.empty() && budget > 0; --budget) {
            const auto parent = next.front();
            next.pop_front();
            for (const auto& entry : reader.children(parent)) {
                if (node_of_text(node_text(entry.node)) != entry.node) __builtin_trap();
                if (entry.has_children && seen.insert(entry.node).second) next.push_back(entry.node);
            }
        }
    });
    return 0;
}
