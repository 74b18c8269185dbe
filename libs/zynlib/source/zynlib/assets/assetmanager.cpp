// zynlib/assets/assetmanager.cpp
#include "zynlib/assets/assetmanager.h"

#include <optional>

#include <fmt/format.h>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/fatalerror.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/core/smem.h"

using ZynLib::Asset;
using ZynLib::AssetID;
using ZynLib::MutexLock;

namespace {

// The manager whose loading thread this is, so that it never waits for itself.
thread_local const AssetManager* t_loadingThreadOf = nullptr;

}  // namespace

namespace ZynLib {

int32_t AssetLoadThread::Run() {
    SetThreadName("Asset Enabling Process");
    t_loadingThreadOf = &manager_;
    for (;;) {
        wake_.Wait();
        if (IsStopping())
            return 0;
        manager_.HandleNextRequest();
    }
}

int32_t AssetGCThread::Run() {
    SetThreadName("Asset Cleanup Process");
    for (;;) {
        wake_.Wait();
        if (IsStopping())
            return 0;
        manager_.CollectUnused();
    }
}

}  // namespace ZynLib

namespace {

void RaisePeak(std::atomic<uint32_t>& peak, uint32_t value) {
    uint32_t seen = peak.load(std::memory_order_relaxed);
    while (seen < value && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

}  // namespace

AssetManager::AssetManager() {
    for (uint32_t type = 0; type < ZynLib::kAssetTypeCount; ++type) {
        const uint32_t capacity = ZynLib::kAssetTypeCapacity[type];
        if (!capacity)
            continue;
        slots_[type] = std::make_unique<AssetSlot[]>(capacity);
        uint32_t size = 1;
        while (size < 2 * capacity)
            size *= 2;
        nameIndex_[type] = std::make_unique<std::atomic<uint32_t>[]>(size);
        nameIndexMask_[type] = size - 1;
    }
}

AssetManager::~AssetManager() { Shutdown(); }

void AssetManager::StartThreads() {
    {
        MutexLock lock(queueLock_);
        loaderState_ = LoaderState::Running;
    }
    loadThread_.Start();
    gcThread_.Start();
}

void AssetManager::StopLoadThread() {
    {
        MutexLock lock(queueLock_);
        if (loaderState_ == LoaderState::Stopped)
            return;
        loaderState_ = LoaderState::Stopped;
    }
    loadThread_.Stop();
    // Nobody handles what is still queued: drop it, so that no slot stays marked pending
    // and a requester waiting for its load is not left waiting for good.
    MutexLock load(loadLock_);
    MutexLock lock(queueLock_);
    for (RequestQueue& queue : queues_) {
        for (; queue.count > 0; --queue.count) {
            const Request& request = queue.nodes[queue.head];
            queue.head = (queue.head + 1) % kQueueNodes;
            if (AssetSlot* slot = GetSlot(request.id))
                slot->flags.fetch_and(~AsyncQueued, std::memory_order_acq_rel);
            if (request.flags & SyncRequest)
                syncLoaded_.Post();
        }
    }
}

void AssetManager::Shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    // The game client stops the loading thread first; should it not have, the thread must
    // not load into the slots that are emptied below.
    StopLoadThread();
    gcThread_.Stop();
    for (uint32_t type = 0; type < ZynLib::kAssetTypeCount; ++type) {
        const uint32_t used = slotsInUse_[type].load(std::memory_order_acquire);
        for (uint32_t index = 0; index < used; ++index) {
            AssetSlot& slot = slots_[type][index];
            if (Asset* asset = slot.asset.load(std::memory_order_acquire))
                UnloadSlot(type, slot, asset);
        }
    }
}

std::string AssetManager::NormaliseName(std::string_view name, bool personal) {
    std::string normal(name);
    for (char& c : normal) {
        if (c == '#')
            break;
        if (c == '/')
            c = '\\';
        else if (!personal && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return normal;
}

namespace {

uint32_t NameIndexStart(uint64_t key, uint32_t mask) { return uint32_t(key ^ (key >> 32)) & mask; }

}  // namespace

AssetID AssetManager::FindNamedSlot(uint32_t type, uint64_t key, const std::string& name) const {
    const std::atomic<uint32_t>* index = nameIndex_[type].get();
    const uint32_t mask = nameIndexMask_[type];
    // Ends at an empty entry: the index is never more than half full.
    for (uint32_t at = NameIndexStart(key, mask);; at = (at + 1) & mask) {
        const uint32_t entry = index[at].load(std::memory_order_acquire);
        if (entry == 0)
            return ZynLib::kNoAssetID;
        const AssetSlot& slot = slots_[type][entry - 1];
        if (slot.nameKey == key && slot.name == name)
            return ZynLib::MakeAssetID(type, entry - 1);
    }
}

AssetID AssetManager::RequestAssetID(uint32_t type, std::string_view name, bool personal, Factory factory,
                                     uint32_t priority) {
    if (type >= ZynLib::kAssetTypeCount || ZynLib::kAssetTypeCapacity[type] == 0) {
        Debug::Error("AssetManager::RequestAssetID(): no asset type %u, cannot name '%.*s'", type, int(name.size()),
                     name.data());
        return ZynLib::kNoAssetID;
    }
    if (name.empty() || !factory) {
        Debug::Error("AssetManager::RequestAssetID(): asset '%.*s' of type %u has %s", int(name.size()), name.data(),
                     type, name.empty() ? "no name" : "no factory");
        return ZynLib::kNoAssetID;
    }
    if (priority >= kQueueCount) {
        Debug::Error("AssetManager::RequestAssetID(): priority %u of asset '%.*s' is above 3, using 3", priority,
                     int(name.size()), name.data());
        priority = kQueueCount - 1;
    }
    const std::string normal = NormaliseName(name, personal);
    const uint64_t key = ZynLib::FNV1Hash32(std::string_view(normal));

    // Known names are the common case: found without the lock, then again under it, since
    // another thread may have added the name meanwhile.
    AssetID id = FindNamedSlot(type, key, normal);
    if (id != ZynLib::kNoAssetID)
        return id;
    MutexLock lock(typeLocks_[type]);
    const uint32_t used = slotsInUse_[type].load(std::memory_order_acquire);
    id = FindNamedSlot(type, key, normal);
    if (id != ZynLib::kNoAssetID)
        return id;
    if (used >= ZynLib::kAssetTypeCapacity[type])
        ZynLib::FatalError(fmt::format("Out of Handles! for type '{}'", type).c_str(), 1121);
    AssetSlot& slot = slots_[type][used];
    slot.lock = std::make_unique<ZynLib::Mutex>();
    slot.nameKey = key;
    slot.name = normal;
    slot.flags.store(personal ? PersonalAsset : 0, std::memory_order_relaxed);
    slot.useCount.store(0, std::memory_order_relaxed);
    slot.priority = priority;
    slot.factory = factory;
    slotsInUse_[type].store(used + 1, std::memory_order_release);
    // Published last, so a reader that finds the entry sees the slot filled in.
    const uint32_t mask = nameIndexMask_[type];
    uint32_t at = NameIndexStart(key, mask);
    while (nameIndex_[type][at].load(std::memory_order_relaxed) != 0)
        at = (at + 1) & mask;
    nameIndex_[type][at].store(used + 1, std::memory_order_release);
    return ZynLib::MakeAssetID(type, used);
}

AssetManager::AssetSlot* AssetManager::GetSlot(AssetID id) {
    if (!ZynLib::IsValidAssetID(id))
        return nullptr;
    const uint32_t type = ZynLib::GetAssetType(id);
    const uint32_t index = ZynLib::GetAssetIndex(id);
    // A slot that no name was given has no factory: loading it would have nothing to make.
    if (index >= slotsInUse_[type].load(std::memory_order_acquire))
        return nullptr;
    return &slots_[type][index];
}

bool AssetManager::IsLoadingThread() const { return t_loadingThreadOf == this; }

Asset* AssetManager::GetAssetIntern(AssetID id, bool wait, uint32_t flags) {
    AssetSlot* slot = GetSlot(id);
    if (!slot) {
        Debug::Error("AssetManager::GetAssetIntern() invalid handle(%d:%d)", int(ZynLib::GetAssetType(id)),
                     int(ZynLib::GetAssetIndex(id)));
        return nullptr;
    }
    const double bonus = (flags & KeepLonger) ? kKeepLongerBonus : 0.0;
    {
        Asset* asset = slot->asset.load(std::memory_order_acquire);
        const double clock = GetClock();
        // Near its expiry the clean-up thread may be about to unload the asset: hand it out
        // only under the slot lock, with the expiry moved on, so that the sweep skips it.
        std::optional<MutexLock> lock;
        if (asset && clock > slot->expiry.load(std::memory_order_acquire) - kExpiryLockMargin) {
            lock.emplace(*slot->lock);
            asset = slot->asset.load(std::memory_order_acquire);
        }
        if (slot->flags.load(std::memory_order_acquire) & FileMissing) {
            if (asset)
                return asset;
        } else if (asset) {
            double hint;
            slot->expiry.store(clock + asset->GetKeepAliveTime(hint) + bonus, std::memory_order_release);
            return asset;
        } else {
            slot->expiry.store(clock + kUnloadedExpiry + bonus, std::memory_order_release);
        }
    }

    const Request own{id, flags & ~(AsyncQueued | SyncRequest), slot->priority};
    if (flags & MakeWithoutFile) {
        ProcessRequest(own);
        return slot->asset.load(std::memory_order_acquire);
    }
    if (!wait) {
        // Not queued is logged by QueueRequest where it is a fault; the caller gets null either way.
        (void)QueueRequest(id, (flags & ~SyncRequest) | AsyncQueued);
        return nullptr;
    }
    // The loading thread cannot wait for itself (an asset asking for another while it
    // builds); while no loading thread runs nobody would answer the waiter.
    if ((flags & LoadOnCaller) || IsLoadingThread()) {
        ProcessRequest(own);
    } else {
        MutexLock lock(syncRequestLock_);
        if (QueueRequest(id, own.flags | SyncRequest))
            syncLoaded_.Wait();
        else
            ProcessRequest(own);
    }
    return slot->asset.load(std::memory_order_acquire);
}

bool AssetManager::QueueRequest(AssetID id, uint32_t flags) {
    AssetSlot* slot = GetSlot(id);
    if (!slot) {
        Debug::Error("AssetManager::QueueRequest(): invalid handle(%d:%d)", int(ZynLib::GetAssetType(id)),
                     int(ZynLib::GetAssetIndex(id)));
        return false;
    }
    const bool sync = (flags & SyncRequest) != 0;
    RequestQueue& queue = queues_[sync ? kQueueCount - 1 : slot->priority];
    for (;;) {
        {
            MutexLock lock(queueLock_);
            if (loaderState_ == LoaderState::Stopped || (sync && loaderState_ != LoaderState::Running))
                return false;
            // One pending asynchronous load per slot. Tested and set under the queue lock,
            // so two racing requesters cannot both queue.
            if (!sync && (slot->flags.load(std::memory_order_acquire) & AsyncQueued))
                return true;
            // Counted under the lock: requesters that all saw room outside it could
            // together overrun the ring.
            if (queue.count <= kQueueFullMark) {
                if (flags & AsyncQueued)
                    slot->flags.fetch_or(AsyncQueued, std::memory_order_acq_rel);
                queue.nodes[(queue.head + queue.count) % kQueueNodes] = Request{id, flags, slot->priority};
                ++queue.count;
                break;
            }
        }
        if (IsLoadingThread()) {
            Debug::Error("AssetManager::QueueRequest(): load queue is full, asset '%s' not queued", slot->name.c_str());
            return false;
        }
        ZynLib::Sleep(1);
    }
    loadSemaphore_.Post();
    return true;
}

void AssetManager::ProcessRequest(const Request& request) {
    AssetSlot* slot = GetSlot(request.id);
    if (!slot) {
        Debug::Error("AssetManager::ProcessRequest(): invalid handle(%d:%d)", int(ZynLib::GetAssetType(request.id)),
                     int(ZynLib::GetAssetIndex(request.id)));
        return;
    }
    const uint32_t type = ZynLib::GetAssetType(request.id);
    MutexLock lock(*slot->lock);
    // Every way out clears the pending mark: a request that finds the asset already loaded
    // (another requester was quicker) must not leave the slot marked, or it never unloads.
    const auto done = [slot] { slot->flags.fetch_and(~AsyncQueued, std::memory_order_acq_rel); };
    if (slot->asset.load(std::memory_order_acquire)) {
        done();
        return;
    }
    const uint32_t before = slot->flags.load(std::memory_order_acquire);
    if ((before & FileMissing) && slot->expiry.load(std::memory_order_acquire) > GetClock()) {
        done();
        return;
    }
    std::unique_ptr<Asset> asset = slot->factory(slot->name);
    if (!asset) {
        Debug::Error("AssetManager::ProcessRequest(): the factory made no asset '%s'", slot->name.c_str());
        done();
        return;
    }
    slot->flags.fetch_or(request.flags & ~kRequestOnlyFlags, std::memory_order_acq_rel);

    const bool makeOnly = (request.flags & MakeWithoutFile) != 0;
    void* data = nullptr;
    uint64_t size = 0;
    if (!makeOnly &&
        !asset->LoadFile(slot->name, (slot->flags.load(std::memory_order_acquire) & PersonalAsset) != 0, data, size)) {
        // Reported once per absence; the retries every few seconds stay quiet.
        if (!(before & FileMissing))
            Debug::Error("AssetManager::ProcessRequest(): no file found for asset '%s'", slot->name.c_str());
        slot->flags.fetch_or(FileMissing, std::memory_order_acq_rel);
        slot->expiry.store(GetClock() + kMissingFileRetry, std::memory_order_release);
        done();
        return;
    }
    slot->flags.fetch_and(~FileMissing, std::memory_order_acq_rel);
    asset->assetID_ = request.id;

    // A failed read delivers no data; Init is not asked to build from nothing.
    bool built = makeOnly;
    if (!makeOnly && data)
        built = asset->Init(data, size, slot->flags.load(std::memory_order_acquire));
    SMem::Free(data);
    if (built) {
        double hint;
        const double keep = asset->GetKeepAliveTime(hint) + ((request.flags & KeepLonger) ? kKeepLongerBonus : 0.0);
        slot->expiry.store(GetClock() + keep, std::memory_order_release);
        slot->asset.store(asset.release(), std::memory_order_release);
        const uint32_t loaded = loaded_[type].fetch_add(1, std::memory_order_acq_rel) + 1;
        RaisePeak(peakLoaded_[type], loaded);
    } else {
        Debug::Error("AssetManager::ProcessRequest(): asset '%s' could not be built from its file", slot->name.c_str());
    }
    done();
}

bool AssetManager::HandleNextRequest() {
    MutexLock load(loadLock_);
    Request request;
    bool taken = false;
    {
        MutexLock lock(queueLock_);
        for (uint32_t q = kQueueCount; q-- > 0;) {
            RequestQueue& queue = queues_[q];
            if (queue.count == 0)
                continue;
            request = queue.nodes[queue.head];
            queue.head = (queue.head + 1) % kQueueNodes;
            --queue.count;
            taken = true;
            break;
        }
    }
    if (!taken)
        return false;
    ProcessRequest(request);
    if (request.flags & SyncRequest)
        syncLoaded_.Post();
    return true;
}

void AssetManager::UnloadSlot(uint32_t type, AssetSlot& slot, Asset* asset) {
    slot.asset.store(nullptr, std::memory_order_release);
    asset->Unload();
    std::unique_ptr<Asset>(asset).reset();
    loaded_[type].fetch_sub(1, std::memory_order_acq_rel);
}

void AssetManager::CollectUnused() {
    MutexLock cleanup(cleanupLock_);
    for (uint32_t type = 0; type < ZynLib::kAssetTypeCount; ++type) {
        const uint32_t used = slotsInUse_[type].load(std::memory_order_acquire);
        for (uint32_t index = 0; index < used; ++index) {
            AssetSlot& slot = slots_[type][index];
            if (!slot.asset.load(std::memory_order_acquire) ||
                slot.expiry.load(std::memory_order_acquire) >= GetClock())
                continue;
            MutexLock lock(*slot.lock);
            // Seen again under the lock: a reader near the expiry may have handed the asset
            // out and moved the expiry on between the look above and the lock.
            Asset* asset = slot.asset.load(std::memory_order_acquire);
            const double clock = GetClock();
            if (!asset || slot.expiry.load(std::memory_order_acquire) >= clock)
                continue;
            double hint;
            const double newExpiry = clock + asset->GetKeepAliveTime(hint);
            slot.expiry.store(newExpiry, std::memory_order_release);
            const uint32_t flags = slot.flags.load(std::memory_order_acquire);
            if ((flags & (NeverUnload | AsyncQueued)) || slot.useCount.load(std::memory_order_acquire) != 0 ||
                asset->GetRefCount() != 0 || !asset->GetDependencies().empty() || !asset->CanCollect(newExpiry, hint) ||
                !asset->IsUnloadable())
                continue;
            UnloadSlot(type, slot, asset);
        }
    }
}

void AssetManager::ReloadFlagged(uint32_t typeFilter, bool wait) {
    for (uint32_t type = 0; type < ZynLib::kAssetTypeCount; ++type) {
        if (typeFilter != 0 && typeFilter != type)
            continue;
        const uint32_t used = slotsInUse_[type].load(std::memory_order_acquire);
        for (uint32_t index = 0; index < used; ++index) {
            AssetSlot& slot = slots_[type][index];
            if (slot.asset.load(std::memory_order_acquire) ||
                !(slot.flags.load(std::memory_order_acquire) & ReloadWanted))
                continue;
            const uint32_t flags = slot.flags.fetch_and(~ReloadWanted, std::memory_order_acq_rel);
            GetAssetIntern(ZynLib::MakeAssetID(type, index), wait, flags & ~ReloadWanted);
        }
    }
}

void AssetManager::Lock() {
    if (suspended_.load(std::memory_order_acquire))
        return;
    loadLock_.Lock();
    cleanupLock_.Lock();
    suspended_.store(1, std::memory_order_release);
}

void AssetManager::Unlock() {
    if (!suspended_.load(std::memory_order_acquire))
        return;
    suspended_.store(0, std::memory_order_release);
    cleanupLock_.Unlock();
    loadLock_.Unlock();
}

bool AssetManager::IsAssetReady(AssetID id, uint32_t flag) {
    AssetSlot* slot = GetSlot(id);
    Asset* asset = slot ? slot->asset.load(std::memory_order_acquire) : nullptr;
    return asset && asset->IsReady(flag);
}

bool AssetManager::IsAssetQueued(AssetID id) {
    const AssetSlot* slot = GetSlot(id);
    return slot && (slot->flags.load(std::memory_order_acquire) & AsyncQueued);
}

void AssetManager::AdvanceClock(double frameTime) {
    // The negated test also refuses NaN.
    if (!(frameTime > 0.0))
        return;
    const double step = frameTime < kMaxClockStep ? frameTime : kMaxClockStep;
    clock_.fetch_add(step, std::memory_order_acq_rel);
    cleanupCountdown_ -= step;
    if (cleanupCountdown_ < 0.0) {
        cleanupSemaphore_.Post();
        cleanupCountdown_ = kCleanupInterval;
    }
}

void AssetManager::AgeAssets(double seconds) {
    MutexLock cleanup(cleanupLock_);
    clock_.fetch_add(seconds, std::memory_order_acq_rel);
}

uint32_t AssetManager::GetSlotsInUse(uint32_t type) const {
    return type < ZynLib::kAssetTypeCount ? slotsInUse_[type].load(std::memory_order_acquire) : 0;
}

uint32_t AssetManager::GetLoadedCount(uint32_t type) const {
    return type < ZynLib::kAssetTypeCount ? loaded_[type].load(std::memory_order_acquire) : 0;
}

uint32_t AssetManager::GetPeakLoadedCount(uint32_t type) const {
    return type < ZynLib::kAssetTypeCount ? peakLoaded_[type].load(std::memory_order_acquire) : 0;
}

uint32_t AssetManager::GetQueuedCount(uint32_t queue) {
    if (queue >= kQueueCount)
        return 0;
    MutexLock lock(queueLock_);
    return queues_[queue].count;
}
