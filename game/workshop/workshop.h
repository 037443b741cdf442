// The workshop scene ("Workshop"): the player makes a level on the level
// field at play scale, with the slingshot in its place, tries it, proves it
// and shares it.
//
// The pointer: a press on a palette piece and a drag into the field places
// a new piece; a press on a piece selects it and a drag moves it; the knob
// beside the selected piece turns it; a drag back onto the palette removes
// it. A place where a piece cannot stand (outside the field, in the
// slingshot's way, overlapping another piece) shows the piece in the
// warning colour while it is dragged there and refuses it when it is let
// go: the piece goes back, and the status line says why.
//
// The same operations are public for the toolbar's buttons and for scripts
// (`call Workshop.Place "pot 4 -3.55"`). Every change can be undone (at
// least kUndoSteps steps). Prove runs the verifier on its own thread while
// the frames go on; Try plays the level as a replay without a stake and
// comes back here with the layout as it was (the draft is kept in the data
// folder). My levels are the files levels/NAME.json in the data folder
// (level_files.h); what this machine proved is in its ProofRecord.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/workshop/layout.h"
#include "game/workshop/level_files.h"
#include "game/workshop/proof_record.h"
#include "game/workshop/prover.h"

namespace eng {
class Object;
class Text;
class Image;
}  // namespace eng

namespace game::workshop {

inline constexpr int kUndoSteps = 100;
// My levels shows the saved levels a page at a time: a page's files are all
// it reads and its rows all it makes, however many levels there are.
inline constexpr int kLevelsPerPage = 20;

class Workshop : public eng::Component {
    PLONK_COMPONENT(Workshop)
  public:
    static eng::Slot<Workshop> Instance;

    // Scene links.
    eng::Handle<eng::Object> Field;    // the world-space canvas the pieces go on
    eng::Handle<eng::Object> Palette;  // its direct children are named by kind ("pot")
    eng::Handle<eng::Text> Status;     // the status line
    eng::Handle<eng::Text> BallsLabel;
    eng::Handle<eng::Text> NameLabel;
    eng::Handle<eng::Object> ProofBar;      // shown while a proof runs; child "Fill" (an Image)
    eng::Handle<eng::Object> ReplayButton;  // shown when a fault has a throw to replay
    eng::Handle<eng::Object> Panels;        // where My levels and the questions open

    // Read by scripts and tests.
    int pieceCount = 0;
    int balls = 3;
    int selected = 0;                 // 1-based piece number, 0: none
    int refusals = 0;                 // placements refused so far
    std::string status;               // the status line's text
    std::string levelName;            // the name it is saved under
    std::string proofState = "none";  // none, running, proven, failed, cancelled
    float proofProgress = 0;
    std::string code;  // the last shared code
    int undoSteps = 0, redoSteps = 0;
    int levelsPage = 0;   // My levels: the page shown, from 1; 0 while closed
    int levelsSaved = 0;  // My levels: how many levels it lists

    // Pieces. Positions are world units; snapped to the grid.
    void Place(std::string kindXY);  // "pot 4 -3.55"
    void Select(int piece);          // 1-based; 0 clears
    void Move(std::string xy);       // the selected piece
    void Turn(int steps);            // the selected piece, 15 degrees a step
    void Resize(std::string wh);     // the selected piece, world units
    void FlipSwing();                // the selected brick's first swing
    void Remove();                   // the selected piece
    void SetBalls(int n);
    void MoreBalls();
    void FewerBalls();
    void Undo();
    void Redo();
    void Clear();  // a new, empty level

    // Levels.
    void Save();  // under levelName (a new name if none)
    void SaveAs(std::string name);
    void Open(std::string name);
    void Rename(std::string name);
    void DeleteLevel(std::string name);  // asks first
    void ConfirmDelete();
    void CancelDelete();
    void ShowMyLevels();
    void CloseMyLevels();
    void NextLevelsPage();
    void PreviousLevelsPage();
    void PlayLevel(std::string name);  // Try of a saved level

    // Proof, play, share.
    void Prove();
    void CancelProof();
    // Blocks until the running proof ends. For scripts: a headless run
    // plays its frames as fast as it can, faster than a proof runs.
    void AwaitProof();
    void Try();
    void ReplayFault();
    void Share();
    void Import(std::string code);
    void ImportClipboard();
    void Home();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(eng::TypeBuilder<Workshop>& t);

    const Layout& layout() const { return layout_; }

  private:
    // Desktop keys: Delete or Backspace removes the selected piece, Ctrl+Z
    // undoes, Ctrl+Y or Ctrl+Shift+Z redoes, Ctrl+V imports a code from the
    // clipboard, R (Shift+R) turns the selected piece.
    void KeyboardStep();
    struct Drag {
        enum class What { None, New, Move, Turn } what = What::None;
        std::size_t piece = 0;
        Piece before;      // where a moved piece stood
        eng::Vec2 grab{};  // pointer minus piece centre, world
    };

    void Change(const Layout& next, const std::string& what);
    // Move and Resize: the selected piece's two fields from "a b" (world units).
    void SetPair(const std::string& text, int Piece::*first, int Piece::*second, bool blocksOnly,
                 const char* usage, const char* done);
    // Undo and Redo: back to `from`'s last layout, the current one kept in `to`.
    void StepHistory(std::vector<Layout>& from, std::vector<Layout>& to, const char* done);
    bool Accept(Layout next, std::size_t piece, const std::string& what);
    void Refuse(const Piece& p, const std::string& why);
    void Redraw();
    void SetStatus(const std::string& text, bool warning = false);
    void PointerStep();
    std::optional<std::size_t> PieceAt(eng::Vec2 world) const;
    std::optional<PieceKind> PaletteAt(eng::Vec2 screen) const;
    eng::Vec2 KnobOf(const Piece& p) const;
    void ProofStep();
    void KeepDraft();
    void LoadDraft();
    void FillMyLevels(eng::Object& panel);  // lists the folder again
    void ShowLevelsPage(eng::Object& panel);
    void ShowFault();
    bool Selected(std::size_t& i) const;
    // Whether this machine proved the layout as it stands (the record).
    bool ProvenHere() const;
    std::string NewName() const;

    Layout layout_;
    std::vector<Layout> undo_, redo_;
    Drag drag_;
    std::optional<Piece> warningPiece_;  // refused or being dragged badly
    float warningTime_ = 0;
    std::unique_ptr<Prover> prover_;
    ProofRecord record_;
    std::optional<ProofResult> result_;
    Layout proved_;  // the layout the result is about
    std::string pendingDelete_;
    eng::Handle<eng::Object> myLevels_, question_;
    std::vector<eng::Handle<eng::Object>> drawn_;
    std::vector<std::string> listed_;  // My levels' names, while it is open
};

}  // namespace game::workshop
