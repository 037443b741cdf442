// What this machine has proven: the codes of the levels its own prover found
// winnable with no ball left at rest, kept in the game's own file in the
// data folder:
//
//   {"format": "plonkaroo-proofs", "version": 1, "proven": ["PLK1-...", ...]}
//
// A level counts as proven here only when its code (EncodeLevel) is listed:
// the code stands for exactly one layout, so a proof never carries over to
// another. What a level file says of itself counts for nothing.
//
// Each change is written atomically. A record that cannot be used (not
// JSON, not this format, an entry that is not a code) is moved aside as
// "<file>.corrupt-N", reported, and nothing in it counts; the game starts a
// fresh one. One that cannot even be moved aside is never written over.
//
//   ProofRecord r = ProofRecord::Load(&warning);
//   if (r.Proven(EncodeLevel(layout))) ...;
//   r.Add(code, &why);     // after a proof here
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace game::workshop {

inline constexpr const char* kProofRecordFile = "workshop-proofs.json";
// The newest this many are kept: far more levels than a player makes.
inline constexpr std::size_t kMaxProofRecords = 5000;

class ProofRecord {
  public:
    // The record of the data folder; `warning` (if given) says what was
    // wrong with it when it could not be used, else is left empty.
    static ProofRecord Load(std::string* warning = nullptr);
    static std::filesystem::path File();

    bool Proven(const std::string& code) const;
    // A proof made here. False with `why` when the record could not be
    // written; it still counts for as long as this record lives.
    bool Add(const std::string& code, std::string* why = nullptr);
    // A later proof of the code failed (the prover has grown stricter since):
    // it no longer counts.
    bool Forget(const std::string& code, std::string* why = nullptr);
    std::size_t size() const { return codes_.size(); }

  private:
    bool Write(std::string* why) const;

    std::vector<std::string> codes_;  // oldest first
    bool writable_ = true;            // false: a bad record could not be moved aside
};

}  // namespace game::workshop
