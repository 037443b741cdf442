#include "engine/platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/services.h"
#include "engine/core/system.h"
#include "engine/core/world.h"

namespace eng {
namespace {

struct SetClock {
    bool set = false;
    std::int64_t base = 0;  // local seconds at the moment of setting
    double gameTimeAtSet = 0;
};

}  // namespace

struct store::Clock : SetClock {};
store::Clock& Services::clock() {
    return Made(own_.clock);
}

namespace {
SetClock& S() {
    return Services::Current().clock();
}

// With no current world the game time counts as 0, so a clock set then does not advance until
// there is a world.
double CurrentGameTime() {
    World* w = World::Current();
    return w ? w->time().time : 0.0;
}

// Takes plain digits only, so a sign or a space fails. "2024" builds up as 2, 20, 202, 2024. On
// failure `out` may hold a partial number.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t digits, int& out) {
    if (at + digits > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

// Days since 1970-01-01 times 86400, plus the time of day: 1970-01-02T01:00:00 gives 86400 + 3600
// = 90000. The month must be 1..12, or the day count is unspecified.
std::int64_t LocalDateTime::ToSeconds() const {
    using namespace std::chrono;
    const sys_days d = year_month_day{std::chrono::year{this->year},
                                      std::chrono::month{static_cast<unsigned>(month)},
                                      std::chrono::day{static_cast<unsigned>(day)}};
    return static_cast<std::int64_t>(d.time_since_epoch().count()) * 86400 + hour * 3600 +
           minute * 60 + second;
}

LocalDateTime LocalDateTime::FromSeconds(std::int64_t seconds) {
    using namespace std::chrono;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a borrowed day: -1 gives day 0 and
    // rest -1, corrected to day -1 and 86399, which is 1969-12-31T23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    LocalDateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(rest / 3600);
    // For 5025 seconds: hour 1, minute 83 % 60 = 23, second 45.
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::string LocalDateTime::ToString() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

std::optional<LocalDateTime> ParseDateTime(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<LocalDateTime> {
        if (error) *error = "'" + std::string(text) + "': " + why;
        return std::nullopt;
    };
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return fail("expected YYYY-MM-DDTHH:MM:SS");
    LocalDateTime t;
    if (!ReadNumber(text, 0, 4, t.year) || !ReadNumber(text, 5, 2, t.month) ||
        !ReadNumber(text, 8, 2, t.day) || !ReadNumber(text, 11, 2, t.hour) ||
        !ReadNumber(text, 14, 2, t.minute) || !ReadNumber(text, 17, 2, t.second))
        return fail("expected YYYY-MM-DDTHH:MM:SS");
    const std::chrono::year_month_day ymd{std::chrono::year{t.year},
                                          std::chrono::month{static_cast<unsigned>(t.month)},
                                          std::chrono::day{static_cast<unsigned>(t.day)}};
    // Covers the month range and leap years: 2024-02-29 passes, 2023-02-29 and month 13 do not.
    if (!ymd.ok()) return fail("no such date");
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return fail("no such time of day");
    return t;
}

LocalDateTime Clock::Now() {
    if (S().set) {
        const double elapsed = CurrentGameTime() - S().gameTimeAtSet;
        return LocalDateTime::FromSeconds(S().base +
                                          // Game time is summed frame by frame; 2 s of frames may
                                          // add up to 1.9999999, which must still read as 2.
                                          static_cast<std::int64_t>(std::floor(elapsed + 1e-6)));
    }
    const std::time_t now = std::time(nullptr);
    const std::tm tm = sys::LocalTime(now);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

double Clock::NowSeconds() {
    if (S().set) {
        const double elapsed = CurrentGameTime() - S().gameTimeAtSet;
        return static_cast<double>(S().base) + elapsed + 1e-6;
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t whole = std::chrono::system_clock::to_time_t(now);
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole)).count();
    const std::tm tm = sys::LocalTime(whole);
    LocalDateTime t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return static_cast<double>(t.ToSeconds()) + std::clamp(fraction, 0.0, 0.999999);
}

void Clock::Set(const LocalDateTime& now) {
    S().set = true;
    S().base = now.ToSeconds();
    // Stored along with the base, so elapsed time is 0 at this moment and Now starts from exactly
    // the given time.
    S().gameTimeAtSet = CurrentGameTime();
}

void Clock::UseSystemClock() {
    S() = SetClock{};
}
bool Clock::isSet() {
    return S().set;
}

}  // namespace eng
