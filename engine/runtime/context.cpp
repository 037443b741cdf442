#include "engine/runtime/context.h"

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/clock.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/render/sorting.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"

namespace eng {
namespace {

Context*& Innermost() {
    thread_local Context* current = nullptr;
    return current;
}

// Every per-thread store of the engine to its fresh state: the one list.
void Fresh(const ContextOptions& o) {
    Log::CloseFile();
    Log::SetVerbose(false);
    Input::Reset();
    Controls::Reset();
    ResetSdlInput();
    Clock::UseSystemClock();
    Platform::Reset();
    Platform::Select(o.platform);
    ads::AdNetwork::Reset();
    Prefs::Close();
    DataFolder::SetPath(o.dataDir);
    Settings::Forget();
    Screen::SetSize(o.screenWidth, o.screenHeight);
    Random::Seed(o.seed);
    Random::SetChooser({});
    SortingLayers::Reset();
    // A root given is read afresh (its files may have changed since).
    if (!o.assetRoot.empty()) SetAssetRoot(o.assetRoot);
}

}  // namespace

Context::Context(const ContextOptions& options) : options_(options), outer_(Innermost()) {
    Log::Clear();
    Fresh(options_);
    Innermost() = this;
}

Context::~Context() {
    Innermost() = outer_;
    ContextOptions after;
    // after.assetRoot stays empty: the root stays as it is (see context.h).
    Fresh(after);
}

Context* Context::Current() {
    return Innermost();
}

}  // namespace eng
