/*
 * Holds one clock for the whole process, which now(), today() and clock() read and setClock swaps.
 * ScopedClock installs a fixed time this way and puts the earlier clock back when destroyed, so
 * nested guards must end in reverse order.
 */
#include "clock.h"

namespace plat {

namespace installed_clock {

std::unique_ptr<Clock> &installedClock()
{
    static std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    return clock;
}

} // namespace installed_clock

DateTime SystemClock::now() const
{
    return DateTime::fromQDateTime(QDateTime::currentDateTime());
}

DateTime now()
{
    return installed_clock::installedClock()->now();
}
DateTime today()
{
    return now().datePart();
}
const Clock &clock()
{
    return *installed_clock::installedClock();
}

std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> clock)
{
    // Moved out first, since the assignment below would otherwise destroy the clock being
    // returned.
    std::unique_ptr<Clock> previous = std::move(installed_clock::installedClock());
    installed_clock::installedClock() = clock ? std::move(clock) : std::make_unique<SystemClock>();
    return previous;
}

ScopedClock::ScopedClock(DateTime at)
{
    auto clock = std::make_unique<FixedClock>(at);
    m_clock = clock.get();
    m_previous = setClock(std::move(clock));
}

ScopedClock::~ScopedClock()
{
    setClock(std::move(m_previous));
}

} // namespace plat
