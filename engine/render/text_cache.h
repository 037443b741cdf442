// Text rendered by SDL_ttf into textures of the owning renderer. Text is
// rendered white and tinted when drawn, so a colour change (or a colour
// tween) reuses the same texture.
//
// The fonts are those of the language in use (locale/languages.json): the
// glyphs of a character come from the first of its fonts that has one, then
// from Noto Sans, then DejaVu Sans. Each piece of a line is shaped by
// HarfBuzz (through SDL_ttf) with its own script and direction, and a line
// that mixes directions (Arabic with digits) is put in order by the Unicode
// bidirectional algorithm (FriBidi). Lines break at spaces, and between
// Chinese or Japanese characters where the rules of those scripts allow.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "engine/render/sdl_ptr.h"

namespace eng {

class TextCache {
  public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Empty: the fonts are looked for in the asset root's fonts/ folder
    // (where the build puts them cut to the glyphs in use), then where
    // Debian's font packages put them. $PLONK_FONT_DIR or SetFontDir names
    // the one folder to look in instead.
    static const std::string& FontDir();
    static void SetFontDir(std::string dir);

    enum class Align { Left, Center, Right };
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;  // pixels
        // The lit pixels' bounds in the block, from its top left corner
        // (x0, y0) to past its last lit pixel (x1, y1); all 0 when none is lit.
        int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
    };
    struct Size {
        int w = 0, h = 0;  // pixels
        int lines = 0;
        bool brokeWord = false;  // a word wider than the wrap width was split
    };
    // The text at pixelSize, broken into lines no wider than wrapWidth
    // pixels (0: only at line feeds), in the language in use. Empty when
    // the text is empty or no font opens (which warns once). With `outline`
    // pixels the letters are ringed in black that far out (the tint leaves
    // black black), for white text on light or busy pictures.
    Rendered Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align,
                 int outline = 0);
    // Get's block as a surface (ARGB, white letters in its alpha), made anew;
    // null when nothing is drawn.
    SurfacePtr Draw(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align);
    // The size Get's block would have, without drawing it.
    Size Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth);

    void EndFrame(std::uint64_t frame, std::uint64_t keepFrames = 120);
    std::size_t textureCount() const { return textures_.size(); }

    // The font chain's faces for a language at a size (for tests and tools).
    struct Face {
        TTF_Font* font = nullptr;
        std::string path;
    };
    std::vector<Face> Faces(bool bold, int size);

  private:
    struct Entry {
        TexturePtr texture;
        int w = 0, h = 0;
        int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
        std::uint64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, bool, int, int, std::uint64_t, int>;
    struct Laid;
    Laid Layout(const std::string& text, int pixelSize, bool bold, int wrapWidth);

    SDL_Renderer* renderer_;
    bool ttfReady_ = false;
    // (font file and face, bold, size) -> the open font (nullptr: would not open)
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::map<std::tuple<std::uint64_t, bool, int>, std::vector<Face>> chains_;
    std::map<Key, Entry> textures_;
    std::map<Key, Size> sizes_;
    std::uint64_t frame_ = 0;
};

}  // namespace eng
