// The workshop's two figures: how long the proof of a campaign-sized level
// takes, and what the workshop's frames cost while a proof runs beside
// them, next to the same frames with no proof (a frame has 16.7 ms at 60
// frames a second). Headless, 1280x720, drawn every frame.
//
//   build/bench/plonk_workshop_bench [LEVEL.json]   (default: the example "Mix")
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/scenes.h"
#include "engine/core/world.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/file_io.h"
#include "game/workshop/workshop.h"
#include "tools/verifier/proof.h"

namespace {

namespace fs = std::filesystem;
namespace ws = game::workshop;
using Clock = std::chrono::steady_clock;

// Frame times in milliseconds: Add keeps the running figures, and each sample is stored as well
// because a percentile needs them all.
struct Frames {
    int count = 0;
    double total = 0, worst = 0;
    std::vector<double> each;
    void Add(double ms) {
        ++count;
        total += ms;
        worst = std::max(worst, ms);
        each.push_back(ms);
    }
    // Takes p from 0 to 1 and rounds the index down: for 300 samples and p = 0.99, 296.01 becomes
    // index 296, the 297th smallest. Sorting happens in place, so the samples lose their time
    // order.
    double Percentile(double p) {
        if (each.empty()) return 0;
        std::sort(each.begin(), each.end());
        return each[static_cast<std::size_t>(p * static_cast<double>(each.size() - 1))];
    }
};

// The rate divides by time spent inside frames, not by elapsed time, so 4 ms frames read as 250
// fps even when paced to 60. The lower bounds keep an empty set from dividing by zero.
void Print(const char* what, Frames& f) {
    std::printf(
        "%-34s %6d frames  mean %6.2f ms  p99 %6.2f ms  worst %6.2f ms  (%.0f fps of work)\n", what,
        f.count, f.total / std::max(1, f.count), f.Percentile(0.99), f.worst,
        1000.0 * f.count / std::max(1e-9, f.total));
}

}  // namespace

int main(int argc, char** argv) {
    fs::path file = argc > 1 ? fs::path(argv[1])
                             : fs::path(PLONK_SOURCE_DIR) / "assets/workshop/examples/Mix.json";
    std::string text, why;
    if (!eng::ReadFile(file, text, &why)) {
        std::fprintf(stderr, "plonk_workshop_bench: %s: %s\n", file.string().c_str(), why.c_str());
        return 2;
    }
    auto layout = ws::ParseLayoutText(text, &why);
    if (!layout) {
        std::fprintf(stderr, "plonk_workshop_bench: %s: %s\n", file.string().c_str(), why.c_str());
        return 2;
    }
    verifier::InstallWorkshopProver();
    std::printf("level %s: %d pots, %d balls, %zu pieces\n", file.filename().string().c_str(),
                layout->pots(), layout->balls, layout->pieces.size());

    // 1. The proof alone, three times.
    for (int i = 0; i < 3; ++i) {
        // The direct call returns the finished result, so these runs have no frames competing with
        // them.
        ws::ProofResult r = verifier::ProveLayout(*layout);
        std::printf("proof %d: %s, %d of %d orders, %.2f s\n", i + 1,
                    r.proven ? "proven" : "not proven", r.casesWon, r.casesTotal, r.seconds);
    }

    // 2. Workshop frames with and without a proof running.
    fs::path data = fs::temp_directory_path() / "plonk_workshop_bench";
    // Leftovers must go first: copy_file without an overwrite option fails if Bench.json already
    // exists.
    fs::remove_all(data);
    fs::create_directories(data / "levels");
    fs::copy_file(file, data / "levels" / "Bench.json");
    eng::ContextOptions options;
    options.dataDir = data;
    eng::Context context(options);
    eng::WorldSpec spec;
    spec.target = eng::WorldSpec::Target::OffScreen;
    auto world = eng::MakeWorld(spec);
    // Each step relies on the one before it, and the short-circuit stops at the first failure.
    if (!world || !eng::InstallScenes(*world) || !world->LoadSceneNow("Workshop")) {
        std::fprintf(stderr, "plonk_workshop_bench: cannot load the Workshop scene\n");
        return 3;
    }
    // The interval closes before Add runs, so storing the sample and any sleep between frames stay
    // out of the figure.
    auto frame = [&](Frames& f) {
        auto t0 = Clock::now();
        world->Frame(1.0 / 60);
        f.Add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    // Half a second of game time runs untimed, so the cost of the first frames after loading stays
    // out of the idle figures.
    for (int i = 0; i < 30; ++i) world->Frame(1.0 / 60);
    auto* shop = world->FindObjectOfType<ws::Workshop>();
    if (!shop) return 3;
    shop->Open("Bench");
    Frames idle, proving;
    for (int i = 0; i < 300; ++i) frame(idle);
    // Started before Prove() so that the call's own cost counts towards the proof time.
    auto t0 = Clock::now();
    shop->Prove();
    // Paced as the window paces them: a frame every 1/60 s at most.
    auto next = Clock::now();
    while (shop->proofState == "running") {
        frame(proving);
        // The deadline advances from the previous deadline, not from now. After a 40 ms frame the
        // deadlines at 16.7 and 33.3 ms have passed, so the following frames run without sleeping
        // until the schedule is met again.
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    // The state is checked only between frames, so this can include the last frame and its sleep
    // after the proof ended.
    double proofSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    Print("workshop frames, no proof", idle);
    Print("workshop frames, proof running", proving);
    std::printf(
        "proof beside the frames: %s in %.2f s (%d frames shown meanwhile, %.1f a second)\n",
        shop->proofState.c_str(), proofSeconds, proving.count,
        proving.count / std::max(1e-9, proofSeconds));
    // The world goes before its data folder is deleted.
    world.reset();
    fs::remove_all(data);
    return 0;
}
