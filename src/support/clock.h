#pragma once

// The current time, behind a small interface so tests can fix it.
namespace tavri::support {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the epoch, with fractions.
    [[nodiscard]] virtual double now() const = 0;
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] double now() const override;
};

// A clock that stands still until moved; with a step, every reading moves it on by that step
// after answering, so successive readings differ.
class FakeClock final : public Clock {
public:
    explicit FakeClock(double start = 0.0, double step = 0.0) : m_now(start), m_step(step) {}
    [[nodiscard]] double now() const override;
    void set(double seconds) { m_now = seconds; }

private:
    mutable double m_now;
    double m_step;
};

// The process clock: the system clock unless a ClockOverride is alive.
[[nodiscard]] const Clock& clock();

// Makes `clock` the process clock for as long as it lives (tests). Overrides nest. The clock
// is not owned and must outlive the override.
class ClockOverride {
public:
    explicit ClockOverride(const Clock& clock);
    ~ClockOverride();
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

private:
    const Clock* m_previous;
};

}  // namespace tavri::support
