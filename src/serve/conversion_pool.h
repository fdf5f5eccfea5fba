#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The threads that convert songs for the web page, with a bounded queue of waiting work and a
// deadline for each piece of work.
namespace tavri::serve {

// What became of a piece of work given to the pool.
enum class Outcome { DONE, QUEUE_FULL, TIMED_OUT };

class ConversionPool {
public:
    // `workers` threads; at most `queue` pieces of work wait for one.
    ConversionPool(std::size_t workers, std::size_t queue);
    // Waits for the work started and queued to end.
    ~ConversionPool();
    ConversionPool(const ConversionPool&) = delete;
    ConversionPool& operator=(const ConversionPool&) = delete;

    // Runs `work` on a worker and waits for it up to `deadline` (queued time included).
    // QUEUE_FULL when every worker is busy and the queue is full: the work never runs.
    // TIMED_OUT when the deadline passed first: the work still runs to its end on its worker,
    // so it must own what it uses, and what it makes is dropped. An exception of the work
    // reaches the caller when the outcome is DONE.
    [[nodiscard]] Outcome run(std::function<void()> work, std::chrono::milliseconds deadline);

private:
    struct Task;
    void work_loop();

    std::size_t m_queue_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Task>> m_waiting;
    std::size_t m_idle = 0;
    bool m_stopping = false;
    std::vector<std::jthread> m_workers;
};

}  // namespace tavri::serve
