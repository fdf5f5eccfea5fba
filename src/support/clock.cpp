/*
 * Keeps one process-wide pointer to the clock in use, which overrides swap and put back. Each
 * restores what it found, so nested overrides must end in reverse order.
 */
#include "support/clock.h"

#include <chrono>
#include <utility>

namespace tavri::support {
namespace {

const Clock*& current() {
    static const SystemClock system_clock;
    static const Clock* clock = &system_clock;
    return clock;
}

}  // namespace

double SystemClock::now() const {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
}

double FakeClock::now() const {
    // With start 5 and step 2, readings give 5, then 7.
    const double reading = m_now;
    m_now += m_step;
    return reading;
}

const Clock& clock() {
    return *current();
}

ClockOverride::ClockOverride(const Clock& clock) : m_previous(std::exchange(current(), &clock)) {}

ClockOverride::~ClockOverride() {
    current() = m_previous;
}

}  // namespace tavri::support
