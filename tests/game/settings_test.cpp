// The settings panel's sound and music switches, in the main menu, played
// through whole headless runs of the shipped game.
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "tests/support/game_run.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace game_run;

// ============================================================================
// The settings switches, in the main menu.
// ============================================================================

const char* const kSoundButton = "SettingPanel/Content/Buttons/soundButton";
const char* const kMusicButton = "SettingPanel/Content/Buttons/musicButton";

// A missing Image gives a readable placeholder, so the comparison fails with a message instead of
// following a null pointer.
std::string Sprite(const Json& dump, const char* path) {
    const Json* image = Comp(Obj(dump, path), "Image");
    return image ? (*image)["sprite"].get<std::string>() : "(no image)";
}

// NAN equals nothing, itself included, so a missing AudioSource fails both the check for 1 and the
// check for 0. A fallback of 0 would pass for a silenced source.
float EffectsVolume(const Json& dump) {
    const Json* src = Comp(Obj(dump, "SoundManager(Clone)"), "AudioSource");
    return src ? (*src)["volume"].get<float>() : NAN;
}

// No preference is set beforehand, so the 1s read from prefs at the end were stored by the game
// itself.
TEST(SettingsSwitches, FreshInstallShowsOnAndStoresOne) {
    GameRun run;
    run.scene = "0";
    ASSERT_EQ(run.Play("frames 1\nclick Menu/SettingsButton\nframes 2\n"), app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(Sprite(end, kSoundButton), "btn_sound_on");
    EXPECT_EQ(Sprite(end, kMusicButton), "btn_music_on");
    EXPECT_EQ(end["prefs"]["Sound"], 1);
    EXPECT_EQ(end["prefs"]["Music"], 1);
    EXPECT_EQ(EffectsVolume(end), 1.0f);
}

TEST(SettingsSwitches, SoundOffStoresZeroAndSilencesTheNextCue) {
    GameRun run;
    run.scene = "0";
    // The dump @off comes one frame after the switch, before the panel is closed, so the close
    // button's click is the one cue that separates it from the end.
    std::string s =
        "frames 1\nclick Menu/SettingsButton\nframes 40\ndump @open\n"
        "click " +
        std::string(kSoundButton) +
        "\nframes 1\ndump @off\n"
        "click SettingPanel/Content/CloseBtn\nframes 1\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& off = run.Dump("off");
    EXPECT_EQ(off["prefs"]["Sound"], 0);
    EXPECT_EQ(Sprite(off, kSoundButton), "btn_sound_off");
    std::vector<const Json*> clicks = Cues(run.Dump("end"), "click");
    // Fatal on a mismatch, because the next check calls back(): a count of one more than before
    // also proves that the list is not empty.
    ASSERT_EQ(clicks.size(), Cues(off, "click").size() + 1) << "the close button clicks";
    // A silenced cue is still listed, with volume 0, so the count above holds whether the sound is
    // on or off.
    EXPECT_EQ((*clicks.back())["volume"], 0.0) << "the cue after the switch is silent";
    EXPECT_EQ((*Cues(off, "click").back())["volume"], 1.0) << "the switch's own click is heard";
}

// A stored value other than 0 and 1 reads as off: 5 shows the off sprite and volume 0 and stays 5
// until the click, which turns the sound on and stores 1.
TEST(SettingsSwitches, StoredFiveCountsAsOffAndTheSwitchStoresOne) {
    GameRun run;
    run.scene = "0";
    std::string s =
        "pref Sound 5\nframes 1\nclick Menu/SettingsButton\nframes 40\ndump @open\n"
        "click " +
        std::string(kSoundButton) + "\nframes 1\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& open = run.Dump("open");
    EXPECT_EQ(Sprite(open, kSoundButton), "btn_sound_off");
    EXPECT_EQ(open["prefs"]["Sound"], 5) << "applying the switch does not rewrite an off value";
    EXPECT_EQ(EffectsVolume(open), 0.0f);
    const Json& end = run.Dump("end");
    EXPECT_EQ(end["prefs"]["Sound"], 1);
    EXPECT_EQ(Sprite(end, kSoundButton), "btn_sound_on");
    EXPECT_EQ(EffectsVolume(end), 1.0f);
}

}  // namespace
