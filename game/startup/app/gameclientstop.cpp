// startup/app/gameclientstop.cpp
// The client's shutdown: threads first, then databases, then the singletons of the start
// in a fixed order. Each part is looked up through its global and skipped when absent, so
// that a shutdown after a failed start frees exactly what the start got to create.
#include "gamelib/textdb.h"
#include "input/inputbase.h"
#include "physics/physicsmanager.h"
#include "startup/app/gameclient.h"
#include "startup/app/moveworker.h"
#include "startup/session/startmenu.h"
#include "data/gamedatabases.h"
#include "data/gamestartdb.h"
#include "universe/universeid.h"
#include "zynlib/containers/hashednamemap.h"
#include "zyngfx/videobase.h"
#include "zynlib/assets/assetmanager.h"
#include "zynlib/io/cataloglist.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/extensions/extensiondb.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/core/ticker.h"
#include "zynlib/xml/xmlmanager.h"

namespace Vesk {

void GameClient::Stop() {
    // The game thread finishes the frame it may be in, takes the one post of the go
    // semaphore, sees its run flag cleared and ends.
    if (systems_.moveWorker) {
        systems_.moveWorker->Stop();
        systems_.moveWorker.reset();
    }
    // The game itself, then what it was built from: no component may outlive the macros
    // and templates it points to. The worker threads of the universe and the online
    // service join here as their systems arrive.
    Modules::StartMenu::Destroy();
    systems_.game.Reset(true);
    U::DestroyGameDatabases();
    U::GameStartDB::Destroy();
    TextDB::Destroy();

    // Physics after the game thread, which steps the worlds, has ended.
    if (ZynPhys::PhysicsManager::GetInstance())
        ZynPhys::Shutdown();

    AssetManager* assets = AssetManager::GetInstance();
    if (assets)
        assets->StopLoadThread();
    ZynLib::VbiRegistry* registry = ZynLib::VbiRegistry::Get();
    if (registry)
        registry->Remove(this);
    // The renderer, and with it the game window.
    VideoBase::Destroy();
    // The clean-up thread, and every asset still loaded.
    if (assets)
        assets->Shutdown();

    // Input devices; the input system itself goes with the client.
    if (ZynIn::Base* input = ZynIn::Base::GetInstance()) {
        if (registry)
            registry->Remove(input);
        for (uint32_t slot = 0; slot < ZynIn::DeviceSlotCount; ++slot) {
            if (input->GetSlot(slot).joystick)
                input->RemoveDevice(input->GetSlot(slot).instanceId);
        }
    }

    // XML manager (it waits for open output files), crypto session, file layer.
    XMLManager::Destroy();
    CryptoSession::Destroy();
    ZynLib::FileIO::Destroy();
    ExtensionDB::Destroy();
    CatalogList::Destroy();

    if (registry)
        registry->Remove(&systems_.render);
    AssetManager::Destroy();
    ZynLib::Ticker::Destroy();
    ZynLib::VbiRegistry::Destroy();
    ZynLib::HashedNameMap::Destroy();
    U::UniverseIDMap::Destroy();
    ZynLib::SetGameClientRunning(false);
}

}  // namespace Vesk
