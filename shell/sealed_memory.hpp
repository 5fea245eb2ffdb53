// Sealed memory files: a long reply handed from the program to the web
// process as a memory file descriptor (memfd_create) that neither side can
// change once it is sealed (no write, no shrinking, no growing, no new seal):
// what the page reads is what the shell wrote, whole.
//
// Any thread. Used by the shell (which fills the file) and by the web process
// extension (which checks the seals and reads it).
#pragma once

#include <cstddef>
#include <span>

namespace vellumo::shell {

// The seals every file handed over carries (F_SEAL_SHRINK | F_SEAL_GROW |
// F_SEAL_WRITE | F_SEAL_SEAL).
int required_seals();

// A new memory file holding `pieces` one after the other, sealed; -1 when the
// system refuses one of the steps (errno tells why). The caller owns the
// descriptor (close-on-exec).
int sealed_memory_file(std::span<const std::span<const std::byte>> pieces);

// Reads the whole of `fd` into `into` (`size` bytes, size > 0). The file must
// carry every required seal and be exactly `size` bytes long; false, with
// nothing read, when it is not so, or when a read fails.
bool read_sealed(int fd, void* into, std::size_t size);

}  // namespace vellumo::shell
