// A component for the scripted runs: it counts clicks and frames, records
// where the pointer went down, rolls the shared random generator and keeps a
// label in step, so a script can see each command's effect.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

enum class ProbeMood { Calm, Busy };

class ScriptProbe : public eng::Component {
    PLONK_COMPONENT(ScriptProbe)
  public:
    int Clicks = 0;
    int Frames = 0;
    int StartValue = -1;             // the preference "Start" when the scene woke
    float PressX = -1, PressY = -1;  // target pixels of the last press
    bool Backed = false;
    ProbeMood mood = ProbeMood::Calm;
    std::vector<int> Rolls;
    eng::Handle<eng::Text> label;

    // Buttons and `call`.
    void Bump();
    void Add(int n);
    void Say(std::string line);
    void GoSecond();

    void Awake() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<ScriptProbe>& t);
};

PLONK_ENUM_NAMES(ProbeMood, "Calm", "Busy")
