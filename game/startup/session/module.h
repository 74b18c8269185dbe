// startup/session/module.h
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace U {

using ModuleOptions = std::map<std::string, std::string>;

// Where a module hands over when it ends.
struct NextModule {
    std::string name;
    ModuleOptions options;
};

// One mode of the running game (the start menu, the game, ...): started, updated every game
// frame and ended by the game client's per-frame update, on the game thread.
class UModule {
public:
    enum State : uint32_t { Running = 1, EndingNow = 2, EndingAfterFadeOut = 3 };

    // `startMenu`: the module is the start menu, whose game is only the menu's background.
    explicit UModule(std::string name, bool startMenu = false) : name_(std::move(name)), startMenu_(startMenu) {}
    virtual ~UModule() = default;
    UModule(const UModule&) = delete;
    UModule& operator=(const UModule&) = delete;

    // True on success; a failed module ends in the same frame.
    virtual bool Start(const ModuleOptions& options) = 0;
    virtual void Update() {}
    // `quitting`: the process ends after this module.
    virtual void Exit(bool quitting) { (void)quitting; }
    virtual std::string GetServerAddress() const { return {}; }
    // 0 none; 3 and above a network client mode.
    virtual uint32_t GetNetworkMode() const { return 0; }
    virtual void PostFrame() {}
    // The id of the game start the module plays (a new game records it); empty for modules
    // that play none.
    virtual std::string GetGameStartID() const { return {}; }

    const std::string& GetName() const { return name_; }
    bool IsStartMenu() const { return startMenu_; }
    // The override record when its name is set, else the default one.
    const NextModule& GetNextModule() const { return overrideNext.name.empty() ? defaultNext : overrideNext; }

    uint32_t state = Running;
    bool waitForFadeOut = false;      // honoured in state EndingAfterFadeOut only
    bool fatalOnStartFailure = false;
    NextModule defaultNext;           // set by the module
    NextModule overrideNext;          // used when its name is non-empty

private:
    std::string name_;
    bool startMenu_;
};

// The registered modules, found by exact (case-sensitive) name. Modules register on the
// main thread at client start and are looked up on the game thread.
class ModuleRegistry {
public:
    // A second module of the same name replaces the first.
    static void Register(UModule* module);
    static void Unregister(UModule* module);
    static UModule* Find(const std::string& name);
    static bool IsEmpty();
};

}  // namespace U
