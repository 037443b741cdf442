// The device's local date and time, for rules such as the daily bonus.
//
// By default Clock::Now() reads the system clock in the local time zone. A
// script (`clock 2024-03-01T09:30:00`) or a test can set it; from then on it
// runs on with game time (World::Current()->time().time), not wall time, so a
// run that waits 25 hours of game time sees 25 hours pass, frame for frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    bool operator==(const LocalDateTime&) const = default;

    // Seconds since 1970-01-01T00:00:00 of the same clock (no time zone is
    // applied), for differences between two local times.
    std::int64_t ToSeconds() const;
    static LocalDateTime FromSeconds(std::int64_t seconds);
    // Adds seconds, carrying into minutes, days, months and years.
    LocalDateTime Plus(std::int64_t seconds) const { return FromSeconds(ToSeconds() + seconds); }
    // "2024-03-01T09:30:00".
    std::string ToString() const;
};

// Reads "YYYY-MM-DDTHH:MM:SS" exactly (a real calendar date, hour 0..23,
// minute and second 0..59). On failure: nullopt and a reason in `error`.
std::optional<LocalDateTime> ParseDateTime(std::string_view text, std::string* error = nullptr);

class Clock {
  public:
    static LocalDateTime Now();
    // Now, as LocalDateTime::ToSeconds counts, with the fraction of the
    // second (for spans that must tell 24 h from 24 h and a half second).
    static double NowSeconds();
    // Sets the local time as of the current game time.
    static void Set(const LocalDateTime& now);
    // Back to the system clock.
    static void UseSystemClock();
    static bool isSet();
};

}  // namespace eng
