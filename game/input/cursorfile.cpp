// input/cursorfile.cpp
#include "input/cursorfile.h"

#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"

namespace ZynIn {
namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kEntrySize = 16;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kMaxImageSize = 262144;

uint16_t Read16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }
uint32_t Read32(const uint8_t* at) {
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i])
            return false;
    }
    return true;
}

}  // namespace

SDL_Surface* ReadCursorImage(const uint8_t* data, size_t size, const char* name, int& hotX, int& hotY) {
    if (size < kHeaderSize) {
        Debug::Error("LoadCursorFile(%s) error reading header", name);
        return nullptr;
    }
    const uint16_t type = Read16(data + 2);
    if (type != 1 && type != 2) {
        Debug::Error("LoadCursorFile(%s) expected resourcetype 1 or 2, got %d", name, int(type));
        return nullptr;
    }
    const uint32_t count = Read16(data + 4);
    if (count == 0) {
        Debug::Error("LoadCursorFile(%s) corrupt file, zero cursors but need at least 1 cursor", name);
        return nullptr;
    }
    // Only the first image is used; a long directory is not read beyond its first entry.
    const size_t directory = count < 64 ? kEntrySize * count : kEntrySize;
    const size_t available = size - kHeaderSize;
    if (available < directory) {
        Debug::Error("LoadCursorFile(%s) error reading data, expected %d bytes of data, but read %d bytes", name,
                     int(directory), int(std::min(available, directory)));
        return nullptr;
    }
    const uint8_t* entry = data + kHeaderSize;
    const uint32_t width = entry[0];
    const uint32_t height = entry[1];
    const uint32_t hotSpotX = Read16(entry + 4);
    const uint32_t hotSpotY = Read16(entry + 6);
    const uint32_t imageSize = Read32(entry + 8);
    const uint32_t offset = Read32(entry + 12);
    if (offset < kHeaderSize + kEntrySize * count) {
        Debug::Error("LoadCursorFile(%s) corrupt offset", name);
        return nullptr;
    }
    if (offset > size) {
        Debug::Error("LoadCursorFile(%s) error seeking to offset %d", name, int(offset));
        return nullptr;
    }
    if (size - offset < kInfoHeaderSize)
        return nullptr;
    if (imageSize > kMaxImageSize) {
        Debug::Error("LoadCursorFile(%s) file too large, unsupported", name);
        return nullptr;
    }
    // The image must hold its header and every pixel, and lie inside the file: a size
    // below that would wrap the pixel count or read past the buffer.
    const uint64_t needed = kInfoHeaderSize + 4ull * width * height;
    const size_t read = std::min<size_t>(imageSize, size - offset);
    if (imageSize < needed || read < imageSize) {
        Debug::Error("LoadCursorFile(%s) expected %d bytes, but read %d bytes", name,
                     int(std::max<uint64_t>(imageSize, needed)), int(read));
        return nullptr;
    }
    if (hotSpotX < width && hotSpotY < height) {
        hotX = int(hotSpotX);
        hotY = int(hotSpotY);
    } else {
        Debug::Error("LoadCursorFile(%s) invalid cursor hotspot %d,%d, defaulting to 0,0", name, int(hotSpotX),
                     int(hotSpotY));
        hotX = hotY = 0;
    }
    if (width == 0 || height == 0) {
        Debug::Error("LoadCursorFile(%s) failed with invalid sized cursor %dx%d", name, int(width), int(height));
        return nullptr;
    }
    const uint8_t* image = data + offset;
    const uint16_t bitsPerPixel = Read16(image + 14);
    if (bitsPerPixel != 32) {
        Debug::Error("LoadCursorFile(%s) unsupported format, bitperpixel = %d (only 32 is supported)", name,
                     int(bitsPerPixel));
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Debug::Error("LoadCursorFile(%s) failed with error: '%s'", name, SDL_GetError());
        return nullptr;
    }
    // The file keeps its rows bottom first; the surface wants the top row first.
    const uint8_t* pixels = image + kInfoHeaderSize;
    const size_t rowBytes = size_t(width) * 4;
    auto* target = static_cast<uint8_t*>(surface->pixels);
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(target + size_t(row) * size_t(surface->pitch), pixels + size_t(height - 1 - row) * rowBytes,
                    rowBytes);
    return surface;
}

namespace {

// A PNG cursor: the image as four 8-bit channels in memory order R, G, B, A, which SDL names
// RGBA32 on every byte order (its packed "RGBA8888" would swap the channels on this one).
// The hot spot stays as the caller set it.
SDL_Surface* ReadPNGCursor(const std::string& path) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Measured first, so a huge image is refused before anything is decoded.
    if (!stbi_info(path.c_str(), &width, &height, &channels)) {
        Debug::Error("LoadCursorFile(%s) no readable PNG image: %s", path.c_str(), stbi_failure_reason());
        return nullptr;
    }
    if (width <= 0 || height <= 0 || 4ull * uint64_t(width) * uint64_t(height) > kMaxImageSize) {
        Debug::Error("LoadCursorFile(%s) file too large, unsupported", path.c_str());
        return nullptr;
    }
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        Debug::Error("LoadCursorFile(%s) no readable PNG image: %s", path.c_str(), stbi_failure_reason());
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        const size_t rowBytes = size_t(width) * 4;
        for (int row = 0; row < height; ++row)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(row) * size_t(surface->pitch),
                        pixels + size_t(row) * rowBytes, rowBytes);
    }
    stbi_image_free(pixels);
    return surface;
}

}  // namespace

SDL_Surface* LoadCursorFile(const char* fileName, int& hotX, int& hotY, bool personal) {
    const std::string name = fileName ? fileName : "";
    const bool png = EndsWith(name, ".png");
    if (!png && !EndsWith(name, ".cur") && !EndsWith(name, ".ico"))
        return nullptr;
    const ZynLib::FileIO* files = ZynLib::FileIO::Get();
    const std::string path = files ? files->GetFullPath(name, personal) : name;
    if (png)
        return ReadPNGCursor(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        Debug::Error("LoadCursorFile() could not open: %s", path.c_str());
        return nullptr;
    }
    // Nothing the reader accepts is larger than the header, a full directory and the
    // largest image; reading no more than that bounds the buffer whatever the file says.
    constexpr long kMostRead = long(kHeaderSize + kEntrySize * 65535 + kMaxImageSize);
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        Debug::Error("LoadCursorFile(%s) unexpected file-error", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> data(size_t(std::min(length, kMostRead)));
    const size_t size = std::fread(data.data(), 1, data.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        Debug::Error("LoadCursorFile(%s) unexpected file-error", path.c_str());
        return nullptr;
    }
    return ReadCursorImage(data.data(), size, path.c_str(), hotX, hotY);
}

}  // namespace ZynIn
