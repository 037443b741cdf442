/*
 * Turns script commands and input into values that a test can read back. Bump and Add change the
 * count, mood, label and log in one step, while Update polls the pointer and the back key once a
 * frame. Reflect publishes the members under fixed names, so changing a string there breaks the
 * scripts and dump checks that use it.
 */
#include "script_probe.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/storage/prefs.h"

void ScriptProbe::Bump() {
    Add(1);
}

void ScriptProbe::Add(int n) {
    Clicks += n;
    // A total of 2 is still Calm; 3 is the first Busy one.
    mood = Clicks > 2 ? ProbeMood::Busy : ProbeMood::Calm;
    // The label may be unset: the runner tests build a probe without one.
    if (label) label->text = std::to_string(Clicks);
    eng::Log::Write("probe clicks " + std::to_string(Clicks));
}

void ScriptProbe::Say(std::string line) {
    eng::Log::Write(line);
}

void ScriptProbe::GoSecond() {
    eng::CurrentWorld().LoadScene(1);
}

void ScriptProbe::Awake() {
    // -1 stands for a preference that was not set.
    StartValue = eng::Prefs::GetInt("Start", -1);
}

void ScriptProbe::Update() {
    ++Frames;
    if (eng::Input::GetMouseButtonDown()) {
        PressX = eng::Input::mousePosition().x;
        PressY = eng::Input::mousePosition().y;
    }
    if (eng::Input::GetBackKeyDown()) Backed = true;
    // Rolls at frames 20, 40, 60 and so on, which gives the seed test three numbers in 60 frames.
    if (Frames % 20 == 0) Rolls.push_back(eng::Random::Range(0, 1000));
}

void ScriptProbe::Reflect(eng::TypeBuilder<ScriptProbe>& t) {
    t.Field("Clicks", &ScriptProbe::Clicks)
        .Field("Frames", &ScriptProbe::Frames)
        .Field("StartValue", &ScriptProbe::StartValue)
        .Field("PressX", &ScriptProbe::PressX)
        .Field("PressY", &ScriptProbe::PressY)
        .Field("Backed", &ScriptProbe::Backed)
        .Field("mood", &ScriptProbe::mood)
        .Field("Rolls", &ScriptProbe::Rolls)
        .Field("label", &ScriptProbe::label)
        .Property("ClockMinute", [](const ScriptProbe&) { return eng::Clock::Now().minute; })
        .Property("ClockSecond", [](const ScriptProbe&) { return eng::Clock::Now().second; })
        .Method("Bump", &ScriptProbe::Bump)
        .Method("Add", &ScriptProbe::Add)
        .Method("Say", &ScriptProbe::Say)
        .Method("GoSecond", &ScriptProbe::GoSecond);
}

PLONK_REGISTER(ScriptProbe)
