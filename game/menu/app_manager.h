// The more-apps list: the maker's other apps, each a row with an icon, a
// name and a download button that opens the app's store page. AppManager on
// the "More Apps" panel builds the rows when the panel starts; each row
// carries an AppController.
//
// The apps come from the settings (settings.json, overridable in the data
// folder): "moreApps" lists {"name", "icon", "url"} by position and
// "moreAppsCount" says how many are shown. A row's position selects its
// store link; only positions 0, 1 and 2 have one, so a row at 3 or later
// opens nothing. At most kMaxApps are listed; an icon is a plain sprite name
// (no folders, no ".."), anything else is shown without an icon; a count
// that is not a whole number from 0 to kMaxApps keeps the default. Each is
// reported.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace game {

// One listed app.
struct App {
    App(std::string name, int id, eng::Sprite icon)
        : AppName(std::move(name)), AppIcon(std::move(icon)), AppID(id) {}
    std::string AppName;
    eng::Sprite AppIcon;
    int AppID;  // the position in the list, from 0; selects the store link
};

// On the row template.
class AppController : public eng::Component {
    PLONK_COMPONENT(AppController)
  public:
    eng::Handle<eng::Image> App;  // shows the icon
    eng::Handle<eng::Button> Download;
    eng::Handle<eng::Text> Name;
    int AppNumber = 0;  // the listed app's position, written when the row is built

    static void Reflect(eng::TypeBuilder<AppController>& t);
};

class AppManager : public eng::Component {
    PLONK_COMPONENT(AppManager)
  public:
    static eng::Slot<AppManager> Instance;
    static constexpr std::size_t kMaxApps = 50;

    eng::Handle<eng::Object> ContentPanel;  // receives the rows
    eng::TemplateRef ListItemTemplate;      // the row, with an AppController
    int NoOfApp = 1;
    std::vector<std::string> AppName;
    std::vector<eng::Sprite> AppIcon;

    void Awake() override;
    void Start() override;
    static void Reflect(eng::TypeBuilder<AppManager>& t);

  private:
    void FillAppList();
    void ShowMoreAppList();
    void DownloadNow(int Number);

    std::vector<App> AppList;
    std::vector<std::string> storeLinks_;  // by position; three at most
};

}  // namespace game
