/*
 * Proves one workshop layout by writing it to a temporary level file and running the level
 * verifier on it as level 1. ProveLayout does this on the calling thread and turns the verifier's
 * report into the workshop's result, with faults in a repeatable order. ThreadProver wraps it for
 * a caller that polls: Start launches a worker, the atomics in the progress record carry counts
 * and the cancel request, and Poll hands over the result. A new Start or the destructor cancels
 * the old worker and waits for it.
 */
#include "tools/verifier/proof.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>

#include <unistd.h>

#include "engine/core/asset_root.h"

namespace verifier {
namespace {

namespace fs = std::filesystem;
namespace ws = game::workshop;

int DefaultThreads() {
    // hardware_concurrency may return 0 when the count is unknown; the max then still gives one
    // thread. Eight cores give seven.
    int n = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, n - 1);
}

ws::ProofFault ToFault(const FaultDetail& d) {
    ws::ProofFault f;
    f.kind = d.kind == FaultDetail::Kind::Order  ? ws::ProofFault::Kind::Order
             : d.kind == FaultDetail::Kind::Rest ? ws::ProofFault::Kind::Rest
                                                 : ws::ProofFault::Kind::Other;
    f.text = d.text;
    f.order = d.order;
    f.choices = d.choices;
    // Entry i of waits, pulls and holds together describes throw i, so the three lists must grow
    // in step.
    for (const ThrowSpec& t : d.throws) {
        f.waits.push_back(t.wait);
        f.pulls.push_back(t.pull);
        f.holds.push_back(t.hold);
    }
    f.restAt = d.restAt;
    return f;
}

// Runs one proof on a thread of its own; the workshop polls it each frame.
class ThreadProver final : public ws::Prover {
  public:
    // Must join: destroying a joinable std::thread ends the program, and the worker writes to this
    // object's members.
    ~ThreadProver() override { Stop(); }

    void Start(const ws::Layout& l) override {
        // The old worker holds a raw pointer to progress_, so it has to be joined before that
        // object is replaced.
        Stop();
        // The trials read the assets the game reads.
        std::filesystem::path root = eng::AssetRoot();
        progress_ = std::make_unique<VerifyProgress>();
        finished_ = false;
        result_.reset();
        // The layout is captured by copy, so the caller may go on editing its own while the proof
        // runs.
        thread_ = std::thread([this, l, root, progress = progress_.get()] {
            eng::SetAssetRoot(root);
            ws::ProofResult r = ProveLayout(l, {.threads = 0, .progress = progress});
            // Read again here, because Cancel may arrive after ProveLayout took its own look at
            // the flag.
            r.cancelled = progress->cancel.load();
            std::lock_guard lock(m_);
            result_ = std::move(r);
            // Set after result_, so a Poll that sees finished_ also finds the result.
            finished_ = true;
        });
    }
    float progress() const override {
        if (!progress_) return 0;
        if (finished_) return 1;
        long long posted = progress_->posted.load(), done = progress_->done.load();
        float now = posted > 0 ? static_cast<float>(done) / static_cast<float>(posted) : 0;
        // The count of tasks grows as the search opens nodes: never go back.
        shown_ = std::max(shown_, std::min(now, 0.99f));
        return shown_;
    }
    bool running() const override { return thread_.joinable() && !finished_; }
    std::optional<ws::ProofResult> Poll() override {
        if (!finished_) return std::nullopt;
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(m_);
        auto r = std::move(result_);
        // Moving from an optional leaves it engaged, so without the reset a second Poll would
        // return an emptied result instead of nullopt.
        result_.reset();
        return r;
    }
    void Cancel() override {
        // Only raises the flag and does not wait; the result still comes through Poll, marked as
        // cancelled.
        if (progress_) progress_->cancel = true;
    }

  private:
    void Stop() {
        Cancel();
        if (thread_.joinable()) thread_.join();
        shown_ = 0;
    }
    std::unique_ptr<VerifyProgress> progress_;
    std::thread thread_;
    std::mutex m_;
    std::optional<ws::ProofResult> result_;
    std::atomic<bool> finished_{false};
    mutable float shown_ = 0;
};

}  // namespace

ws::ProofResult ProveLayout(const ws::Layout& l, const LayoutProofOptions& o) {
    auto t0 = std::chrono::steady_clock::now();
    ws::ProofResult out;
    if (auto problem = ws::LayoutProblem(l)) {
        ws::ProofFault f;
        f.text = *problem;
        out.faults.push_back(f);
        return out;
    }
    if (l.pots() == 0) {
        ws::ProofFault f;
        f.text = "the level has no pot";
        out.faults.push_back(f);
        return out;
    }
    (void)SwapAssetRoot({});  // the shipped assets are this thread's
    // The process id and this counter keep files apart when several processes, or several provers
    // in one process, work at once.
    static std::atomic<int> serial{0};
    fs::path file = fs::temp_directory_path() / ("plonk_proof." + std::to_string(::getpid()) + "." +
                                                 std::to_string(serial++) + ".json");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Verify opens it.
    std::ofstream(file) << ws::LevelTemplate(l, "Level1").dump(1);
    VerifyOptions vo;
    vo.threads = o.threads > 0 ? o.threads : DefaultThreads();
    vo.forgiveness = false;  // a measure of difficulty, not part of the proof
    vo.progress = o.progress;
    std::vector<LevelReport> reports = Verify({LevelSource{1, file}}, vo);
    std::error_code ec;
    fs::remove(file, ec);
    out.cancelled = o.progress && o.progress->cancel.load();
    if (!reports.empty()) {
        const LevelReport& r = reports.front();
        out.casesWon = r.casesWon;
        out.casesTotal = r.casesTotal;
        // A cancelled search may have met no fault yet, so passing alone is not enough.
        out.proven = r.passed() && !out.cancelled;
        for (const FaultDetail& d : r.details) out.faults.push_back(ToFault(d));
        // The search finds faults in no fixed order: sort them so the same
        // layout always shows the same first fault, plain faults before lost
        // orders before resting balls.
        auto key = [](const ws::ProofFault& f) {
            // The last pull breaks ties between faults of the same kind and order; a fault without
            // throws uses a default point.
            eng::Vec2 last = f.pulls.empty() ? eng::Vec2{} : f.pulls.back();
            return std::tuple(static_cast<int>(f.kind == ws::ProofFault::Kind::Other   ? 0
                                               : f.kind == ws::ProofFault::Kind::Order ? 1
                                                                                       : 2),
                              f.order, last.x, last.y, f.text);
        };
        std::sort(out.faults.begin(), out.faults.end(),
                  [&](const auto& a, const auto& b) { return key(a) < key(b); });
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

void InstallWorkshopProver() {
    ws::SetProverFactory([] { return std::make_unique<ThreadProver>(); });
}

}  // namespace verifier
