// The external-program layer runs programs through the platform's runner, each
// kind of program within the limits below (docs/ARCHITECTURE.md, "External
// programs").
#pragma once

#include "platform/process.hpp"

#include <cstddef>
#include <cstdint>
#include <semaphore>

namespace vellumo::tools {

using platform::cancel_work;
using platform::Cancelled;
using platform::kill_running_programs;
using platform::output_text;
using platform::ProgramRun;
using platform::run_program;
using platform::RunOptions;
using platform::StartError;
using platform::trimmed_output;
using platform::WorkScope;

inline constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

// The address space (RLIMIT_AS) each kind of program may map. Ghostscript
// needs far less for any real document; a hostile one (a picture of
// 100,000 by 100,000 dots, say) fails its allocations instead of taking the
// machine's memory. qpdf holds the whole document (up to 512 MiB read) and
// its objects. LibreOffice maps more than it uses.
inline constexpr std::uint64_t kGhostscriptMemory = 2 * kGiB;
inline constexpr std::uint64_t kQpdfMemory = 4 * kGiB;
inline constexpr std::uint64_t kTesseractMemory = 2 * kGiB;
inline constexpr std::uint64_t kScannerMemory = 2 * kGiB;
inline constexpr std::uint64_t kOfficeMemory = 4 * kGiB;

// Turns among at most a given number of runs of one kind of program at once,
// over every thread: a `Turn` waits for one as it is made and gives it back
// as it goes.
class ProgramTurns {
public:
    explicit ProgramTurns(std::size_t at_once) : free_(static_cast<std::ptrdiff_t>(at_once)) {}

    class Turn {
    public:
        explicit Turn(ProgramTurns& turns) : turns_(turns) { turns_.free_.acquire(); }
        ~Turn() { turns_.free_.release(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        ProgramTurns& turns_;
    };

private:
    std::counting_semaphore<256> free_;
};

}  // namespace vellumo::tools
