// zyngfx/be/texturehandletable.cpp
#include "zyngfx/be/texturehandletable.h"

#include "zynlib/core/fatalerror.h"

namespace ZynGfx {

namespace {

constexpr uint32_t kHandleOutOfRange = 1115;
constexpr uint32_t kTableCapacity = 0x1000000;

}  // namespace

TextureHandleTable::TextureHandleTable() { entries_.emplace_back(); }

uint32_t TextureHandleTable::Add(std::string_view name) {
    for (uint32_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].Name == name)
            return MakeTextureId(i);
    if (entries_.size() >= kTableCapacity)
        ZynLib::FatalError("Out of Handles! for type '5'", 1124);
    entries_.emplace_back().Name = std::string(name);
    return MakeTextureId(uint32_t(entries_.size() - 1));
}

TextureHandleEntry& TextureHandleTable::Get(uint32_t id) {
    const uint32_t index = id & 0xFFFFFFu;
    if (index >= entries_.size())
        ZynLib::FatalError("Handle out of range! for 'ZynGfx::Texture'", kHandleOutOfRange);
    return entries_[index];
}

const TextureHandleEntry* TextureHandleTable::Find(uint32_t index) const {
    return index < entries_.size() ? &entries_[index] : nullptr;
}

void TextureHandleTable::RequestTextureFull(uint32_t id) {
    TextureHandleEntry& entry = Get(id);
    entry.FramesSinceUse = 1;
    entry.RequestLevel = 65535;
}

uint64_t TextureHandleTable::GetTotalTextureBytes() const {
    uint64_t total = 0;
    for (const TextureHandleEntry& entry : entries_)
        if (entry.Texture)
            total += entry.ByteSize;
    return total;
}

bool TextureHandleTable::IsMoreEvictable(const TextureHandleEntry& a, const TextureHandleEntry& b) {
    if (a.Pinned != b.Pinned)
        return b.Pinned != 0;
    const int age = int(a.FramesSinceUse) - int(b.FramesSinceUse);
    if (age > 8)
        return true;
    if (age < -8)
        return false;
    return int(a.RequestLevel) < int(b.RequestLevel) - 48;
}

uint32_t TextureHandleTable::FindEvictionCandidate() const {
    const TextureHandleEntry* best = nullptr;
    uint32_t bestIndex = 0;
    for (uint32_t i = 1; i < entries_.size(); ++i) {
        const TextureHandleEntry& entry = entries_[i];
        if (!entry.Texture || entry.Pinned)
            continue;
        if (!best || IsMoreEvictable(entry, *best)) {
            best = &entry;
            bestIndex = i;
        }
    }
    return best ? MakeTextureId(bestIndex) : kNoRendererAsset;
}

uint16_t TextureHandleTable::DecayRequestLevel(uint16_t level) {
    if (level < 2)
        return level;
    if (level > 65055)
        return uint16_t(level - 1);
    if (level >= 375)
        return uint16_t(level - 180);
    if (level >= 195)
        return 194;
    return uint16_t(level - 1);
}

void TextureHandleTable::AgeRequests() {
    for (TextureHandleEntry& entry : entries_) {
        if (entry.FramesSinceUse <= 253)
            ++entry.FramesSinceUse;
        entry.RequestLevel = DecayRequestLevel(entry.RequestLevel);
    }
}

}  // namespace ZynGfx
