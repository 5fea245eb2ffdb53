// The security scan on any bytes: it answers a report or says it could not
// check; a report that calls a document safe has no medium or high finding.
#include "pdf/security_scan.hpp"
#include "pdf_common.hpp"

using namespace vellumo::pdf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_pdf::attempt([&] {
        const SecurityReport r = scan_document_security(fuzz_pdf::bytes_of(data, size));
        for (const auto& t : r.threats)
            if (r.is_safe && t.severity != "low") __builtin_trap();
        (void)to_json(r).dump();
    });
    return 0;
}
