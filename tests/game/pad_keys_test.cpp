// Playing with the gamepad or the keyboard alone, as a player would: from the
// menu to the win pop-up, the prompts that name the device, the rumble, and a
// pad that SDL itself reports (a virtual game controller, read through SDL's
// event queue and the game-controller mapping).
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/sdl_input.h"
#include "tests/support/game_run.h"

namespace {

using namespace game_run;

// The first level's stored pull (the drag to (-7.1007, -2.0483) in world
// units, 1.2 being the reach from the band centre at (-6, -1.784)), as a
// stick's lean and as arrow-key presses from the wait point.
const std::string kStickPull =
    "pad axis leftx -0.917249978\npad axis lefty 0.220250075\nframes 3\n"
    "pad button a down\npad axis leftx 0\npad axis lefty 0\npad button a up\n";
const std::string kKeyPull =
    "key Left down\nframes 45\nkey Left up\nkey Down down\nframes 9\nkey Down up\n"
    "key Shift down\nkey Down down\nframes 1\nkey Down up\nkey Shift up\n"
    "key Space down\nkey Space up\n";

struct Device {
    std::string name;
    std::string press;  // one press of the confirm button
    std::string pull;
    std::string prompt;  // the drag hint's words once this device is used
    int rumbles;         // by the end of the level: the throw and the burst
};

void PrintTo(const Device& d, std::ostream* os) {
    *os << d.name;
}

class PlayAlone : public testing::TestWithParam<Device> {};

TEST_P(PlayAlone, FromTheMenuToTheWinPopUp) {
    const Device& d = GetParam();
    GameRun run("0");
    // A first press shows the focus on the menu's main button, the next ones
    // press it, the help's Play and the stake screen's Play.
    std::string s = "frames 30\n" + d.press + "frames 1\nexpect focus Menu/PlayButton\n" + d.press +
                    "frames 30\nexpect focus ScoreHelp/Content/Image/Play\n" + d.press +
                    "frames 30\nexpect focus StartScreen/Content/Play\n" + d.press +
                    "frames 2\nwait 1\ndump @ready\n" + d.pull + "frames 1\ndump @thrown\n" +
                    "wait 5.5\nexpect GameManager.CurrentGameState == Won\nwait 2\n" +
                    "dump @won\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();

    const Json& ready = run.Dump("ready");
    EXPECT_EQ(ready["scene"]["index"], 1);
    const Json* hint = Comp(Obj(ready, "ShowDragToStart/Label/Text"), "Text");
    ASSERT_NE(hint, nullptr) << "the drag hint shows";
    EXPECT_EQ((*hint)["text"], d.prompt);
    EXPECT_EQ(ready["focus"], nullptr) << "no focus ring on the play field";

    const Json& thrown = run.Dump("thrown");
    EXPECT_EQ(Component(thrown, "SlingShot")["slingshotState"], "BirdFlying");
    EXPECT_EQ(Obj(thrown, "ShowDragToStart"), nullptr) << "the hint goes with the first pull";

    const Json& won = run.Dump("won");
    EXPECT_EQ(Stack(won), std::vector<std::string>{"WinOrLosePopup"});
    ASSERT_TRUE(won["focus"].is_string()) << "the win pop-up takes the focus";
    EXPECT_NE(won["focus"].get<std::string>().find("WinOrLosePopup/Content/Image/Next"),
              std::string::npos)
        << won["focus"];
    EXPECT_EQ(won["controls"]["device"], d.name);
    EXPECT_EQ(won["controls"]["rumbles"], d.rumbles);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayAlone,
                         testing::Values(Device{"pad", "pad button a down\npad button a up\n",
                                                kStickPull, "Pull with the stick, press A", 2},
                                         Device{"keyboard", "key Return down\nkey Return up\n",
                                                kKeyPull, "Arrows to pull, Space to throw", 0}),
                         [](const testing::TestParamInfo<Device>& d) {
                             return d.param.name == "pad" ? "Pad" : "Keyboard";
                         });

TEST(Prompts, FollowTheDeviceUsedLast) {
    GameRun run("1");
    std::string s =
        "wait 1\ndump @pointer\nkey Tab down\nkey Tab up\nframes 1\ndump @keys\n"
        "pad button x down\npad button x up\nframes 1\ndump @pad\n"
        // A lean picks the pot; the top line then names it, whatever the
        // device.
        "pad axis leftx -0.5\nframes 2\npad axis leftx 0\nkey Tab down\nkey Tab up\n"
        "frames 30\ndump @chosen\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    // The drag hint, and the line at the top that says how a pot is chosen.
    const struct {
        const char* dump;
        const char* hint;
        const char* help;
    } cases[] = {
        {"pointer", "Drag the ball back and let go!",
         "Touch the ball: one pot will glow. Break that one!"},
        {"keys", "Arrows to pull, Space to throw",
         "Press an arrow: one pot will glow. Break that one!"},
        {"pad", "Pull with the stick, press A",
         "Lean the stick: one pot will glow. Break that one!"},
    };
    for (const auto& c : cases) {
        const Json& dump = run.Dump(c.dump);
        const Json* hint = Comp(Obj(dump, "ShowDragToStart/Label/Text"), "Text");
        ASSERT_NE(hint, nullptr) << c.dump;
        EXPECT_EQ((*hint)["text"], c.hint) << c.dump;
        const Json* help = Comp(Obj(dump, "Canvas/HUD/Result/Text"), "Text");
        ASSERT_NE(help, nullptr) << c.dump;
        EXPECT_EQ((*help)["text"], c.help) << c.dump;
    }
    const Json* chosen = Comp(Obj(run.Dump("chosen"), "Canvas/HUD/Result/Text"), "Text");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ((*chosen)["text"], "Break the glowing pot!");
}

// A thrown ball and a burst pot rumble the pad, unless the player asked for
// less motion.
TEST(Rumble, FollowsTheReduceMotionPreference) {
    for (int reduce : {0, 1}) {
        GameRun run("1");
        ASSERT_EQ(run.Play("pref ReduceMotion " + std::to_string(reduce) + "\nwait 1\n" +
                           kStickPull + "wait 5.5\nexpect GameManager.CurrentGameState == Won\n"),
                  app::kExitOk)
            << run.errors();
        EXPECT_EQ(run.Dump("end")["controls"]["rumbles"], reduce ? 0 : 2) << reduce;
    }
}

// The pad's pull follows the drag's rules: the reach, and no pull above the
// band centre; a stick let back to rest lets the ball slide back unthrown.
TEST(StickPull, KeepsTheDragsRules) {
    GameRun run("1");
    std::string s =
        "wait 1\ndump @waiting\npad axis leftx -1\npad axis lefty 1\nframes 2\ndump @far\n"
        "pad axis leftx 0.5\npad axis lefty -0.5\nframes 1\ndump @above\n"
        "pad axis leftx 0\npad axis lefty 0\nframes 3\ndump @rest\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    auto ball = [](const Json& dump) {
        const Json& sling = Component(dump, "SlingShot");
        const Json* b = Obj(dump, sling["BirdToThrow"].get<std::string>());
        return b ? (*b)["position"] : Json();
    };
    const Json far = ball(run.Dump("far"));
    ASSERT_TRUE(far.is_array());
    float dx = far[0].get<float>() + 6, dy = far[1].get<float>() + 1.784f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.2f, 1e-4) << "held at the reach";
    EXPECT_NEAR(dx, dy, 1e-4) << "toward the lean";
    EXPECT_EQ(ball(run.Dump("above")), far) << "a pull above the centre is not taken";
    const Json& rest = run.Dump("rest");
    EXPECT_EQ(Component(rest, "SlingShot")["slingshotState"], "Idle");
    EXPECT_EQ(ball(rest), ball(run.Dump("waiting"))) << "back at the wait point, not thrown";
}

// ---- a pad reported by SDL ----

// SDL's virtual game controller, driven frame by frame from the run's
// before-frame hook: SDL turns its button and axis states into controller
// events, which reach the game through the same queue as a real pad's.
class VirtualPad {
  public:
    struct Step {
        unsigned long long frame;
        int button = -1;  // SDL_CONTROLLER_BUTTON_*, or an axis below
        int axis = -1;
        int value = 0;
    };
    explicit VirtualPad(std::vector<Step> steps) : steps_(std::move(steps)) {}
    ~VirtualPad() {
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    void BeforeFrame(unsigned long long frame) {
        if (frame == 0) {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "test pad";
            index_ = SDL_JoystickAttachVirtualEx(&desc);
            ASSERT_GE(index_, 0) << SDL_GetError();
            return;
        }
        SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
        if (!j) return;
        for (const Step& s : steps_) {
            if (s.frame != frame) continue;
            if (s.button >= 0)
                SDL_JoystickSetVirtualButton(j, s.button, static_cast<Uint8>(s.value));
            if (s.axis >= 0) SDL_JoystickSetVirtualAxis(j, s.axis, static_cast<Sint16>(s.value));
        }
    }

  private:
    std::vector<Step> steps_;
    int index_ = -1;
};

TEST(VirtualController, OpensTheLevelAndThrowsThroughSdlsEvents) {
    GameRun run("0");
    using S = VirtualPad::Step;
    const int A = SDL_CONTROLLER_BUTTON_A, down = 1, up = 0;
    const int lx = SDL_CONTROLLER_AXIS_LEFTX, ly = SDL_CONTROLLER_AXIS_LEFTY;
    // Frames: the focus shows (20), the menu's Play (40), the help's Play (80),
    // the stake screen's Play (120); in the level, the stick leans (250), A
    // lets go (256).
    VirtualPad pad({S{20, A, -1, down}, S{22, A, -1, up}, S{40, A, -1, down}, S{42, A, -1, up},
                    S{80, A, -1, down}, S{82, A, -1, up}, S{120, A, -1, down}, S{122, A, -1, up},
                    S{250, -1, lx, -30000}, S{250, -1, ly, 7000}, S{256, A, -1, down},
                    S{256, -1, lx, 0}, S{256, -1, ly, 0}, S{258, A, -1, up}});
    run.sdlEvents = true;
    run.beforeFrame = [&pad](unsigned long long f) { pad.BeforeFrame(f); };
    std::string s = "frames 200\ndump @level\nframes 58\ndump @thrown\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& level = run.Dump("level");
    EXPECT_EQ(level["scene"]["index"], 1);
    EXPECT_TRUE(Logged(level, "Game controller in charge: test pad"));
    const Json& thrown = run.Dump("thrown");
    EXPECT_EQ(Component(thrown, "SlingShot")["slingshotState"], "BirdFlying");
    EXPECT_EQ(thrown["controls"]["device"], "pad");
    EXPECT_EQ(thrown["controls"]["rumbles"], 1);
}

// ---- the data folder's mapping database ----

// Runs the menu for a few frames with SDL's events on (as the window does)
// and `db` as the data folder's gamecontrollerdb.txt; `mappings` gets the
// count SDL holds once the pads are up, and `names` the name SDL's mapping
// gives each GUID of `guids` ("" for none).
struct DatabaseRun {
    GameRun run{"0"};
    int mappings = -1;
    std::vector<std::string> guids, names;
    int Play(const std::function<void(const fs::path&)>& db, const std::string& script) {
        fs::create_directories(run.data());
        if (db) db(run.data() / "gamecontrollerdb.txt");
        run.sdlEvents = true;
        run.beforeFrame = [this](unsigned long long f) {
            if (f != 0) return;
            mappings = SDL_GameControllerNumMappings();
            for (const std::string& g : guids) {
                char* m =
                    SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(g.c_str()));
                std::string text = m ? m : "";
                SDL_free(m);
                std::size_t comma = text.find(',');
                names.push_back(
                    comma == std::string::npos
                        ? ""
                        : text.substr(comma + 1, text.find(',', comma + 1) - comma - 1));
            }
        };
        return run.Play(script);
    }
};

// SDL takes a mapping only for the system it runs on.
std::string Mapping(const std::string& guid, const std::string& name) {
    return guid + "," + name +
           ",a:b0,b:b1,x:b2,y:b3,back:b4,start:b6,leftx:a0,lefty:a1,platform:" + SDL_GetPlatform() +
           ",\n";
}

// The data folder's database reaches SDL, up to a number of mappings; one
// that cannot be read whole in good time is turned away before SDL opens
// it, with a warning. The game starts all the same.
TEST(PadDatabase, ItsMappingsReachSdlAndAFifoOrAHugeFileIsTurnedAway) {
    DatabaseRun plain;
    ASSERT_EQ(plain.Play({}, "frames 3\n"), app::kExitOk) << plain.run.errors();
    const int shipped = plain.mappings;
    ASSERT_GT(shipped, 0);

    auto guid = [](unsigned maker, int i) {
        char text[33];
        std::snprintf(text, sizeof text, "03000000%08x0000%012x", maker, i);
        return std::string(text);
    };
    std::string many;
    for (int i = 0; i <= eng::kMaxPadMappings + 2; ++i)
        many += "# pad " + std::to_string(i) + "\n" + Mapping(guid(0x7e57, i), "Pad");
    const std::string last = guid(0x7e57, eng::kMaxPadMappings - 1),
                      past = guid(0x7e57, eng::kMaxPadMappings);
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::string warns;                                            // empty: none
        int added;                                                    // mappings beyond SDL's own
        std::vector<std::pair<std::string, std::string>> named = {};  // GUID, name ("": none)
    } cases[] = {
#if !defined(_WIN32)
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file", 0},
#endif
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file", 0},
        {"5 MB", [](const fs::path& p) { std::ofstream(p) << std::string(5 << 20, '#'); },
         "larger than 4194304 bytes", 0},
        {"2 GiB, sparse",
         [](const fs::path& p) {
             std::ofstream(p).put('#');
             fs::resize_file(p, std::uintmax_t{2} << 30);
         },
         "larger than 4194304 bytes", 0},
        {"three mappings too many",
         [&many](const fs::path& p) { std::ofstream(p) << many; },
         "only the first 5000 mappings are read, 3 more left out",
         eng::kMaxPadMappings,
         {{last, "Pad"}, {past, ""}}},
        {"two",
         [&guid](const fs::path& p) {
             std::ofstream(p) << Mapping(guid(0x7e58, 1), "One") << "\r\n  # two\r\n"
                              << Mapping(guid(0x7e58, 2), "Two");
         },
         "",
         2,
         {{guid(0x7e58, 1), "One"}, {guid(0x7e58, 2), "Two"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseRun r;
        for (const auto& n : c.named) r.guids.push_back(n.first);
        // A reader that opened the FIFO would wait for a writer: be one that
        // writes nothing, so that the run ends either way, and note it.
        std::atomic<bool> done{false}, opened{false};
        std::thread writer([&] {
            while (!done) {
#if !defined(_WIN32)
                const fs::path p = r.run.data() / "gamecontrollerdb.txt";
                struct stat st {};
                int fd = ::lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)
                             ? ::open(p.c_str(), O_WRONLY | O_NONBLOCK)
                             : -1;
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
#endif
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        int status = r.Play(c.make, "frames 3\n");
        done = true;
        writer.join();
        ASSERT_EQ(status, app::kExitOk) << r.run.errors();
        EXPECT_FALSE(opened) << "the FIFO was opened for reading";
        const Json& end = r.run.Dump("end");
        if (c.warns.empty()) {
            EXPECT_FALSE(Logged(end, "INPUT:")) << end["log"];
        } else {
            EXPECT_TRUE(Logged(end, "gamecontrollerdb.txt")) << end["log"];
            EXPECT_TRUE(Logged(end, c.warns)) << end["log"];
        }
        EXPECT_EQ(r.mappings - shipped, c.added);
        ASSERT_EQ(r.names.size(), c.named.size());
        for (std::size_t i = 0; i < c.named.size(); ++i)
            EXPECT_EQ(r.names[i], c.named[i].second) << c.named[i].first;
    }
}

}  // namespace
