/*
 * Checks the synthesised sounds: how loud they are, whether they start, end and loop without a
 * click, how long they are, and that the same name gives the same samples each time.
 * SynthesiseClip makes a new clip on each call, while ClipLibrary looks clips up by name and hands
 * out the one it holds. The parameterised tests run once per clip name; the rest look at the set
 * as a whole, at unknown names and at references read from data. The last test follows a clip
 * through the cache folder on disk.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace {

using eng::AudioClip;
using eng::ClipLibrary;

constexpr int kEdge = 16;  // samples: ~0.4 ms, where a hard start would click

// Every clip but the music loop, which has a seam instead of two ends.
std::vector<std::string> OneShotNames() {
    std::vector<std::string> v = ClipLibrary::Names();
    std::erase(v, "menu_music");
    return v;
}

// The parameter is a clip name. The two fixtures differ only in their lists of names, so that the
// test for soft ends can leave out the loop.
class ClipTest : public ::testing::TestWithParam<std::string> {};
class OneShotClipTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ClipTest, IsAudibleAndNeverClips) {
    const AudioClip* clip = ClipLibrary::Get(GetParam());
    ASSERT_NE(clip, nullptr);
    ASSERT_FALSE(clip->empty());
    EXPECT_EQ(clip->name, GetParam());
    float peak = 0;
    double sum = 0;
    for (float s : clip->samples) {
        // Needed before the maximum: comparing with NaN is false, so std::max would keep the old
        // peak and hide the bad sample.
        ASSERT_TRUE(std::isfinite(s));
        peak = std::max(peak, std::fabs(s));
        sum += s;
    }
    EXPECT_LT(peak, 0.9f) << "too loud: would clip when mixed";
    EXPECT_GT(peak, 0.2f) << "too quiet to hear";
    // An offset from zero makes a step when the sound starts or stops.
    EXPECT_LT(std::fabs(sum / static_cast<double>(clip->samples.size())), 0.01);
}

TEST_P(OneShotClipTest, StartsAndEndsSoftly) {
    const auto& s = ClipLibrary::Get(GetParam())->samples;
    // Makes sure that the two edges do not overlap and that the indices below stay inside the
    // clip.
    ASSERT_GT(s.size(), 2u * kEdge);
    for (int i = 0; i < kEdge; ++i) {
        EXPECT_LT(std::fabs(s[i]), 0.05f) << "start, sample " << i;
        EXPECT_LT(std::fabs(s[s.size() - 1 - i]), 0.05f) << "end, sample " << i;
    }
}

TEST_P(ClipTest, IsDeterministic) {
    AudioClip a = eng::SynthesiseClip(GetParam());
    AudioClip b = eng::SynthesiseClip(GetParam());
    // Exact equality of floats is meant: the same name must give the same bits, or a clip read
    // from the cache could differ from one made afresh.
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.samples, ClipLibrary::Get(GetParam())->samples);
}

// A silent world plays a clip for the length known before it is made.
TEST_P(ClipTest, LengthIsKnownBeforeTheClipIsMade) {
    EXPECT_EQ(eng::SynthClipLength(GetParam()), eng::SynthesiseClip(GetParam()).samples.size());
    std::optional<double> seconds = ClipLibrary::Length(GetParam());
    ASSERT_TRUE(seconds.has_value());
    EXPECT_EQ(*seconds, ClipLibrary::Get(GetParam())->duration());
}

// The clip name is also used as the test's name suffix, so clip names have to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Audio, ClipTest, ::testing::ValuesIn(ClipLibrary::Names()),
                         [](const auto& p) { return p.param; });
INSTANTIATE_TEST_SUITE_P(Audio, OneShotClipTest, ::testing::ValuesIn(OneShotNames()),
                         [](const auto& p) { return p.param; });

TEST(ClipLibraryTest, HoldsTheGamesSet) {
    for (const char* name : {"click", "pop", "burst", "whoosh", "ready", "star", "coin", "coins",
                             "rattle", "fail", "success", "menu_music", "tick"})
        EXPECT_NE(ClipLibrary::Get(name), nullptr) << name;
}

// The ranges are wide on purpose: they catch a clip of the wrong order of length without fixing
// its exact duration.
TEST(ClipLibraryTest, LengthsFitTheirUse) {
    struct Case {
        const char* name;
        double min, max;  // seconds
    };
    for (const Case& c :
         {Case{"click", 0.02, 0.15}, Case{"tick", 0.03, 0.15}, Case{"rattle", 1.7, 2.3},
          Case{"fail", 0.5, 2.0}, Case{"success", 0.5, 2.0}, Case{"menu_music", 8.0, 16.0}})
        EXPECT_TRUE(ClipLibrary::Get(c.name)->duration() >= c.min &&
                    ClipLibrary::Get(c.name)->duration() <= c.max)
            << c.name << ": " << ClipLibrary::Get(c.name)->duration() << " s";
}

// Looping must not click at the seam: the step from the last sample to the
// first is no bigger than steps inside the loop.
TEST(ClipLibraryTest, MusicLoopsSeamlessly) {
    const auto& s = ClipLibrary::Get("menu_music")->samples;
    float largestStep = 0;
    // Starts at 1 because each step looks back one sample; the step across the seam is left out
    // here and compared afterwards.
    for (std::size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    EXPECT_LT(std::fabs(s.front()), 0.05f) << "music would start with a click";
}

TEST(ClipLibraryTest, SameClipEveryLookup) {
    // Compares addresses, not samples: repeated lookups must give the same object, before as well
    // as after BuildAll.
    EXPECT_EQ(ClipLibrary::Get("coin"), ClipLibrary::Get("coin"));
    ClipLibrary::BuildAll();
    EXPECT_EQ(ClipLibrary::Get("coin"), ClipLibrary::Get("coin"));
}

TEST(ClipLibraryTest, UnknownNameWarnsAndGivesNothing) {
    eng::Log::Clear();
    EXPECT_EQ(ClipLibrary::Get("kazoo"), nullptr);
    EXPECT_TRUE(eng::Log::Contains("kazoo"));
    EXPECT_TRUE(eng::SynthesiseClip("kazoo").empty());
    // Cleared so that the warning from Get cannot pass for the one expected from Length.
    eng::Log::Clear();
    EXPECT_FALSE(ClipLibrary::Length("kazoo").has_value());
    EXPECT_TRUE(eng::Log::Contains("kazoo"));
    EXPECT_EQ(eng::SynthClipLength("kazoo"), 0u);
}

TEST(AudioClipRefTest, ReadsKnownNamesFromData) {
    struct Case {
        eng::Json json;
        bool ok;
        std::string name;  // when ok
    };
    // Null is a valid way to say no clip and gives an empty name; an unknown name and a number are
    // refused.
    for (const Case& c : {Case{"click", true, "click"}, Case{nullptr, true, ""},
                          Case{"kazoo", false, ""}, Case{3, false, ""}}) {
        // Starts with a name of its own, so the null case shows that reading really empties the
        // reference.
        eng::AudioClipRef ref("old");
        std::string err;
        bool ok = eng::FieldTraits<eng::AudioClipRef>::Read(c.json, ref, nullptr, err);
        EXPECT_EQ(ok, c.ok) << c.json;
        if (ok) {
            EXPECT_EQ(ref.name, c.name) << c.json;
        } else {
            // A refusal must come with a text, since the caller has nothing else to report.
            EXPECT_FALSE(err.empty()) << c.json;
        }
    }
    EXPECT_EQ(eng::FieldTraits<eng::AudioClipRef>::Write(eng::AudioClipRef("pop")), "pop");
}

// The sound cache: a clip made once is read back from its file in a later
// run (a fresh thread stands for one: the library is per thread), sample for
// sample; a damaged file is made again.
TEST(ClipLibraryTest, CacheFolderKeepsClipsAndRemakesDamagedFiles) {
    TempFolder folder;
    const std::filesystem::path dir = folder.path() / "cache";
    const AudioClip made = eng::SynthesiseClip("click");
    // Looks the clip up as a new run would. The samples are copied out because the library belongs
    // to the thread and ends with it, and the join makes them ready to read.
    auto lookUp = [&] {
        std::vector<float> samples;
        std::thread([&] {
            // Has to come before Get, which would otherwise make the clip without looking in the
            // folder.
            ClipLibrary::UseCacheFolder(dir);
            samples = ClipLibrary::Get("click")->samples;
        }).join();
        return samples;
    };
    EXPECT_EQ(lookUp(), made.samples);
    const std::filesystem::path file = ClipLibrary::CacheFile(dir, "click");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(file.filename().string().find("click-"), std::string::npos);
    // Each clip needs a file of its own, or one would overwrite the other.
    EXPECT_NE(ClipLibrary::CacheFile(dir, "pop"), file);

    // Read back: the file's samples are what the library hands out.
    {
        // Opening for both reading and writing keeps the existing content, so only the bytes
        // written below change.
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        // The samples begin after 8 bytes, so this replaces the first one. Clips start below 0.05,
        // so a first sample of 0.5 can only have come from the file.
        f.seekp(8);
        float loud = 0.5f;
        f.write(reinterpret_cast<const char*>(&loud), sizeof loud);
    }
    std::vector<float> fromFile = lookUp();
    ASSERT_EQ(fromFile.size(), made.samples.size());
    EXPECT_EQ(fromFile[0], 0.5f);

    // An empty file, one shorter than the 8 bytes before the samples, and one with other content
    // altogether.
    for (const char* damage : {"", "PKS1", "not a sound at all"}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damage;
        EXPECT_EQ(lookUp(), made.samples) << '"' << damage << '"';
        // The right samples alone would not show that the file was mended; its full size does, at
        // 4 bytes per sample after the first 8.
        EXPECT_EQ(std::filesystem::file_size(file), 8 + made.samples.size() * sizeof(float));
    }
}

}  // namespace
