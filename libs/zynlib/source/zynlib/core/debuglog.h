// zynlib/core/debuglog.h
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "zynlib/containers/poolmap.h"
#include "zynlib/core/usagecounter.h"

namespace Debug {

// Levels of a message.
constexpr uint32_t LevelInfo = 0;
constexpr uint32_t LevelWarning = 1;
constexpr uint32_t LevelError = 2;

constexpr uint32_t CategoryCount = 64;
constexpr size_t MessageBufferSize = 8192;
constexpr uint32_t ErrorRingSize = 8;

// Category indexes; the names are those of CategoryName().
namespace Cat {
enum : uint32_t {
    General = 0, None, Gfx3D, Gfx3DChar, Gfx3DEffectsystem, Gfx3DText, AIFlight, Animation, Building, Combat,
    ControlTexture, Conversation, Cutscenes, Dismantling, Display, Docking, Economy, Economy_Verbose, Envmap, FileIO,
    FirstPersonControl, GameGraph, Gfx, Gfx_Sync, God, Gravidar, Init, Input, Job, JPM, JPM_Verbose, MassTraffic,
    Materials, MissionManager, Navigation, Navmeshes, Navmeshes_Verbose, NavOctrees, NavOctrees_Verbose, Network,
    Network_Verbose, Online, Online_Verbose, Pedantic, Physics, Platform, PlayerControl, PlayerControl_Verbose,
    Regions, Reservations, RPCServer, Savegame, Scripts, Scripts_Verbose, Sound, SoundVerbose, Splines, TextDB, UI,
    UI_Verbose, UnitTest, Verbose, VR, XML
};
}  // namespace Cat

// The category's name as the log file writes it; empty above 63.
const char* CategoryName(uint32_t category);

// Receives every logged message. `panic` is set while the panic path logs its message.
class DebugListener {
public:
    virtual ~DebugListener() = default;
    virtual void Output(const char* text, uint32_t category, uint32_t level, bool panic) = 0;
};

// Prints each message on standard output.
class PlatformDebugListener : public DebugListener {
public:
    void Output(const char* text, uint32_t category, uint32_t level, bool panic) override;
    bool enabled = true;
};

// Writes the log file named by the "logfile" option, one "[%-7s] %.2f %s" line per message.
class FileDebugListener : public DebugListener {
public:
    ~FileDebugListener() override;
    // Closes any open file, opens `path`, writes the start line and registers with the
    // logger. When the file cannot be opened it logs why and stays unregistered.
    [[nodiscard]] bool Open(const char* path);
    // Unregisters and closes the file when one is open.
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    void Output(const char* text, uint32_t category, uint32_t level, bool panic) override;

private:
    FILE* file_ = nullptr;
};

// The one debug log of the process.
class Logger {
public:
    Logger();
    ~Logger();

    // Registers a listener once; adding it again changes nothing. Safe while other threads log.
    void AddListener(DebugListener* listener);
    // Unregisters a listener when present. Safe while other threads log.
    void RemoveListener(DebugListener* listener);

    // Index of the category named so (case ignored, lengths must match), 64 when none.
    static uint32_t FindCategory(const char* name);
    bool IsCategoryEnabled(uint32_t category) const { return category < CategoryCount && categories_[category]; }
    void SetCategoryEnabled(uint32_t category, bool enabled) {
        if (category < CategoryCount)
            categories_[category] = enabled;
    }

    // Cleared only while the panic path logs; listeners then see the panic flag.
    void SetForwarding(bool forwarding) { forwarding_ = forwarding; }
    bool IsForwarding() const { return forwarding_; }

    PlatformDebugListener& GetPlatformListener() { return platform_; }

    // Calls every listener in set order. Used by LogV.
    void Dispatch(const char* text, uint32_t category, uint32_t level);

private:
    ZynTL::poolset<DebugListener*> listeners_;
    ZynLib::UsageCounter listenerUsers_;   // logging threads share the set; changes take it exclusively
    PlatformDebugListener platform_;
    bool categories_[CategoryCount] = {};
    bool forwarding_ = true;
};

// The process's logger, or null before CreateLogger and after ShutdownLog.
Logger* GetLogger();
// Creates the logger with the platform listener registered and only General on.
// Called by the process entry before anything logs. When the logger cannot be allocated
// that is written to standard error and the process runs without a log.
void CreateLogger();

// The core: formats once into the thread's buffer, keeps errors in the ring, frames
// errors with lines of "=" and hands the text to every listener. Does not look at the
// category's enable byte: callers of info and warnings test IsEnabled first.
void LogV(Logger* logger, const char* format, va_list args, uint32_t category, uint32_t level, bool inner);
void Print(uint32_t category, uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Error of the General category; always logged.
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportAssertion(const char* message, const char* file, int line);

// Whether a logger exists and the category is on: the test callers make before logging
// information or warnings.
inline bool IsEnabled(uint32_t category) {
    const Logger* logger = GetLogger();
    return logger && logger->IsCategoryEnabled(category);
}

// Sets the category bytes from the "debug" option: "all", "none" or blank-separated names.
void SetCategories(Logger* logger, const char* value);

// The error ring kept for the start-up error dialog: count 0-8, slot count-1 the newest.
uint32_t GetErrorCount();
const char* GetError(uint32_t slot);
void ClearErrors();

}  // namespace Debug

namespace ZynLib {

// Tears the logger down at the very end of the process: unregisters the platform
// listener, frees the logger and clears the pointer. Later log calls do nothing.
void ShutdownLog();

}  // namespace ZynLib
