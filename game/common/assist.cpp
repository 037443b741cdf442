/*
 * Keeps two on/off settings in the preference store as 1 or 0; any stored number other than 1
 * reads as off.
 */
#include "game/common/assist.h"

#include "engine/storage/prefs.h"

namespace game {

bool TapToPull() {
    return eng::Prefs::GetInt(kTapToPullPref, 0) == 1;
}

void StoreTapToPull(bool on) {
    eng::Prefs::SetInt(kTapToPullPref, on ? 1 : 0);
}

bool TimeToSpare() {
    return eng::Prefs::GetInt(kTimeToSparePref, 0) == 1;
}

void StoreTimeToSpare(bool on) {
    eng::Prefs::SetInt(kTimeToSparePref, on ? 1 : 0);
}

}  // namespace game
