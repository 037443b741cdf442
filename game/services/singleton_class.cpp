/*
 * Makes sure one object of each persistent manager exists once a scene has woken. A fixed table
 * pairs each tag with its template, and one pass spawns the managers whose tag finds nothing in
 * the world.
 */
#include "game/services/singleton_class.h"

#include "engine/core/world.h"
#include "game/common/ui_util.h"

namespace game {

void SingletonClass::Awake() {
    const std::pair<const char*, const eng::TemplateRef*> managers[] = {
        {"Stack", &StackManager}, {"Sound", &SoundManager},
        {"Score", &ScoreManager}, {"LevelProgress", &LevelProgressManager},
        {"admob", &AdmobManager}, {"share", &TextShareManager},
    };
    // The tag is the only test for an existing manager, so a template's object must carry the tag
    // listed here, or each later bootstrap would make another.
    for (auto [tag, ref] : managers) {
        // A manager still to come has no template yet.
        if (ref->empty() || gameObject().world().FindWithTag(tag)) continue;
        // A spawn that gives nothing is passed over, so the managers after it are still made.
        if (eng::Object* copy = Spawn(ref->path)) copy->SetName(copy->name() + "(Clone)");
    }
}

void SingletonClass::Reflect(eng::TypeBuilder<SingletonClass>& t) {
    t.Field("StackManager", &SingletonClass::StackManager)
        .Field("SoundManager", &SingletonClass::SoundManager)
        .Field("ScoreManager", &SingletonClass::ScoreManager)
        .Field("LevelProgressManager", &SingletonClass::LevelProgressManager)
        .Field("AdmobManager", &SingletonClass::AdmobManager)
        .Field("TextShareManager", &SingletonClass::TextShareManager);
}

PLONK_REGISTER(SingletonClass)

}  // namespace game
