// The engine's state between calls, in one object: the log, the preference
// store, input (fed and from SDL), the clock, the platform services and the
// ad network, the settings, the data folder, the screen size, the random
// generator and its chooser, the language in use, the sorting layers, the asset root and the
// caches read under it, and the world being run.
//
//   eng::Context context({...});                   // builds one and enters it
//   auto world = eng::MakeWorld({...});            // keeps the one it was made in
//   eng::Services& mine = world->services();
//
// A Context builds the services of its scope and makes them this thread's
// current ones while it lives; a world keeps the services it was made in.
// The static facades (Input, Prefs, Clock, Platform, Random, Screen, Log...)
// are forwarders to the current services. A thread with no context has
// services of its own, so the facades always have a state to work on.
//
// Each store is made on first use by the code that keeps it: its type is
// declared here and defined beside that code, so that this header knows
// none of them. Some of them are the thread's rather than the context's:
// the log's lines (its owner reports them after the context has gone), the
// asset root with the files, sounds and fonts read under it (the verifier's
// short-lived trials on one root read them once), the warnings already given
// and the component classes already looked up. A context shares those with
// the services it was made in.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace eng {

class Context;
class World;

// The stores, each defined in the .cpp of the code that keeps it.
namespace store {
struct Log;
struct AssetRoot;
struct Templates;
struct AudioClips;
struct Fonts;
struct SortingWarnings;
struct TempNames;
struct Random;
struct Screen;
struct Input;
struct Controls;
struct Clock;
struct Platform;
struct AndroidBridge;
struct Share;
struct RemoteConfig;
struct AdNetwork;
struct Settings;
struct Prefs;
struct DataFolder;
struct Sorting;
struct Language;
}  // namespace store

class Services {
  public:
    // Everything fresh: a thread's own services.
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // Fresh, but sharing the thread's stores with `madeIn`.
    static std::unique_ptr<Services> Inside(const Services& madeIn);

    // The calling thread's current services: the innermost context's, or
    // the thread's own when no context is live.
    static Services& Current();
    // Makes `s` current on the calling thread (nullptr: the thread's own)
    // and returns what was current before (nullptr for the thread's own).
    static Services* Enter(Services* s);

    // The context's own stores fresh again (each made anew on its next
    // use); the thread's stay.
    void Renew();

    // The world being run and the context that built these services.
    World* world = nullptr;
    Context* context = nullptr;

    // The context's own.
    store::Random& random();
    store::Screen& screen();
    store::Input& input();
    store::Controls& controls();
    store::Clock& clock();
    store::Platform& platform();
    store::AndroidBridge& androidBridge();
    store::Share& share();
    store::RemoteConfig& remoteConfig();
    store::AdNetwork& adNetwork();
    store::Settings& settings();
    store::Prefs& prefs();
    store::DataFolder& dataFolder();
    store::Sorting& sorting();
    store::Language& language();

    // The thread's, shared by the contexts made on it.
    store::Log& log();
    store::AssetRoot& assetRoot();
    store::Templates& templates();
    store::AudioClips& audioClips();
    store::Fonts& fonts();
    store::SortingWarnings& sortingWarnings();
    store::TempNames& tempNames();
    // Component class indices known on this thread (a cache of the
    // process-wide table).
    std::unordered_map<std::type_index, int>& componentClasses() {
        return thread_->componentClasses;
    }

  private:
    struct ThreadWide {
        std::unordered_map<std::type_index, int> componentClasses;
        std::shared_ptr<store::Log> log;
        std::shared_ptr<store::AssetRoot> assetRoot;
        std::shared_ptr<store::Templates> templates;
        std::shared_ptr<store::AudioClips> audioClips;
        std::shared_ptr<store::Fonts> fonts;
        std::shared_ptr<store::SortingWarnings> sortingWarnings;
        std::shared_ptr<store::TempNames> tempNames;
    };

    // The context's own stores.
    struct OwnStores {
        std::shared_ptr<store::Random> random;
        std::shared_ptr<store::Screen> screen;
        std::shared_ptr<store::Input> input;
        std::shared_ptr<store::Controls> controls;
        std::shared_ptr<store::Clock> clock;
        std::shared_ptr<store::Platform> platform;
        std::shared_ptr<store::AndroidBridge> androidBridge;
        std::shared_ptr<store::Share> share;
        std::shared_ptr<store::RemoteConfig> remoteConfig;
        std::shared_ptr<store::AdNetwork> adNetwork;
        std::shared_ptr<store::Settings> settings;
        std::shared_ptr<store::Prefs> prefs;
        std::shared_ptr<store::DataFolder> dataFolder;
        std::shared_ptr<store::Sorting> sorting;
        std::shared_ptr<store::Language> language;
    };

    explicit Services(std::shared_ptr<ThreadWide> thread);

    // The store in `slot`, made on first use; instantiated only where T is
    // complete.
    template <class T>
    static T& Made(std::shared_ptr<T>& slot) {
        if (!slot) slot = std::make_shared<T>();
        return *slot;
    }

    std::shared_ptr<ThreadWide> thread_;
    OwnStores own_;
};

// Makes some services current for a scope, then puts back what was current.
class ServicesScope {
  public:
    explicit ServicesScope(Services& s) : before_(Services::Enter(&s)) {}
    ~ServicesScope() { Services::Enter(before_); }
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

  private:
    Services* before_;
};

}  // namespace eng
