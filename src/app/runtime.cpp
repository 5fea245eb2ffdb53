/*
 * Runs posted tasks on two separate asio thread pools, so slow bodies that fill the blocking pool
 * take no thread from the worker pool.
 */
#include "app/runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <thread>

namespace vellumo::app {

struct Runtime::Pools {
    asio::thread_pool workers;
    asio::thread_pool blocking;
    Pools(std::size_t w, std::size_t b) : workers(w), blocking(b) {}
};

Runtime::Runtime(std::size_t workers, std::size_t blocking)
    : pools_(std::make_unique<Pools>(std::max<std::size_t>(1, workers), std::max<std::size_t>(1, blocking))) {}

Runtime::~Runtime() { shutdown(); }

Runtime& Runtime::shared() {
    // hardware_concurrency may answer 0 when unknown; the floors then give 2 workers and 16
    // blocking threads.
    static Runtime runtime(std::max(2u, std::thread::hardware_concurrency()),
                           std::max(16u, 2 * std::thread::hardware_concurrency()));
    return runtime;
}

void Runtime::spawn(std::function<void()> task) { asio::post(pools_->workers, std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> body) { asio::post(pools_->blocking, std::move(body)); }

void Runtime::shutdown() {
    // Workers go first: their remaining tasks may still post to the blocking pool.
    pools_->workers.join();
    pools_->blocking.join();
}

}  // namespace vellumo::app
