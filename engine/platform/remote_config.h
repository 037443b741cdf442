// Remote configuration: numbers by key that the game's publisher can change
// without an update (the menu's update prompt reads "Version"), and a
// notification when fresh values have arrived.
//
// Values arrive once per run, after the first frame, and are then announced:
//   - desktop form: from remote.json in the data folder, {"Version": 1.01},
//     if that file exists (a malformed file or a value that is not a number
//     is reported and skipped; a malformed file is also moved aside as
//     remote.json.corrupt-N);
//   - recording form (`--platform android`, tests): no file; values come
//     only from Publish.
// Publish (the script's `remote KEY VALUE`, tests) stores a value and
// announces at once; before the first delivery it waits for it, so a value
// given at the start of a run is announced after the first frame like the
// file's. Published values win over the file's.
//
// Handlers are keyed by their owner: one whose owner no longer exists (a
// menu gone with its scene) is not called. Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/world.h"

namespace eng {

class RemoteConfig {
  public:
    // The value under `key`, or `defaultValue` when none has arrived.
    static float GetFloat(std::string_view key, float defaultValue);
    static const std::map<std::string, float, std::less<>>& Values();

    // Fresh values have arrived.
    static Event<>& Updated();

    static void Publish(const std::string& key, float value);

    // The first call fetches (desktop: reads remote.json) and announces;
    // later calls do nothing. RemoteConfigSystem calls it after the first frame.
    static void Deliver();
    static bool delivered();

    // Back to the start-up state (Platform::Reset calls it).
    static void Reset();
};

// Makes the first delivery once the world's first frame is over.
class RemoteConfigSystem : public System {
  public:
    explicit RemoteConfigSystem(World* world) : world_(world) {}
    void BeginFrame() override;

  private:
    World* world_;
};

}  // namespace eng
