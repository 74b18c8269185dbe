// zyngfx/be/texturehandletable.h
#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZynGfx {

struct GPUTexture;

// Renderer asset ids: the table index in bits 0-23, the asset type in bits 24-31.
inline constexpr uint32_t kRendererMeshFileType = 4;
inline constexpr uint32_t kRendererTextureType = 5;
inline constexpr uint32_t kNoRendererAsset = 0xFFFFFFFFu;
constexpr uint32_t MakeTextureId(uint32_t index) { return kRendererTextureType << 24 | (index & 0xFFFFFFu); }

// One texture of the table: the loaded image with its views, how strongly it is wanted and
// how long ago it was used.
struct TextureHandleEntry {
    std::string Name;
    GPUTexture* Texture = nullptr;   // null while not loaded
    VkImageView View = VK_NULL_HANDLE;
    VkImageView SecondView = VK_NULL_HANDLE;   // null: the main view serves both
    uint16_t RequestLevel = 0;       // 0 and 1: not requested
    uint8_t FramesSinceUse = 0;      // saturates at 254
    uint64_t ByteSize = 0;
    uint8_t Pinned = 0;              // never evicted
};

// The textures addressed by renderer asset id. Index 0 is never a texture. The frame's
// descriptor table shows entry i at slot 58 + i.
class TextureHandleTable {
public:
    TextureHandleTable();

    // The id of the named texture, made on first request; names compare exactly.
    uint32_t Add(std::string_view name);
    // Entries in use, index 0 included.
    uint32_t GetSlotsInUse() const { return uint32_t(entries_.size()); }
    // The entry of an id; an index outside the table is a programming error (fatal 1115).
    TextureHandleEntry& Get(uint32_t id);
    // The entry of an index in use, or null.
    const TextureHandleEntry* Find(uint32_t index) const;

    void MarkTextureUsed(uint32_t id) { Get(id).FramesSinceUse = 1; }
    void RequestTextureFull(uint32_t id);
    uint16_t GetTextureRequestLevel(uint32_t id) { return Get(id).RequestLevel; }
    uint64_t GetTotalTextureBytes() const;
    // The most evictable loaded, unpinned texture (with its type), or kNoRendererAsset.
    uint32_t FindEvictionCandidate() const;
    // Whether `a` goes before `b` for eviction.
    static bool IsMoreEvictable(const TextureHandleEntry& a, const TextureHandleEntry& b);
    bool CompareTexturesForEviction(uint32_t a, uint32_t b) { return IsMoreEvictable(Get(a), Get(b)); }

    // The per-frame ageing of every entry.
    void AgeRequests();
    // One frame's decay of a request level.
    static uint16_t DecayRequestLevel(uint16_t level);

private:
    std::vector<TextureHandleEntry> entries_;
};

}  // namespace ZynGfx
