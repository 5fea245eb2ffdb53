// Loading, the document information, the page operations and the repair's
// page tree layout, on any bytes.
#include "pdf/page_tools.hpp"
#include "pdf/page_tree.hpp"
#include "pdf_common.hpp"

using namespace vellumo::pdf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes doc = fuzz_pdf::bytes_of(data, size);
    std::size_t pages = 0;
    fuzz_pdf::attempt([&] { pages = get_pdf_info(doc).page_count; });
    fuzz_pdf::attempt([&] {
        Document d = Document::load(doc);
        if (untangle_page_tree(d)) (void)d.save();
    });
    if (pages == 0) return 0;
    fuzz_pdf::attempt([&] { (void)rotate_page(doc, 1, 90); });
    fuzz_pdf::attempt([&] { (void)extract_pages(doc, {pages, 1}); });
    if (pages > 1) fuzz_pdf::attempt([&] { (void)delete_page(doc, pages); });
    return 0;
}
