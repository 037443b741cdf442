// plonkaroo: the game's executable. Parses the command line, runs the game
// (app/runtime.h) and turns what went wrong at start-up into a message.
#include <exception>
#include <iostream>

#include "app/cli.h"
#include "app/runtime.h"

int main(int argc, char** argv) {
    auto cli = app::ParseCommandLine(argc, argv);
    if (cli.exitCode) {
        (*cli.exitCode == app::kExitOk ? std::cout : std::cerr) << cli.message;
        if (!cli.message.ends_with('\n'))
            (*cli.exitCode == app::kExitOk ? std::cout : std::cerr) << "\n";
        return *cli.exitCode;
    }
    try {
        app::RunEnvironment env;
        env.logFile = app::DefaultLogFile();
        return app::Run(cli.options, env);
    } catch (const std::exception& e) {
        std::cerr << "plonkaroo: cannot go on: " << e.what() << "\n";
        return app::kExitCannotStart;
    }
}
