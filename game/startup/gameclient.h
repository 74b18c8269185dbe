// startup/gameclient.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/inputcallbackinterface.h"
#include "zynlib/debuglog.h"
#include "zynlib/fileio.h"
#include "zynlib/singleton.h"
#include "zynlib/vbiregistry.h"

namespace U {
class MoveWorker;
}

namespace Vesk {

// The running game on the client side: its command-line settings, its log file, the game
// systems and threads it starts and stops, and its per-frame update on the game thread.
// The process entry creates it, Start brings the game up, Stop takes it down again.
class GameClient : public ZynLib::ZynVbiHandler,
                   public ZynLib::Singleton<GameClient>,
                   public ZynIn::InputCallbackInterface,
                   public ZynLib::FileIOClassCallback {
public:
    // Whether the running game has been modified, in rising order.
    enum class ModificationLevel : uint32_t { NotModified = 0, Permitted = 1, Modified = 2 };

    GameClient();
    ~GameClient() override;

    // Reads the command line and starts the game systems and the game thread. 0 when the
    // client runs; otherwise the exit code to end the process with, after Stop has freed
    // what the start got to create. Main thread, once.
    int32_t Start(const std::vector<std::string>& arguments);
    // Stops the game thread and frees what Start created, each part only when it exists;
    // also after a failed Start. Main thread, once, after the main loop.
    void Stop();

    // The first command-line pass: options begin with "-" or "/" and are matched without
    // regard to case; value options take the next argument, colon options ("-width:1920")
    // carry the value after the colon. Unknown arguments are skipped. `configName`
    // receives the value of "config" (empty when absent).
    void ParseCommandLine(const std::vector<std::string>& arguments, std::string& configName);

    // The per-frame update on the game thread.
    void Move();
    void Frame() override { Move(); }

    // The file layer's notice that modified content was loaded: a permitted modification
    // (such as modified music) raises the level to at least Permitted, any other makes the
    // game Modified for good. Any thread.
    void OnGameModified(bool permitted) override;
    ModificationLevel GetModificationLevel() const;

    // The input system's notifications: each raises its flag for the per-frame update and
    // answers the flag's previous value. Any thread.
    uint32_t GamepadStateChanged() override;
    uint32_t MouseSteeringChanged() override;
    uint32_t SteeringModeChanged() override;
    uint32_t PointerNotification() override;

    const std::string& GetLogFileName() const { return logFileName_; }
    const std::string& GetStartModuleName() const { return startModuleName_; }
    // Width, height, present mode, anti-aliasing, upscaling, DLSS frame generation, DLSS
    // mode, DLSS flag, frame generation; a width or height of 0 means "not given".
    const std::array<int32_t, 9>& GetRenderSettings() const { return renderSettings_; }
    int64_t GetStartTime() const { return startTime_; }

private:
    void SetModificationLevel(ModificationLevel level);

    // The level lives only masked, so that a memory editor searching for 0, 1 or 2 does not
    // find it; the key differs from run to run.
    uint32_t modificationKey_;
    std::atomic<uint32_t> maskedModificationLevel_;
    std::array<int32_t, 9> renderSettings_{0, 0, 0, 0, 0, 1, 0, 0, 0};
    int64_t startTime_ = 0;   // wall-clock seconds
    std::string startModuleName_ = "startmenu";
    std::string logFileName_;
    Debug::FileDebugListener logFile_;
    std::atomic<uint32_t> gamepadChanged_{0};
    std::atomic<uint32_t> mouseSteeringChanged_{0};
    std::atomic<uint32_t> steeringModeChanged_{0};
    std::unique_ptr<U::MoveWorker> moveWorker_;
};

}  // namespace Vesk
