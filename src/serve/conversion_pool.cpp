#include "serve/conversion_pool.h"

#include <algorithm>
#include <exception>

namespace tavri::serve {

// Shared by the worker and the waiting caller, who may be gone when the work ends.
struct ConversionPool::Task {
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    std::exception_ptr failure;
};

ConversionPool::ConversionPool(std::size_t workers, std::size_t queue)
    : m_queue_limit(queue), m_idle(std::max<std::size_t>(1, workers)) {
    // A worker is idle from the start, not from when its thread first runs: work given before
    // then waits for it instead of finding every worker busy.
    for (std::size_t i = 0; i < m_idle; ++i) {
        m_workers.emplace_back([this] { work_loop(); });
    }
}

ConversionPool::~ConversionPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_workers.clear();
}

Outcome ConversionPool::run(std::function<void()> work, std::chrono::milliseconds deadline) {
    const auto task = std::make_shared<Task>();
    task->work = std::move(work);
    {
        const std::lock_guard lock(m_mutex);
        // Work waits only when no worker is free; the queue bounds how much may wait.
        if (m_waiting.size() >= m_idle + m_queue_limit) {
            return Outcome::QUEUE_FULL;
        }
        m_waiting.push_back(task);
    }
    m_wake.notify_one();
    std::unique_lock lock(task->mutex);
    if (!task->done_signal.wait_for(lock, deadline, [&] { return task->done; })) {
        return Outcome::TIMED_OUT;
    }
    if (task->failure) {
        std::rethrow_exception(task->failure);
    }
    return Outcome::DONE;
}

void ConversionPool::work_loop() {
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty()) {
                return;
            }
            task = std::move(m_waiting.front());
            m_waiting.pop_front();
            --m_idle;
        }
        std::exception_ptr failure;
        try {
            task->work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            ++m_idle;
        }
        {
            const std::lock_guard lock(task->mutex);
            task->done = true;
            task->failure = failure;
        }
        task->done_signal.notify_all();
    }
}

}  // namespace tavri::serve
