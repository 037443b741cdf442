// Nothing flashes more than three times a second: the burst of a pot (its
// shards and the shake), the fortune wheel's spin and the ad placeholders,
// measured from every frame of whole headless runs. A flash is a pair of
// opposite changes of at least a tenth in relative luminance, the darker
// below 0.8, of one patch of the picture (a sixteenth of it, smaller than
// the quarter of the central field the guidelines count).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/picture.h"

namespace {

using namespace game_run;

constexpr int kGrid = 4;  // patches per side
constexpr double kChange = 0.1, kDarkBelow = 0.8;
constexpr int kMaxFlashesPerSecond = 3;
constexpr int kFps = 60;

// The mean luminance of each patch of a frame.
std::array<double, kGrid * kGrid> Patches(const picture::Image& img) {
    std::array<double, kGrid * kGrid> out{};
    std::array<int, kGrid * kGrid> n{};
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            int i = (y * kGrid / img.h) * kGrid + x * kGrid / img.w;
            out[static_cast<std::size_t>(i)] += picture::Luminance(img.at(x, y));
            ++n[static_cast<std::size_t>(i)];
        }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] /= std::max(1, n[i]);
    return out;
}

// The frames at which one patch's luminance changes direction: a change of
// at least kChange from the extreme of the present trend, against it, the
// darker side below kDarkBelow. Two such changes make a flash.
std::vector<int> Turns(const std::vector<double>& l) {
    std::vector<int> out;
    if (l.empty()) return out;
    double extreme = l[0];
    int trend = 0;  // +1 rising, -1 falling, 0 none yet
    for (std::size_t f = 1; f < l.size(); ++f) {
        const double v = l[f];
        if (trend > 0 && v > extreme) extreme = v;
        if (trend < 0 && v < extreme) extreme = v;
        const double d = v - extreme;
        const int dir = d > 0 ? 1 : -1;
        if (std::abs(d) >= kChange && dir != trend && std::min(v, extreme) < kDarkBelow) {
            out.push_back(static_cast<int>(f));
            trend = dir;
            extreme = v;
        }
    }
    return out;
}

// The most flashes in any second of the frames, over every patch.
int MostFlashesInASecond(const std::vector<picture::Image>& frames) {
    std::vector<std::array<double, kGrid * kGrid>> patches;
    for (const auto& f : frames) patches.push_back(Patches(f));
    int most = 0;
    for (std::size_t p = 0; p < kGrid * kGrid; ++p) {
        std::vector<double> l;
        for (const auto& a : patches) l.push_back(a[p]);
        std::vector<int> turns = Turns(l);
        for (std::size_t i = 0; i < turns.size(); ++i) {
            std::size_t j = i;
            while (j < turns.size() && turns[j] - turns[i] < kFps) ++j;
            most = std::max(most, static_cast<int>(j - i) / 2);
        }
    }
    return most;
}

struct FlashCase {
    const char* name;
    std::string scene, before;  // the script up to the moment watched
    int frames;
};

class NoFlashes : public testing::TestWithParam<FlashCase> {};

TEST_P(NoFlashes, AtMostThreeASecond) {
    const FlashCase& c = GetParam();
    GameRun run(c.scene);
    run.seed = 27;
    std::string s = "resize 640 360\nads ready\n" + c.before;
    for (int i = 0; i < c.frames; ++i) s += "frames 1\nscreenshot @f" + std::to_string(i) + "\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    std::vector<picture::Image> frames;
    for (int i = 0; i < c.frames; ++i) {
        frames.push_back(
            picture::Load((run.folder() / ("f" + std::to_string(i) + ".json")).string()));
        ASSERT_FALSE(frames.back().empty()) << "frame " << i;
    }
    EXPECT_LE(MostFlashesInASecond(frames), kMaxFlashesPerSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, NoFlashes,
    testing::Values(
        FlashCase{"Burst", "1",
                  "wait 0.6\nwpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 "
                  "-2.277\nframes 3\nrelease\nwait 0.6\n",
                  100},
        FlashCase{"Wheel", "0",
                  "clock 2026-03-02T12:00:00\ncall DailyBonus.InitializeDailyBonus\nframes "
                  "2\nclick DailyBonus/Panel/Content/BonusClaim\n",
                  150},
        FlashCase{"LevelEndWithAds", "1",
                  "wait 0.6\nwpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 "
                  "-2.277\nframes 3\nrelease\nwait 3\n",
                  150}),
    [](const auto& p) { return std::string(p.param.name); });

// The measure counts a light switched on and off every frame, and lets a
// steady fade be.
TEST(FlashMeasure, CountsFastAlternationAndNotAFade) {
    auto frame = [](double l) {
        picture::Image img;
        img.w = img.h = 8;
        img.px.assign(64, {l, l, l});
        return img;
    };
    std::vector<picture::Image> strobe, fade, slow;
    for (int i = 0; i < 60; ++i) {
        strobe.push_back(frame(i % 2 ? 0.9 : 0.05));
        fade.push_back(frame(0.05 + 0.9 * i / 59.0));
        slow.push_back(frame((i / 20) % 2 ? 0.9 : 0.05));  // one and a half flashes
    }
    EXPECT_GT(MostFlashesInASecond(strobe), 20);
    EXPECT_EQ(MostFlashesInASecond(fade), 0);
    EXPECT_LE(MostFlashesInASecond(slow), 1);
}

}  // namespace
