/*
 * Lays out UTF-8 text in one or more fonts and directions, paints it white, and keeps the result
 * as textures for reuse. A request passes from the font chain to the layout, which splits text
 * into paragraphs, lines and runs, then to a surface, an optional ring and a texture. Measuring
 * stops after the layout, so it breaks lines exactly as drawing does. Fonts, chains, sizes and
 * textures are cached per object, while the font folder and the warnings already given live in the
 * current services. The SDL_ttf lock is not recursive: the font chain must be fetched before the
 * layout takes it, and the layout must finish before drawing takes it again. Results carry the
 * language generation in their keys, so a language change leads to new entries.
 */
#include "engine/render/text_cache.h"
#include "engine/render/cache_eviction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#if PLONK_HAVE_FRIBIDI
#include <fribidi.h>
#endif

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/text/language.h"
#include "engine/text/unicode.h"

namespace eng {

namespace {
// SDL_ttf shares one FreeType library between every font of the process, and
// FreeType's library is not safe to use from two threads at once (the
// verifier draws its contact sheet on several): every call into SDL_ttf holds
// this lock.
std::mutex& TtfLock() {
    // Built on first use, which C++ makes thread-safe. It is a plain mutex, so a function holding
    // it must not call another that locks it.
    static std::mutex lock;
    return lock;
}

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu";

}  // namespace

// The font folder named from outside, and the fonts that would not open
// (warned of once).
struct store::Fonts {
    std::string dir = [] {
        // Read once, when this store is built; a variable that is unset and one that is empty both
        // give an empty folder name.
        const char* env = std::getenv("PLONK_FONT_DIR");
        return std::string(env && *env ? env : "");
    }();
    // Holds two kinds of text: the joined list of paths tried for a chain, and codes such as
    // "U+0E01" for characters without a glyph.
    std::set<std::string> warned;
};
store::Fonts& Services::fonts() {
    return Made(thread_->fonts);
}

namespace {
std::string& FontDirRef() {
    return Services::Current().fonts().dir;
}
}  // namespace

const std::string& TextCache::FontDir() {
    return FontDirRef();
}
void TextCache::SetFontDir(std::string dir) {
    FontDirRef() = std::move(dir);
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    std::lock_guard lock(TtfLock());
    ttfReady_ = TTF_Init() == 0;  // counted: every successful init is paired with a quit
    if (!ttfReady_) Log::Warn("RENDER", std::string("SDL_ttf: cannot start: ") + TTF_GetError());
}

TextCache::~TextCache() {
    // Textures belong to the renderer, so the renderer must still exist when the cache is
    // destroyed.
    textures_.clear();
    std::lock_guard lock(TtfLock());
    // Fonts are closed before TTF_Quit, which may shut down the FreeType library they rest on.
    // Null entries stand for files that did not open.
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (ttfReady_) TTF_Quit();
}

// Builds the chain in two steps: first a list of candidate files for each wanted font, then the
// first candidate that opens from each list. A font with no usable file just drops out, so the
// position in the result is the order of preference, not the position in the language's list.
// Takes the SDL_ttf lock itself, so the caller must not hold it.
std::vector<TextCache::Face> TextCache::Faces(bool bold, int size) {
    const LanguageInfo& lang = Language::Current();
    auto chainKey = std::make_tuple(Language::Generation(), bold, size);
    auto found = chains_.find(chainKey);
    if (found != chains_.end()) return found->second;

    // The files to try for each font of the chain, in order.
    struct Candidate {
        std::string path;
        int index = 0;
    };
    std::vector<std::vector<Candidate>> wanted;
    const std::string& only = FontDir();
    std::vector<std::string> keys = lang.fonts;
    // Added at the end, so a language that names the latin font itself keeps its own order.
    if (std::find(keys.begin(), keys.end(), "latin") == keys.end()) keys.push_back("latin");
    for (const std::string& key : keys) {
        const FontInfo* f = Language::Font(key);
        if (!f) continue;
        const std::string& file = bold ? f->bold : f->regular;
        std::vector<Candidate> c;
        if (!only.empty()) {
            c.push_back({only + "/" + file, 0});
        } else {
            c.push_back({(AssetRoot() / "fonts" / file).string(), 0});
            const std::string& source = bold ? f->boldSource : f->regularSource;
            // The source may be a collection holding several faces, hence the index; the copy in
            // the asset folder is opened at face 0.
            if (!source.empty()) c.push_back({source, bold ? f->boldIndex : f->regularIndex});
        }
        wanted.push_back(std::move(c));
    }
    // The last resort, and the font of a tree without the list.
    const char* dejavu = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // With a folder set, even this font is looked for there and not in the system's folder.
    wanted.push_back({{(only.empty() ? std::string(kDejaVuDir) : only) + "/" + dejavu, 0}});

    std::vector<Face> chain;
    std::string tried;
    for (const auto& candidates : wanted) {
        for (const Candidate& c : candidates) {
            auto key = std::make_tuple(c.path, c.index, size);
            auto it = fonts_.find(key);
            if (it == fonts_.end()) {
                // A null font is stored too, so a file that is missing or will not open is not
                // tried again at this size by this cache.
                TTF_Font* font = nullptr;
                std::error_code ec;
                // The error code overload keeps a missing or unreadable path from throwing.
                if (ttfReady_ && std::filesystem::is_regular_file(c.path, ec)) {
                    std::lock_guard lock(TtfLock());
                    font = TTF_OpenFontIndex(c.path.c_str(), size, c.index);
                }
                it = fonts_.emplace(key, font).first;
            }
            if (it->second) {
                chain.push_back({it->second, c.path});
                // One face per wanted font: once the asset folder's copy opens, the source file is
                // not touched.
                break;
            }
            tried += (tried.empty() ? "" : ", ") + c.path;
        }
    }
    if (chain.empty()) {
        // The whole list of paths is the key, so the same failure warns once per services, while a
        // different list, such as the bold one, warns again.
        if (Services::Current().fonts().warned.insert(tried).second)
            Log::Warn("RENDER", "cannot open a font (tried " + tried + ")");
    }
    // An empty chain is cached as well, so later calls with the same key return before reaching
    // the warning.
    chains_.emplace(chainKey, chain);
    return chain;
}

// ------------------------------------------------------------------- layout

namespace {

// A piece of a line in one font and one direction.
struct Run {
    // The end is exclusive: from 2 to 5 covers code points 2, 3 and 4.
    std::size_t from = 0, to = 0;  // code points, logical order
    // Index into the faces of the layout that made the run.
    int font = 0;
    int level = 0;  // bidirectional embedding level: odd reads from the right
};

struct Line {
    std::vector<Run> runs;  // visual order, left to right
    int w = 0;
};

// The first code point in a known range decides for the whole stretch; digits, spaces and
// punctuation are passed over. "12 km" gives "Latn", while "12" alone gives nullptr and the caller
// picks a default by direction.
const char* ScriptOf(const std::u32string& s, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        char32_t c = s[i];
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
            (c >= 0xFB50 && c <= 0xFEFF))
            return "Arab";
        if (c >= 0x0900 && c <= 0x097F) return "Deva";
        if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xAC00 && c <= 0xD7AF) ||
            (c >= 0x3130 && c <= 0x318F))
            return "Hang";
        if (c >= 0x3040 && c <= 0x309F) return "Hira";
        if (c >= 0x30A0 && c <= 0x30FF) return "Kana";
        if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)) return "Hani";
        if (c >= 0x0400 && c <= 0x04FF) return "Cyrl";
        if (c >= 0x0370 && c <= 0x03FF) return "Grek";
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F))
            return "Latn";
    }
    return nullptr;
}

bool IsRtlStrong(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

// The embedding level of every code point of a paragraph.
std::vector<int> Levels(const std::u32string& s, bool rtl) {
    std::vector<int> levels(s.size(), rtl ? 1 : 0);
    // A left-to-right paragraph with no right-to-left letter is level 0 throughout, so the usual
    // text returns here without the bidirectional pass.
    bool any = rtl;
    for (char32_t c : s) any = any || IsRtlStrong(c);
    if (!any || s.empty()) return levels;
#if PLONK_HAVE_FRIBIDI
    std::vector<FriBidiChar> text(s.begin(), s.end());
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> lv(text.size());
    fribidi_get_bidi_types(text.data(), n, types.data());
    fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
    FriBidiParType base = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // Zero means failure, and then control falls through to the simple rule below.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, lv.data())) {
        for (std::size_t i = 0; i < s.size(); ++i) levels[i] = lv[i];
        return levels;
    }
#endif
    // Without the library: right-to-left letters at an odd level, digits
    // and Latin letters at the even level above, the rest where they stand.
    const int baseLevel = rtl ? 1 : 0;
    // In a right-to-left paragraph Arabic letters and spaces get 1 and digits 2, so a number still
    // reads left to right inside the reversed text. In a left-to-right one Arabic letters get 1
    // and the rest 0.
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        bool ltr = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        levels[i] = IsRtlStrong(c) ? 1 : ltr ? (baseLevel == 1 ? 2 : 0) : baseLevel;
    }
    return levels;
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == 0x3000 || c == '\t';
}
bool IsCjk(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}
bool NoBreakBefore(char32_t c) {
    // Closing marks, small kana and the like, which must not begin a line. The ASCII marks matter
    // where they follow a Chinese or Japanese character.
    static const std::u32string kClose =
        U"、。，．：；！？）」』】〉》ーぁぃぅぇぉっゃゅょァィゥェォッャュョ…・,.!?:;)]}%";
    return kClose.find(c) != std::u32string::npos;
}
bool NoBreakAfter(char32_t c) {
    static const std::u32string kOpen = U"「『（【〈《([{";
    return kOpen.find(c) != std::u32string::npos;
}
// A line may break before s[i] (0 < i < size).
bool BreakBefore(const std::u32string& s, std::size_t i) {
    // The space tests come first: a break falls after a stretch of spaces and not inside or before
    // it, so the spaces stay with the line they end, where their width is trimmed.
    char32_t a = s[i - 1], b = s[i];
    if (IsSpace(b)) return false;
    if (IsSpace(a)) return true;
    if ((IsCjk(a) || IsCjk(b)) && !NoBreakBefore(b) && !NoBreakAfter(a)) return true;
    // After a hyphen or a slash between letters, as in "on/off".
    return (a == '-' || a == '/') && !IsSpace(b) && i >= 2 && !IsSpace(s[i - 2]);
}

// Rings white letters (ARGB8888, white, alpha the coverage) in black `n`
// pixels out: the block grows by n on every side, each pixel's alpha is the
// most within n of it, and its colour goes from black to white with the
// letter's own coverage.
void Outline(SurfacePtr& block, int n) {
    // The new surface replaces the old one only at the end; if it cannot be made or locked, the
    // block stays unringed.
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, block->w + 2 * n, block->h + 2 * n, 32,
                                                  SDL_PIXELFORMAT_ARGB8888));
    if (!out || SDL_LockSurface(block.get()) != 0) return;
    if (SDL_LockSurface(out.get()) != 0) {
        SDL_UnlockSurface(block.get());
        return;
    }
    auto alphaAt = [&](int x, int y) -> int {
        // The output is larger than the block and the disc reaches past its edges, so outside
        // positions must read as transparent.
        if (x < 0 || y < 0 || x >= block->w || y >= block->h) return 0;
        // Rows are stepped by the pitch in bytes, which can exceed four times the width.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(block->pixels) +
                                                          y * block->pitch);
        return static_cast<int>(row[x] >> 24);
    };
    for (int y = 0; y < out->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            const int own = alphaAt(x - n, y - n);
            int ring = own;
            // The extra n in the limit rounds the disc out. With n = 1 the limit is 2, so diagonal
            // neighbours (1 + 1) count; with n = 2 it is 6, so (2, 1) counts at 5 and the corner
            // (2, 2) at 8 does not. The scan ends early once a row has found full alpha, since
            // nothing can exceed it.
            for (int dy = -n; dy <= n && ring < 255; ++dy)
                for (int dx = -n; dx <= n; ++dx)
                    if (dx * dx + dy * dy <= n * n + n)
                        ring = std::max(ring, alphaAt(x - n + dx, y - n + dy));
            // Over the ring's black the letter shows by its coverage.
            const auto grey = static_cast<Uint32>(ring > 0 ? own * 255 / ring : 0);
            // The ring is at least the pixel's own alpha, so grey stays within 0 to 255. Own 128
            // beside a solid pixel gives alpha 255 and grey 128; own 0 gives pure black.
            row[x] = static_cast<Uint32>(ring) << 24 | grey << 16 | grey << 8 | grey;
        }
    }
    SDL_UnlockSurface(out.get());
    SDL_UnlockSurface(block.get());
    block = std::move(out);
}

}  // namespace

// What the layout hands to measuring and drawing. Runs hold only indexes into the faces and
// paragraphs here, so the three must be kept together.
struct TextCache::Laid {
    std::vector<Face> faces;
    std::vector<std::u32string> paragraphs;
    // Per line: the paragraph, and its runs in visual order.
    struct LaidLine {
        std::size_t paragraph = 0;
        Line line;
    };
    std::vector<LaidLine> lines;
    int ascent = 0, height = 0;  // of a line box
    Size size;
};

TextCache::Laid TextCache::Layout(const std::string& text, int pixelSize, bool bold,
                                  int wrapWidth) {
    Laid out;
    // Must come before the lock below, since opening a font takes the same lock.
    out.faces = Faces(bold, pixelSize);
    if (out.faces.empty()) return out;
    const bool rtl = Language::Current().rtl;
    std::lock_guard lock(TtfLock());
    // The line box is the language's own font's, grown for a taller face
    // of the chain, but never above kMaxLineBox of the size: the Arabic
    // font's box makes room for stacks of marks that game texts never have.
    constexpr float kMaxLineBox = 1.6f;
    // At size 20 the cap is 32 pixels, and another face of the chain may raise the ascent to 24 at
    // most and the descent to 8.
    const int cap = static_cast<int>(std::lround(kMaxLineBox * static_cast<float>(pixelSize)));
    out.ascent = TTF_FontAscent(out.faces[0].font);
    // SDL_ttf gives the descent as a negative number below the baseline; it is kept positive here.
    int descent = -TTF_FontDescent(out.faces[0].font);
    for (const Face& f : out.faces) {
        out.ascent = std::max(out.ascent, std::min(TTF_FontAscent(f.font), cap * 3 / 4));
        descent = std::max(descent, std::min(-TTF_FontDescent(f.font), cap / 4));
    }
    // Only the first face's own metrics can pass the cap. Ascent 30 and descent 10 against a cap
    // of 32 become 30 * 32 / 40 = 24 and 8. The descent takes the remainder, so rounding never
    // moves the total off the cap.
    if (out.ascent + descent > cap) {
        out.ascent = out.ascent * cap / (out.ascent + descent);
        descent = cap - out.ascent;
    }
    out.height = out.ascent + descent;
    std::u32string all = Utf8ToUtf32(text);
    std::size_t start = 0;
    // The test allows start to equal the size, so "a\n" yields "a" and an empty second paragraph.
    while (start <= all.size()) {
        std::size_t end = all.find(U'\n', start);
        if (end == std::u32string::npos) end = all.size();
        out.paragraphs.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    std::string piece;
    // Direction and script stay set on a font until changed, so they must be set before each
    // measurement. A run with no telling letter takes its script from its direction.
    auto setFace = [&](TTF_Font* font, const std::u32string& s, std::size_t from, std::size_t to,
                       bool odd) {
        TTF_SetFontDirection(font, odd ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        const char* script = ScriptOf(s, from, to);
        TTF_SetFontScriptName(font, script ? script : (odd ? "Arab" : "Latn"));
    };
    // Measures the run as one piece, because kerning and joined letters make its width differ from
    // the sum of its letters.
    auto runWidth = [&](const std::u32string& s, const Run& r) {
        TTF_Font* font = out.faces[static_cast<std::size_t>(r.font)].font;
        setFace(font, s, r.from, r.to, r.level % 2 == 1);
        piece = Utf32ToUtf8(s.substr(r.from, r.to - r.from));
        int w = 0, h = 0;
        TTF_SizeUTF8(font, piece.c_str(), &w, &h);
        return w;
    };

    for (std::size_t p = 0; p < out.paragraphs.size(); ++p) {
        const std::u32string& s = out.paragraphs[p];
        const std::vector<int> levels = Levels(s, rtl);
        // The face of each code point: the first that has it; spaces and
        // marks stay with the face before them.
        std::vector<int> face(s.size(), 0);
        for (std::size_t i = 0; i < s.size(); ++i) {
            int pick = -1;
            // Digits and most ASCII punctuation follow the face before them when it has the glyph,
            // which keeps a number inside Arabic text from starting a new run. ASCII letters skip
            // this and search the chain from its start.
            if (i > 0 && (IsSpace(s[i]) || s[i] < 0x80) && !(s[i] >= 'A' && s[i] <= 'z')) {
                if (TTF_GlyphIsProvided32(out.faces[static_cast<std::size_t>(face[i - 1])].font,
                                          s[i]))
                    pick = face[i - 1];
            }
            for (std::size_t f = 0; pick < 0 && f < out.faces.size(); ++f)
                if (TTF_GlyphIsProvided32(out.faces[f].font, s[i])) pick = static_cast<int>(f);
            // A missing space is not worth a warning. Other characters warn once each and fall
            // back to face 0.
            if (pick < 0 && !IsSpace(s[i])) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(s[i]));
                if (Services::Current().fonts().warned.insert(code).second)
                    Log::Warn("RENDER", std::string("no font has a glyph for ") + code + " (in \"" +
                                            Log::Quote(text) + "\")");
            }
            face[i] = pick < 0 ? 0 : pick;
        }
        // The runs of a logical range, in visual order.
        auto runsOf = [&](std::size_t from, std::size_t to) {
            // A new run starts wherever the face or the level changes.
            std::vector<Run> runs;
            for (std::size_t i = from; i < to; ++i) {
                if (!runs.empty() && runs.back().font == face[i] && runs.back().level == levels[i])
                    runs.back().to = i + 1;
                else
                    runs.push_back({i, i + 1, face[i], levels[i]});
            }
            // Rule L2: from the highest level down to the lowest odd one,
            // reverse every stretch of runs at that level or above.
            int high = 0, lowOdd = 127;
            // With no odd level, lowOdd stays 127 and the reversal below does not run.
            for (const Run& r : runs) {
                high = std::max(high, r.level);
                if (r.level % 2) lowOdd = std::min(lowOdd, r.level);
            }
            // Runs at levels 0, 1, 2, 1 holding a, X, 12, Y become a, Y, 12, X: level 2 reverses a
            // single run, then level 1 reverses the three. Only whole runs move here; letters
            // within an odd run are turned by the font's direction.
            for (int lv = high; lv >= lowOdd && lv > 0; --lv) {
                for (std::size_t i = 0; i < runs.size();) {
                    if (runs[i].level < lv) {
                        ++i;
                        continue;
                    }
                    std::size_t j = i;
                    while (j < runs.size() && runs[j].level >= lv) ++j;
                    std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                                 runs.begin() + static_cast<std::ptrdiff_t>(j));
                    i = j;
                }
            }
            return runs;
        };
        auto lineOf = [&](std::size_t from, std::size_t to) {
            while (to > from && IsSpace(s[to - 1])) --to;  // a line's end spaces take no room
            // Order and width are worked out afresh for each candidate range, because where a line
            // ends changes which runs get reversed together.
            Line l;
            l.runs = runsOf(from, to);
            for (const Run& r : l.runs) l.w += runWidth(s, r);
            return l;
        };
        // An empty paragraph still yields a line, with no runs and width 0, so that blank lines
        // take up height.
        if (wrapWidth <= 0 || s.empty()) {
            out.lines.push_back({p, lineOf(0, s.size())});
            continue;
        }
        std::size_t lineStart = 0;
        while (lineStart < s.size()) {
            std::size_t good = lineStart;  // the furthest break that fits
            Line goodLine;
            std::size_t i = lineStart + 1;
            // Runs up to and including the size, as the paragraph's end is always a place to
            // break.
            for (; i <= s.size(); ++i) {
                if (i < s.size() && !BreakBefore(s, i)) continue;
                Line l = lineOf(lineStart, i);
                // With a wrap width of 100 and breaks measuring 40, 70 and 110, the first two are
                // kept in turn and the third ends the search, leaving the line at 70.
                if (l.w <= wrapWidth || good == lineStart) {
                    if (l.w > wrapWidth) break;  // the first word alone is too wide
                    good = i;
                    goodLine = std::move(l);
                    continue;
                }
                break;
            }
            if (good == lineStart) {
                // One word wider than the line: as many of its letters as fit.
                out.size.brokeWord = true;
                std::size_t k = lineStart + 1;
                // One letter is taken even if it is wider than the limit; otherwise the start
                // would not advance and the loop would not end.
                goodLine = lineOf(lineStart, k);
                while (k < s.size()) {
                    Line l = lineOf(lineStart, k + 1);
                    if (l.w > wrapWidth) break;
                    goodLine = std::move(l);
                    ++k;
                }
                good = k;
            }
            out.lines.push_back({p, std::move(goodLine)});
            lineStart = good;
            while (lineStart < s.size() && IsSpace(s[lineStart])) ++lineStart;
        }
    }
    // Lines were trimmed first, so spaces at their ends do not widen the block.
    for (const auto& l : out.lines) out.size.w = std::max(out.size.w, l.line.w);
    out.size.lines = static_cast<int>(out.lines.size());
    out.size.h = out.size.lines * out.height;
    return out;
}

TextCache::Size TextCache::Measure(const std::string& text, int pixelSize, bool bold,
                                   int wrapWidth) {
    if (text.empty() || pixelSize <= 0) return {};
    // Clamped before the key is built, so sizes 512 and 600 share one entry.
    pixelSize = std::min(pixelSize, 512);
    wrapWidth = std::max(0, wrapWidth);
    // Alignment is left at 0 since it only shifts lines within the block. The outline is 0 too:
    // the size is that of the letters before any ring is added.
    Key key{text, pixelSize, bold, wrapWidth, 0, Language::Generation(), 0};
    auto it = sizes_.find(key);
    if (it != sizes_.end()) return it->second;
    Size s = Layout(text, pixelSize, bold, wrapWidth).size;
    // The whole map is dropped instead of tracking age; sizes are returned by value, so no caller
    // holds on to an entry.
    if (sizes_.size() > 4096) sizes_.clear();
    sizes_.emplace(std::move(key), s);
    return s;
}

// Works in two passes: the layout fixes every line and the block's size, then each run is rendered
// and copied to its place. The lock is released between them, and the second pass sets the fonts
// up again.
SurfacePtr TextCache::Draw(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                           Align align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 512);
    wrapWidth = std::max(0, wrapWidth);
    Laid laid = Layout(text, pixelSize, bold, wrapWidth);
    // Text made only of line feeds has height but no width, and so gives no block.
    if (laid.faces.empty() || laid.size.w <= 0 || laid.size.h <= 0) return nullptr;
    SurfacePtr block(
        SDL_CreateRGBSurfaceWithFormat(0, laid.size.w, laid.size.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) return nullptr;
    // The lines of a block in a right-to-left language start at its right
    // edge.
    if (align == Align::Left && Language::Current().rtl) align = Align::Right;
    // Transparent white, not black, so that filtering at the letters' edges does not mix in a dark
    // colour.
    SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    std::lock_guard lock(TtfLock());
    int y = 0;
    for (const auto& ll : laid.lines) {
        const std::u32string& s = laid.paragraphs[ll.paragraph];
        // For a block 100 wide and a line of 60, x starts at 0, 20 or 40.
        int x = align == Align::Left     ? 0
                : align == Align::Center ? (laid.size.w - ll.line.w) / 2
                                         : laid.size.w - ll.line.w;
        for (const Run& r : ll.line.runs) {
            TTF_Font* font = laid.faces[static_cast<std::size_t>(r.font)].font;
            const bool odd = r.level % 2 == 1;
            // The layout left each font set for the last run it measured, so direction and script
            // are set again before rendering.
            TTF_SetFontDirection(font, odd ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
            const char* script = ScriptOf(s, r.from, r.to);
            TTF_SetFontScriptName(font, script ? script : (odd ? "Arab" : "Latn"));
            std::string piece = Utf32ToUtf8(s.substr(r.from, r.to - r.from));
            int w = 0, h = 0;
            TTF_SizeUTF8(font, piece.c_str(), &w, &h);
            SurfacePtr part(
                TTF_RenderUTF8_Blended(font, piece.c_str(), SDL_Color{255, 255, 255, 255}));
            if (part) {
                // Copies pixels with their alpha unchanged instead of blending them, so the
                // block's alpha is the letters' coverage.
                SDL_SetSurfaceBlendMode(part.get(), SDL_BLENDMODE_NONE);
                // Puts every face on one baseline: with a line ascent of 24, a font whose ascent
                // is 20 starts 4 pixels lower.
                SDL_Rect to{x, y + laid.ascent - TTF_FontAscent(font), part->w, part->h};
                SDL_BlitSurface(part.get(), nullptr, block.get(), &to);
            }
            // Advances by the measured width, the same figure that made up the line's width, even
            // if the run could not be rendered.
            x += w;
        }
        y += laid.height;
    }
    return block;
}

// Looks the block up by everything that shapes it, and on a miss draws, rings, measures the ink
// and uploads. The texture stays owned by the cache, so the pointer should not be kept past the
// entry's eviction.
TextCache::Rendered TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                   Align align, int outline) {
    if (text.empty() || pixelSize <= 0 || !renderer_) return {};
    pixelSize = std::min(pixelSize, 512);
    wrapWidth = std::max(0, wrapWidth);
    outline = std::clamp(outline, 0, 16);
    Key key{text,   pixelSize, bold, wrapWidth, static_cast<int>(align), Language::Generation(),
            outline};
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        // The entry is stored even when nothing could be drawn, so a failing text is not laid out
        // again on each call while its entry lasts.
        Entry e;
        SurfacePtr block = Draw(text, pixelSize, bold, wrapWidth, align);
        if (block && outline > 0) Outline(block, outline);
        if (block) {
            // Where the letters are: the block's line boxes hold room above
            // and below them.
            if (SDL_LockSurface(block.get()) == 0) {
                // Starts inside out, with the low bounds at the far edge and the high ones at 0,
                // so the first lit pixel sets all four and a blank block leaves x1 at 0.
                int x0 = block->w, y0 = block->h, x1 = 0, y1 = 0;
                for (int py = 0; py < block->h; ++py) {
                    const auto* row = reinterpret_cast<const Uint32*>(
                        static_cast<const Uint8*>(block->pixels) + py * block->pitch);
                    for (int px = 0; px < block->w; ++px)
                        if (row[px] >> 24) {
                            x0 = std::min(x0, px);
                            x1 = std::max(x1, px + 1);
                            y0 = std::min(y0, py);
                            y1 = std::max(y1, py + 1);
                        }
                }
                SDL_UnlockSurface(block.get());
                if (x1 > x0) {
                    e.inkX0 = x0;
                    e.inkY0 = y0;
                    e.inkX1 = x1;
                    e.inkY1 = y1;
                }
            }
            e.texture.reset(SDL_CreateTextureFromSurface(renderer_, block.get()));
            // Taken after the ring was added, so an outline of 2 makes both figures 4 larger than
            // the letters' block.
            e.w = block->w;
            e.h = block->h;
            if (e.texture) SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
        }
        it = textures_.emplace(std::move(key), std::move(e)).first;
    }
    // Marks hits and new entries alike with the frame number last given to EndFrame, which is what
    // eviction goes by.
    it->second.lastUsed = frame_;
    const Entry& e = it->second;
    return {e.texture.get(), e.w, e.h, e.inkX0, e.inkY0, e.inkX1, e.inkY1};
}

void TextCache::EndFrame(std::uint64_t frame, std::uint64_t keepFrames) {
    // Stored for the lookups that follow. Only textures are evicted here; fonts and chains stay
    // until the cache is destroyed.
    frame_ = frame;
    EvictUnused(textures_, frame, keepFrames);
}

}  // namespace eng
