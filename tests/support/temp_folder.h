// A fresh folder under the system's temporary folder, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plonk-test-XXXXXX").string();
        // mkdtemp creates the folder and replaces the X's in place, so it needs the string's own
        // writable buffer.
        if (char* p = mkdtemp(pattern.data())) path_ = p;
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have made the folder read-only, which would stop the removal. The error_code
        // forms keep this destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder twice.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};
