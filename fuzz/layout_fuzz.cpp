// The workshop's level file reader, on any bytes.
//
// Properties beyond not crashing:
// - a refused file says why;
// - what is read stands well (within the field, nothing overlapping, within
//   the limits), and written again it reads back as itself, and its share
//   code decodes to it;
// - it makes a level template with one pot panel child per pot.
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
    auto layout = ws::ParseLayoutText(text, &why);
    if (!layout) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(!ws::LayoutProblem(*layout));
    auto again = ws::ParseLayoutText(ws::LayoutToJson(*layout).dump(), &why);
    FUZZ_CHECK(again && *again == *layout);
    auto decoded = ws::DecodeLevel(ws::EncodeLevel(*layout), &why);
    FUZZ_CHECK(decoded && *decoded == *layout);
    auto tree = ws::LevelTemplate(*layout, "Fuzz");
    FUZZ_CHECK(static_cast<int>(tree["children"][0]["children"].size()) == layout->pots());
    return 0;
}
