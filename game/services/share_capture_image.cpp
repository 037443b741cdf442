#include "game/services/share_capture_image.h"

#include <system_error>

#include "engine/core/dump_hooks.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/render/draw_system.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "game/common/ui_util.h"

namespace game {

namespace fs = std::filesystem;
using eng::Object;

eng::Slot<ShareCaptureImage> ShareCaptureImage::Instance;

namespace {
constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kFolder = "GameOverScreenShot";

// What the game sent to Android in this run, for --dump.
[[maybe_unused]] const bool kDumpAndroid =
    eng::DumpHooks::Register("android", [] { return eng::AndroidBridge::StepsJson(); });

// The address other apps are given for the file: a content URI of the
// file-provider authority, naming the file by its place in the data folder.
std::string ContentUri(const fs::path& file) {
    std::string authority = eng::Settings::GetString("shareAuthority");
    std::error_code ec;
    fs::path rel = fs::relative(file, eng::DataFolder::path(), ec);
    if (ec || rel.empty()) rel = file.filename();
    return "content://" + authority + "/" + rel.generic_string();
}
}  // namespace

void ShareCaptureImage::Start() {
    Instance.FillIfEmpty(this);
}

fs::path ShareCaptureImage::ScreenshotFile() {
    return (eng::DataFolder::path() / kFolder / "DiedScreenShot.png").lexically_normal();
}

void ShareCaptureImage::takeScreenShotAndShare() {
    StartCoroutine(CaptureAndShare());
}

eng::Routine ShareCaptureImage::CaptureAndShare() {
    // The frame, result pop-up included, is drawn by then.
    co_await eng::EndOfFrame();
    fs::path file = ScreenshotFile();
    // The folder is the game's own: one that is a link to somewhere else is
    // never written through (the rule of every folder of ours).
    std::string why;
    if (eng::DataFolder::OwnFolder(kFolder, true, &why).empty()) {
        eng::Log::Warn("SHARE", "could not write the screenshot " + file.string() + ": " + why +
                                    "; nothing written");
        TellNotSaved();
        co_return;
    }
    eng::RemoveStaleTemporaries(file);
    eng::DrawSystem* draw = eng::DrawSystem::Of(gameObject().world());
    if (!draw || !draw->LatestFrame().SavePng(file.string())) {
        // Nothing to share; the player keeps the pop-up and may try again.
        eng::Log::Warn("SHARE", "could not write the screenshot " + file.string());
        TellNotSaved();
        co_return;
    }
    StartCoroutine(ShareFile(file.string()));
}

eng::Routine ShareCaptureImage::ShareFile(std::string path) {
    eng::Log::Write(path);
    if (eng::Platform::Name() == "android")
        SendIntent(path);
    else
        TellWhereSaved(path);
    co_return;
}

void ShareCaptureImage::SendIntent(const std::string& path) {
    using eng::AndroidBridge;
    eng::JavaRef intent = AndroidBridge::New(kIntent);
    AndroidBridge::Call(intent, "setAction",
                        {AndroidBridge::GetStaticString(kIntent, "ACTION_SEND")});
    eng::JavaRef uri = AndroidBridge::CallStatic("android.net.Uri", "parse", {ContentUri(path)},
                                                 "android.net.Uri");
    AndroidBridge::Call(intent, "putExtra",
                        {AndroidBridge::GetStaticString(kIntent, "EXTRA_STREAM"), uri.AsArg()});
    AndroidBridge::Call(intent, "putExtra",
                        {AndroidBridge::GetStaticString(kIntent, "EXTRA_TEXT"),
                         std::string(kShareText) + eng::Settings::storeUrl()});
    AndroidBridge::Call(
        intent, "putExtra",
        {AndroidBridge::GetStaticString(kIntent, "EXTRA_SUBJECT"), "Picture Share"});
    AndroidBridge::Call(intent, "setType", {"image/png"});
    // The receiving app may read the content URI.
    AndroidBridge::Call(
        intent, "addFlags",
        {AndroidBridge::GetStaticString(kIntent, "FLAG_GRANT_READ_URI_PERMISSION")});
    eng::JavaRef activity = AndroidBridge::CurrentActivity();
    AndroidBridge::Call(activity, "startActivity", {intent.AsArg()});
}

void ShareCaptureImage::TellWhereSaved(const std::string& path) {
    ShowNotice("Screenshot saved to " + path);
}

void ShareCaptureImage::TellNotSaved() {
    ShowNotice(kNotSavedText);
}

void ShareCaptureImage::ShowNotice(const std::string& message) {
    Object* notice = Spawn("MainMenu/ScreenshotSaved");
    if (!notice) return;
    notice->SetName("ScreenshotSaved");
    // Its template places it at the foot of the screen.
    notice->transform().SetParent(transform().parent(), false);
    SetText(notice->Find("Message"), message);
}

void ShareCaptureImage::Reflect(eng::TypeBuilder<ShareCaptureImage>& t) {
    t.Method("takeScreenShotAndShare", &ShareCaptureImage::takeScreenShotAndShare);
}

void Notice::Update() {
    age_ += static_cast<float>(eng::DeltaTime());
    if (age_ >= seconds) eng::Destroy(&gameObject());
}

void Notice::Reflect(eng::TypeBuilder<Notice>& t) {
    t.Field("seconds", &Notice::seconds);
}

PLONK_REGISTER(ShareCaptureImage)
PLONK_REGISTER(Notice)

}  // namespace game
