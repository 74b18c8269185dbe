// zynlib/core/vbiregistry.h
#pragma once
#include <atomic>
#include <cstdint>

namespace ZynLib {

// A system that does work once per frame from a fixed slot of the VbiRegistry.
class ZynVbiHandler {
public:
    virtual ~ZynVbiHandler() = default;
    virtual void Frame() = 0;
    // Runs after the frame has been rendered; most handlers have nothing to do there.
    virtual void PostFrame() {}
};

// The tables of a VbiRegistry.
enum class VbiTable : uint32_t { GameThread, MainThread, PostFrame };

// The slots the game's systems take. Game-thread and main-thread slots share indexes:
// a handler the main thread runs while loading sits at the same index in both.
namespace VbiSlot {
enum : uint32_t {
    Ticker = 1,
    GameClient = 3,
    Input = 4,
    UIController = 6,
    Animation = 8,
    Sound = 9,
    GameRender = 10,
    JobEngine = 11,
    VentureTracker = 16,
};
}  // namespace VbiSlot

namespace VbiPostFrameSlot {
enum : uint32_t {
    UIController = 1,
    Animation = 2,
    GameClient = 3,
};
}  // namespace VbiPostFrameSlot

// The per-frame handlers in fixed run order: the game thread runs its table every game
// frame, the renderer runs the post-frame table, and while a game loads the main thread
// runs its own table (the user interface) so the screen stays alive.
class VbiRegistry {
public:
    static constexpr uint32_t GameThreadSlotCount = 17;
    static constexpr uint32_t MainThreadSlotCount = 17;
    static constexpr uint32_t PostFrameSlotCount = 4;

    // The game client creates the registry at start-up, before any handler registers, and
    // destroys it at shutdown after they have removed themselves. Creating it twice logs
    // an error and keeps the first.
    static VbiRegistry* Create();
    static void Destroy();
    // The registry, or null outside Create ... Destroy.
    static VbiRegistry* Get();

    // All slots empty, not loading.
    VbiRegistry() = default;
    VbiRegistry(const VbiRegistry&) = delete;
    VbiRegistry& operator=(const VbiRegistry&) = delete;

    // Stores a handler (or null to empty the slot). A slot outside the table is logged and
    // nothing changes. A handler may register while the other threads run their passes.
    void SetSlot(VbiTable table, uint32_t slot, ZynVbiHandler* handler);
    // The handler in a slot; null for an empty slot or one outside the table.
    ZynVbiHandler* GetSlot(VbiTable table, uint32_t slot) const;
    // Clears every slot of the three tables that holds the handler.
    void Remove(ZynVbiHandler* handler);

    // Set while a game or a game start loads; returns the previous state.
    bool SetLoading(bool loading);
    bool IsLoading() const { return loading_.load(std::memory_order_acquire) != 0; }

    // Game thread, once a game frame: Frame of each game-thread slot in order, except,
    // while loading, the slots the main thread runs itself.
    void RunGameThread();
    // Main thread: does nothing unless loading; then Frame and PostFrame of each
    // main-thread slot in order.
    void Run();
    // Renderer, once a frame: PostFrame of each post-frame slot in order.
    void RunPostFrame();

private:
    std::atomic<ZynVbiHandler*>* Table(VbiTable table, uint32_t& count);
    const std::atomic<ZynVbiHandler*>* Table(VbiTable table, uint32_t& count) const;

    // Atomic because the job engine registers while the game thread runs its pass; release
    // stores make sure the pass sees a fully built handler.
    std::atomic<ZynVbiHandler*> gameThread_[GameThreadSlotCount] = {};
    std::atomic<ZynVbiHandler*> mainThread_[MainThreadSlotCount] = {};
    std::atomic<ZynVbiHandler*> postFrame_[PostFrameSlotCount] = {};
    std::atomic<uint32_t> loading_{0};
};

}  // namespace ZynLib
