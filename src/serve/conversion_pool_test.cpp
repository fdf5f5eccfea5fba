#include "serve/conversion_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace tavri::serve {
namespace {

using namespace std::chrono_literals;

TEST(ConversionPool, RunsTheWorkAndPassesOnItsException) {
    ConversionPool pool(2, 1);
    int result = 0;
    EXPECT_EQ(pool.run([&result] { result = 42; }, 10s), Outcome::DONE);
    EXPECT_EQ(result, 42);
    EXPECT_THROW(static_cast<void>(pool.run([] { throw std::runtime_error("no"); }, 10s)),
                 std::runtime_error);
}

// One worker held by a piece of work until `release` is set.
struct HeldWorker {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::future<Outcome> outcome;

    explicit HeldWorker(ConversionPool& pool) {
        outcome = std::async(std::launch::async, [this, &pool] {
            return pool.run(
                [this] {
                    started.set_value();
                    released.wait();
                },
                10s);
        });
        started.get_future().wait();
    }
};

// A pool's workers are ready from the start: work given at once, before their threads run,
// waits for them instead of being turned away as if every worker were busy.
TEST(ConversionPool, WorkGivenAtOnceIsNotTurnedAway) {
    for (int i = 0; i < 200; ++i) {
        ConversionPool pool(1, 0);
        ASSERT_EQ(pool.run([] {}, 10s), Outcome::DONE) << "pool " << i;
    }
}

TEST(ConversionPool, AFullQueueTurnsWorkAwayAtOnce) {
    ConversionPool pool(1, 0);
    HeldWorker held(pool);
    bool ran = false;
    EXPECT_EQ(pool.run([&ran] { ran = true; }, 10s), Outcome::QUEUE_FULL);
    held.release.set_value();
    EXPECT_EQ(held.outcome.get(), Outcome::DONE);
    EXPECT_FALSE(ran);
}

TEST(ConversionPool, WorkPastItsDeadlineIsLeftToFinishAlone) {
    ConversionPool pool(1, 4);
    HeldWorker held(pool);
    const auto finished = std::make_shared<std::promise<void>>();
    std::future<void> finished_signal = finished->get_future();
    // Waits in the queue behind the held work until its deadline passes.
    EXPECT_EQ(pool.run([finished] { finished->set_value(); }, 20ms), Outcome::TIMED_OUT);
    held.release.set_value();
    EXPECT_EQ(finished_signal.wait_for(10s), std::future_status::ready)
        << "the work still runs once a worker is free";
}

}  // namespace
}  // namespace tavri::serve
