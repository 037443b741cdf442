/*
 * Builds the "more apps" list from the settings and opens an app's link when its button is
 * pressed. Awake reads the settings into parallel lists of names, icons and links, in which one
 * index stands for one app. Start then joins names and icons into AppList and spawns a row for
 * each entry. The row carries that same index as AppNumber, and DownloadNow uses it to find the
 * link, so the lists must stay in step.
 */
#include "game/menu/app_manager.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/common/ui_util.h"

namespace game {

using eng::Object;

eng::Slot<AppManager> AppManager::Instance;

namespace {
// Links are kept for the first three apps only; a press on a later row does nothing.
constexpr std::size_t kStoreLinks = 3;

// A missing key and a value of another type both give an empty string, so a badly written entry
// still takes its place in the lists.
std::string StringField(const nlohmann::json& app, const char* key) {
    auto it = app.find(key);
    return it != app.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An icon is a sprite of the game's own, named plainly: letters, digits and
// "_-." (not leading), so it can only be a file in the sprites folder.
bool PlainName(const std::string& name) {
    // With no slashes allowed and no leading dot, "icon_1.png" passes while "../icon" and "a/b" do
    // not.
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    // Taken as unsigned char because std::isalnum is undefined for negative values, which a plain
    // char can have for non-ASCII bytes.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// The file the apps came from, for messages: the player's own if there is one.
std::string SettingsFile() {
    // The error_code overload of exists does not throw; if the check fails, the message names the
    // file among the assets.
    std::error_code ec;
    const std::filesystem::path own = eng::DataFolder::path() / "settings.json";
    return (std::filesystem::exists(own, ec) ? own : eng::AssetRoot() / "settings.json").string();
}
}  // namespace

void AppController::Reflect(eng::TypeBuilder<AppController>& t) {
    t.Field("App", &AppController::App)
        .Field("Download", &AppController::Download)
        .Field("Name", &AppController::Name)
        .Field("AppNumber", &AppController::AppNumber);
}

void AppManager::Awake() {
    Instance.FillIfEmpty(this);
    const nlohmann::json apps = eng::Settings::moreApps();
    AppName.clear();
    AppIcon.clear();
    storeLinks_.clear();
    for (const auto& app : apps) {
        // Skipped entries use up no index: if the second of three is not an object, the third
        // becomes app 1.
        if (!app.is_object()) continue;
        // Tested before anything is added, so the warning comes only when a further app really has
        // to be left out.
        if (AppName.size() == kMaxApps) {
            eng::Log::Warn("SETTINGS", SettingsFile() + ": moreApps lists " +
                                           std::to_string(apps.size()) +
                                           " apps; showing the first " + std::to_string(kMaxApps));
            break;
        }
        AppName.push_back(StringField(app, "name"));
        std::string icon = StringField(app, "icon");
        if (!icon.empty() && !PlainName(icon)) {
            eng::Log::Warn("SETTINGS", SettingsFile() + ": the icon '" + eng::Log::Quote(icon) +
                                           "' of '" + eng::Log::Quote(AppName.back()) +
                                           "' is not a plain sprite name; shown without one");
            // Only the name is emptied; an icon is still pushed below, or every later icon would
            // belong to the wrong app.
            icon.clear();
        }
        AppIcon.push_back({icon});
        if (storeLinks_.size() < kStoreLinks) storeLinks_.push_back(StringField(app, "url"));
    }
    // Checked as a number before it becomes a count: 1e30 has no int.
    const double count = eng::Settings::GetNumber("moreAppsCount", NoOfApp);
    // Accepts 4 but not 4.5, -1, infinity or NaN. The range is tested before the cast, since
    // converting a double that does not fit an int is undefined. A refused value leaves NoOfApp as
    // it was.
    if (std::isfinite(count) && count >= 0 && count <= static_cast<double>(kMaxApps) &&
        count == std::floor(count)) {
        NoOfApp = static_cast<int>(count);
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", count);
        eng::Log::Warn("SETTINGS", SettingsFile() + ": moreAppsCount " + text +
                                       " is not a whole number from 0 to " +
                                       std::to_string(kMaxApps) + "; showing " +
                                       std::to_string(NoOfApp));
    }
}

void AppManager::Start() {
    // Must come first, as the rows are made from AppList.
    FillAppList();
    ShowMoreAppList();
}

void AppManager::FillAppList() {
    for (int i = 0; i < NoOfApp; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The smaller of count and list wins: a count of 5 with three apps listed gives entries 0
        // to 2 and one warning.
        if (at >= AppName.size() || at >= AppIcon.size()) {
            eng::Log::Warn("SETTINGS", "moreAppsCount is " + std::to_string(NoOfApp) +
                                           " but moreApps lists " + std::to_string(AppName.size()) +
                                           "; showing those");
            break;
        }
        AppList.emplace_back(AppName[at], i, AppIcon[at]);
    }
}

void AppManager::ShowMoreAppList() {
    Object* content = ContentPanel.get();
    for (const App& app : AppList) {
        Object* row = Spawn(ListItemTemplate.path);
        // All rows come from the same template, so when one cannot be made the rest are not tried.
        if (!row) return;
        row->SetName("App" + std::to_string(app.AppID));
        auto* controller = row->GetComponent<AppController>();
        if (!controller) {
            eng::Log::Warn("UI", "'" + ListItemTemplate.path + "' has no AppController");
            // The row has no parent yet and would otherwise be left loose in the scene.
            eng::Destroy(row);
            return;
        }
        if (eng::Text* name = controller->Name.get()) name->text = app.AppName;
        controller->AppNumber = app.AppID;
        if (eng::Button* download = controller->Download.get()) {
            // The listener can outlive this call by far, so it holds handles and checks both at
            // the press instead of keeping raw pointers.
            eng::Handle<AppController> c(controller);
            eng::Handle<AppManager> self(this);
            download->onClick.AddListener([c, self] {
                if (AppManager* m = self.get())
                    if (AppController* pressed = c.get()) m->DownloadNow(pressed->AppNumber);
            });
        }
        if (eng::Image* icon = controller->App.get()) icon->sprite = app.AppIcon;
        row->transform().SetParent(content ? &content->transform() : nullptr, false);
        // Set after the parent, so the row ends at its natural size within the panel whatever
        // scale the template had.
        row->transform().SetLocalScale({1, 1, 1});
    }
}

void AppManager::DownloadNow(int Number) {
    // Negative numbers are refused before the cast to size_t, which would turn -1 into a huge
    // index.
    if (Number < 0 || Number >= static_cast<int>(kStoreLinks)) return;
    const auto at = static_cast<std::size_t>(Number);
    // A second bound, since fewer than three apps may have been listed.
    if (at < storeLinks_.size()) eng::Platform::OpenURL(storeLinks_[at]);
}

void AppManager::Reflect(eng::TypeBuilder<AppManager>& t) {
    t.Field("ContentPanel", &AppManager::ContentPanel)
        .Field("ListItemTemplate", &AppManager::ListItemTemplate)
        .Field("NoOfApp", &AppManager::NoOfApp)
        .Field("AppName", &AppManager::AppName)
        .Field("AppIcon", &AppManager::AppIcon)
        .Property("AppListCount",
                  [](const AppManager& m) { return static_cast<int>(m.AppList.size()); });
}

PLONK_REGISTER(AppController)
PLONK_REGISTER(AppManager)

}  // namespace game
