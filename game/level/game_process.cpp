/*
 * Start settles on one source, a played layout, a local level or the stored campaign level, and
 * Build turns it into play objects. Build refuses a bad layout before it fills the pot lists, then
 * makes rings and balls and activates the controller's object last. The lists are shared and
 * filled in place, so code already holding one sees the additions. Afterwards Update only
 * refreshes the ball counter, and DestroyRing relies on the names and the list the build left.
 */
#include "game/level/game_process.h"
#include "game/common/defs.h"

#include <algorithm>

#include "engine/assets/templates.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/common/ui_util.h"
#include "game/level/level_progress.h"
#include "game/level/pig.h"
#include "game/services/played_layout.h"
#include "game/services/stack_manager.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<GameProcess> GameProcess::instance;

void LevelReader::Reflect(eng::TypeBuilder<LevelReader>& t) {
    t.Field("NoOfChance", &LevelReader::NoOfChance).Field("PigPanel", &LevelReader::PigPanel);
}

void GameProcess::Start() {
    instance.FillIfEmpty(this);
    StackManager* stack = StackManager::Instance.get();
    // A played layout wins over both other sources. LocalLevel is set before Build, so the flag
    // already stands when Build switches on the play controller; LevelNumber stays 0.
    if (const auto* tree = PlayedLayout::Tree()) {
        if (stack) stack->LocalLevel = true;  // played as a replay: no stake
        Build(eng::InstantiateJson(*tree, nullptr, true, "the played layout"), "the played layout");
        return;
    }
    if (stack && stack->LocalLevel) {
        ReadLevel(stack->LocalLevelIndex);
        return;
    }
    // Past the last campaign level nothing is built and play never starts.
    if (int n = StoredLevel(); n <= kCampaignLevels) ReadLevel(n);
}

int GameProcess::StoredLevel() {
    // LevelNumber accepts 1 to 81, so with this check a result is either a level up to 80 or the
    // single place after it, which Start skips.
    static_assert(LevelProgress::kMaxLevelNumber == kCampaignLevels + 1);
    const std::string text = eng::Prefs::GetString(PrefKey::Level, "1");
    if (auto n = LevelProgress::LevelNumber(text)) return *n;
    std::string shown;
    // The log shows at most 40 bytes, with control bytes as '?', so a damaged preference cannot
    // break the line. The unsigned type keeps bytes above 0x7f from counting as negative and thus
    // as control bytes.
    for (unsigned char c : std::string_view(text).substr(0, 40))
        shown += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    if (text.size() > 40) shown += "...";
    eng::Log::Warn("LEVEL", "stored level '" + shown + "' is not a level number from 1 to " +
                                std::to_string(kCampaignLevels + 1) + "; playing level 1");
    return 1;
}

void GameProcess::ReadLevel(int level) {
    // The limit is the size of LevelList, which may differ from kCampaignLevels. A refused level
    // leaves LevelNumber as it was.
    if (level < 1 || level > static_cast<int>(LevelList.size())) {
        eng::Log::Warn("LEVEL", "no layout for level " + std::to_string(level));
        return;
    }
    LevelNumber = level;
    Build(Spawn(LevelList[static_cast<std::size_t>(level - 1)].path),
          LevelList[static_cast<std::size_t>(level - 1)].path);
}

void GameProcess::Build(Object* layout, const std::string& source) {
    if (!layout) return;
    layout->transform().SetParent(Parent ? &Parent->transform() : nullptr, false);
    auto* reader = layout->GetComponent<LevelReader>();
    if (!reader || !reader->PigPanel) {
        eng::Log::Warn("LEVEL", source + " has no pot panel");
        return;
    }
    // Checked before any list is filled, so a refused layout adds no pots and leaves the
    // controller switched off.
    if (reader->NoOfChance < 1 || reader->NoOfChance > LevelReader::kMaxChances) {
        eng::Log::Warn("LEVEL", source + ": LevelReader: field 'NoOfChance': " +
                                    std::to_string(reader->NoOfChance) + " balls, expected 1 to " +
                                    std::to_string(LevelReader::kMaxChances) + "; level not built");
        eng::Destroy(layout);
        return;
    }
    PigPanel = reader->PigPanel;
    std::vector<Handle<Object>> children;
    for (auto* t : PigPanel->transform().children()) children.emplace_back(&t->gameObject());

    // Only active children count as pots to break; an inactive one listed here would have to burst
    // before the level could be won.
    for (auto& c : children)
        if (c && c->activeSelf()) SelectedPig->push_back(c);
    for (auto& c : children) {
        auto* pig = c ? c->GetComponent<Pig>() : nullptr;
        if (pig && pig->IsRing) {
            RotateObjectNearPig->push_back(c);
            CreateRotationObject(*c);
        }
    }
    for (auto& c : children) {
        auto* pig = c ? c->GetComponent<Pig>() : nullptr;
        if (pig && pig->IsOnOff) OnOffPig->push_back(c);
    }
    eng::Transform* panel = BirdPanel ? &BirdPanel->transform() : nullptr;
    // With NoOfChance 3 the balls are redBird0, redBird1 and redBird2. If the template cannot be
    // made, the level goes on with the balls made so far.
    for (int i = 0; reader && i < reader->NoOfChance; ++i) {
        Object* bird = Spawn("GamePlay/redBird");
        if (!bird) break;
        bird->transform().SetParent(panel, true);
        bird->SetName("redBird" + std::to_string(i));
        bird->SetTag("Bird");
    }
    // Must stay last: the controller needs the pots and balls in place, and each early return
    // above leaves it off.
    if (Object* gm = GameManager.get()) gm->SetActive(true);
}

void GameProcess::CreateRotationObject(Object& pot) {
    Object* ring = Spawn("GamePlay/Original");
    if (!ring) return;
    // The ring hangs under RotateObject, not under its pot, so the shared name is the only link
    // DestroyRing has. Ring pots in one layout therefore need different names.
    ring->SetName(pot.name());
    ring->transform().SetParent(RotateObject ? &RotateObject->transform() : nullptr, true);
    ring->transform().SetAnchoredPosition(pot.transform().localPosition().xy());
    ring->transform().SetLocalScale({1, 1, 1});
    if (Object* spin = ring->Find("RotationObject")) {
        spin->transform().SetAnchoredPosition3D({0, 0, 0});
        spin->transform().SetLocalScale({1, 1, 1});
    }
}

void GameProcess::DestroyRing(Object& Ring) {
    auto& rings = *RotateObjectNearPig;
    // Keeps a pot without a ring from removing the ring of a namesake.
    if (std::find(rings.begin(), rings.end(), Handle<Object>(&Ring)) == rings.end()) return;
    if (!RotateObject) return;
    if (Object* r = RotateObject->Find(Ring.name())) eng::Destroy(r);
}

void GameProcess::Update() {
    DisplayRemainingBird();
}

void GameProcess::DisplayRemainingBird() {
    if (!RemainingBird || !BirdPanel) return;
    // Counts every direct child, so nothing but waiting balls may be parented to BirdPanel.
    SetText(RemainingBird->Find("Text"), std::to_string(BirdPanel->transform().childCount()));
}

void GameProcess::Reflect(eng::TypeBuilder<GameProcess>& t) {
    t.Field("GameManager", &GameProcess::GameManager)
        .Field("BirdPanel", &GameProcess::BirdPanel)
        .Field("RotateObject", &GameProcess::RotateObject)
        .Field("RemainingBird", &GameProcess::RemainingBird)
        .Field("Parent", &GameProcess::Parent)
        .Field("LevelList", &GameProcess::LevelList)
        .Property("LevelNumber", [](const GameProcess& g) { return g.LevelNumber; })
        .Property("SelectedPig", [](const GameProcess& g) { return g.SelectedPig; })
        .Property("OnOffPig", [](const GameProcess& g) { return g.OnOffPig; })
        .Property("RotateObjectNearPig", [](const GameProcess& g) { return g.RotateObjectNearPig; })
        .Method("ReadLevel", &GameProcess::ReadLevel);
}

PLONK_REGISTER(LevelReader)
PLONK_REGISTER(GameProcess)

}  // namespace game
