// The level progress file: the best star count of every won level, as XML
//   <Data><Level-2>3</Level-2><Level-1>2</Level-1></Data>
// at the data folder's path text with "LevelProgress.xml" appended. A
// persistent manager; the play controller calls SaveProgress on every win
// and the level-select list reads the file.
//
// Bad files lose nothing: a file that cannot be parsed or has no Data root
// is kept aside under a new name (and logged) before a fresh one is written;
// an element whose text is not a number is replaced, with a copy of the old
// file kept aside. A file nested deeper than root and records counts as
// unreadable, and so does one that is not a regular file or is larger than
// engine/storage/file_io.h's kMaxSaveBytes (kept aside too, never written
// over). Element names are made only from level numbers. Every write is
// atomic.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace pugi {
class xml_document;
}

namespace game {

class LevelProgress : public eng::Component {
    PLONK_COMPONENT(LevelProgress)
  public:
    static eng::Slot<LevelProgress> Instance;

    // Records `Star` for level `Level` (decimal text) unless the file holds
    // more, and rewrites the file.
    void SaveProgress(const std::string& Level, int Star);
    // The file's path.
    static std::string FilePath();
    // A level number as text ("12"): digits only, 1 to kMaxLevelNumber.
    static std::optional<int> LevelNumber(std::string_view text);
    // The campaign's levels and the coming-soon place after them.
    static constexpr int kMaxLevelNumber = 81;

    LevelProgress();
    ~LevelProgress() override;
    void Start() override;

  private:
    std::unique_ptr<pugi::xml_document> xdoc;  // the document made when no file existed
};

}  // namespace game
