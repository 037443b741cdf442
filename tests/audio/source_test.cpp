/*
 * Checks how sounds asked for through AudioSource become cues in AudioSystem and, with a device
 * open, channels in SDL_mixer. The first fixture uses silent output and steps the world by hand,
 * so cues, their frame numbers and isPlaying can be compared exactly. The second opens the mixer
 * on SDL's dummy driver and asks SDL_mixer itself what is playing. Between them stands a case with
 * no audio system in the world, where the same calls must have no effect. The last case holds two
 * worlds at once, and the second finds the device taken.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL2/SDL_mixer.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/support/env.h"

namespace {

using eng::AudioCue;
using eng::AudioSource;
using eng::AudioSystem;

constexpr double kFrame = 1.0 / 60.0;

class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSource& MakeSource(const char* name = "Sound") {
        return *world.CreateObject(name).AddComponent<AudioSource>();
    }
    const std::vector<AudioCue>& cues() const { return audio.Cues(); }

    // Declaration order matters: audio is initialised from world, so world must come first. It is
    // also destroyed last, after the reference into it has gone.
    eng::World world;
    AudioSystem& audio = world.AddSystem<AudioSystem>(AudioSystem::Output::Silent);
    const eng::AudioClip& click = *eng::ClipLibrary::Get("click");
};

TEST_F(AudioSourceTest, OneShotsInOneFrameAreAllRecordedAtTheirVolume) {
    // Two frames pass before any sound, so the cues must carry frame 2 and time 2/60 s; a cue that
    // left these at zero would fail.
    world.Frame(kFrame);
    world.Frame(kFrame);
    AudioSource& src = MakeSource("SoundManager");
    src.volume = 0.5f;
    src.PlayOneShot(click);
    src.volume = 1.0f;
    src.PlayOneShot(click);
    src.PlayOneShot(*eng::ClipLibrary::Get("pop"));

    // An assertion that ends the test on failure, because the lines below index into the list.
    ASSERT_EQ(cues().size(), 3u);
    EXPECT_EQ(cues()[0].volume, 0.5f) << "a one-shot keeps the volume it started with";
    EXPECT_EQ(cues()[1].volume, 1.0f);
    EXPECT_EQ(cues()[2].clip, "pop");
    for (const AudioCue& c : cues()) {
        EXPECT_EQ(c.frame, 2u);
        EXPECT_DOUBLE_EQ(c.time, 2 * kFrame);
        EXPECT_EQ(c.source, "SoundManager");
        EXPECT_FALSE(c.loop);
    }
    EXPECT_EQ(audio.CuesJson()[0]["clip"], "click");
    audio.ClearCues();
    EXPECT_TRUE(cues().empty());
}

TEST_F(AudioSourceTest, VolumeIsClampedAndSilenceIsStillACue) {
    AudioSource& src = MakeSource();
    // The recorded volumes are 0, 0 and 1: -0.5 is raised to 0 and 1.5 lowered to 1. The field is
    // written directly here, so the limit has to be applied when the sound starts, whereas
    // SetVolume below limits the field itself.
    for (float v : {0.0f, -0.5f, 1.5f}) {
        src.volume = v;
        src.PlayOneShot(click);
    }
    src.SetVolume(3);
    EXPECT_EQ(src.volume, 1.0f);
    ASSERT_EQ(cues().size(), 3u);
    EXPECT_EQ(cues()[0].volume, 0.0f);
    EXPECT_EQ(cues()[1].volume, 0.0f);
    EXPECT_EQ(cues()[2].volume, 1.0f);
}

TEST_F(AudioSourceTest, OneShotByNameWarnsOnBadNames) {
    AudioSource& src = MakeSource("Menu");
    // Emptied first so that the messages found below come from these three calls.
    eng::Log::Clear();
    src.PlayOneShot(eng::AudioClipRef("star"));
    src.PlayOneShot(eng::AudioClipRef("kazoo"));
    src.PlayOneShot(eng::AudioClipRef());
    ASSERT_EQ(cues().size(), 1u);
    EXPECT_EQ(cues()[0].clip, "star");
    EXPECT_TRUE(eng::Log::Contains("kazoo"));
    EXPECT_TRUE(eng::Log::Contains("Menu: PlayOneShot with no clip"));
}

TEST_F(AudioSourceTest, LoopingMusicPlaysUntilStopped) {
    AudioSource& music = MakeSource("MainMenu");
    music.clip = "menu_music";
    music.loop = true;
    music.volume = 0.8f;
    music.Play();
    ASSERT_EQ(cues().size(), 1u);
    EXPECT_EQ(cues()[0].clip, "menu_music");
    EXPECT_TRUE(cues()[0].loop);
    EXPECT_EQ(cues()[0].volume, 0.8f);

    const double length = eng::ClipLibrary::Get("menu_music")->duration();
    // The cast drops a part of a frame, and the 10 extra frames more than make up for it, so the
    // clock surely passes the clip's end.
    for (int i = 0; i < static_cast<int>(length / kFrame) + 10; ++i) world.Frame(kFrame);
    EXPECT_TRUE(music.isPlaying()) << "a loop outlives its clip's length";
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
    music.Stop();  // stopping twice is harmless
}

TEST_F(AudioSourceTest, ClipWithoutLoopEndsAfterItsLength) {
    AudioSource& src = MakeSource();
    src.clip = "pop";  // 0.16 s
    src.Play();
    world.Frame(kFrame);
    EXPECT_TRUE(src.isPlaying());
    // At 60 frames a second 0.16 s is 9.6 frames. One frame in, the clip still plays; after 13
    // frames, about 0.217 s, it must have ended.
    for (int i = 0; i < 12; ++i) world.Frame(kFrame);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenCreated) {
    // While the object is under construction its components don't start, which leaves time to set
    // clip and playOnAwake. FinishConstruction then starts them, and the music with them.
    eng::Object& o = world.CreateObject("Menu", nullptr, /*constructing=*/true);
    auto* src = o.AddComponent<AudioSource>();
    src->clip = "menu_music";
    src->loop = true;
    src->playOnAwake = true;
    EXPECT_TRUE(cues().empty()) << "fields are still being filled";
    world.FinishConstruction(o);
    EXPECT_TRUE(src->isPlaying());
    ASSERT_EQ(cues().size(), 1u);
    EXPECT_EQ(cues()[0].source, "Menu");
}

TEST_F(AudioSourceTest, PlayWithoutClipWarns) {
    AudioSource& src = MakeSource("Quiet");
    eng::Log::Clear();
    src.Play();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(cues().empty());
    EXPECT_TRUE(eng::Log::Contains("Quiet: Play with no clip"));
}

TEST_F(AudioSourceTest, RegisteredWithItsFields) {
    const eng::TypeInfo* t = eng::Registry::Get().Find("AudioSource");
    ASSERT_NE(t, nullptr);
    AudioSource& src = MakeSource();
    std::string err;
    ASSERT_TRUE(t->FindField("clip")->read(src, "menu_music", nullptr, err)) << err;
    ASSERT_TRUE(t->FindField("loop")->read(src, true, nullptr, err)) << err;
    // A refused name must leave a usable clip behind, since Play below is still expected to start
    // the music.
    EXPECT_FALSE(t->FindField("clip")->read(src, "kazoo", nullptr, err));
    ASSERT_TRUE(t->FindMethod("Play")->call(src, "", err)) << err;
    EXPECT_EQ(t->FindField("isPlaying")->write(src), true);
}

// A plain TEST, because the fixture would add an audio system to its world.
TEST(AudioWithoutSystemTest, PlayingDoesNothing) {
    eng::World world;
    auto* src = world.CreateObject("Lonely").AddComponent<AudioSource>();
    src->clip = "menu_music";
    src->loop = true;
    src->PlayOneShot(*eng::ClipLibrary::Get("click"));
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    src->SetVolume(0.5f);
    src->Stop();
    EXPECT_EQ(AudioSystem::Find(), nullptr);
}

// The dummy SDL audio driver opens a real mixer, so the channel side runs
// too: volumes reach the mixer, loops stop, busy mixers grow. Tests never
// make a sound on the machine's real device.
class DummyAudioDriver : public ::testing::Environment {
  public:
    void SetUp() override { SetEnv("SDL_AUDIODRIVER", "dummy"); }
};
// Registered during static initialisation, so the driver is chosen before any fixture opens the
// mixer. GoogleTest owns and deletes the environment.
[[maybe_unused]] ::testing::Environment* const kDummyAudio =
    ::testing::AddGlobalTestEnvironment(new DummyAudioDriver);

class AudioDeviceTest : public ::testing::Test {
  protected:
    // The audio member is built before SetUp runs, so the attempt to open the device is already
    // over; skipping here keeps the test body from running.
    void SetUp() override {
        if (!audio.deviceOpen()) GTEST_SKIP() << "no audio device";
    }
    AudioSource& Music() {
        auto* src = world.CreateObject("MainMenu").AddComponent<AudioSource>();
        src->clip = "menu_music";
        src->loop = true;
        return *src;
    }

    eng::World world;
    AudioSystem& audio = world.AddSystem<AudioSystem>(AudioSystem::Output::Device);
};

TEST_F(AudioDeviceTest, MusicVolumeFollowsTheSource) {
    AudioSource& music = Music();
    music.volume = 0.5f;
    // Started on the system directly, not by Play, to get the voice number that VoiceChannel and
    // SetVoiceVolume need.
    std::uint64_t voice = audio.StartVoice(music, *music.clip.get(), 0.5f, true);
    int ch = audio.VoiceChannel(voice);
    ASSERT_GE(ch, 0);
    // SDL_mixer keeps volume as a whole number from 0 to 128, so one step is about 0.008, within
    // the 0.01 allowed.
    EXPECT_NEAR(audio.ChannelVolume(ch), 0.5f, 0.01f);
    audio.SetVoiceVolume(voice, 0.0f);
    EXPECT_EQ(audio.ChannelVolume(ch), 0.0f) << "a volume change applies at once";
    // A direct write to the field reaches the mixer by the end of the frame.
    music.volume = 1.0f;
    world.Frame(kFrame);
    EXPECT_EQ(audio.ChannelVolume(ch), 1.0f);
    audio.StopVoice(voice);
    EXPECT_EQ(audio.VoiceChannel(voice), -1);
    EXPECT_FALSE(Mix_Playing(ch));
}

TEST_F(AudioDeviceTest, SourceVolumeAndStopReachTheMixer) {
    AudioSource& music = Music();
    music.Play();
    ASSERT_EQ(Mix_Playing(-1), 1);
    int ch = -1;
    // Passing -1 asks for the number of channels without changing it. Exactly one is playing, as
    // asserted above, so the search has a single answer.
    for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
        if (Mix_Playing(i)) ch = i;
    music.SetVolume(0.25f);
    EXPECT_NEAR(audio.ChannelVolume(ch), 0.25f, 0.01f);
    music.Stop();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioDeviceTest, DestroyingTheSourceSilencesItsMusic) {
    AudioSource& music = Music();
    music.Play();
    ASSERT_EQ(Mix_Playing(-1), 1);
    // The music reference must not be used after this; the mixer is asked instead.
    world.Destroy(music.gameObject());
    world.Frame(kFrame);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioDeviceTest, ManyOneShotsAllPlay) {
    AudioSource& src = Music();
    const eng::AudioClip& rattle = *eng::ClipLibrary::Get("rattle");  // long enough to overlap
    for (int i = 0; i < 40; ++i) src.PlayOneShot(rattle);
    EXPECT_EQ(Mix_Playing(-1), 40) << "the mixer must grow past its first 32 channels";
    EXPECT_EQ(audio.Cues().size(), 40u);
}

TEST(AudioDeviceSharingTest, SecondSystemRunsSilent) {
    eng::World a;
    auto& first = a.AddSystem<AudioSystem>(AudioSystem::Output::Device);
    if (!first.deviceOpen()) GTEST_SKIP() << "no audio device";
    // Cleared after the first system has opened the device, so the message found below belongs to
    // the second.
    eng::Log::Clear();
    eng::World b;
    auto& second = b.AddSystem<AudioSystem>(AudioSystem::Output::Device);
    EXPECT_FALSE(second.deviceOpen());
    EXPECT_TRUE(eng::Log::Contains("AUDIO"));
}

}  // namespace
