/*
 * Renders strings to textures and keeps them by text, size, weight, wrap width and alignment. Get
 * looks there first; on a miss it takes a font from Font, renders a surface under the process-wide
 * lock and uploads it to the renderer. Failures are stored too, as null fonts and entries without
 * a texture, so they are not retried on each call. The renderer must outlive the cache, whose
 * destructor destroys the textures.
 */
#include "engine/render/text_cache.h"
#include "engine/render/cache_eviction.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/core/log.h"
#include "engine/core/services.h"

namespace eng {

namespace {
// SDL_ttf shares one FreeType library between every font of the process, and
// FreeType's library is not safe to use from two threads at once (the
// verifier draws its contact sheet on several): every call into SDL_ttf holds
// this lock.
std::mutex& TtfLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// The font folder, and the fonts that would not open (warned of once).
struct store::Fonts {
    // Read when the store is made, not on each lookup; a variable set to nothing counts as unset.
    std::string dir = [] {
        const char* env = std::getenv("PLONK_FONT_DIR");
        return std::string(env && *env ? env : "/usr/share/fonts/truetype/dejavu");
    }();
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
// Fonts a cache has already opened stay in use, since Font looks them up by weight and size, not
// by folder.
void TextCache::SetFontDir(std::string dir) {
    FontDirRef() = std::move(dir);
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    std::lock_guard lock(TtfLock());
    ttfReady_ = TTF_Init() == 0;  // counted: every successful init is paired with a quit
    if (!ttfReady_) Log::Warn("RENDER", std::string("SDL_ttf: cannot start: ") + TTF_GetError());
}

TextCache::~TextCache() {
    textures_.clear();
    std::lock_guard lock(TtfLock());
    // Fonts must be closed before TTF_Quit, which can shut down the library they belong to.
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TextCache::Font(bool bold, int size) {
    auto key = std::make_pair(bold, size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    std::string path = FontDir() + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* font = nullptr;
    if (ttfReady_) {
        // Held just for the opening: the mutex is not recursive, so Get must call Font before
        // taking the lock itself.
        std::lock_guard lock(TtfLock());
        font = TTF_OpenFont(path.c_str(), size);
    }
    if (!font) {
        if (Services::Current().fonts().warned.insert(path).second)
            Log::Warn("RENDER", path + ": cannot open font (" + TTF_GetError() + ")");
    }
    fonts_.emplace(key, font);
    return font;
}

TextCache::Rendered TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                   Align align) {
    if (text.empty() || pixelSize <= 0 || !renderer_) return {};
    // Clamped before the key is built, so sizes 600 and 512 share one texture.
    pixelSize = std::min(pixelSize, 512);
    wrapWidth = std::max(0, wrapWidth);
    Key key{text, pixelSize, bold, wrapWidth, static_cast<int>(align)};
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        Entry e;
        if (TTF_Font* font = Font(bold, pixelSize)) {
            std::unique_lock lock(TtfLock());
            // Alignment is state of the font, which texts of different alignments share, so it is
            // set in the same hold of the lock as the render.
            TTF_SetFontWrappedAlign(font, align == Align::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                          : align == Align::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                   : TTF_WRAPPED_ALIGN_RIGHT);
            SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(
                font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth)));
            lock.unlock();
            if (s) {
                e.texture.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
                e.w = s->w;
                e.h = s->h;
                if (e.texture) SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
            }
        }
        it = textures_.emplace(std::move(key), std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return {it->second.texture.get(), it->second.w, it->second.h};
}

void TextCache::EndFrame(std::uint64_t frame, std::uint64_t keepFrames) {
    // Later Get calls stamp entries with this number. Only textures age out; fonts stay open until
    // the destructor.
    frame_ = frame;
    EvictUnused(textures_, frame, keepFrames);
}

}  // namespace eng
