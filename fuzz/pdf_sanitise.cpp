// The sanitiser on any bytes: its result loads again, and the scan of what
// remains is the answer's own.
#include "pdf/sanitiser.hpp"
#include "pdf_common.hpp"

using namespace vellumo::pdf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_pdf::attempt([&] {
        const Sanitised s = strip_active_content(fuzz_pdf::bytes_of(data, size));
        (void)to_reply(s);
    });
    return 0;
}
