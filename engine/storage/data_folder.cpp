/*
 * Resolves the folder that holds the app's data, and folders inside it. The one piece of shared
 * state is the chosen path in the current Services: SetPath writes it, path() reads it afresh on
 * each call, and Ensure, persistentDataPath and OwnFolder build on path(). A new choice therefore
 * counts from the next call, but leaves paths already handed out as they were.
 */
#include "engine/storage/data_folder.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/system.h"

namespace eng {
namespace {}  // namespace

struct store::DataFolder {
    // Empty means that no choice was made, and path() then falls back to DefaultPath().
    std::filesystem::path chosen;
};
store::DataFolder& Services::dataFolder() {
    return Made(own_.dataFolder);
}

namespace {
std::filesystem::path& Chosen() {
    return Services::Current().dataFolder().chosen;
}

}  // namespace

std::filesystem::path DataFolder::DefaultPath() {
    if (auto base = sys::UserFolder(sys::Place::Saves); !base.empty()) return base / "plonkaroo";
    // No home at all (a bare container): the working folder is all we have.
    return std::filesystem::current_path() / "plonkaroo-data";
}

void DataFolder::SetPath(const std::filesystem::path& folder) {
    Chosen() = folder;
}

std::filesystem::path DataFolder::path() {
    return Chosen().empty() ? DefaultPath() : Chosen();
}

bool DataFolder::Ensure(std::string* error) {
    std::error_code ec;
    auto p = path();
    // A folder that already exists is no error, so success is judged by ec and is_directory, not
    // by the return value.
    std::filesystem::create_directories(p, ec);
    if (ec || !std::filesystem::is_directory(p)) {
        if (error) *error = "cannot create " + p.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::string DataFolder::persistentDataPath() {
    std::string err;
    if (!Ensure(&err)) Log::Warn("STORAGE", err);
    std::string s = path().string();
    // Ends in the system's own separator, so that the names made from it
    // read alike ("C:\\...\\data\\LevelProgress.xml" on Windows).
    constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (s.empty() || (s.back() != '/' && s.back() != kSeparator)) s += kSeparator;
    return s;
}

std::filesystem::path DataFolder::OwnFolder(std::string_view name, bool create, std::string* why) {
    namespace fs = std::filesystem;
    const fs::path folder = (path() / name).lexically_normal();
    auto refuse = [&](const std::string& what) {
        if (why) *why = folder.string() + what;
        return fs::path();
    };
    std::error_code ec;
    // symlink_status looks at the link itself; status would follow it, and the refusal below would
    // never happen.
    fs::file_status st = fs::symlink_status(folder, ec);
    if (fs::is_symlink(st)) return refuse(" is a symbolic link");
    if (!fs::exists(st)) {
        if (!create) return folder;
        fs::create_directories(folder, ec);
        if (ec) return refuse(": cannot create it (" + ec.message() + ")");
        // Look again, since st still says the folder is missing and would fail the check below.
        st = fs::symlink_status(folder, ec);
    }
    if (!fs::is_directory(st)) return refuse(" is not a folder");
    return folder;
}

}  // namespace eng
