// What the PDF fuzz targets share: a failure the tools report (a CommandError
// or the adaptation layer's Error) is an answer; anything else escaping, a
// crash or a hang is a finding.
#pragma once

#include "app/reply.hpp"
#include "pdf/document.hpp"

#include <cstddef>
#include <cstdint>

namespace fuzz_pdf {

inline vellumo::pdf::Bytes bytes_of(const std::uint8_t* data, std::size_t size) {
    return vellumo::pdf::Bytes(data, data + size);
}

template <typename F>
void attempt(F&& f) {
    try {
        f();
    } catch (const vellumo::app::CommandError&) {
    } catch (const vellumo::pdf::Error&) {
    }
}

}  // namespace fuzz_pdf
