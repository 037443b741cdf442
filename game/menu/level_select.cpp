/*
 * Fills the level list from the level progress file. Start finds the content object, then
 * ShowLevelPanel walks the elements of the XML file, drops the unusable ones with a warning and
 * hands each good name to CreateLevelObject, which spawns the entry and places it. The numbers in
 * listed_ tie the steps together: they reveal repeats, give the position of a new entry and tell
 * Start whether the list is empty, so they must stay in step with the content's children.
 */
#include "game/menu/level_select.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "engine/ui/graphic.h"
#include "game/common/ui_util.h"
#include "game/level/level_progress.h"
#include "game/menu/menu_handler.h"

namespace game {

using eng::Object;

eng::Slot<OfflineLevel> OfflineLevel::Instance;

namespace {

constexpr float kEntryWidth = 88;

// A whole number, nothing else but surrounding blanks.
bool WholeNumber(std::string_view s, int& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // from_chars stops at the first character it cannot use, so comparing `end` with the end of
    // the text is what refuses "12abc"; " 7 " gives 7. A number too large for int sets an error.
    // `out` may already be written when the result is false.
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && err == std::errc() && end == s.data() + s.size();
}

// The level number text of "Level-12": the piece after the first "-".
std::string NumberText(const std::string& name) {
    // "Level-12-b" gives "12", while "Level" and "Level--3" give an empty text, which WholeNumber
    // refuses. The result never contains a "-", so no negative level can come out of it.
    auto dash = name.find('-');
    if (dash == std::string::npos) return {};
    auto next = name.find('-', dash + 1);
    return name.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
}

void Skip(const std::string& name, const std::string& why) {
    eng::Log::Warn("PROGRESS", "LevelProgress.xml: element '" + name + "' " + why + "; not listed");
}

// The level is read back from the label when the entry is pressed, so the label must hold the bare
// number and no other words. A destroyed entry, or one without a label, does nothing.
void Replay(const Object* entry) {
    const Object* label = entry ? entry->Find("Text") : nullptr;
    auto* text = label ? label->GetComponent<eng::Text>() : nullptr;
    int level = 0;
    if (!text || !WholeNumber(text->text, level)) return;
    if (MenuHandler* menu = MenuHandler::Instance.get()) menu->Level(level);
}

}  // namespace

void OfflineLevel::Start() {
    Instance.FillIfEmpty(this);
    // ScrollRect must be set before ShowLevelPanel runs, which stops at the first usable element
    // when there is no content to put it in.
    eng::Transform* content = transform().Find("Scroll Rect");
    ScrollRect = content ? &content->gameObject() : nullptr;
    if (!content) eng::Log::Warn("UI", "'" + gameObject().path() + "' has no child 'Scroll Rect'");
    ShowLevelPanel();
    // An empty list says how it fills, rather than showing a blank box.
    if (Object* empty = gameObject().Find("Empty")) empty->SetActive(listed_.empty());
}

void OfflineLevel::ShowLevelPanel() {
    const std::string path = LevelProgress::FilePath();
    std::error_code ec;
    // A file that does not exist yet is a normal state and gives no warning; the list just stays
    // empty.
    if (!std::filesystem::exists(path, ec)) return;
    std::string text, error;
    if (!eng::ReadFile(path, text, &error)) {
        eng::Log::Warn("PROGRESS", error + "; the level list stays empty");
        return;
    }
    pugi::xml_document doc;
    // pugixml keeps the nodes it built before a fault, so the loop below can still run after a
    // failed parse. load_buffer works on its own copy, which leaves `text` intact for the search
    // for closing tags.
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    eng::Log::Write(eng::DataFolder::persistentDataPath());
    if (!parsed)
        eng::Log::Warn("PROGRESS", path + " is damaged (" + parsed.description() + " at byte " +
                                       std::to_string(parsed.offset) +
                                       "); listing the levels before it");
    Object* content = ScrollRect.get();
    for (pugi::xml_node el : doc.document_element().children()) {
        if (el.type() != pugi::node_element) continue;
        const std::string name = el.name();
        // In a damaged file, only an element closed before the fault was read whole.
        if (!parsed) {
            std::string close = "</" + name + ">";
            // For "<Level-3>2</Level-3>" starting at byte 40, the closing tag begins at 50 and
            // ends at 60. The element counts as whole if the fault is at 60 or later; a fault at
            // 55 drops it.
            auto at = text.find(close, static_cast<std::size_t>(el.offset_debug()));
            if (at == std::string::npos ||
                at + close.size() > static_cast<std::size_t>(parsed.offset)) {
                Skip(name, "is cut short");
                continue;
            }
        }
        int level = 0, star = 0;
        if (!WholeNumber(NumberText(name), level) || level < 1) {
            Skip(name, "is not named Level- and a level number");
            continue;
        }
        // An element without text yields an empty string here and is skipped too. The count has no
        // upper or lower limit.
        if (!WholeNumber(el.child_value(), star)) {
            Skip(name, "holds '" + std::string(el.child_value()) + "', not a star count");
            continue;
        }
        // The comparison is by number, so "Level-07" after "Level-7" is a repeat. The first one in
        // the file wins.
        if (std::find(listed_.begin(), listed_.end(), level) != listed_.end()) {
            Skip(name, "repeats level " + std::to_string(level));
            continue;
        }
        if (!content) return;
        eng::Vec2 size = content->transform().sizeDelta();
        content->transform().SetSizeDelta({size.x + kEntryWidth, size.y});
        CreateLevelObject(name);
        // The entry is looked up by name because CreateLevelObject returns nothing; if the
        // template could not be spawned, there is no entry to give stars to.
        if (Object* entry = content->Find(name)) StartCoroutine(SetStar(entry, star));
    }
}

// Neither checks for a repeated level nor widens the content; ShowLevelPanel does both before the
// call.
void OfflineLevel::CreateLevelObject(const std::string& Name) {
    Object* content = ScrollRect.get();
    int level = 0;
    if (!content || !WholeNumber(NumberText(Name), level)) return;
    Object* entry = Spawn("MainMenu/Level");
    if (!entry) return;
    Level = entry;
    entry->SetName(Name);
    SetText(entry->Find("Text"), NumberText(Name));
    entry->transform().SetParent(&content->transform(), false);
    // Before the first entry of a higher level: the list stays in level order.
    auto at = std::find_if(listed_.begin(), listed_.end(), [&](int n) { return n > level; });
    // With 2, 5 and 9 listed, level 7 gets index 2 and the list becomes 2, 5, 7, 9. The index is
    // taken first because insert invalidates `at`. The new entry is the last of four children, and
    // 2 is below 3, so it moves; level 12 would stay last. This holds only while the content has
    // no other children.
    int index = static_cast<int>(at - listed_.begin());
    listed_.insert(at, level);
    if (index < content->transform().childCount() - 1) entry->transform().SetSiblingIndex(index);
    eng::Handle<Object> self(entry);
    BindButton(entry, [self] { Replay(self.get()); });
}

// Stars are switched on and never off, so a second call with a lower count would leave the earlier
// ones showing.
eng::Routine OfflineLevel::SetStar(eng::Handle<Object> Progress, int Star) {
    if (Object* entry = Progress.get()) {
        auto on = [entry](const char* star) {
            if (Object* o = entry->Find(star)) o->SetActive(true);
        };
        on("Star1");
        if (Star != 1) on("Star2");
        if (Star != 1 && Star != 2) on("Star3");
    }
    co_await eng::Wait(0);
}

void OfflineLevel::Reflect(eng::TypeBuilder<OfflineLevel>& t) {
    t.Property("ScrollRect", [](const OfflineLevel& o) { return o.ScrollRect; })
        .Property("Level", [](const OfflineLevel& o) { return o.Level; })
        .Method("ShowLevelPanel", &OfflineLevel::ShowLevelPanel);
}

PLONK_REGISTER(OfflineLevel)

}  // namespace game
