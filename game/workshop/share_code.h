// A level as a short printable code for passing to a friend in a message:
// "PLK1-" followed by the layout packed into bits, with a CRC-32 of its
// bytes, written in Crockford's base 32 (digits and capitals without I, L,
// O, U, so nothing is misread).
//
// Every field has exactly one way to be written, so a code that decodes
// encodes back to itself: DecodeLevel accepts only that one form (no spare
// bits set, nothing trailing). What a player pastes goes through
// NormaliseCode first (spaces, line breaks and grouping dashes dropped,
// lower case raised).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/workshop/layout.h"

namespace game::workshop {

inline constexpr std::string_view kCodePrefix = "PLK";
inline constexpr int kCodeVersion = 1;
inline constexpr std::size_t kMaxCodeLength = 600;
// The code letters, each carrying five bits.
inline constexpr std::string_view kCodeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

std::string EncodeLevel(const Layout& l);

// `head` followed by `bytes` and their CRC-32 in code letters: the body of
// a code as EncodeLevel writes it (the level-code fuzzer seals its own bytes
// with it, so that mutations reach the decoder past the checksum).
std::string SealCode(std::string head, std::vector<std::uint8_t> bytes);

// The layout, or nothing with `why` saying what is wrong with the code:
// "the code is damaged or cut short (its checksum does not match)".
// Only the code's own rules are checked here; where its pieces stand is
// LayoutProblem's business.
std::optional<Layout> DecodeLevel(std::string_view code, std::string* why);

// Drops white space and every dash but the first (the one after the version:
// the rest only group the characters), and raises lower case; anything else
// is kept for the decoder to refuse.
std::string NormaliseCode(std::string_view pasted);

}  // namespace game::workshop
