#include "engine/runtime/context.h"

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/platform.h"
#include "engine/storage/data_folder.h"

namespace eng {
namespace {

// What a context shares with the thread, put back to its start: the log's
// file and detail, and SDL's input (its pads and pointer are the process's).
void FreshShared() {
    Log::CloseFile();
    Log::SetVerbose(false);
    ResetSdlInput();
}

// What the options choose in fresh stores.
void Choose(const ContextOptions& o) {
    Platform::Select(o.platform);
    DataFolder::SetPath(o.dataDir);
    Screen::SetSize(o.screenWidth, o.screenHeight);
    Random::Seed(o.seed);
    // A root given is read afresh (its files may have changed since).
    if (!o.assetRoot.empty()) SetAssetRoot(o.assetRoot);
}

}  // namespace

Context::Context(const ContextOptions& options)
    : options_(options), services_(Services::Inside(Services::Current())) {
    services_->context = this;
    outer_ = Services::Enter(services_.get());
    Log::Clear();
    FreshShared();
    Choose(options_);
}

Context::~Context() {
    FreshShared();
    Services::Enter(outer_);
    // The context's own stores go with it. Outside any context the thread's
    // own services are left fresh, as a context found them (after.assetRoot
    // stays empty: the root stays as it is, see context.h); an outer context
    // gets back its state as it was.
    if (!outer_) {
        Services::Current().Renew();
        Choose(ContextOptions{});
    }
}

Context* Context::Current() {
    return Services::Current().context;
}

}  // namespace eng
