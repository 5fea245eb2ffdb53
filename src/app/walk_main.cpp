// vellumo-walk: the work of one whole-document command in a process of its
// own, bounded in time and memory (pdf/walk_worker.hpp): the document walks
// of src/pdf and the optimiser of src/compress.
//
//     vellumo-walk COMMAND INPUT OUTPUT
//
// The command's arguments as JSON on standard input, the document in INPUT;
// the answer on standard output, its bytes in OUTPUT. Started by
// pdf::bounded_walk only, under the supervisor of outside programs.
#include "compress/commands.hpp"
#include "pdf/walk_worker.hpp"

int main(int argc, char** argv) {
    return vellumo::pdf::walk_worker_main(argc, argv, vellumo::compress::compress_walk);
}
