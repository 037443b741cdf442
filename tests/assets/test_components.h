// Small component types for the asset tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflect.h"

// The component that Probe's Buddy links to; some tests leave it out to see a link to it fail.
class Partner : public eng::Component {
    PLONK_COMPONENT(Partner)
  public:
    int Value = 0;
    static void Reflect(eng::TypeBuilder<Partner>& t) { t.Field("Value", &Partner::Value); }
};

// Has one field for each kind of value the tests read from JSON. The defaults matter: tests
// compare against 7 and "default" to see that a bad value left its field alone.
class Probe : public eng::Component {
    PLONK_COMPONENT(Probe)
  public:
    int Count = 7;
    float Speed = 1.5f;
    std::string Label = "default";
    eng::Vec3 Offset;
    std::vector<int> Steps;
    eng::TemplateRef Ball;
    eng::Handle<eng::Object> Target;
    eng::Handle<Partner> Buddy;

    // What Awake saw, so tests can tell data was in place before waking.
    int countAtAwake = -1;
    // These start as false so that a true can only have been written by Awake.
    bool targetAtAwake = false;
    bool buddyAtAwake = false;
    // Counts calls rather than setting a flag, so a second waking would show.
    int awakes = 0;

    void Awake() override {
        countAtAwake = Count;
        targetAtAwake = static_cast<bool>(Target);
        buddyAtAwake = static_cast<bool>(Buddy);
        ++awakes;
    }

    // The names given here are the keys used in JSON. The records made by Awake are left out, so
    // data cannot set them.
    static void Reflect(eng::TypeBuilder<Probe>& t) {
        t.Field("Count", &Probe::Count)
            .Field("Speed", &Probe::Speed)
            .Field("Label", &Probe::Label)
            .Field("Offset", &Probe::Offset)
            .Field("Steps", &Probe::Steps)
            .Field("Ball", &Probe::Ball)
            .Field("Target", &Probe::Target)
            .Field("Buddy", &Probe::Buddy);
    }
};
