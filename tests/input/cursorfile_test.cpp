// Cursor files: the first image of a 32-bit cursor, its hot spot, and every malformed
// header, directory and size refused without reading past the file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/cursorfile.h"
#include "logcapture.h"

namespace {

using ZynIn::ReadCursorImage;

struct CursorSpec {
    uint8_t width = 32, height = 32;
    uint16_t hotX = 5, hotY = 7;
    uint16_t count = 1;
    uint16_t bitsPerPixel = 32;
    int64_t imageSize = -1;   // -1: header plus every pixel
    int64_t offset = -1;      // -1: right after the directory
};

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    Put16(out, at, value & 0xffff);
    Put16(out, at + 2, value >> 16);
}

// A cursor file whose pixel (x, y of the picture, top row 0) is {x, y, 0x80, 0xff}; the
// file keeps the bottom row first.
std::vector<uint8_t> MakeCursor(const CursorSpec& spec) {
    const size_t directory = 6 + 16 * size_t(spec.count);
    const size_t pixels = 4 * size_t(spec.width) * spec.height;
    const uint32_t offset = spec.offset < 0 ? uint32_t(directory) : uint32_t(spec.offset);
    const uint32_t imageSize = spec.imageSize < 0 ? uint32_t(40 + pixels) : uint32_t(spec.imageSize);
    std::vector<uint8_t> file(std::max<size_t>(directory, offset) + 40 + pixels);
    Put16(file, 2, 2);
    Put16(file, 4, spec.count);
    file[6] = spec.width;
    file[7] = spec.height;
    Put16(file, 10, spec.hotX);
    Put16(file, 12, spec.hotY);
    Put32(file, 14, imageSize);
    Put32(file, 18, offset);
    if (offset + 40 + pixels > file.size())
        return file;
    Put32(file, offset, 40);
    Put16(file, offset + 14, spec.bitsPerPixel);
    for (uint32_t row = 0; row < spec.height; ++row) {
        for (uint32_t x = 0; x < spec.width; ++x) {
            uint8_t* pixel = &file[offset + 40 + (size_t(spec.height - 1 - row) * spec.width + x) * 4];
            pixel[0] = uint8_t(x);
            pixel[1] = uint8_t(row);
            pixel[2] = 0x80;
            pixel[3] = 0xff;
        }
    }
    return file;
}

TEST(CursorFile, A32By32CursorComesTopRowFirstWithItsHotSpot) {
    const std::vector<uint8_t> file = MakeCursor({});
    int hotX = -1, hotY = -1;
    SDL_Surface* image = ReadCursorImage(file.data(), file.size(), "arrow.cur", hotX, hotY);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 32);
    EXPECT_EQ(image->h, 32);
    EXPECT_EQ(image->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(hotX, 5);
    EXPECT_EQ(hotY, 7);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {3, 17}, {31, 31}}) {
        const auto* pixel = static_cast<const uint8_t*>(image->pixels) + y * image->pitch + x * 4;
        EXPECT_EQ(pixel[0], x) << x << "," << y;
        EXPECT_EQ(pixel[1], y) << x << "," << y;
    }
    SDL_FreeSurface(image);
}

TEST(CursorFile, AHotSpotOutsideTheImageBecomesTheCorner) {
    const std::vector<uint8_t> file = MakeCursor({.hotX = 40, .hotY = 0});
    TestLog::Capture log;
    int hotX = -1, hotY = -1;
    SDL_Surface* image = ReadCursorImage(file.data(), file.size(), "arrow.cur", hotX, hotY);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(hotX, 0);
    EXPECT_EQ(hotY, 0);
    EXPECT_TRUE(log.Heard("LoadCursorFile(arrow.cur) invalid cursor hotspot 40,0, defaulting to 0,0"));
    SDL_FreeSurface(image);
}

TEST(CursorFile, MalformedFilesAreRefusedWithTheirReason) {
    const uint32_t pixels = 40 + 4 * 32 * 32;
    struct Case { const char* name; CursorSpec spec; size_t cut; const char* line; } cases[] = {
        {"24-bit", {.bitsPerPixel = 24}, 0, "unsupported format, bitperpixel = 24 (only 32 is supported)"},
        {"70 images, offset inside the directory", {.count = 70, .offset = 22}, 0, "corrupt offset"},
        {"no images", {.count = 0}, 0, "corrupt file, zero cursors but need at least 1 cursor"},
        {"image size below its header", {.imageSize = 39}, 0, "expected 4136 bytes, but read 39 bytes"},
        {"image size below its pixels", {.imageSize = pixels - 1}, 0, "expected 4136 bytes, but read 4135 bytes"},
        {"image size past the file", {.imageSize = pixels + 100}, 0, "expected 4236 bytes, but read 4136 bytes"},
        {"image size too large", {.imageSize = 262145}, 0, "file too large, unsupported"},
        {"cut in the directory", {}, 10, "error reading data, expected 16 bytes of data, but read 4 bytes"},
        {"cut in the header", {}, 4, "error reading header"},
        {"offset past the end", {.offset = 1 << 20}, 100, "error seeking to offset 1048576"},
        {"empty image", {.width = 0, .hotX = 0, .hotY = 0}, 0, "failed with invalid sized cursor 0x32"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = MakeCursor(c.spec);
        if (c.cut != 0)
            file.resize(c.cut);
        // The exact length, so that any read past the file trips the address sanitizer.
        file.shrink_to_fit();
        TestLog::Capture log;
        int hotX = 0, hotY = 0;
        EXPECT_EQ(ReadCursorImage(file.data(), file.size(), "bad.cur", hotX, hotY), nullptr) << c.name;
        EXPECT_TRUE(log.Heard(std::string("LoadCursorFile(bad.cur) ") + c.line)) << c.name;
    }
}

TEST(CursorFile, TheBundledCursorsLoadAndOtherExtensionsAreNoCursors) {
    for (const auto& [name, hot] : {std::pair{"cursor", 1}, {"flyto", 15}}) {
        int hotX = -1, hotY = -1;
        SDL_Surface* image =
            ZynIn::LoadCursorFile((std::string(VESK_CONTENT_DIR) + "/cursors/" + name + ".cur").c_str(), hotX, hotY, false);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->w, 32);
        EXPECT_EQ(hotX, hot);
        EXPECT_EQ(hotY, hot);
        SDL_FreeSurface(image);
    }
    TestLog::Capture log;
    int hotX = 0, hotY = 0;
    EXPECT_EQ(ZynIn::LoadCursorFile("cursors/arrow.bmp", hotX, hotY, false), nullptr);
    EXPECT_FALSE(log.Heard("LoadCursorFile"));
    EXPECT_EQ(ZynIn::LoadCursorFile("cursors/missing.cur", hotX, hotY, false), nullptr);
    EXPECT_TRUE(log.Heard("LoadCursorFile() could not open: cursors/missing.cur"));
}

}  // namespace

TEST(CursorFile, PngCursorsKeepTheirChannelOrderAndTheCallersHotSpot) {
    const std::string folder = testing::TempDir();
    const std::string good = folder + "vesk_cursor_good.png";
    // 2 x 1: a red pixel, then a half-transparent blue one.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    ASSERT_NE(stbi_write_png(good.c_str(), 2, 1, 4, pixels, 8), 0);
    int hotX = 3, hotY = 4;
    SDL_Surface* image = ZynIn::LoadCursorFile(good.c_str(), hotX, hotY, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 2);
    EXPECT_EQ(image->h, 1);
    EXPECT_EQ(std::memcmp(image->pixels, pixels, sizeof(pixels)), 0);
    EXPECT_EQ(hotX, 3);
    EXPECT_EQ(hotY, 4);
    SDL_FreeSurface(image);

    // A cursor larger than any the game takes, and bytes that are no PNG, are refused.
    const std::string huge = folder + "vesk_cursor_huge.png";
    const std::vector<unsigned char> big(size_t(300) * 300 * 4, 7);
    ASSERT_NE(stbi_write_png(huge.c_str(), 300, 300, 4, big.data(), 300 * 4), 0);
    const std::string junk = folder + "vesk_cursor_junk.png";
    std::FILE* file = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image", file);
    std::fclose(file);
    TestLog::Capture log;
    EXPECT_EQ(ZynIn::LoadCursorFile(huge.c_str(), hotX, hotY, false), nullptr);
    EXPECT_TRUE(log.Heard("file too large, unsupported"));
    EXPECT_EQ(ZynIn::LoadCursorFile(junk.c_str(), hotX, hotY, false), nullptr);
    EXPECT_TRUE(log.Heard("no readable PNG image"));
}
