/*
 * Packs a layout into bits, adds a checksum and spells the result in five-bit letters, and reads
 * such text back. EncodeLevel fills a BitWriter and hands the bytes to SealCode; DecodeLevel
 * undoes the steps in reverse, checking the prefix, version, letters, length and checksum before
 * BitReader takes the fields apart. Both sides walk the fields in the same order and with the same
 * widths, so a change to one must be made in the other.
 */
#include "game/workshop/share_code.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace game::workshop {
namespace {

constexpr std::string_view kAlphabet = kCodeAlphabet;
// These widths are the format itself: changing one makes existing codes unreadable. Each must hold
// its field's largest offset; five bits, for example, reach 31.
constexpr int kBallBits = 5, kCountBits = 6, kKindBits = 3, kXBits = 9, kYBits = 8, kWBits = 9,
              kHBits = 8, kTurnBits = 5;

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // The bracket (0u - bit) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

class BitWriter {
  public:
    void Put(unsigned value, int bits) {
        // Bits go in from the highest down, each byte filled from its top bit. Putting 5 in three
        // bits into an empty writer gives the byte 10100000.
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1u) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    int used_ = 0;
};

class BitReader {
  public:
    // Only a reference is kept, so the bytes must outlive the reader and stay unchanged while it
    // reads.
    explicit BitReader(const std::vector<std::uint8_t>& b) : bytes_(b) {}
    bool Get(int bits, unsigned& out) {
        out = 0;
        for (int i = 0; i < bits; ++i, ++pos_) {
            // Running out part way returns false with `out` half filled; callers must test the
            // result before they use the value.
            if (pos_ >= bytes_.size() * 8) return false;
            out = (out << 1) | ((bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1u);
        }
        return true;
    }
    // True when what is left is the zero padding of the last byte.
    bool AtPaddedEnd() const {
        // A whole spare byte is refused even when it is zero, or one layout could be written in
        // several ways.
        if (bytes_.size() * 8 - pos_ >= 8) return false;
        for (std::size_t p = pos_; p < bytes_.size() * 8; ++p)
            if ((bytes_[p / 8] >> (7 - p % 8)) & 1u) return false;
        return true;
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

unsigned Clamp(int v, int lo, int hi) {
    // Gives the distance from `lo`, not the value, so that fields with a negative lower bound fit
    // in unsigned bits. With bounds -10 and 10, a value of -3 is stored as 7, and 25 is held to
    // 20.
    return static_cast<unsigned>(v < lo ? 0 : v > hi ? hi - lo : v - lo);
}

}  // namespace

std::string EncodeLevel(const Layout& l) {
    BitWriter w;
    w.Put(Clamp(l.balls, kMinBalls, kMaxBalls), kBallBits);
    // Pieces beyond the limit are left out, and the count is written to match, so the stream stays
    // readable.
    std::size_t n = std::min<std::size_t>(l.pieces.size(), kMaxPieces);
    w.Put(static_cast<unsigned>(n), kCountBits);
    for (std::size_t i = 0; i < n; ++i) {
        const Piece& p = l.pieces[i];
        const KindInfo& k = Info(p.kind);
        w.Put(static_cast<unsigned>(p.kind), kKindBits);
        w.Put(Clamp(p.x, kFieldLeft, kFieldRight), kXBits);
        w.Put(Clamp(p.y, kFieldBottom, kFieldTop), kYBits);
        // Which fields follow depends on the kind, so the kind has to come first in the stream.
        // Sizes are measured from 0 here, not from the minimum; the decoder refuses those below
        // it.
        if (k.sized) {
            w.Put(Clamp(p.w, 0, k.maxW), kWBits);
            w.Put(Clamp(p.h, 0, k.maxH), kHBits);
        }
        if (k.turns) w.Put(Clamp(p.turn, 0, kTurnSteps - 1), kTurnBits);
        if (p.kind == PieceKind::Brick) w.Put(p.left ? 1 : 0, 1);
    }
    return SealCode(std::string(kCodePrefix) + std::to_string(kCodeVersion) + "-",
                    std::move(w.bytes()));
}

std::string SealCode(std::string head, std::vector<std::uint8_t> bytes) {
    std::uint32_t crc = Crc32(bytes);
    // The checksum is appended highest byte first, the order in which DecodeLevel puts it together
    // again.
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<std::uint8_t>(crc >> s));
    std::string out = std::move(head);
    unsigned acc = 0;
    int bits = 0;
    for (std::uint8_t b : bytes) {
        acc = (acc << 8) | b;
        bits += 8;
        // At most four bits wait from the byte before, so twelve are pending at the most. Older
        // bits left higher up in `acc` are cut off by the mask of 31.
        while (bits >= 5) {
            out += kAlphabet[(acc >> (bits - 5)) & 31u];
            bits -= 5;
        }
    }
    // The remaining bits are moved to the top of a last letter and filled up with zeros. Six bytes
    // make 48 bits: nine letters, then three bits and two zeros in a tenth.
    if (bits > 0) out += kAlphabet[(acc << (5 - bits)) & 31u];
    return out;
}

std::optional<Layout> DecodeLevel(std::string_view code, std::string* why) {
    auto fail = [&](std::string w) -> std::optional<Layout> {
        if (why) *why = std::move(w);
        return std::nullopt;
    };
    if (code.empty()) return fail("the code is empty");
    if (code.size() > kMaxCodeLength)
        return fail("the code is too long (" + std::to_string(code.size()) +
                    " characters; a level's code has at most 600)");
    if (!code.starts_with(kCodePrefix))
        return fail("this is not a level code (a level code begins with PLK)");
    std::size_t dash = code.find('-');
    std::string_view version =
        code.substr(kCodePrefix.size(), dash == std::string_view::npos ? std::string_view::npos
                                                                       : dash - kCodePrefix.size());
    // One to four digits without a leading zero: this gives each version a single spelling and
    // keeps std::stoi below within range.
    if (dash == std::string_view::npos || version.empty() || version.size() > 4 ||
        version.find_first_not_of("0123456789") != std::string_view::npos ||
        (version.size() > 1 && version[0] == '0'))
        return fail("this is not a level code (PLK must be followed by its version and '-')");
    if (std::stoi(std::string(version)) != kCodeVersion)
        return fail(
            "the code was made by a " +
            std::string(std::stoi(std::string(version)) > kCodeVersion ? "newer" : "different") +
            " version of the game (code version " + std::string(version) +
            "; this game reads version 1)");
    std::string_view body = code.substr(dash + 1);
    std::vector<std::uint8_t> bytes;
    unsigned acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        std::size_t v = kAlphabet.find(body[i]);
        if (v == std::string_view::npos) {
            unsigned char c = static_cast<unsigned char>(body[i]);
            std::string shown =
                c >= 0x21 && c < 0x7f ? std::string(1, body[i]) : "a control or non-ASCII byte";
            // The place counts from 1 over the whole code: in "PLK1-" the dash has index 4, so the
            // first letter after it is place 6.
            return fail("the code has a character that no code holds: " + shown + " at place " +
                        std::to_string(dash + 2 + i));
        }
        // No more than 12 bits are ever pending, so keeping 16 loses nothing still needed.
        acc = ((acc << 5) | static_cast<unsigned>(v)) & 0xFFFFu;
        bits += 5;
        if (bits >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(acc >> (bits - 8)));
            bits -= 8;
        }
    }
    // The last character carries only padding bits beyond the last byte,
    // and they are zero; a character more would be a byte short. The
    // shortest code, a level with no pieces, holds the balls and the count
    // (two bytes) and the checksum.
    constexpr std::size_t kShortest = (kBallBits + kCountBits + 7) / 8 + 4;
    if (bits >= 5 || (acc & ((1u << bits) - 1u)) != 0 || bytes.size() < kShortest)
        return fail("the code is damaged or cut short (it has a wrong length)");
    std::uint32_t crc = 0;
    // The last four bytes are the checksum. They are read and cut off before Crc32 runs, since it
    // was taken over the layout's bytes alone.
    for (std::size_t i = bytes.size() - 4; i < bytes.size(); ++i) crc = (crc << 8) | bytes[i];
    bytes.resize(bytes.size() - 4);
    if (Crc32(bytes) != crc)
        return fail("the code is damaged or cut short (its checksum does not match)");

    BitReader r(bytes);
    Layout l;
    unsigned v = 0, count = 0;
    const std::string damaged = "the code is damaged: ";
    // A matching checksum only shows that the bytes arrived as sealed. SealCode can seal arbitrary
    // bytes, so each field is still held to its range.
    if (!r.Get(kBallBits, v) || v > static_cast<unsigned>(kMaxBalls - kMinBalls))
        return fail(damaged + "its number of balls is out of range");
    l.balls = static_cast<int>(v) + kMinBalls;
    if (!r.Get(kCountBits, count) || count > static_cast<unsigned>(kMaxPieces))
        return fail(damaged + "it holds more than 40 pieces");
    for (unsigned i = 0; i < count; ++i) {
        std::string at = damaged + "piece " + std::to_string(i + 1) + " ";
        Piece p;
        // Tested before the cast, so that Info is asked only about a real kind.
        if (!r.Get(kKindBits, v) || v >= static_cast<unsigned>(kPieceKinds))
            return fail(at + "is of no known kind");
        p.kind = static_cast<PieceKind>(v);
        const KindInfo& k = Info(p.kind);
        if (!r.Get(kXBits, v) || v > static_cast<unsigned>(kFieldRight - kFieldLeft))
            return fail(at + "lies outside the field");
        p.x = static_cast<int>(v) + kFieldLeft;
        if (!r.Get(kYBits, v) || v > static_cast<unsigned>(kFieldTop - kFieldBottom))
            return fail(at + "lies outside the field");
        p.y = static_cast<int>(v) + kFieldBottom;
        if (k.sized) {
            unsigned w = 0, h = 0;
            if (!r.Get(kWBits, w) || !r.Get(kHBits, h) || w < static_cast<unsigned>(k.minW) ||
                w > static_cast<unsigned>(k.maxW) || h < static_cast<unsigned>(k.minH) ||
                h > static_cast<unsigned>(k.maxH))
                return fail(at + "has a size no " + k.name + " has");
            p.w = static_cast<int>(w);
            p.h = static_cast<int>(h);
        }
        if (k.turns) {
            if (!r.Get(kTurnBits, v) || v >= static_cast<unsigned>(kTurnSteps))
                return fail(at + "is turned beyond a whole turn");
            p.turn = static_cast<int>(v);
        }
        if (p.kind == PieceKind::Brick) {
            if (!r.Get(1, v)) return fail(at + "is cut short");
            p.left = v != 0;
        }
        l.pieces.push_back(p);
    }
    if (!r.AtPaddedEnd()) return fail(damaged + "it has bytes beyond its last piece");
    return l;
}

// For example, "plk1-ab cd-ef" becomes "PLK1-ABCDEF".
std::string NormaliseCode(std::string_view pasted) {
    std::string out;
    bool dashed = false;  // the dash after the version; later ones only group the characters
    for (char c : pasted) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '-') {
            if (dashed) continue;
            dashed = true;
        }
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

}  // namespace game::workshop
