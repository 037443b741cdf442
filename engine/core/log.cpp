#include "engine/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace eng {
namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct LogState {
    std::vector<std::string> lines;
    bool echo = true;
    bool verbose = false;
    std::unique_ptr<std::FILE, FileCloser> file;
};
LogState& State() {
    thread_local LogState s;
    return s;
}

void Emit(std::string_view line, bool warning) {
    auto& s = State();
    s.lines.emplace_back(line);
    const int n = static_cast<int>(line.size());
    if (s.echo && (warning || s.verbose)) std::fprintf(stderr, "%.*s\n", n, line.data());
    if (s.file) {
        std::fprintf(s.file.get(), "%.*s\n", n, line.data());
        std::fflush(s.file.get());
    }
}
}  // namespace

void Log::Write(std::string_view line) {
    Emit(line, false);
}

void Log::Warn(std::string_view tag, std::string_view message) {
    std::string line;
    line.reserve(tag.size() + message.size() + 2);
    line.append(tag).append(": ").append(message);
    Emit(line, true);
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
void Log::SetVerbose(bool verbose) {
    State().verbose = verbose;
}

bool Log::OpenFile(const std::string& path, std::string* why) {
    namespace fs = std::filesystem;
    CloseFile();
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (fs::exists(p, ec)) fs::rename(p, fs::path(path + ".1"), ec);
    State().file.reset(std::fopen(path.c_str(), "w"));
    if (!State().file) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    return true;
}

void Log::CloseFile() {
    State().file.reset();
}

}  // namespace eng
