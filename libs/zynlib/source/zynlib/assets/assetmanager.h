// zynlib/assets/assetmanager.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "zynlib/assets/asset.h"
#include "zynlib/core/mutex.h"
#include "zynlib/core/semaphore.h"
#include "zynlib/core/singleton.h"
#include "zynlib/core/thread.h"
#include "zynlib/core/workerthread.h"

class AssetManager;

namespace ZynLib {

// A thread of the asset manager: a body with a stop byte, woken by its semaphore.
class AssetProcess : public Runnable {
public:
    AssetProcess(AssetManager& manager, Semaphore& wake) : manager_(manager), wake_(wake) {}
    // Nothing while the thread runs.
    void Start() { worker_.Start(this); }
    // Sets the stop word, wakes the thread and joins it; nothing when it does not run.
    void Stop() { worker_.Stop(); }
    bool IsRunning() const { return worker_.IsRunning(); }

protected:
    bool IsStopping() const { return worker_.IsStopping(); }

    AssetManager& manager_;
    Semaphore& wake_;

private:
    WorkerThread worker_{wake_};
};

// "Asset Enabling Process": handles one queued load request per post of the load semaphore.
class AssetLoadThread final : public AssetProcess {
public:
    using AssetProcess::AssetProcess;
    int32_t Run() override;
};

// "Asset Cleanup Process": one sweep over every slot per post of the clean-up semaphore.
class AssetGCThread final : public AssetProcess {
public:
    using AssetProcess::AssetProcess;
    int32_t Run() override;
};

template <class T>
class TypedAssetHandle;

}  // namespace ZynLib

// Makes, loads and unloads the assets of the program. A caller turns a name into an asset
// id once (RequestAssetID) and asks for the asset by id whenever it needs it
// (GetAssetIntern); loads run on the loading thread unless the caller loads for itself,
// and the clean-up thread unloads what nobody has asked for within its keep-alive time.
// Times are on the asset clock, which the game thread advances (AdvanceClock).
//
// Lock order: load lock before clean-up lock (Lock); load lock before queue lock (loading
// thread); clean-up lock before a slot lock (clean-up thread). Handling one request takes
// its slot lock alone, and no lock is taken while the queue lock is held.
class AssetManager : public ZynLib::Singleton<AssetManager> {
public:
    // Slot flags; the request flags share the bits.
    static constexpr uint32_t FileMissing = 0x4;       // no file was found; no new try before the expiry
    static constexpr uint32_t ReloadWanted = 0x8;      // served by ReloadFlagged
    static constexpr uint32_t LoadOnCaller = 0x10;     // with wait: the caller loads on its own thread
    static constexpr uint32_t SyncRequest = 0x20;      // set internally on a waiting request for the loading thread
    static constexpr uint32_t AsyncQueued = 0x40;      // an asynchronous load is pending for the slot
    static constexpr uint32_t PersonalAsset = 0x80;    // the file lives in the personal folder
    static constexpr uint32_t NeverUnload = 0x400;
    static constexpr uint32_t KeepLonger = 0x4000;     // every expiry this request sets is 60 s later
    static constexpr uint32_t MakeWithoutFile = 0x8000;  // make the asset at once: no file, no Init
    // Request flags that are not added to the slot's flags when it is loaded.
    static constexpr uint32_t kRequestOnlyFlags = 0x1 | SyncRequest | KeepLonger;

    static constexpr uint32_t kQueueCount = 4;
    static constexpr uint32_t kQueueNodes = 8192;
    // A requester waits while its queue holds more than this many requests.
    static constexpr uint32_t kQueueFullMark = 8190;

    static constexpr double kClockStart = 1000.0;
    static constexpr double kMaxClockStep = 0.25;
    static constexpr double kCleanupInterval = 0.1;
    static constexpr double kMissingFileRetry = 5.0;
    static constexpr double kUnloadedExpiry = 17.0;
    static constexpr double kKeepLongerBonus = 60.0;
    // Readers take the slot lock only this close to the expiry.
    static constexpr double kExpiryLockMargin = 2.0;

    // Makes a new, unloaded asset of the slot's class from the slot's name.
    using Factory = std::unique_ptr<ZynLib::Asset> (*)(const std::string& name);
    template <class T>
    static std::unique_ptr<ZynLib::Asset> MakeAssetOf(const std::string& name) {
        return std::make_unique<T>(name);
    }

    // One per asset id. Name, key, priority and factory do not change once the slot is
    // counted in use, so they are read without a lock.
    struct AssetSlot {
        std::atomic<ZynLib::Asset*> asset{nullptr};
        std::unique_ptr<ZynLib::Mutex> lock;
        uint64_t nameKey = 0;
        // Asset-clock seconds: when the asset may be unloaded; after a missing file, the
        // time before which no new load is tried.
        std::atomic<double> expiry{0.0};
        std::atomic<uint32_t> flags{0};
        std::atomic<int32_t> useCount{0};  // users that pin the loaded asset
        std::string name;
        uint32_t priority = 0;  // the queue of its asynchronous requests
        Factory factory = nullptr;
    };

    struct Request {
        ZynLib::AssetID id = ZynLib::kNoAssetID;
        uint32_t flags = 0;
        uint32_t priority = 0;
    };

    // Allocates the slot tables at their capacities; the clock starts at 1000. The threads
    // start with StartThreads.
    AssetManager();
    // Shuts down when that has not happened yet.
    ~AssetManager();

    // Starts the loading and the clean-up thread. Requests queued before are then handled.
    void StartThreads();
    // Stops the loading thread (the game client does so before Shutdown). Requests still
    // queued are dropped, a waiting requester is released, and from now on requests that
    // wait are loaded on the caller's thread and asynchronous ones are not queued.
    void StopLoadThread();
    // Stops both threads and unloads and deletes every loaded asset.
    void Shutdown();

    // The "/" to "\" and lower-case (unless personal) form of a name, both only up to a "#".
    static std::string NormaliseName(std::string_view name, bool personal);
    // The id of the named asset of the type, with a new slot for a new name (its factory,
    // personal flag and queue priority 0-3). The same normalised name gives the same id,
    // whatever factory is passed later. A type without slots, an empty name or no factory
    // is logged and gives kNoAssetID; a full table is fatal (1121).
    ZynLib::AssetID RequestAssetID(uint32_t type, std::string_view name, bool personal, Factory factory,
                                   uint32_t priority = 0);

    // The loaded asset, or null. Refreshes the expiry of the slot. When the asset is not
    // loaded: with MakeWithoutFile it is made at once; with `wait` it is loaded (on this
    // thread with LoadOnCaller, else by the loading thread while this thread waits) and
    // answered, null when loading failed; otherwise a load is queued and null answered.
    // An id of no slot in use is logged and answers null.
    ZynLib::Asset* GetAssetIntern(ZynLib::AssetID id, bool wait, uint32_t flags);
    // Queues a load for the loading thread: a SyncRequest to the highest queue, others to
    // the slot's. An asynchronous request for a slot with a pending one is dropped (true).
    // Waits in 1 ms steps while the queue is full. False when not queued: an unknown id, a
    // SyncRequest while the loading thread does not run, anything after StopLoadThread,
    // or a full queue met by the loading thread itself, which cannot wait for itself.
    [[nodiscard]] bool QueueRequest(ZynLib::AssetID id, uint32_t flags);
    // Handles one request on the calling thread, under the slot's lock: makes, reads and
    // builds the asset unless the slot holds one or its file was found missing recently.
    void ProcessRequest(const Request& request);
    // The loading thread's step: handles the oldest request of the highest non-empty
    // queue under the load lock. False when every queue was empty.
    bool HandleNextRequest();
    // The clean-up thread's sweep: unloads every asset whose expiry has passed and that
    // nothing keeps (never-unload flag, use count, pending load, references, dependencies,
    // CanCollect, IsUnloadable); kept ones get a new expiry.
    void CollectUnused();

    // For every type, or only `typeFilter` when not 0: each unloaded slot with ReloadWanted
    // loses the flag and is asked for again with its own flags.
    void ReloadFlagged(uint32_t typeFilter, bool wait);
    // Suspends loading and unloading (load lock, then clean-up lock) until Unlock. The
    // renderer holds it around a device reset. Repeated calls do nothing more.
    void Lock();
    void Unlock();

    // The loaded asset's IsReady; false when it is not loaded or the id is not a slot.
    bool IsAssetReady(ZynLib::AssetID id, uint32_t flag);
    bool IsAssetQueued(ZynLib::AssetID id);

    // The game thread's per-frame step: the clock moves by the frame time, at most
    // kMaxClockStep, and the clean-up thread is woken every kCleanupInterval of it.
    void AdvanceClock(double frameTime);
    // Moves the clock by `seconds` under the clean-up lock, ageing every asset at once.
    void AgeAssets(double seconds);
    double GetClock() const { return clock_.load(std::memory_order_acquire); }

    // The slot of an id in use, or null.
    AssetSlot* GetSlot(ZynLib::AssetID id);
    uint32_t GetSlotsInUse(uint32_t type) const;
    uint32_t GetLoadedCount(uint32_t type) const;
    uint32_t GetPeakLoadedCount(uint32_t type) const;
    // Requests waiting in a queue (0-3).
    uint32_t GetQueuedCount(uint32_t queue);

private:
    // A fixed ring: queueing never allocates.
    struct RequestQueue {
        std::array<Request, kQueueNodes> nodes{};
        uint32_t head = 0;
        uint32_t count = 0;
    };
    enum class LoaderState : uint8_t { NotStarted, Running, Stopped };

    bool IsLoadingThread() const;
    ZynLib::AssetID FindNamedSlot(uint32_t type, uint64_t key, const std::string& name) const;
    void UnloadSlot(uint32_t type, AssetSlot& slot, ZynLib::Asset* asset);

    ZynLib::Mutex queueLock_;
    ZynLib::Mutex loadLock_;     // held by the loading thread while it handles one request
    ZynLib::Mutex cleanupLock_;  // held by the clean-up thread during a sweep
    std::atomic<uint8_t> suspended_{0};
    std::array<RequestQueue, kQueueCount> queues_;  // under queueLock_
    LoaderState loaderState_ = LoaderState::NotStarted;  // under queueLock_

    std::array<std::unique_ptr<AssetSlot[]>, ZynLib::kAssetTypeCount> slots_;
    // Raised with release once a new slot is filled in, so readers that see the count see the slot.
    std::array<std::atomic<uint32_t>, ZynLib::kAssetTypeCount> slotsInUse_{};
    std::array<ZynLib::Mutex, ZynLib::kAssetTypeCount> typeLocks_;  // guard the making of slots
    // Per type, the slots by name key: open addressing, slot index + 1 per entry, 0 for
    // empty, at most half full. Entries are only added (under the type's lock, after the
    // slot is filled in) and never removed, so RequestAssetID probes without a lock and
    // never scans the whole table.
    std::array<std::unique_ptr<std::atomic<uint32_t>[]>, ZynLib::kAssetTypeCount> nameIndex_;
    std::array<uint32_t, ZynLib::kAssetTypeCount> nameIndexMask_{};
    std::array<std::atomic<uint32_t>, ZynLib::kAssetTypeCount> loaded_{};
    std::array<std::atomic<uint32_t>, ZynLib::kAssetTypeCount> peakLoaded_{};

    ZynLib::Semaphore loadSemaphore_{0, 35000};
    ZynLib::Semaphore cleanupSemaphore_{0, 1};
    ZynLib::Semaphore syncLoaded_{0, 1};
    // One synchronous waiter at a time: its request goes to the highest queue, so the next
    // post of syncLoaded_ is its own.
    ZynLib::Mutex syncRequestLock_;

    ZynLib::AssetLoadThread loadThread_{*this, loadSemaphore_};
    ZynLib::AssetGCThread gcThread_{*this, cleanupSemaphore_};

    std::atomic<double> clock_{kClockStart};
    double cleanupCountdown_ = kCleanupInterval;  // game thread only
    bool shutDown_ = false;
};

namespace ZynLib {

// The id of one asset of class T, typed. T names its type (`static constexpr uint32_t
// kAssetType`) and is made from its name (`explicit T(const std::string&)`).
template <class T>
class TypedAssetHandle {
public:
    constexpr TypedAssetHandle() = default;
    constexpr explicit TypedAssetHandle(AssetID id) : id_(id) {}

    // The handle of the named asset of T, its slot made on first request with T as factory.
    // The null handle when there is no asset manager or the name is refused (logged).
    static TypedAssetHandle Request(std::string_view name, bool personal, uint32_t priority = 0) {
        AssetManager* manager = AssetManager::GetInstance();
        if (!manager)
            return TypedAssetHandle();
        return TypedAssetHandle(
            manager->RequestAssetID(T::kAssetType, name, personal, &AssetManager::MakeAssetOf<T>, priority));
    }

    constexpr AssetID GetID() const { return id_; }
    constexpr bool IsNull() const { return IsNoAsset(id_); }
    // As AssetManager::GetAssetIntern; null for the null handle.
    T* Get(bool wait = false, uint32_t flags = 0) const {
        AssetManager* manager = AssetManager::GetInstance();
        if (!manager || IsNull())
            return nullptr;
        return static_cast<T*>(manager->GetAssetIntern(id_, wait, flags));
    }

    friend constexpr bool operator==(TypedAssetHandle, TypedAssetHandle) = default;

private:
    AssetID id_ = kNoAssetID;
};

}  // namespace ZynLib
