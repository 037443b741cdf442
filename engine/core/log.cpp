/*
 * Turns each message into one escaped line, stores it in the current services' log state, then
 * copies it to stderr and the open file as the settings allow. Write and Warn both pass through
 * Emit, so they share escaping and storage. The echo and verbose switches affect stderr alone, and
 * lines logged before OpenFile are not copied into the file.
 */
#include "engine/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/services.h"
#include "engine/core/system.h"

namespace eng {
namespace {
// Lets unique_ptr close the stream; it is not called for a null pointer, so a log without a file
// needs no check.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

struct store::Log {
    std::vector<std::string> lines;
    bool echo = true;
    bool verbose = false;
    std::unique_ptr<std::FILE, FileCloser> file;
};
store::Log& Services::log() {
    return Made(thread_->log);
}

namespace {
store::Log& State() {
    return Services::Current().log();
}

void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            // Two hex digits, high half first: for 0x1b, c >> 4 is 1 and c & 15 is 11, giving
            // "\x1b".
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
    }
}

// Bytes from 0x80 up do not count, so UTF-8 text passes through unescaped.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// `text` with its control characters shown as escapes.
void AppendEscaped(std::string& out, std::string_view text) {
    for (unsigned char c : text) {
        if (IsControl(c))
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
}

void Emit(std::string_view text, bool warning) {
    auto& s = State();
    std::string& line = s.lines.emplace_back();
    line.reserve(text.size());
    AppendEscaped(line, text);
    const int n = static_cast<int>(line.size());
    if (s.echo && (warning || s.verbose)) std::fprintf(stderr, "%.*s\n", n, line.data());
    if (s.file) {
        std::fprintf(s.file.get(), "%.*s\n", n, line.data());
        // Flushed per line, so earlier lines are not lost in the stream's buffer if the program
        // crashes.
        std::fflush(s.file.get());
    }
}
}  // namespace

std::string Log::Quote(std::string_view text, std::size_t max) {
    std::string out;
    // The cut comes before escaping, so the result can exceed max: 60 newlines become 120
    // characters.
    AppendEscaped(out, text.substr(0, max));
    if (text.size() > max) out += "...";
    return out;
}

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

// Searches the escaped form, so a text holding a raw newline never matches.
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
    // Closed before the rename below, so reopening the same path moves a finished file.
    CloseFile();
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // The rename moves a symbolic link itself, never what it points at.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (fs::is_regular_file(st) || fs::is_symlink(st)) sys::Replace(p, fs::path(path + ".1"));
    // A fresh file of our own, never writing through a link planted in
    // between; binary, so that every line ends the same on every system.
    State().file.reset(sys::CreateNewStream(p));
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
