#include "tools/verifier/trial_folder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace verifier {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderPrefix = "plonk_verify.";
constexpr const char* kOldFilePrefix = "plonk_proof.";

// ---- what differs between systems

long long ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long long>(::getpid());
#endif
}

// A new folder `base/prefix` + a random tail that no one else can enter.
// POSIX: mkdtemp, which makes it 0700 in one step. Elsewhere a random name
// made with a call that fails if the name exists.
bool MakeUniqueFolder(const fs::path& base, const std::string& prefix, fs::path& out,
                      std::string& why) {
#ifdef _WIN32
    std::random_device seed;
    std::mt19937_64 gen(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = base / (prefix + std::to_string(gen() % 1000000000ull));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            out = p;
            return true;
        }
        if (ec) {
            why = base.string() + ": " + ec.message();
            return false;
        }
    }
    why = base.string() + ": no free name";
    return false;
#else
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        why = base.string() + ": " + std::generic_category().message(errno);
        return false;
    }
    out = fs::path(buf.data());
    return true;
#endif
}

// Whether the leftover at `p`, made by process `pid`, is ours to remove: not
// a link, this user's, and its process gone.
bool Stale(const fs::path& p, long long pid) {
    if (pid == ProcessId()) return false;
#ifdef _WIN32
    // The temporary folder is the user's own here; with no cheap test for a
    // live process, a day without a change counts as gone.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(p, ec))) return false;
    auto when = fs::last_write_time(p, ec);
    return !ec && fs::file_time_type::clock::now() - when > std::chrono::hours(24);
#else
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if (pid <= 0 || pid > 0x7fffffff) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

// ---- the same everywhere

// The system's temporary folder, or why there is none.
bool TempBase(fs::path& out, std::string& why) {
    std::error_code ec;
    out = fs::temp_directory_path(ec);
    if (!ec) return true;
    std::string named = "/tmp";
    for (const char* var : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* v = std::getenv(var); v && *v) {
            named = v;
            break;
        }
    why = named + ": " + ec.message();
    return false;
}

// The process id at the front of `rest` ("123.x7Yz", "123", "123.0.json").
long long LeadingId(const std::string& rest) {
    long long pid = 0;
    std::size_t i = 0;
    for (; i < rest.size() && i < 12 && rest[i] >= '0' && rest[i] <= '9'; ++i)
        pid = pid * 10 + (rest[i] - '0');
    if (i == 0 || (i < rest.size() && rest[i] != '.')) return -1;
    return pid;
}

std::mutex g_mutex;
std::weak_ptr<TrialFolder> g_held;
bool g_swept = false;

}  // namespace

int SweepStaleTemp(const fs::path& dir) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        long long pid = -1;
        if (name.starts_with(kFolderPrefix))
            pid = LeadingId(name.substr(std::char_traits<char>::length(kFolderPrefix)));
        else if (name.starts_with(kOldFilePrefix) && name.ends_with(".json"))
            pid = LeadingId(name.substr(std::char_traits<char>::length(kOldFilePrefix)));
        if (pid < 0 || !Stale(it->path(), pid)) continue;
        std::error_code gone;
        // Removes a link inside as a link: nothing outside the folder goes.
        if (fs::remove_all(it->path(), gone) > 0 && !gone) ++removed;
    }
    return removed;
}

std::shared_ptr<TrialFolder> TrialFolder::Acquire(std::string* why) {
    std::lock_guard lock(g_mutex);
    if (auto held = g_held.lock()) return held;
    std::string reason;
    fs::path base, made;
    if (!TempBase(base, reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    if (!g_swept) {
        g_swept = true;
        SweepStaleTemp(base);
    }
    if (!MakeUniqueFolder(base, kFolderPrefix + std::to_string(ProcessId()) + ".", made, reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    std::shared_ptr<TrialFolder> folder(new TrialFolder(made));
    g_held = folder;
    return folder;
}

TrialFolder::~TrialFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace verifier
