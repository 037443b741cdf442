// The native text-sharing plug-in: one persistent object, made by the
// bootstrap from "Managers/NativeShare" (tag "share"). The main menu shares
// the game's text through NativeShare::Instance; nothing comes back.
//
// When created it connects to the platform's share service once and keeps
// itself across scene loads; a second copy removes itself.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class NativeShare : public eng::Component {
    PLONK_COMPONENT(NativeShare)
  public:
    static eng::Slot<NativeShare> Instance;

    // Hands the whole text to the device's share sheet.
    void ShareText(std::string text);

    void Awake() override;
    static void Reflect(eng::TypeBuilder<NativeShare>& t);
};

}  // namespace game
