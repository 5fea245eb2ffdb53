// The forms inspection on any bytes.
#include "pdf/forms.hpp"
#include "pdf_common.hpp"

using namespace vellumo::pdf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_pdf::attempt([&] { (void)to_json(inspect_forms(fuzz_pdf::bytes_of(data, size))).dump(); });
    return 0;
}
