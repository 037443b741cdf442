/*
 * Keeps the list of level codes proven on this machine, oldest first, in one JSON file. Load reads
 * it, and a file that fails its checks is moved aside and the list starts empty. Add and Forget
 * change the list in memory and then write the whole file through Write, which refuses when the
 * bad file could not be moved.
 */
#include "game/workshop/proof_record.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "engine/storage/json_file.h"
#include "game/workshop/share_code.h"

namespace game::workshop {

namespace {

constexpr const char* kFormat = "plonkaroo-proofs";
// Room for every code at its longest, with the quotes and commas.
constexpr std::size_t kMaxRecordBytes = kMaxProofRecords * (kMaxCodeLength + 8) + 1024;

// Proven compares codes letter by letter, so an entry must already be in the form NormaliseCode
// gives; any other spelling could not be found.
bool LooksLikeCode(const nlohmann::json& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    return s.size() <= kMaxCodeLength && s.starts_with(kCodePrefix) && NormaliseCode(s) == s;
}

// Why the parsed record cannot be used, or empty.
std::string Problem(const nlohmann::json& j) {
    if (!j.is_object()) return "not an object";
    // A missing key yields null, which equals neither the format nor the version, so absent and
    // wrong are refused alike.
    if (j.value("format", nlohmann::json()) != kFormat)
        return std::string("\"format\" is not \"") + kFormat + "\"";
    if (j.value("version", nlohmann::json()) != 1) return "\"version\" is not 1";
    auto list = j.find("proven");
    if (list == j.end() || !list->is_array()) return "\"proven\" is not a list";
    if (list->size() > kMaxProofRecords)
        return "more than " + std::to_string(kMaxProofRecords) + " codes";
    // One bad entry rejects the whole list.
    for (const auto& v : *list)
        if (!LooksLikeCode(v)) return "an entry of \"proven\" is not a level code";
    return {};
}

}  // namespace

std::filesystem::path ProofRecord::File() {
    return eng::DataFolder::path() / kProofRecordFile;
}

ProofRecord ProofRecord::Load(std::string* warning) {
    ProofRecord r;
    const std::filesystem::path file = File();
    eng::JsonRead read = eng::ReadJsonFile(file, kMaxRecordBytes);
    // No file is the normal first start: an empty record and no warning.
    if (read.status == eng::JsonRead::Status::Missing) return r;
    std::string why = read.why;
    if (read.status == eng::JsonRead::Status::Ok) {
        if (std::string problem = Problem(read.doc); !problem.empty())
            why = file.string() + ": " + problem;
        else
            for (const auto& v : read.doc["proven"]) r.codes_.push_back(v.get<std::string>());
    }
    // An empty reason means the file was read and passed every check.
    if (why.empty()) return r;
    r.codes_.clear();
    std::filesystem::path aside = eng::KeepAside(file);
    // If the file could not be moved, it still holds the player's data, so later writes are
    // blocked rather than replacing it.
    r.writable_ = !aside.empty();
    if (warning)
        *warning = why +
                   (aside.empty() ? "; it could not be moved aside and is left as it is"
                                  : "; kept as " + aside.string()) +
                   ", and no level counts as proven until it is proven again";
    return r;
}

bool ProofRecord::Proven(const std::string& code) const {
    // An empty code stands for no code and is not proven.
    return !code.empty() && std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool ProofRecord::Add(const std::string& code, std::string* why) {
    if (code.empty()) return true;
    // Removed before it is appended, so a code occurs once and proving it again makes it the
    // newest: A, B, C plus A becomes B, C, A.
    std::erase(codes_, code);
    codes_.push_back(code);
    // Over the limit, the codes that have gone longest without being proven drop off the front.
    if (codes_.size() > kMaxProofRecords)
        codes_.erase(codes_.begin(), codes_.begin() + static_cast<std::ptrdiff_t>(
                                                          codes_.size() - kMaxProofRecords));
    return Write(why);
}

bool ProofRecord::Forget(const std::string& code, std::string* why) {
    // An unknown code changes nothing, so no write is needed and the call succeeds.
    if (std::erase(codes_, code) == 0) return true;
    return Write(why);
}

// A failure leaves the change in memory: the code just added counts as proven in this object but
// is not on disk.
bool ProofRecord::Write(std::string* why) const {
    if (!writable_) {
        if (why) *why = File().string() + " could not be moved aside, so it is not written over";
        return false;
    }
    std::string reason;
    // The data folder must exist before the file can be written into it.
    if (!eng::DataFolder::Ensure(&reason)) {
        if (why) *why = reason;
        return false;
    }
    nlohmann::json j{{"format", kFormat}, {"version", 1}, {"proven", codes_}};
    return eng::WriteFileAtomic(File(), j.dump(1) + "\n", why);
}

}  // namespace game::workshop
