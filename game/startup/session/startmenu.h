// startup/session/startmenu.h
#pragma once
#include <string>
#include <vector>

#include "startup/session/module.h"

class GameClass;

namespace Modules {

// One background of the start menu: its music and the galaxy and cluster it shows.
struct StartMenuEntry {
    std::string id;
    std::string music;
    std::string galaxyMacro;
    std::string clusterMacro;
};

// The start menu: the module the game opens with and returns to. Its game is only the
// menu's background universe, built from the chosen entry's galaxy.
class StartMenu final : public U::UModule {
public:
    // The name under which the game client finds it.
    static constexpr const char* kName = "startmenu";

    // Creates and registers the one start menu unless it exists; it builds its background
    // in `game`. Returns the start menu.
    static StartMenu* Create(GameClass& game);
    // Unregisters and frees the start menu (client shutdown).
    static void Destroy();
    static StartMenu* Get();

    // Use Create: the game keeps one start menu.
    explicit StartMenu(GameClass& game);
    ~StartMenu() override;

    bool Start(const U::ModuleOptions& options) override;

    const std::vector<StartMenuEntry>& GetEntries() const { return entries_; }
    // The chosen entry, else the default one.
    const StartMenuEntry& GetCurrentEntry() const;
    const StartMenuEntry& GetDefaultEntry() const { return defaultEntry_; }

private:
    GameClass& game_;
    std::vector<StartMenuEntry> entries_;
    int32_t selected_ = -1;   // index into entries_, -1 for none
    StartMenuEntry defaultEntry_;
};

}  // namespace Modules
