// plonkaroo: the game's executable. Parses the command line, runs the game
// (app/runtime.h) and turns what went wrong at start-up into a message.
// Where the build has the verifier, it proves workshop levels: in the
// workshop, in the background, and for --level-code.
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "app/runtime.h"
#include "engine/core/system.h"
#include "game/workshop/prover.h"
#include "game/workshop/share_code.h"
#ifdef PLONK_HAVE_PROVER
#include "tools/verifier/proof.h"
#endif

namespace {

// --level-code: decode, prove, print. 0 proven, 1 not proven, 2 a bad code.
int ProveCode(const std::string& text) {
    namespace ws = game::workshop;
    std::string why;
    auto layout = ws::DecodeLevel(ws::NormaliseCode(text), &why);
    if (!layout) {
        std::cerr << "plonkaroo: --level-code: " << why << "\n";
        return app::kExitBadInput;
    }
    if (auto problem = ws::LayoutProblem(*layout)) {
        std::cerr << "plonkaroo: --level-code: the level cannot be played: " << *problem << "\n";
        return app::kExitBadInput;
    }
    std::cout << "level: " << layout->pots() << " pot(s), " << layout->balls << " ball(s), "
              << layout->pieces.size() << " piece(s)\n";
    auto prover = ws::MakeProver();
    if (!prover) {
        std::cerr << "plonkaroo: --level-code: this build cannot prove levels\n";
        return app::kExitCannotStart;
    }
    prover->Start(*layout);
    std::optional<ws::ProofResult> r;
    while (!(r = prover->Poll())) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::cout << ws::ResultLine(*r) << "\n";
    for (const auto& f : r->faults) std::cout << "  " << f.text << "\n";
    std::printf("orders won: %d of %d; proof took %.1f s\n", r->casesWon, r->casesTotal,
                r->seconds);
    return r->proven ? app::kExitOk : app::kExitExpectFailed;
}

}  // namespace

int main(int argc, char** argv) {
    eng::sys::UseParentConsole();
    std::vector<std::string> args = eng::sys::Arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());  // the program's name
    auto cli = app::ParseCommandLine(args);
    if (cli.exitCode) {
        (*cli.exitCode == app::kExitOk ? std::cout : std::cerr) << cli.message;
        if (!cli.message.ends_with('\n'))
            (*cli.exitCode == app::kExitOk ? std::cout : std::cerr) << "\n";
        return *cli.exitCode;
    }
#ifdef PLONK_HAVE_PROVER
    verifier::InstallWorkshopProver();
#endif
    try {
        if (!cli.options.levelCode.empty()) return ProveCode(cli.options.levelCode);
        app::RunEnvironment env;
        env.logFile = app::DefaultLogFile();
        return app::Run(cli.options, env);
    } catch (const std::exception& e) {
        std::cerr << "plonkaroo: cannot go on: " << e.what() << "\n";
        return app::kExitCannotStart;
    }
}
