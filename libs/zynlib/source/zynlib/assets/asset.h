// zynlib/assets/asset.h
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "zynlib/containers/poolmap.h"

class AssetManager;

namespace ZynLib {

// Base of classes whose objects must be neither copied nor assigned.
class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

// An atomic reference count for objects that several threads use at once. Dropping the
// last reference destroys nothing: the object's owner (for assets, the asset manager)
// frees unreferenced objects in its own time.
class RefCountableInterlocked {
public:
    void AddRef() const { refCount_.fetch_add(1, std::memory_order_acq_rel); }
    // A release without a reference left is logged and changes nothing, so an unbalanced
    // caller cannot wrap the count and pin the object for good.
    void Release() const;
    int32_t GetRefCount() const { return refCount_.load(std::memory_order_acquire); }

protected:
    RefCountableInterlocked() = default;
    ~RefCountableInterlocked() = default;

private:
    mutable std::atomic<int32_t> refCount_{0};
};

// An asset id: the asset type in bits 24-31, the slot index within that type's table in
// bits 0-23. Ids carry no generation. Saved data and callers keep them, so the layout is fixed.
using AssetID = uint32_t;

// Stands for "no asset"; every id above 0xFEFFFFFF reads the same.
inline constexpr AssetID kNoAssetID = 0xFFFFFFFFu;
inline constexpr uint32_t kAssetTypeCount = 16;
inline constexpr uint32_t kAssetIndexMask = 0x00FFFFFFu;

// The asset types. Types without slots (0, 3, 5, 9) name no asset.
namespace AssetType {
enum : uint32_t {
    None = 0,
    Shader = 1,
    Sound = 2,              // sounds and music
    MeshSource = 4,         // mesh files, other mesh sources, character instances
    CharacterModel = 6,
    CharacterAnimation = 7,
    CharacterMorphAnim = 8,
    Spare10 = 10,           // no asset class of the engine uses 10 and 11
    Spare11 = 11,
    ParticleEffect = 12,
    ColladaScene = 13,
    AnimationFile = 14,
    CollisionShape = 15,
};
}  // namespace AssetType

// Slots per type; the tables are allocated at these sizes once and never grow.
inline constexpr uint32_t kAssetTypeCapacity[kAssetTypeCount] = {
    0, 500, 16000, 0, 98304, 0, 4000, 4000, 4000, 0, 4000, 4000, 8000, 8000, 4000, 60000,
};

constexpr AssetID MakeAssetID(uint32_t type, uint32_t index) { return type << 24 | (index & kAssetIndexMask); }
constexpr uint32_t GetAssetType(AssetID id) { return id >> 24; }
constexpr uint32_t GetAssetIndex(AssetID id) { return id & kAssetIndexMask; }
constexpr bool IsNoAsset(AssetID id) { return id > 0xFEFFFFFFu; }
// Whether the type has a table and the index fits it; says nothing about the slot being in use.
constexpr bool IsValidAssetID(AssetID id) {
    const uint32_t type = GetAssetType(id);
    return type != 0 && type < kAssetTypeCount && GetAssetIndex(id) < kAssetTypeCapacity[type];
}

// A reference-counted resource loaded from a file on demand: shaders, sounds, meshes,
// character models and animations, particle effects, COLLADA scenes, animation files and
// collision shapes derive from it. The asset manager makes, loads and unloads assets;
// nobody else deletes one.
class Asset : public virtual RefCountableInterlocked, private NonCopyable {
public:
    explicit Asset(std::string_view name);
    virtual ~Asset();

    // Builds the asset from its file's bytes: `size` bytes followed by one zero byte,
    // owned by the manager and freed after the call. Runs under the slot's lock, on the
    // loading thread or on a caller that loads for itself. False: the asset is deleted
    // unloaded, and the next request tries again.
    [[nodiscard]] virtual bool Init(const void* data, uint64_t size, uint32_t slotFlags) = 0;
    // Frees what Init built; the manager deletes the asset right after.
    virtual void Unload() = 0;
    // Whether the data made after Init (mesh sources: their meshes) is ready. Asked by the
    // dependency walk, which does not use the answer. Base: false.
    virtual bool AreContentsReady();
    // Last word of the clean-up thread before it unloads an unused asset: false keeps it.
    // `newExpiry` is the asset-clock time the slot was given for its next check;
    // `collectHint` is the second value of GetKeepAliveTime. Base: true.
    virtual bool CanCollect(double newExpiry, double collectHint);
    // False keeps the asset loaded whatever its use. Base: true.
    virtual bool IsUnloadable();
    // Finds the file (the class's extensions, the current language, the game or personal
    // folder), reads it and waits. True when a file was found, whatever the read gave;
    // `data` then holds the bytes (null after a failed read) and the caller owns it
    // (SMem::Free). OnLoadCompleted hears the result first.
    [[nodiscard]] virtual bool LoadFile(const std::string& name, bool personal, void*& data, uint64_t& size);
    // Space-separated file extensions the lookup tries, in order ("wav xwma ogg").
    virtual const char* GetFileExtensions() const = 0;
    // The read's result code (a FileIO result), before Init. The base logs codes above 1.
    virtual void OnLoadCompleted(uint32_t result, const void* data, uint64_t size);
    // Seconds of asset-clock time an unused asset stays loaded; `collectHint` is passed on
    // to CanCollect. Base: 30 and 0.
    virtual double GetKeepAliveTime(double& collectHint) const;
    // Base: true.
    virtual bool IsReady(uint32_t flag);
    // True: a failed signature check of the asset's file counts as a tolerated
    // modification. Base: false.
    virtual bool ToleratesModifiedFile() const;

    // kNoAssetID until the asset manager has loaded it.
    AssetID GetAssetID() const { return assetID_; }
    const std::string& GetName() const { return name_; }
    // Ids of the assets this one depends on. While any is listed the asset is not unloaded.
    const ZynTL::poolset<uint32_t>& GetDependencies() const { return dependencies_; }

protected:
    // Called by the derived class while it builds (under the slot's lock).
    void AddDependency(AssetID id) { dependencies_.insert(id); }
    void ClearDependencies() { dependencies_.clear(); }

private:
    friend class ::AssetManager;

    ZynTL::poolset<uint32_t> dependencies_;
    AssetID assetID_ = kNoAssetID;
    std::string name_;
};

}  // namespace ZynLib
