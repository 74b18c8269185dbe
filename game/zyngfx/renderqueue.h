// zyngfx/renderqueue.h
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "zyngfx/rendercamera.h"

namespace ZynGfx {

// One view's drawing work for one frame: filled by the game thread for the frame set being
// prepared, drawn by the main thread one frame later, then reset for its next use. The
// records live in VideoBase's fixed pool and are handed out by VideoBase::GetNewRenderQueue.
class RenderQueue {
public:
    static constexpr size_t kNameLength = 63;

    // An entry drawn in distance order: two four-float values and one word.
    struct SortedEntry {
        float A[4] = {};
        float B[4] = {};
        uint32_t Value = 0;
    };
    // Largest key first; equal keys keep the order they were added in.
    using SortedEntries = std::multimap<float, SortedEntry, std::greater<float>>;

    RenderQueue();

    // A new use: a new id, the default camera, every list emptied (storage kept).
    void Reset();
    int32_t GetId() const { return id_; }

    // At most 63 characters are kept; null keeps an empty name.
    void SetName(const char* name);
    const char* GetName() const { return name_; }

    void AddSortedEntry(const SortedEntry& entry, float key);
    const SortedEntries& GetSortedEntries() const { return sortedEntries_; }
    // Entries added to any queue since the program started.
    static uint64_t GetSortedEntryInsertions();

    void SetOwner(uint64_t owner, int32_t kind) { owner_ = owner, ownerKind_ = kind; }
    uint64_t GetOwner() const { return owner_; }
    int32_t GetOwnerKind() const { return ownerKind_; }
    bool IsUnowned() const { return ownerKind_ == 0; }
    void SetUserValue(uint64_t value) { userValue_ = value; }
    uint64_t GetUserValue() const { return userValue_; }

    void CopyCamera(const RenderCamera& camera) { camera_ = camera; }
    const RenderCamera& GetCamera() const { return camera_; }

    // Empties the item lists (keeping their storage) and clears the user value.
    void ClearItemLists();

    // The run of this queue's items in the frame's sorted item list.
    const void* FirstItem = nullptr;
    uint32_t ItemCount = 0;

private:
    int32_t id_ = 0;
    char name_[kNameLength + 1] = {};
    RenderCamera camera_;
    SortedEntries sortedEntries_;
    std::vector<uint32_t> items_;   // the draws handed in; filled by the scene code
    uint64_t owner_ = 0;
    int32_t ownerKind_ = 0;
    uint64_t userValue_ = 0;
    std::atomic<uint32_t> inUse_{0};
};

}  // namespace ZynGfx
