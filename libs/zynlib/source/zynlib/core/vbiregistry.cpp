// zynlib/core/vbiregistry.cpp
#include "zynlib/core/vbiregistry.h"

#include <memory>

#include "zynlib/core/debuglog.h"

namespace ZynLib {

namespace {
std::unique_ptr<VbiRegistry> gRegistry;
}  // namespace

VbiRegistry* VbiRegistry::Create() {
    if (gRegistry) {
        Debug::Error("VbiRegistry::Create(): Registry already exists");
        return gRegistry.get();
    }
    gRegistry = std::make_unique<VbiRegistry>();
    return gRegistry.get();
}

void VbiRegistry::Destroy() { gRegistry.reset(); }

VbiRegistry* VbiRegistry::Get() { return gRegistry.get(); }

std::atomic<ZynVbiHandler*>* VbiRegistry::Table(VbiTable table, uint32_t& count) {
    switch (table) {
    case VbiTable::GameThread:
        count = GameThreadSlotCount;
        return gameThread_;
    case VbiTable::MainThread:
        count = MainThreadSlotCount;
        return mainThread_;
    case VbiTable::PostFrame:
        count = PostFrameSlotCount;
        return postFrame_;
    }
    count = 0;
    return nullptr;
}

const std::atomic<ZynVbiHandler*>* VbiRegistry::Table(VbiTable table, uint32_t& count) const {
    return const_cast<VbiRegistry*>(this)->Table(table, count);
}

void VbiRegistry::SetSlot(VbiTable table, uint32_t slot, ZynVbiHandler* handler) {
    uint32_t count = 0;
    std::atomic<ZynVbiHandler*>* slots = Table(table, count);
    if (slot >= count) {
        Debug::Error("VbiRegistry::SetSlot(): Slot %u is outside table %u (%u slots)", slot,
                     static_cast<uint32_t>(table), count);
        return;
    }
    slots[slot].store(handler, std::memory_order_release);
}

ZynVbiHandler* VbiRegistry::GetSlot(VbiTable table, uint32_t slot) const {
    uint32_t count = 0;
    const std::atomic<ZynVbiHandler*>* slots = Table(table, count);
    return slot < count ? slots[slot].load(std::memory_order_acquire) : nullptr;
}

void VbiRegistry::Remove(ZynVbiHandler* handler) {
    if (!handler)
        return;
    for (VbiTable table : {VbiTable::GameThread, VbiTable::MainThread, VbiTable::PostFrame}) {
        uint32_t count = 0;
        std::atomic<ZynVbiHandler*>* slots = Table(table, count);
        for (uint32_t i = 0; i < count; ++i) {
            ZynVbiHandler* expected = handler;
            // Only this handler's slots: a slot another thread just refilled stays as it is.
            slots[i].compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
        }
    }
}

bool VbiRegistry::SetLoading(bool loading) {
    return loading_.exchange(loading ? 1u : 0u, std::memory_order_acq_rel) != 0;
}

void VbiRegistry::RunGameThread() {
    // Read once: the loading state must not change between the slots of one pass, or the
    // user interface could run on both threads in the same frame.
    const bool loading = IsLoading();
    for (uint32_t i = 0; i < GameThreadSlotCount; ++i) {
        ZynVbiHandler* handler = gameThread_[i].load(std::memory_order_acquire);
        if (!handler)
            continue;
        if (loading && mainThread_[i].load(std::memory_order_acquire))
            continue;
        handler->Frame();
    }
}

void VbiRegistry::Run() {
    if (!IsLoading())
        return;
    for (uint32_t i = 0; i < MainThreadSlotCount; ++i) {
        ZynVbiHandler* handler = mainThread_[i].load(std::memory_order_acquire);
        if (!handler)
            continue;
        handler->Frame();
        // Frame may have replaced or removed the handler (the user interface reloads
        // itself); the post-frame step belongs to whatever holds the slot now.
        if (ZynVbiHandler* current = mainThread_[i].load(std::memory_order_acquire))
            current->PostFrame();
    }
}

void VbiRegistry::RunPostFrame() {
    for (uint32_t i = 0; i < PostFrameSlotCount; ++i)
        if (ZynVbiHandler* handler = postFrame_[i].load(std::memory_order_acquire))
            handler->PostFrame();
}

}  // namespace ZynLib
