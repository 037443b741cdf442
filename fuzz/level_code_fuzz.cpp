// The share code decoder, on any text.
//
// Properties beyond not crashing:
// - what decodes encodes back to the very same code (a code has one form);
// - what decodes holds no more than the limits (pieces, pots are checked
//   where the pieces stand, balls here);
// - a decoded layout written as a level file reads back as itself when it
//   stands well.
//
// A code carries a CRC-32 of its bytes, which a mutation of the text almost
// never keeps right, so the decoder would turn nearly every input away at the
// checksum. The mutator below therefore works on the bytes a code carries
// most of the time and seals them again with their checksum; the rest of the
// time it changes the text as it stands, prefix, version and letters
// included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/workshop/layout.h"
#include "game/workshop/share_code.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::string_view kAlphabet = game::workshop::kCodeAlphabet;

// The bytes of a code's body, its checksum dropped; false when the text has
// no body of code letters to read.
bool Unseal(std::string_view text, std::string& head, std::vector<std::uint8_t>& payload) {
    std::size_t dash = text.find('-');
    head = dash == std::string_view::npos ? "PLK1-" : std::string(text.substr(0, dash + 1));
    std::string_view body = dash == std::string_view::npos ? text : text.substr(dash + 1);
    payload.clear();
    unsigned acc = 0;
    int bits = 0;
    for (char c : body) {
        std::size_t v = kAlphabet.find(c);
        if (v == std::string_view::npos) return false;
        acc = ((acc << 5) | static_cast<unsigned>(v)) & 0xFFFFu;
        bits += 5;
        if (bits >= 8) {
            payload.push_back(static_cast<std::uint8_t>(acc >> (bits - 8)));
            bits -= 8;
        }
    }
    payload.resize(payload.size() >= 4 ? payload.size() - 4 : 0);
    return true;
}

std::size_t Put(const std::string& text, std::uint8_t* data, std::size_t maxSize) {
    std::size_t n = std::min(text.size(), maxSize);
    std::memcpy(data, text.data(), n);
    return n;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    std::string head;
    std::vector<std::uint8_t> payload;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    switch (seed % 8) {
        case 0:  // the text as it stands
            return LLVMFuzzerMutate(data, size, maxSize);
        case 1: {  // the text, then sealed
            size = LLVMFuzzerMutate(data, size, maxSize);
            if (!Unseal({reinterpret_cast<const char*>(data), size}, head, payload)) return size;
            return Put(game::workshop::SealCode(head, payload), data, maxSize);
        }
        default: {  // the bytes the code carries, sealed
            if (!Unseal(text, head, payload)) return LLVMFuzzerMutate(data, size, maxSize);
            // Room for the most a code may hold, and a little beyond it.
            const std::size_t room = game::workshop::kMaxCodeLength * 5 / 8 + 8;
            const std::size_t used = payload.size();
            payload.resize(room);
            payload.resize(LLVMFuzzerMutate(payload.data(), used, room));
            return Put(game::workshop::SealCode(head, payload), data, maxSize);
        }
    }
}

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
