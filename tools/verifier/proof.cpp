#include "tools/verifier/proof.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "engine/core/asset_root.h"
#include "tools/verifier/grid.h"
#include "tools/verifier/trial_folder.h"

namespace verifier {
namespace {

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
    for (const ThrowSpec& t : d.throws) {
        f.waits.push_back(t.wait);
        f.pulls.push_back(t.pull);
        f.holds.push_back(t.hold);
    }
    f.restAt = d.restAt;
    f.angle = d.angle;
    f.pull = d.pull;
    return f;
}

// Runs one proof on a thread of its own; the workshop polls it each frame.
class ThreadProver final : public ws::Prover {
  public:
    // Must join: destroying a joinable std::thread ends the program, and the worker writes to this
    // object's members.
    ~ThreadProver() override { Stop(); }

    void Start(const ws::Layout& l) override {
        Stop();
        // The trials read the assets the game reads.
        std::filesystem::path root = eng::AssetRoot();
        progress_ = std::make_unique<VerifyProgress>();
        finished_ = false;
        result_.reset();
        thread_ = std::thread([this, l, root, progress = progress_.get()] {
            eng::SetAssetRoot(root);
            ws::ProofResult r;
            // Nothing the proof meets may end the game: what it throws is
            // its fault line.
            try {
                r = ProveLayout(l, {.threads = 0, .progress = progress});
            } catch (const std::exception& e) {
                r = {};
                ws::ProofFault f;
                f.text = e.what();
                r.faults.push_back(f);
            }
            r.cancelled = progress->cancel.load();
            std::lock_guard lock(m_);
            result_ = std::move(r);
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
        result_.reset();
        return r;
    }
    void Cancel() override {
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

LevelSource WorkshopSource(const ws::Layout& l) {
    // In memory, as the workshop's Try plays it: no file to plant or race.
    LevelSource source(1);
    source.tree = std::make_shared<const nlohmann::json>(ws::LevelTemplate(l, "Level1"));
    return source;
}

GridSpec ProofGrid(int threads, const VerifyProgress* progress) {
    GridSpec g;
    // Every 4 degrees, at two pulls: even angles, where plonk_verify's
    // second look throws at odd ones, so that look stays a second opinion.
    g.angleFrom = 4;
    g.angleTo = 176;
    g.angleStep = 4;
    g.pulls = {1.06f, 1.16f};
    g.threads = threads;
    g.cancel = progress ? &progress->cancel : nullptr;
    return g;
}

VerifyOptions WorkshopProofOptions(int threads) {
    VerifyOptions vo;
    vo.threads = threads;
    vo.forgiveness = false;  // a measure of difficulty, not part of the proof
    return vo;
}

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
    NoteShippedAssets();  // the shipped assets are this thread's
    // The trials' data folders live in a private folder for the length of
    // the proof; without one there is no proof.
    std::string why;
    std::shared_ptr<TrialFolder> folder = TrialFolder::Acquire(&why);
    if (!folder) {
        ws::ProofFault f;
        f.text = "cannot make temporary files (" + why + ")";
        out.faults.push_back(f);
        return out;
    }
    VerifyOptions vo = WorkshopProofOptions(o.threads > 0 ? o.threads : DefaultThreads());
    vo.progress = o.progress;
    std::vector<LevelReport> reports = Verify({WorkshopSource(l)}, vo);
    out.cancelled = o.progress && o.progress->cancel.load();
    if (!reports.empty()) {
        const LevelReport& r = reports.front();
        out.casesWon = r.casesWon;
        out.casesTotal = r.casesTotal;
        out.proven = r.passed() && !out.cancelled;
        for (const FaultDetail& d : r.details) out.faults.push_back(ToFault(d));
        if (out.proven) {
            // Before it says "Proven", the proof throws a spread over the
            // whole reach from the states of a won case: a ball at rest there
            // is a ball at rest. (plonk_verify's second look uses a finer
            // grid with other angles.)
            ProofCheck pc = CheckProof(r, ProofGrid(vo.threads, o.progress));
            out.cancelled = o.progress && o.progress->cancel.load();
            for (const FaultDetail& d : pc.details) out.faults.push_back(ToFault(d));
            out.proven = pc.faults.empty() && !out.cancelled;
        }
        // The search finds faults in no fixed order: sort them so the same
        // layout always shows the same first fault, plain faults before lost
        // orders before resting balls.
        auto key = [](const ws::ProofFault& f) {
            eng::Vec2 last = f.pulls.empty() ? eng::Vec2{} : f.pulls.back();
            return std::tuple(static_cast<int>(f.kind == ws::ProofFault::Kind::Other   ? 0
                                               : f.kind == ws::ProofFault::Kind::Order ? 1
                                                                                       : 2),
                              f.order, last.x, last.y, f.text);
        };
        std::sort(out.faults.begin(), out.faults.end(),
                  [&](const auto& a, const auto& b) { return key(a) < key(b); });
    }
    folder.reset();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

void InstallWorkshopProver() {
    ws::SetProverFactory([] { return std::make_unique<ThreadProver>(); });
}

}  // namespace verifier
