// uiruntime/Framework/filestream.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace Praxa {

using TFileOpen = void* (*)(const char* name, const char* mode);
using TFileClose = int (*)(void* handle);
using TFileRead = size_t (*)(void* buffer, size_t size, size_t count, void* handle);
using TFileWrite = size_t (*)(const void* buffer, size_t size, size_t count, void* handle);

// Replaces the process-wide file callbacks (all four; null restores the C library's).
void SetFileCallbacks(TFileOpen open, TFileClose close, TFileRead read, TFileWrite write);

// Reverses the bytes of one value in place.
void SwapBytes(void* value, size_t size);

// A file opened through the process-wide callbacks, so the host can serve the runtime's files.
class CFileStream {
public:
    CFileStream() = default;
    CFileStream(const char* name, const char* mode);
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;
    virtual ~CFileStream();

    virtual size_t Read(void* buffer, size_t size);
    virtual size_t Write(const void* buffer, size_t size);
    // Closes a handle that is open first; the new handle, or null.
    virtual void* Open(const char* name, const char* mode);
    virtual void Close();
    virtual bool IsOpen() const { return m_Handle != nullptr; }

protected:
    void* m_Handle = nullptr;
};

// A file stream that reverses multi-byte values of a file of the other byte order.
class CEndianFileStream : public CFileStream {
public:
    using CFileStream::CFileStream;

    size_t Read(void* buffer, size_t size) override;
    size_t Write(const void* buffer, size_t size) override;
    void SetSwapBytes(bool swap) { m_FileOrder = swap ? 1 : 0; }
    bool GetSwapBytes() const { return m_FileOrder != m_SystemOrder; }
    // Never swapped: text and byte arrays.
    size_t ReadBytes(void* buffer, size_t size) { return CFileStream::Read(buffer, size); }
    size_t WriteBytes(const void* buffer, size_t size) { return CFileStream::Write(buffer, size); }

private:
    uint8_t m_SystemOrder = 0;
    uint8_t m_FileOrder = 0;
};

}  // namespace Praxa
