#include "uiruntime/Framework/filestream.h"

#include <cstdio>
#include <utility>

namespace Praxa {

namespace {
void* DefaultOpen(const char* name, const char* mode) { return std::fopen(name, mode); }
int DefaultClose(void* handle) { return std::fclose(static_cast<FILE*>(handle)); }
size_t DefaultRead(void* buffer, size_t size, size_t count, void* handle) {
    return std::fread(buffer, size, count, static_cast<FILE*>(handle));
}
size_t DefaultWrite(const void* buffer, size_t size, size_t count, void* handle) {
    return std::fwrite(buffer, size, count, static_cast<FILE*>(handle));
}

TFileOpen g_Open = &DefaultOpen;
TFileClose g_Close = &DefaultClose;
TFileRead g_Read = &DefaultRead;
TFileWrite g_Write = &DefaultWrite;
}  // namespace

void SetFileCallbacks(TFileOpen open, TFileClose close, TFileRead read, TFileWrite write) {
    const bool all = open && close && read && write;
    g_Open = all ? open : &DefaultOpen;
    g_Close = all ? close : &DefaultClose;
    g_Read = all ? read : &DefaultRead;
    g_Write = all ? write : &DefaultWrite;
}

void SwapBytes(void* value, size_t size) {
    auto* bytes = static_cast<uint8_t*>(value);
    for (size_t i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
}

CFileStream::CFileStream(const char* name, const char* mode) {
    if (name) m_Handle = g_Open(name, mode);
}

CFileStream::~CFileStream() {
    if (m_Handle) g_Close(m_Handle);
}

size_t CFileStream::Read(void* buffer, size_t size) { return m_Handle ? g_Read(buffer, 1, size, m_Handle) : 0; }
size_t CFileStream::Write(const void* buffer, size_t size) { return m_Handle ? g_Write(buffer, 1, size, m_Handle) : 0; }

void* CFileStream::Open(const char* name, const char* mode) {
    Close();
    m_Handle = g_Open(name, mode);
    return m_Handle;
}

void CFileStream::Close() {
    if (!m_Handle) return;
    g_Close(m_Handle);
    m_Handle = nullptr;
}

size_t CEndianFileStream::Read(void* buffer, size_t size) {
    const size_t read = CFileStream::Read(buffer, size);
    // Reading whole and reversing gives the same bytes as reading back to front one at a time.
    if (GetSwapBytes() && read == size) SwapBytes(buffer, size);
    return read;
}

size_t CEndianFileStream::Write(const void* buffer, size_t size) {
    if (!GetSwapBytes() || size <= 1 || size > 16) return CFileStream::Write(buffer, size);
    uint8_t reversed[16];
    for (size_t i = 0; i < size; ++i) reversed[i] = static_cast<const uint8_t*>(buffer)[size - 1 - i];
    return CFileStream::Write(reversed, size);
}

}  // namespace Praxa
