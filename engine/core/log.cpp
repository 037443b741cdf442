#include "engine/core/log.h"

#include <cstdio>
#include <string>

namespace eng {
namespace {
struct LogState {
    std::vector<std::string> lines;
    bool echo = true;
};
LogState& State() {
    thread_local LogState s;
    return s;
}
}  // namespace

void Log::Write(std::string_view line) {
    auto& s = State();
    s.lines.emplace_back(line);
    if (s.echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Log::Warn(std::string_view tag, std::string_view message) {
    std::string line;
    line.reserve(tag.size() + message.size() + 2);
    line.append(tag).append(": ").append(message);
    Write(line);
}

const std::vector<std::string>& Log::Lines() {
    return State().lines;
}

bool Log::Contains(std::string_view text) {
    for (auto& l : State().lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void Log::Clear() {
    State().lines.clear();
}
void Log::SetEcho(bool echo) {
    State().echo = echo;
}

}  // namespace eng
