// The async runtime: a pool of worker threads that run command tasks, and a
// larger pool of blocking threads that run the bodies of pool commands.
//
// Thread-safe. Created once by start-up; stopped (joined) at exit.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace vellumo::app {

class Runtime {
public:
    Runtime(std::size_t workers, std::size_t blocking);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Sized for this machine: one worker per core, and blocking threads for slow
    // bodies that wait on files and external programs.
    static Runtime& shared();

    void spawn(std::function<void()> task);
    void spawn_blocking(std::function<void()> body);

    // Waits for running work to finish and joins every thread.
    void shutdown();

private:
    struct Pools;
    std::unique_ptr<Pools> pools_;
};

}  // namespace vellumo::app
