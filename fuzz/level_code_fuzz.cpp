// The share code decoder, on any text.
//
// Properties beyond not crashing:
// - what decodes encodes back to the very same code (a code has one form);
// - what decodes holds no more than the limits (pieces, pots are checked
//   where the pieces stand, balls here);
// - a decoded layout written as a level file reads back as itself when it
//   stands well.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "game/workshop/layout.h"
#include "game/workshop/share_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ws = game::workshop;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto layout = ws::DecodeLevel(text, &why);
    if (!layout) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(ws::EncodeLevel(*layout) == text);
    FUZZ_CHECK(layout->balls >= ws::kMinBalls && layout->balls <= ws::kMaxBalls);
    FUZZ_CHECK(layout->pieces.size() <= static_cast<std::size_t>(ws::kMaxPieces));
    if (!ws::LayoutProblem(*layout)) {
        auto back = ws::ParseLayoutText(ws::LayoutToJson(*layout).dump(), &why);
        FUZZ_CHECK(back && *back == *layout);
    }
    return 0;
}
