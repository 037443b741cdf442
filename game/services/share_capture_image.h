// Screenshot sharing: the Share button of score mode's result pop-up
// captures the whole screen, result pop-up included, at the end of the
// frame, writes it as a PNG to the data folder's
// "/GameOverScreenShot/DiedScreenShot.png" (replacing the last one, with the
// crash-safe writer of the saves) and shares it. A failed write (a full disk;
// a GameOverScreenShot that is a symbolic link, which is never followed)
// keeps the last picture, shares nothing and says so. Under `--platform android` the share is an
// Android send intent with the picture, a challenge text and the store link (through the Android
// bridge, which records it). A desktop has no share sheet: the picture is
// kept, its path logged, and a short message tells the player where it is.
//
// The picture is offered to other apps as a content URI of the file-provider
// authority named in the settings ("shareAuthority"): Android 7 and later
// refuse file:// addresses between apps.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ShareCaptureImage : public eng::Component {
    PLONK_COMPONENT(ShareCaptureImage)
  public:
    static eng::Slot<ShareCaptureImage> Instance;

    // Shown when the picture could not be written (a full disk, a folder
    // that is a link); an earlier screenshot stays as it was.
    static constexpr const char* kNotSavedText = "The screenshot could not be saved";
    static constexpr const char* kShareText =
        "I challenge you to beat my score in Plonkaroo.Get it from\n\n";

    // Starts the capture and share; returns at once.
    void takeScreenShotAndShare();

    // Where the screenshot goes.
    static std::filesystem::path ScreenshotFile();

    void Start() override;
    static void Reflect(eng::TypeBuilder<ShareCaptureImage>& t);

  private:
    eng::Routine CaptureAndShare();
    eng::Routine ShareFile(std::string path);
    void SendIntent(const std::string& path);
    void TellWhereSaved(const std::string& path);
    void TellNotSaved();
    void ShowNotice(const std::string& message);
};

// A short message that removes itself after `seconds`.
class Notice : public eng::Component {
    PLONK_COMPONENT(Notice)
  public:
    float seconds = 4;

    void Update() override;
    static void Reflect(eng::TypeBuilder<Notice>& t);

  private:
    float age_ = 0;
};

}  // namespace game
