/*
 * Turns the verifier's results into things to read and to run: a text table, a bar chart, a sheet
 * of layout pictures and replay scripts. The pictures are painted on SDL surfaces through Canvas,
 * whose small digit font labels both the chart and the sheet; the layouts themselves are drawn by
 * running the real scene without a window. For replays, a seed is sought that makes the game pick
 * the pots in the solved order, the recorded throws are written as relative frame steps, and
 * RunSceneScript plays the file through the whole game in a fresh data directory.
 */
#include "tools/verifier/report.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <thread>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "app/runtime.h"
#include "engine/assets/scenes.h"
#include "engine/audio/audio_system.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_ptr.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/prefs.h"
#include "engine/ui/ui_system.h"
#include "game/level/game_process.h"
#include "tools/verifier/model.h"

namespace verifier {
namespace fs = std::filesystem;

// ------------------------------------------------------------------ table

namespace {

std::string Features(const SceneFacts& f) {
    std::string s;
    auto add = [&](int n, const char* name) {
        // The comma goes in front of every name but the first: two rings and one wall give
        // "ring,wall". Counts are not shown.
        if (n > 0) s += (s.empty() ? "" : ",") + std::string(name);
    };
    add(f.rings, "ring");
    add(f.onOff, "onoff");
    add(f.bricks, "brick");
    add(f.walls, "wall");
    return s.empty() ? "-" : s;
}

}  // namespace

void PrintTable(const std::vector<LevelReport>& reports, std::ostream& out) {
    // These widths are repeated in the row code below and must be changed together with it.
    out << std::left << std::setw(6) << "level" << std::setw(5) << "pots" << std::setw(6) << "balls"
        << std::setw(22) << "features" << std::setw(10) << "cases" << std::setw(11) << "difficulty"
        << std::setw(9) << "slowest"
        << "result\n";
    for (const auto& r : reports) {
        // Built as whole strings first, because setw applies only to the next item written:
        // "12/24" sent in pieces would be padded after the 12. It also keeps the fixed format and
        // precision from sticking to out.
        std::ostringstream cases, diff, slow;
        cases << r.casesWon << "/" << r.casesTotal;
        diff << std::fixed << std::setprecision(1) << r.difficulty;
        slow << std::fixed << std::setprecision(1) << r.slowestFlight << "s";
        // A level that did not start shows dashes for pots, balls and features, so that empty
        // facts are not read as real zeros.
        out << std::left << std::setw(6) << r.source.level << std::setw(5)
            << (r.started ? std::to_string(r.facts.pots.size()) : "-") << std::setw(6)
            << (r.started ? std::to_string(r.facts.balls) : "-") << std::setw(22)
            << (r.started ? Features(r.facts) : "-") << std::setw(10) << cases.str()
            << std::setw(11) << diff.str() << std::setw(9) << slow.str()
            << (r.passed() ? "ok" : "FAIL") << "\n";
    }
}

// ------------------------------------------------------------------ chart

namespace {

// A 3x5 pixel font for the chart's digits.
const char* const kDigits[10] = {
    "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
    "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};

// Borrows the surface and does not free it; the SurfacePtr it was taken from must outlive it.
// Colours are given as 0xRRGGBB and mapped to the surface's own format.
struct Canvas {
    SDL_Surface* s;
    void Fill(int x, int y, int w, int h, Uint32 rgb) {
        SDL_Rect r{x, y, w, h};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255));
    }
    // n must not be negative, since a minus sign would index outside the font. Cell i of a glyph
    // sits in column i % 3 and row i / 3. Each digit advances four cells, three for the glyph and
    // one as a gap: at scale 2 a digit is 6 by 10 pixels and the next starts 8 further on.
    void Number(int x, int y, int n, int scale, Uint32 rgb) {
        std::string t = std::to_string(n);
        for (std::size_t c = 0; c < t.size(); ++c) {
            const char* g = kDigits[t[c] - '0'];
            for (int i = 0; i < 15; ++i)
                if (g[i] == '1')
                    Fill(x + static_cast<int>(c) * 4 * scale + (i % 3) * scale, y + (i / 3) * scale,
                         scale, scale, rgb);
        }
    }
};

}  // namespace

bool WriteDifficultyChart(const std::vector<LevelReport>& reports, const fs::path& png,
                          const std::vector<ClueReport>& clues) {
    const int levels = static_cast<int>(reports.size());
    const int gap = clues.empty() ? 0 : 1;  // one empty bar between levels and clues
    // At least 1, so that an empty chart does not divide by zero below.
    const int n = std::max<int>(1, levels + gap + static_cast<int>(clues.size()));
    // 20 bars get 40 pixels each and 100 get 8. With 200 the share would be 4, so the lower limit
    // of 6 applies and the chart grows wider than 800.
    const int bar = std::clamp(800 / n, 6, 40);
    const int left = 50, bottom = 40, top = 20, plotH = 300;
    const int width = left + n * bar + 20, height = top + plotH + bottom;
    eng::SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return false;
    Canvas c{surface.get()};
    c.Fill(0, 0, width, height, 0xffffff);
    const int y0 = top + plotH;  // the x axis
    // Grid lines and labels for difficulty 0..10.
    for (int d = 0; d <= 10; ++d) {
        int y = y0 - d * plotH / 10;
        c.Fill(left, y, n * bar, 1, d == 0 ? 0x000000 : 0xdddddd);
        c.Fill(left - 5, y, 5, 1, 0x000000);
        // The label 10 has two digits and moves 8 pixels further left, so its last digit lines up
        // with the others.
        c.Number(left - 12 - (d == 10 ? 8 : 0), y - 5, d, 2, 0x000000);
    }
    c.Fill(left, top, 1, plotH, 0x000000);  // the y axis
    for (int i = 0; i < static_cast<int>(reports.size()); ++i) {
        const auto& r = reports[static_cast<std::size_t>(i)];
        // Scales 0..10 to the 300 pixels of the plot: a difficulty of 3.7 gives a bar of 111.
        int h = static_cast<int>(std::lround(r.difficulty * plotH / 10));
        // Red for a failed level whatever its difficulty, green below 4, amber from 4 up.
        Uint32 colour = !r.passed() ? 0xd04040 : r.difficulty < 4 ? 0x50a050 : 0xe0a030;
        c.Fill(left + i * bar + 1, y0 - h, bar - 2, h, colour);
        // A two-digit number takes 16 pixels, so only bars that wide are all labelled. Bars of 8
        // to 15 label the multiples of 5, narrower ones the multiples of 10.
        int step = bar >= 16 ? 1 : bar >= 8 ? 5 : 10;
        if (r.source.level % step == 0 || step == 1) {
            c.Fill(left + i * bar + bar / 2, y0, 1, 4, 0x000000);
            c.Number(left + i * bar + 1, y0 + 8, r.source.level, 2, 0x000000);
        }
    }
    for (int k = 0; k < static_cast<int>(clues.size()); ++k) {
        const auto& r = clues[static_cast<std::size_t>(k)];
        // Clues go on after the levels and the gap: with 50 levels the first clue takes bar 51,
        // counted from 0.
        int i = levels + gap + k;
        // A failed clue is drawn at full height, so it shows even if its measured difficulty was
        // low.
        double d = r.passed() ? r.difficulty : 10;
        int h = static_cast<int>(std::lround(d * plotH / 10));
        c.Fill(left + i * bar + 1, y0 - h, bar - 2, h, r.passed() ? 0x4080d0 : 0xd04040);
        c.Fill(left + i * bar + bar / 2, y0, 1, 4, 0x000000);
        // On narrow bars every second number drops 12 pixels, so neighbours do not overlap. The
        // lower row ends 30 pixels below the axis, inside the bottom margin of 40.
        c.Number(left + i * bar + 1, y0 + 8 + (bar < 16 ? 12 * (k % 2) : 0), r.source.index, 2,
                 0x2050a0);
    }
    return IMG_SavePNG(surface.get(), png.string().c_str()) == 0;
}

// ---------------------------------------------------------- contact sheet

namespace {

eng::SurfacePtr DrawLayout(const LevelSource& source, int w, int h) {
    eng::Context context(TrialContext());
    // The level is chosen through the saved preference, written after the context exists and
    // before the scene loads.
    eng::Prefs::SetString("Level", std::to_string(source.level));
    eng::WorldSpec spec;
    spec.width = w;
    spec.height = h;
    auto made = eng::MakeWorld(spec);
    if (!made) return nullptr;
    eng::World& world = *made;
    auto& draw = *eng::DrawSystem::Of(world);
    if (!eng::InstallScenes(world) || !world.LoadSceneNow(1)) return nullptr;
    if (!source.layoutFile.empty())
        if (auto* builder = world.FindObjectOfType<game::GameProcess>()) {
            auto& list = builder->LevelList;
            // The list may be shorter than the level's number: level 60 on a list of 50 entries
            // grows it to 60, so that index 59 exists. The path is swapped after the scene has
            // loaded but before its first frame runs.
            if (static_cast<int>(list.size()) < source.level)
                list.resize(static_cast<std::size_t>(source.level));
            list[static_cast<std::size_t>(source.level - 1)].path = LayoutTemplatePath(source);
        }
    for (int i = 0; i < 30; ++i) world.Frame(kFrameTime);
    return draw.renderer().Capture();
}

}  // namespace

bool WriteContactSheet(const std::vector<LevelSource>& levels, const fs::path& png, int tileW,
                       int tileH, const std::vector<ClueSource>& clues) {
    const int cols = 8;
    const std::size_t total = levels.size() + clues.size();
    // Rounds up: 17 pictures give (17 + 7) / 8 = 3 rows. No pictures still give one row, so the
    // surface has a height.
    const int rows = std::max(1, (static_cast<int>(total) + cols - 1) / cols);
    // Sized before the threads start and not resized after. Each thread writes only its own
    // elements, so no lock is needed, and join makes them visible here.
    std::vector<eng::SurfacePtr> tiles(total);
    // Drawing is per thread too; two threads share the layouts.
    auto work = [&](std::size_t first) {
        // Made inside the lambda so that each of the two threads has its own. The caller takes the
        // even tiles, the other thread the odd ones.
        ThreadSetup setup(levels);
        for (std::size_t i = first; i < total; i += 2)
            tiles[i] = i < levels.size() ? DrawLayout(levels[i], tileW, tileH)
                                         : DrawClue(clues[i - levels.size()], tileW, tileH);
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    eng::SurfacePtr sheet(
        SDL_CreateRGBSurfaceWithFormat(0, cols * tileW, rows * tileH, 32, SDL_PIXELFORMAT_RGBA32));
    if (!sheet) return false;
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGB(sheet->format, 40, 40, 40));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // A picture that could not be drawn leaves its place dark and without a number; the others
        // keep their positions.
        if (!tiles[i]) continue;
        // Tile 10 goes to column 2 of row 1, at (640, 180) with tiles of 320 by 180.
        SDL_Rect to{static_cast<int>(i % cols) * tileW, static_cast<int>(i / cols) * tileH, tileW,
                    tileH};
        SDL_BlitSurface(tiles[i].get(), nullptr, sheet.get(), &to);
        // The level's number in the tile's corner; a clue's on yellow.
        Canvas c{sheet.get()};
        bool clue = i >= levels.size();
        int number = clue ? clues[i - levels.size()].index : levels[i].level;
        std::string label = std::to_string(number);
        // Sized to the number: 8 pixels per digit plus a margin, so two digits get a box 22 wide.
        c.Fill(to.x, to.y, 6 + 8 * static_cast<int>(label.size()), 14, clue ? 0xffe040 : 0xffffff);
        c.Number(to.x + 3, to.y + 2, number, 2, 0x000000);
    }
    return IMG_SavePNG(sheet.get(), png.string().c_str()) == 0;
}

// ---------------------------------------------------------------- replays

unsigned long long SeedFor(const std::vector<int>& choices, unsigned long long maxSeed) {
    // Tries the seeds in turn until one yields exactly these choices. It starts at 1 because 0 is
    // the answer for "none found".
    for (unsigned long long s = 1; s <= maxSeed; ++s)
        if (SeededChoices(s, static_cast<int>(choices.size())) == choices) return s;
    return 0;
}

std::string ReplayText(const LevelReport& r, const CaseSolution& sol, unsigned long long seed,
                       const std::string& layoutTemplate) {
    std::ostringstream s;
    s << "# Level " << r.source.level << ", case " << CaseName(sol.order)
      << " (the pots in the order the game highlights them with seed " << seed << ").\n";
    s << "# Layout: " << layoutTemplate << ". Written by plonk_verify.\n";
    s << "# plonkaroo --headless --scene 1 --seed " << seed << " --script <this file>\n";
    s << "pref Level \"" << r.source.level << "\"\n";
    // The frame the script has reached so far. Solutions store frames counted from the start,
    // while the script's frames command waits for a number of further frames, so each wait is a
    // difference from this.
    long long at = 0;
    eng::Vec2 press = r.facts.waitPoint;
    for (std::size_t i = 0; i < sol.throws.size(); ++i) {
        const ThrowSpec& t = sol.throws[i];
        long long pressFrame = sol.pressFrames[i];
        const auto& pot = r.facts.pots[static_cast<std::size_t>(sol.order[i])];
        s << "# throw " << i + 1 << " at pot '" << pot.name << "'\n";
        // If a throw is pressed at frame 100 and held for 5, the script stands at frame 106 after
        // the release; a next press at 250 then waits 144 frames.
        s << "frames " << pressFrame - at << "\n";
        s << "wpress " << Num(press.x) << " " << Num(press.y) << "\n";
        s << "frames 1\n";
        s << "wmove " << Num(t.pull.x) << " " << Num(t.pull.y) << "\n";
        s << "frames " << t.hold << "\n";
        s << "release\n";
        // One frame between press and move plus the hold. It must match the frames commands
        // written above, or each later throw comes at the wrong time.
        at = pressFrame + 1 + t.hold;
    }
    // The last entry of pressFrames is taken as the frame of the win, not as a press. At least one
    // frame is played before the state is checked.
    long long won = sol.pressFrames.back();
    s << "frames " << std::max(1LL, won - at) << "\n";
    s << "expect GameManager.CurrentGameState == Won\n";
    return s.str();
}

std::vector<ReplayScript> WriteReplays(const std::vector<LevelReport>& reports,
                                       const fs::path& dir) {
    std::vector<ReplayScript> out;
    for (const auto& r : reports) {
        // A level without solutions gets no directory.
        if (r.solutions.empty()) continue;
        fs::path levelDir = dir / ("level" + std::to_string(r.source.level));
        std::error_code ec;
        fs::create_directories(levelDir, ec);
        bool first = true;
        for (const auto& [order, sol] : r.solutions) {
            unsigned long long seed = SeedFor(sol.choices);
            // No seed up to the limit deals this order, so the case gets no script and is not
            // replayed.
            if (!seed) continue;
            ReplayScript script{r.source.level, CaseName(order), seed,
                                levelDir / ("case-" + CaseName(order) + ".txt")};
            std::string text = ReplayText(r, sol, seed, LayoutTemplatePath(r.source));
            std::ofstream(script.file) << text;
            // The first case that has a seed is also written as levelN.txt beside the case
            // directories, as a single script for the level. It is not added to the result, so it
            // is not run a second time.
            if (first) {
                std::ofstream(dir / ("level" + std::to_string(r.source.level) + ".txt")) << text;
                first = false;
            }
            out.push_back(script);
        }
    }
    return out;
}

bool RunSceneScript(const std::string& scene, unsigned long long seed, const fs::path& file,
                    const fs::path& dataDir, const fs::path& assetDir, std::string* why) {
    app::Options o;
    o.headless = true;
    o.scene = scene;
    o.seed = seed;
    o.script = file.string();
    o.dataDir = dataDir.string();
    std::error_code ec;
    // Deletes everything in dataDir first, so preferences saved by one replay cannot reach the
    // next. Pass only a directory that may be lost.
    fs::remove_all(dataDir, ec);
    fs::create_directories(dataDir, ec);
    std::ostringstream err;
    app::RunEnvironment env;
    env.err = &err;
    env.assetDir = assetDir.string();
    int status = app::Run(o, env);
    // Filled on success as well; the return value alone tells whether the script passed.
    if (why) *why = err.str();
    return status == app::kExitOk;
}

bool RunReplay(const ReplayScript& script, const fs::path& dataDir, std::string* why) {
    // Uses the asset root in force at the time of the call, so a caller with swapped layouts has
    // to set that root first.
    return RunSceneScript("1", script.seed, script.file, dataDir, eng::AssetRoot(), why);
}

}  // namespace verifier
