// startup/session/startmenu.cpp
#include "startup/session/startmenu.h"

#include <memory>

#include "startup/session/gameclass.h"
#include "zynlib/core/debuglog.h"

namespace Modules {
namespace {

std::unique_ptr<StartMenu>& Instance() {
    static std::unique_ptr<StartMenu> instance;
    return instance;
}

}  // namespace

StartMenu::StartMenu(GameClass& game) : U::UModule(kName, true), game_(game) {
    defaultEntry_.music = "music_menu_main_music";
    defaultEntry_.galaxyMacro = "blackgalaxy_macro";
    defaultEntry_.clusterMacro = "cluster_black_macro";
}

StartMenu::~StartMenu() { U::ModuleRegistry::Unregister(this); }

StartMenu* StartMenu::Create(GameClass& game) {
    std::unique_ptr<StartMenu>& instance = Instance();
    if (!instance) {
        instance = std::make_unique<StartMenu>(game);
        U::ModuleRegistry::Register(instance.get());
    }
    return instance.get();
}

void StartMenu::Destroy() { Instance().reset(); }

StartMenu* StartMenu::Get() { return Instance().get(); }

const StartMenuEntry& StartMenu::GetCurrentEntry() const {
    if (selected_ >= 0 && size_t(selected_) < entries_.size())
        return entries_[size_t(selected_)];
    return defaultEntry_;
}

bool StartMenu::Start(const U::ModuleOptions& options) {
    static_cast<void>(options);
    // The menu works without its background: a failed build is reported, not fatal.
    if (!game_.NewGame(GetCurrentEntry().galaxyMacro, true, nullptr))
        Debug::Error("Unable to start game.");
    return true;
}

}  // namespace Modules
