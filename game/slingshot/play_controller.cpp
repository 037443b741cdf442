/*
 * Drives the turn that both play modes share, leaving the choice of ball and what follows a flight
 * to virtual hooks. BringBall slides a ball in and arms the slingshot when it lands; a throw then
 * sets the camera following, and after TurnIsOver Update sends the camera home, which ends in
 * OnCameraHome. The camera follows only if ListenToThrows has been called. currentBirdIndex picks
 * the ball for both arming and following. Callbacks that run later hold a Handle, since the
 * controller may be gone by then.
 */
#include "game/slingshot/play_controller.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/common/effects.h"
#include "game/common/motion.h"
#include "game/common/ui_util.h"
#include "game/services/settings_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"
#include "game/slingshot/camera_follow.h"
#include "game/slingshot/slingshot_core.h"

namespace game {

using eng::Handle;
using eng::Object;

namespace {
const eng::Vec3 kCameraHome{0, 0, -10};
}  // namespace

eng::Transform* PlayController::PopupParent() const {
    Object* label = Result.get();
    return label ? label->transform().parent() : nullptr;
}

void PlayController::Update() {
    switch (CurrentGameState) {
        case GameState::Start:
            // Called every frame while the state is Start, so the override has to move the state
            // on or it would bring the ball again.
            AnimateBirdToSlingshot();
            break;
        case GameState::Playing:
            if (SlingshotCore* s = Slingshot();
                s && s->slingshotState == SlingshotState::BirdFlying) {
                s->SetEnabled(false);
                AnimateCameraToStartPosition();
                // Leaving Playing keeps the camera tween from being started again next frame. It
                // comes after the call, so it also overrides a state that OnNoCameraToBringBack
                // sets during it.
                CurrentGameState = GameState::BirdMovingToSlingshot;
            }
            break;
        default:
            break;
    }
}

void PlayController::ListenToThrows() {
    SlingshotCore* s = Slingshot();
    if (!s) return;
    // Unsubscribe first, so the handler is there exactly once.
    eng::EventKey key{id(), "Slingshot_BirdThrown"};
    // The key joins this controller's id to a fixed name, so a repeat call replaces its own entry
    // and not another controller's.
    s->BirdThrown.Unsubscribe(key);
    Handle<PlayController> self(this);
    s->BirdThrown.Subscribe(key, [self](eng::Component* sender) {
        if (PlayController* c = self.get()) c->Slingshot_BirdThrown(sender);
    });
}

void PlayController::Slingshot_BirdThrown(eng::Component*) {
    CameraFollow* follow = cameraFollow.get();
    // With three balls, indexes 0 to 2 are followed; at 3 the balls are used up and the camera
    // stays put.
    if (!follow || currentBirdIndex >= static_cast<int>(Birds.size())) return;
    follow->BirdToFollow = Birds[static_cast<std::size_t>(currentBirdIndex)];
    follow->IsFollowing = true;
}

void PlayController::BringBall(Object& bird, Object& wait) {
    eng::Vec3 w = wait.transform().position();
    eng::Vec3 b = bird.transform().position() / 10;
    double duration = eng::Distance(b.xy(), w.xy()) / 10;
    Handle<PlayController> self(this);
    eng::tweens::Move(bird, w, duration).OnComplete([self] {
        PlayController* c = self.get();
        if (!c) return;
        SlingshotCore* s = c->Slingshot();
        // Looked up again on landing, as the slingshot or the list may have changed during the
        // slide. The ball armed is the one at currentBirdIndex, not `bird`, so the index must
        // already point at the ball being brought.
        if (!s || c->currentBirdIndex >= static_cast<int>(c->Birds.size())) return;
        s->SetEnabled(true);
        s->BirdToThrow = c->Birds[static_cast<std::size_t>(c->currentBirdIndex)];
    });
}

void PlayController::AnimateCameraToStartPosition() {
    eng::Camera* cam = eng::Camera::main();
    CameraFollow* follow = cameraFollow.get();
    if (!cam || !follow) {
        OnNoCameraToBringBack();
        return;
    }
    // Ten world units per unit of time, depth ignored: from x = 13 back to a start at x = 0 on the
    // same height gives 1.3.
    double duration =
        eng::Distance(cam->transform().position().xy(), follow->StartingPosition.xy()) / 10;
    // A camera that never moved gives 0; the tween still needs a length, because its end is what
    // calls OnCameraHome.
    if (duration == 0) duration = 0.1;
    if (ReduceMotion()) {
        // No pan across the field: a cut home, and the next ball at the
        // usual time.
        follow->IsFollowing = false;
        cam->transform().SetPosition(kCameraHome);
    }
    Handle<PlayController> self(this);
    // After a cut home this moves nothing and serves only as the timer for OnCameraHome.
    eng::tweens::Move(cam->gameObject(), kCameraHome, duration).OnComplete([self] {
        if (PlayController* c = self.get()) c->OnCameraHome();
    });
}

void PlayController::ShowDragToStart() {
    Object* panel = OpenPanel("GamePlay/TapToStart", "ShowDragToStart", PopupParent(), true);
    eng::Vec2 pull;
    auto* hint = panel ? panel->GetComponent<DragHint>() : nullptr;
    SlingshotCore* sling = Slingshot();
    Object* wait = sling ? sling->BirdWaitPosition.get() : nullptr;
    // If one of these is missing, the panel stays open and the hint keeps its own drawing; its
    // fields are set all together or not at all.
    if (!hint || !wait || !HintPull(pull)) return;
    hint->onBall = true;
    // Taken from the wait point rather than the ball, so it is right even while the ball is still
    // sliding in.
    hint->ball = wait->transform().position().xy();
    hint->worldPull = pull;
    hint->arrow = panel->Find("Arrow");
}

// StackManager::OpenSettings looks for a button whose call ends in this method's name, so renaming
// it would cut off the pad's start button.
void PlayController::CreateSettingPanel() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
    Object* panel = OpenPanel("GameComplete/SettingPanel", "SettingPanel", PopupParent(), true);
    if (!panel) return;
    SettingPanel = panel;
    if (SettingManager* settings = SettingManager::instance.get())
        settings->SettingButtonOpenAnim();
    // On the stack the panel can be closed by the back key, and pushing it removes an open quit
    // question.
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(panel);
}

}  // namespace game
