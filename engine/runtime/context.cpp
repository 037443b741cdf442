#include "engine/runtime/context.h"

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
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

Context::Context(const ContextOptions& options)
    : options_(options), services_(Services::Inside(Services::Current())) {
    services_->context = this;
    outer_ = Services::Enter(services_.get());
    Log::Clear();
    Fresh(options_);
}

Context::~Context() {
    ContextOptions after;
    // after.assetRoot stays empty: the root stays as it is (see context.h).
    // Put away what the context's stores hold (an open log file, the
    // preference store) before they go.
    Fresh(after);
    Services::Enter(outer_);
    // Outside any context the thread's own services are left fresh, as a
    // context found them; an outer context gets back its state as it was.
    if (!outer_) Fresh(after);
}

Context* Context::Current() {
    return Services::Current().context;
}

}  // namespace eng
