// plonk_icon: rasterises an SVG into a square PNG, for the icon sizes an
// install puts in the hicolor theme.
//
//   plonk_icon ICON.svg SIZE OUT.png
#include <charconv>
#include <cstdio>
#include <string_view>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: plonk_icon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    int size = 0;
    std::string_view s = argv[2];
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), size);
    if (ec != std::errc() || end != s.data() + s.size() || size < 8 || size > 4096) {
        std::fprintf(stderr, "plonk_icon: SIZE must be a whole number from 8 to 4096\n");
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* icon = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    if (!icon) {
        std::fprintf(stderr, "plonk_icon: %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    int status = IMG_SavePNG(icon, argv[3]) == 0 ? 0 : 1;
    if (status) std::fprintf(stderr, "plonk_icon: %s: %s\n", argv[3], IMG_GetError());
    SDL_FreeSurface(icon);
    return status;
}
