// The verifier's own folder for the files its trials need (a data folder
// per thread, the swapped asset tree of the command line): made afresh
// under the system's temporary folder, readable by this user only, shared
// by everything in the process that holds it and removed when the last
// holder lets go. Folders of ours that a process left behind when it was
// killed are removed when the next process first makes one.
//
//   std::string why;
//   auto folder = verifier::TrialFolder::Acquire(&why);
//   if (!folder) ... "cannot make temporary files (" + why + ")";
//   folder->path() / "data0";
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace verifier {

class TrialFolder {
  public:
    // The folder the process holds, or a new one; nullptr with the reason
    // in `why` when none can be made (no temporary folder, not writable).
    static std::shared_ptr<TrialFolder> Acquire(std::string* why = nullptr);
    ~TrialFolder();
    TrialFolder(const TrialFolder&) = delete;
    TrialFolder& operator=(const TrialFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    explicit TrialFolder(std::filesystem::path p) : path_(std::move(p)) {}
    std::filesystem::path path_;
};

// Removes from `dir` what verifiers of this user left when they were
// killed: folders "plonk_verify.PID..." and files "plonk_proof.PID.N.json"
// whose process PID has gone. Links, and anything another user owns, are
// left alone. Returns how many were removed.
int SweepStaleTemp(const std::filesystem::path& dir);

}  // namespace verifier
