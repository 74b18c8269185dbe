// zynlib/core/debuglog.cpp
#include "zynlib/core/debuglog.h"

#include <strings.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "zynlib/core/clock.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/core/smem.h"

namespace Debug {
namespace {

constexpr const char* kCategoryNames[CategoryCount] = {
    "General", "None", "3D", "3DChar", "3DEffectsystem", "3DText", "AIFlight", "Animation", "Building", "Combat",
    "ControlTexture", "Conversation", "Cutscenes", "Dismantling", "Display", "Docking", "Economy", "Economy_Verbose",
    "Envmap", "FileIO", "FirstPersonControl", "GameGraph", "Gfx", "Gfx_Sync", "God", "Gravidar", "Init", "Input",
    "Job", "JPM", "JPM_Verbose", "MassTraffic", "Materials", "MissionManager", "Navigation", "Navmeshes",
    "Navmeshes_Verbose", "NavOctrees", "NavOctrees_Verbose", "Network", "Network_Verbose", "Online", "Online_Verbose",
    "Pedantic", "Physics", "Platform", "PlayerControl", "PlayerControl_Verbose", "Regions", "Reservations",
    "RPCServer", "Savegame", "Scripts", "Scripts_Verbose", "Sound", "SoundVerbose", "Splines", "TextDB", "UI",
    "UI_Verbose", "UnitTest", "Verbose", "VR", "XML",
};

constexpr char kFrameLine[] = "======================================";
constexpr char kCropNotice[] = "Previous output was larger than 8KB and has been cropped.\n";

std::atomic<Logger*> g_logger{nullptr};

thread_local bool t_inLog = false;
thread_local char t_buffer[MessageBufferSize];

// The error ring: written by any thread that logs an error, read by the error dialog
// after the game has stopped. A lock of its own keeps two writers from interleaving.
struct ErrorRing {
    ZynLib::Mutex lock;
    char slots[ErrorRingSize][MessageBufferSize] = {};
    uint32_t count = 0;

    void Keep(const char* text) {
        ZynLib::MutexLock guard(lock);
        uint32_t slot = count;
        if (count < ErrorRingSize) {
            ++count;
        } else {
            std::memmove(slots[0], slots[1], sizeof(slots[0]) * (ErrorRingSize - 1));
            slot = ErrorRingSize - 1;
        }
        const size_t length = strnlen(text, MessageBufferSize - 1);
        std::memcpy(slots[slot], text, length);
        slots[slot][length] = '\0';
    }
};

ErrorRing& Ring() {
    static ErrorRing ring;
    return ring;
}

void LogInner(Logger* logger, uint32_t category, uint32_t level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void LogInner(Logger* logger, uint32_t category, uint32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(logger, format, args, category, level, true);
    va_end(args);
}

}  // namespace

const char* CategoryName(uint32_t category) { return category < CategoryCount ? kCategoryNames[category] : ""; }

// --- listeners ---------------------------------------------------------------------------

void PlatformDebugListener::Output(const char* text, uint32_t, uint32_t, bool) {
    if (!enabled)
        return;
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    // Flushed per line so a fatal exit, which skips stream flushing, loses nothing.
    std::fflush(stdout);
}

FileDebugListener::~FileDebugListener() { Close(); }

bool FileDebugListener::Open(const char* path) {
    Close();
    FILE* file = std::fopen(path, "w");
    if (!file) {
        Error("Failed opening log file: '%s' - %s", path, std::strerror(errno));
        return false;
    }
    const time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof(stamp), "%a %b %d %H:%M:%S %Y", &local);
    std::fprintf(file, "Logfile started, time %s\n", stamp);
    std::fflush(file);
    file_ = file;
    if (Logger* logger = GetLogger())
        logger->AddListener(this);
    return true;
}

void FileDebugListener::Close() {
    if (!file_)
        return;
    if (Logger* logger = GetLogger())
        logger->RemoveListener(this);
    std::fclose(file_);
    file_ = nullptr;
}

void FileDebugListener::Output(const char* text, uint32_t category, uint32_t level, bool) {
    if (!file_)
        return;
    const char* name = level >= LevelError ? "=ERROR=" : CategoryName(category);
    const double seconds = ZynLib::GameClock::Instance().GetTime();
    std::fprintf(file_, "[%-7s] %.2f %s\n", name, seconds, text);
    std::fflush(file_);
}

// --- logger ------------------------------------------------------------------------------

Logger::Logger() {
    categories_[Cat::General] = true;
    listeners_.insert(&platform_);
}

Logger::~Logger() = default;

void Logger::AddListener(DebugListener* listener) {
    listenerUsers_.BeginExclusive();
    listeners_.insert(listener);
    listenerUsers_.EndExclusive();
    listenerUsers_.Release();
}

void Logger::RemoveListener(DebugListener* listener) {
    listenerUsers_.BeginExclusive();
    listeners_.erase(listener);
    listenerUsers_.EndExclusive();
    listenerUsers_.Release();
}

void Logger::Dispatch(const char* text, uint32_t category, uint32_t level) {
    const bool panic = !forwarding_;
    listenerUsers_.Acquire();
    for (DebugListener* listener : listeners_)
        listener->Output(text, category, level, panic);
    listenerUsers_.Release();
}

uint32_t Logger::FindCategory(const char* name) {
    if (!name)
        return CategoryCount;
    for (uint32_t i = 0; i < CategoryCount; ++i) {
        if (strcasecmp(kCategoryNames[i], name) == 0)
            return i;
    }
    return CategoryCount;
}

Logger* GetLogger() { return g_logger.load(std::memory_order_acquire); }

void CreateLogger() {
    if (GetLogger())
        return;
    void* block = SMem::Allocate(sizeof(Logger), alignof(Logger));
    if (!block) {
        // Before the game client runs the allocator answers null instead of ending the
        // process. Without a logger every log call does nothing, so say it where it is seen.
        std::fputs("Debug::CreateLogger(): Failed to allocate the logger, nothing will be logged\n", stderr);
        return;
    }
    g_logger.store(new (block) Logger(), std::memory_order_release);
}

// --- logging -----------------------------------------------------------------------------

void LogV(Logger* logger, const char* format, va_list args, uint32_t category, uint32_t level, bool inner) {
    if (!logger)
        return;
    const bool wasInLog = t_inLog;
    if (!wasInLog) {
        t_inLog = true;
        if (level >= LevelError && !inner) {
            LogInner(logger, category, LevelInfo, "%s", kFrameLine);
            va_list copy;
            va_copy(copy, args);
            LogV(logger, format, copy, category, level, true);
            va_end(copy);
            LogInner(logger, category, LevelInfo, "%s", kFrameLine);
            t_inLog = false;
            return;
        }
    } else if (!inner) {
        // A listener logging while it handles a message must not recurse into itself.
        return;
    }

    const int written = std::vsnprintf(t_buffer, MessageBufferSize, format, args);
    const bool cropped = written < 0 || size_t(written) >= MessageBufferSize;
    if (written < 0)
        t_buffer[0] = '\0';

    if (level >= LevelError)
        Ring().Keep(t_buffer);

    logger->Dispatch(t_buffer, category, level);

    if (cropped) {
        std::printf("%s%s", kCropNotice, "");
        std::fflush(stdout);
    }
    if (!wasInLog)
        t_inLog = false;
}

void Print(uint32_t category, uint32_t level, const char* format, ...) {
    Logger* logger = GetLogger();
    if (!logger)
        return;
    va_list args;
    va_start(args, format);
    LogV(logger, format, args, category, level, false);
    va_end(args);
}

void Error(const char* format, ...) {
    Logger* logger = GetLogger();
    if (!logger)
        return;
    va_list args;
    va_start(args, format);
    LogV(logger, format, args, Cat::General, LevelError, false);
    va_end(args);
}

void ReportAssertion(const char* message, const char* file, int line) {
    Print(Cat::General, LevelError, "%s(%d): %s\n(version: %s)", file, line, message, ZynLib::GetVersionText());
}

void SetCategories(Logger* logger, const char* value) {
    if (!logger || !value)
        return;
    if (std::strcmp(value, "all") == 0) {
        for (uint32_t i = 0; i < CategoryCount; ++i)
            logger->SetCategoryEnabled(i, true);
        logger->SetCategoryEnabled(Cat::None, false);
        return;
    }
    if (std::strcmp(value, "none") == 0) {
        for (uint32_t i = 0; i < CategoryCount; ++i)
            logger->SetCategoryEnabled(i, false);
        return;
    }
    char name[64];
    const char* p = value;
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        const size_t length = size_t(p - start);
        // A piece longer than any category name cannot match one.
        if (length == 0 || length >= sizeof(name))
            continue;
        std::memcpy(name, start, length);
        name[length] = '\0';
        const uint32_t category = Logger::FindCategory(name);
        if (category < CategoryCount && category != Cat::None)
            logger->SetCategoryEnabled(category, true);
    }
}

uint32_t GetErrorCount() {
    ZynLib::MutexLock guard(Ring().lock);
    return Ring().count;
}

const char* GetError(uint32_t slot) { return slot < ErrorRingSize ? Ring().slots[slot] : ""; }

void ClearErrors() {
    ZynLib::MutexLock guard(Ring().lock);
    Ring().count = 0;
}

}  // namespace Debug

namespace ZynLib {

void ShutdownLog() {
    Debug::Logger* logger = Debug::g_logger.exchange(nullptr);
    if (!logger)
        return;
    logger->RemoveListener(&logger->GetPlatformListener());
    logger->~Logger();
    SMem::Free(logger);
}

}  // namespace ZynLib
