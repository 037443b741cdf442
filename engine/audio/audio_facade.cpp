// The current world's audio system, for callers that have no world at hand.
// The system itself and the audio sources use their own world.
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace eng {

AudioSystem* AudioSystem::Find() {
    World* w = World::Current();
    return w ? w->FindSystem<AudioSystem>() : nullptr;
}

}  // namespace eng
