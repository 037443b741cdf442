// Lines as the text cache draws them in the languages whose letters need
// shaping or other fonts: an Arabic line with digits against the same line
// shaped by HarfBuzz and drawn by FreeType directly (right to left, digits
// left to right, letters joined), and Japanese and Korean lines with a glyph
// for every character.
#include "engine/render/text_cache.h"

#if PLONK_HAVE_HB_FT

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "engine/text/language.h"
#include "engine/text/unicode.h"

namespace {

using eng::TextCache;

// Where letters are: a pixel with more than a third of full cover.
struct Mask {
    int w = 0, h = 0;
    std::vector<std::uint8_t> on;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x]; }
};

Mask FromSurface(SDL_Surface* s) {
    Mask m{s->w, s->h, std::vector<std::uint8_t>(static_cast<std::size_t>(s->w * s->h))};
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            m.on[static_cast<std::size_t>(y * s->w + x)] = (row[x] >> 24) > 85;
    }
    SDL_UnlockSurface(s);
    return m;
}

// The share of each mask's lit pixels that have a lit pixel of the other
// within one pixel, once both are moved to their ink's top left corner: the
// smaller of the two shares.
double Agreement(const Mask& a, const Mask& b) {
    auto corner = [](const Mask& m) {
        int x0 = m.w, y0 = m.h;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x)
                if (m.At(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y);
        return std::pair{x0, y0};
    };
    auto [ax, ay] = corner(a);
    auto [bx, by] = corner(b);
    auto share = [](const Mask& from, int fx, int fy, const Mask& to, int tx, int ty) {
        int lit = 0, met = 0;
        for (int y = 0; y < from.h; ++y)
            for (int x = 0; x < from.w; ++x) {
                if (!from.At(x, y)) continue;
                ++lit;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = to.At(x - fx + tx + dx, y - fy + ty + dy);
                met += near;
            }
        return lit ? static_cast<double>(met) / lit : 0.0;
    };
    return std::min(share(a, ax, ay, b, bx, by), share(b, bx, by, a, ax, ay));
}

// A line drawn from HarfBuzz's glyphs and positions with FreeType: the runs
// in the order they stand from left to right, each shaped in its direction.
struct Piece {
    std::string text;
    hb_direction_t dir;
    hb_script_t script;
};

Mask Reference(const std::string& fontPath, int px, const std::vector<Piece>& pieces) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, fontPath.c_str(), 0, &face), 0) << fontPath;
    FT_Set_Char_Size(face, 0, px * 64, 0, 0);
    hb_font_t* font = hb_ft_font_create_referenced(face);
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    Mask m{px * 20, px * 3, std::vector<std::uint8_t>(static_cast<std::size_t>(px * 20 * px * 3))};
    long pen = 0;  // 26.6
    for (const Piece& p : pieces) {
        hb_buffer_t* buf = hb_buffer_create();
        hb_buffer_add_utf8(buf, p.text.c_str(), -1, 0, -1);
        hb_buffer_set_direction(buf, p.dir);
        hb_buffer_set_script(buf, p.script);
        hb_shape(font, buf, nullptr, 0);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        for (unsigned i = 0; i < n; ++i) {
            if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_DEFAULT) == 0 &&
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = face->glyph->bitmap;
                const int x0 =
                    static_cast<int>((pen + pos[i].x_offset) >> 6) + face->glyph->bitmap_left;
                const int y0 =
                    ascent - face->glyph->bitmap_top - static_cast<int>(pos[i].y_offset >> 6);
                for (unsigned y = 0; y < bm.rows; ++y)
                    for (unsigned x = 0; x < bm.width; ++x) {
                        const int mx = x0 + static_cast<int>(x), my = y0 + static_cast<int>(y);
                        if (mx >= 0 && my >= 0 && mx < m.w && my < m.h &&
                            bm.buffer[y * bm.pitch + x] > 85)
                            m.on[static_cast<std::size_t>(my * m.w + mx)] = 1;
                    }
            }
            pen += pos[i].x_advance;
        }
        hb_buffer_destroy(buf);
    }
    hb_font_destroy(font);
    FT_Done_FreeType(lib);
    return m;
}

class Shaping : public testing::Test {
  protected:
    void SetUp() override {
        eng::Log::SetEcho(false);
        eng::Log::Clear();
        eng::SetAssetRoot(std::string(PLONK_SOURCE_DIR) + "/assets");
        eng::Prefs::DeleteAll();
    }
    void TearDown() override {
        eng::Prefs::DeleteAll();
        eng::Log::SetEcho(true);
    }
    TextCache cache_{nullptr};
};

constexpr int kPx = 40;

TEST_F(Shaping, AnArabicLineWithDigitsReadsFromTheRightWithItsNumberInOrderAndJoined) {
    ASSERT_TRUE(eng::Language::Set("ar"));
    const auto faces = cache_.Faces(false, kPx);
    ASSERT_FALSE(faces.empty());
    ASSERT_NE(faces[0].path.find("Arabic"), std::string::npos) << faces[0].path;
    struct Case {
        std::string line;          // as written: the logical order
        std::string word, number;  // its Arabic and its number
    } cases[] = {
        {"المرحلة 12", "المرحلة ", "12"},
        {"نقاطك: 42", "نقاطك: ", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        eng::SurfacePtr drawn = cache_.Draw(c.line, kPx, false, 0, TextCache::Align::Left);
        ASSERT_TRUE(drawn);
        const Mask ours = FromSurface(drawn.get());
        // Right to left: the number stands left of the word, its digits in
        // their own order; the word's letters joined by HarfBuzz.
        const Piece number{c.number, HB_DIRECTION_LTR, HB_SCRIPT_COMMON};
        const Piece word{c.word, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC};
        const double right = Agreement(ours, Reference(faces[0].path, kPx, {number, word}));
        EXPECT_GT(right, 0.97);
        // What a line drawn wrong would look like, each far from ours.
        std::string reversed(c.number.rbegin(), c.number.rend());
        std::vector<Piece> apart = {number};
        for (char32_t ch : eng::Utf8ToUtf32(c.word))
            apart.insert(apart.begin() + 1, {eng::Utf32ToUtf8(std::u32string(1, ch)),
                                             HB_DIRECTION_RTL, HB_SCRIPT_ARABIC});
        const struct {
            const char* what;
            std::vector<Piece> pieces;
        } wrong[] = {
            {"the number on the right", {word, number}},
            {"the digits backwards", {{reversed, HB_DIRECTION_LTR, HB_SCRIPT_COMMON}, word}},
            {"the letters unjoined", apart},
            {"the whole line left to right", {{c.line, HB_DIRECTION_LTR, HB_SCRIPT_ARABIC}}},
        };
        for (const auto& w : wrong)
            EXPECT_LT(Agreement(ours, Reference(faces[0].path, kPx, w.pieces)), right - 0.05)
                << w.what;
    }
    EXPECT_FALSE(eng::Log::Contains("no font has a glyph"));
}

TEST_F(Shaping, JapaneseAndKoreanLinesHaveAGlyphForEveryCharacter) {
    struct Case {
        const char* code;
        std::string line;
    } cases[] = {
        {"ja", "光るココナッツを撃って次のレベルへ進もう：スコア：42、「保存」"},
        {"ko", "빛나는 코코넛을 맞혀 다음 레벨로 가세요: 내 점수 42"},
        {"zh_CN", "击中发光的椰子进入下一关，最高分：42！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(eng::Language::Set(c.code));
        for (bool bold : {false, true}) {
            const auto faces = cache_.Faces(bold, 24);
            ASSERT_FALSE(faces.empty());
            EXPECT_NE(faces[0].path.find("CJK"), std::string::npos) << faces[0].path;
            for (char32_t ch : eng::Utf8ToUtf32(c.line))
                EXPECT_TRUE(TTF_GlyphIsProvided32(faces[0].font, ch))
                    << "U+" << std::hex << static_cast<unsigned>(ch) << " in " << faces[0].path;
            eng::SurfacePtr drawn = cache_.Draw(c.line, 24, bold, 0, TextCache::Align::Left);
            ASSERT_TRUE(drawn);
        }
    }
    EXPECT_FALSE(eng::Log::Contains("no font has a glyph"));
    // A character no font has is named once, not drawn as a box unseen.
    ASSERT_TRUE(eng::Language::Set("ja"));
    cache_.Draw("\xF0\x93\x80\x80", 24, false, 0, TextCache::Align::Left);  // U+13000
    EXPECT_TRUE(eng::Log::Contains("no font has a glyph for U+13000"));
}

TEST_F(Shaping, JapaneseBreaksBetweenCharactersButNotBeforeAClosingMark) {
    ASSERT_TRUE(eng::Language::Set("ja"));
    const std::string line = "光るココナッツを撃って次のレベルへ進もう。";
    const TextCache::Size one = cache_.Measure(line, 24, false, 0);
    ASSERT_EQ(one.lines, 1);
    const TextCache::Size wrapped = cache_.Measure(line, 24, false, one.w / 2);
    EXPECT_GE(wrapped.lines, 2) << "a line with no spaces still wraps";
    EXPECT_LE(wrapped.w, one.w / 2);
    EXPECT_FALSE(wrapped.brokeWord);
    // Room for all but the closing "。": the line breaks before the last
    // character instead, which keeps it company.
    const int most = cache_.Measure("光るココナッツを撃って次のレベルへ進もう", 24, false, 0).w;
    const TextCache::Size s = cache_.Measure(line, 24, false, most);
    EXPECT_EQ(s.lines, 2);
    EXPECT_LT(s.w, most) << "the first line ends one character early";
}

}  // namespace

#endif  // PLONK_HAVE_HB_FT
