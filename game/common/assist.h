// Settings that make room for players who need more of it.
//
// TimeToSpare(): the preference "TimeToSpare" (1: on; off by default). Score
// mode's countdown then runs half as long again, and a round played with it
// keeps its best score apart, under "HighScoreTimeToSpare".
//
// TapToPull(): the preference "TapToPull" (1: on; off by default), for
// players who cannot hold a press: a tap on the ball takes it, the pointer
// then pulls with no button held, and a second tap lets go (a throw, or the
// ball slides back unthrown from near its wait point), by the drag's rules.
#pragma once

namespace game {

inline constexpr const char* kTimeToSparePref = "TimeToSpare";
inline constexpr const char* kHighScoreTimeToSparePref = "HighScoreTimeToSpare";
inline constexpr float kTimeToSpareFactor = 1.5f;

inline constexpr const char* kTapToPullPref = "TapToPull";

bool TapToPull();
void StoreTapToPull(bool on);
bool TimeToSpare();
void StoreTimeToSpare(bool on);

}  // namespace game
