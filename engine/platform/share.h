// Text sharing: hands a text to the device's share sheet.
//
// Only Android has one. The recording form (`--platform android`, tests)
// records each text and logs it as "ShareText <text>", so what a share would
// send can be checked from a desktop run. The desktop form has no share
// sheet: it logs that the text was not shared. Both forms record every
// request (SharedTexts), for tests and --dump.
//
// The game's plug-in object connects once per run (Connect); a share asked
// for before that is still recorded. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Share {
  public:
    // Connects the native side; true the first time in a run, false after.
    static bool Connect();
    static bool connected();

    static void ShareText(std::string_view text);
    static const std::vector<std::string>& SharedTexts();

    // Back to the start-up state (Platform::Reset calls it).
    static void Reset();
};

}  // namespace eng
