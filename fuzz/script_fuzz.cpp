// The script parser, on any bytes as a script file.
//
// Properties beyond not crashing:
// - an error names a line of the file and stays readable: no control
//   characters, a bounded length, however long or binary the line;
// - what is parsed reads back: the lines as kept in the commands parse
//   again to the same commands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/script.h"
#include "fuzz/fuzz_support.h"

namespace {

bool Readable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool SameCommand(const app::Command& a, const app::Command& b) {
    return a.kind == b.kind && a.seconds == b.seconds && a.count == b.count &&
           a.point.x == b.point.x && a.point.y == b.point.y && a.type == b.type &&
           a.member == b.member && a.path == b.path && a.key == b.key && a.word == b.word &&
           a.arg == b.arg && a.hasArg == b.hasArg && a.op == b.op && a.value.text == b.value.text &&
           a.value.kind == b.value.kind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto r = app::ParseScript(text, "fuzz.txt");
    FUZZ_CHECK(r.script.has_value() != r.error.has_value());
    if (r.error) {
        const auto& e = *r.error;
        FUZZ_CHECK(e.line >= 1);
        FUZZ_CHECK(e.message.rfind("fuzz.txt:" + std::to_string(e.line) + ": ", 0) == 0);
        FUZZ_CHECK(Readable(e.message));
        FUZZ_CHECK(e.message.size() < 400);
        return 0;
    }
    // Lines kept whole (short, no control characters) parse back the same.
    std::string again;
    std::vector<app::Command> kept;
    for (const auto& c : r.script->commands) {
        FUZZ_CHECK(Readable(c.source));
        FUZZ_CHECK(c.seconds >= 0 && c.seconds <= app::kMaxWaitSeconds);
        FUZZ_CHECK(c.count >= 0 && c.count <= app::kMaxFrames);
        if (c.source.find("... (") != std::string::npos ||
            c.source.find("\\x") != std::string::npos)
            continue;
        again += c.source + "\n";
        kept.push_back(c);
    }
    auto r2 = app::ParseScript(again, "again.txt");
    FUZZ_CHECK(r2.script.has_value());
    FUZZ_CHECK(r2.script->commands.size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        FUZZ_CHECK(SameCommand(kept[i], r2.script->commands[i]));
    return 0;
}
