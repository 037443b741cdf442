/*
 * Checks date-time parsing, arithmetic in seconds, and a clock that can be set by hand. Parsed
 * text becomes a LocalDateTime, which the clock takes as its starting point and then moves on by
 * the world's game time. The setting is static, so the clock test ends by returning to the system
 * clock.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace {

TEST(ParseDateTime, ReadsTheScriptForm) {
    auto t = eng::ParseDateTime("2024-02-29T23:59:58");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, (eng::LocalDateTime{2024, 2, 29, 23, 59, 58}));
    EXPECT_EQ(t->ToString(), "2024-02-29T23:59:58");
}

TEST(ParseDateTime, RefusesMalformedAndImpossibleTimes) {
    const char* bad[] = {
        "",
        "2024-03-01",
        "2024-03-01 12:00:00",
        "2024-3-01T12:00:00",
        "2024-03-01T12:00:00Z",
        "2024-03-01T1a:00:00",
        "2023-02-29T12:00:00",  // not a leap year
        "2024-13-01T12:00:00",
        "2024-00-10T12:00:00",
        "2024-04-31T12:00:00",
        "2024-03-01T24:00:00",
        "2024-03-01T12:60:00",
        "2024-03-01T12:00:60",
    };
    // The error text is new in each round, so a message left by an earlier case cannot satisfy the
    // check.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string err;
        EXPECT_FALSE(eng::ParseDateTime(text, &err));
        EXPECT_FALSE(err.empty());
    }
}

TEST(LocalDateTime, SecondsCarryAcrossDaysMonthsAndYears) {
    eng::LocalDateTime t{2023, 12, 31, 23, 59, 30};
    EXPECT_EQ(t.Plus(45), (eng::LocalDateTime{2024, 1, 1, 0, 0, 15}));
    EXPECT_EQ(t.Plus(-86400), (eng::LocalDateTime{2023, 12, 30, 23, 59, 30}));
    eng::LocalDateTime leap{2024, 2, 28, 12, 0, 0};
    EXPECT_EQ(leap.Plus(86400), (eng::LocalDateTime{2024, 2, 29, 12, 0, 0}));
    EXPECT_EQ(leap.Plus(2 * 86400).ToSeconds() - leap.ToSeconds(), 2 * 86400);
    // Seconds count from the start of 1970, so the second before it is -1, not an error.
    EXPECT_EQ((eng::LocalDateTime{1969, 12, 31, 23, 59, 59}.ToSeconds()), -1);
}

TEST(Clock, SetTimeRunsOnWithGameTimeNotWallTime) {
    eng::World world;
    eng::Clock::Set(*eng::ParseDateTime("2024-03-01T23:59:00"));
    EXPECT_TRUE(eng::Clock::isSet());
    EXPECT_EQ(eng::Clock::Now(), (eng::LocalDateTime{2024, 3, 1, 23, 59, 0}));

    // 90 frames of 1/60 s: one and a half seconds of game time.
    for (int i = 0; i < 90; ++i) world.Frame(1.0 / 60.0);
    // 1.5 s have passed and the fraction is dropped, giving second 1. The half second also keeps
    // rounding in the 90 steps away from a second's edge.
    EXPECT_EQ(eng::Clock::Now().second, 1);

    // A day of game time, however long it took on the wall.
    world.time().time += 86400;
    // 86401.5 s after 23:59:00 is 23:59:01 on the next day.
    EXPECT_EQ(eng::Clock::Now(), (eng::LocalDateTime{2024, 3, 2, 23, 59, 1}));

    eng::Clock::UseSystemClock();
    EXPECT_FALSE(eng::Clock::isSet());
    EXPECT_GE(eng::Clock::Now().year, 2024);
}

}  // namespace
