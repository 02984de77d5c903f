#pragma once

#include "datetime.h"

#include <memory>

namespace plat {

// Where "now" comes from. The terminal and its tests read the time only through now(), so a test
// can hold the clock still or move it forward.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    DateTime now() const override;
};

// A clock that stays where it is put.
class FixedClock : public Clock
{
public:
    explicit FixedClock(DateTime at)
        : m_at(at)
    {}
    DateTime now() const override { return m_at; }
    void set(DateTime at) { m_at = at; }
    void advanceSeconds(double seconds) { m_at = m_at.addSeconds(seconds); }

private:
    DateTime m_at;
};

DateTime now();
DateTime today();
const Clock &clock();
// Installs a clock for the run; nullptr puts the system clock back. Returns the previous one.
std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> clock);

// Installs a clock for the lifetime of the guard (tests).
class ScopedClock
{
public:
    explicit ScopedClock(DateTime at);
    ~ScopedClock();
    FixedClock &clock() { return *m_clock; }

private:
    FixedClock *m_clock;
    std::unique_ptr<Clock> m_previous;
};

} // namespace plat
