/*
 * Keeps one sharing object alive across scene loads and hands text from it straight to the
 * engine's share service.
 */
#include "game/services/native_share.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/share.h"

namespace game {

eng::Slot<NativeShare> NativeShare::Instance;

void NativeShare::Awake() {
    if (!Instance.FillIfEmpty(this)) {
        eng::Destroy(&gameObject());
        // A duplicate stops here; otherwise it would also be kept across scenes and connect again.
        return;
    }
    gameObject().world().DontDestroyOnLoad(gameObject());
    if (eng::Share::Connect()) eng::Log::Write("NativeShare: connected");
}

void NativeShare::ShareText(std::string text) {
    eng::Share::ShareText(text);
}

void NativeShare::Reflect(eng::TypeBuilder<NativeShare>& t) {
    t.Method("ShareText", &NativeShare::ShareText);
}

PLONK_REGISTER(NativeShare)

}  // namespace game
