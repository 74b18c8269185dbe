// zynlib/assets/asset.cpp
#include "zynlib/assets/asset.h"

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"

namespace ZynLib {

void RefCountableInterlocked::Release() const {
    int32_t count = refCount_.load(std::memory_order_acquire);
    do {
        if (count <= 0) {
            Debug::Error("RefCountableInterlocked::Release(): no reference left to release");
            return;
        }
    } while (!refCount_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
}

Asset::Asset(std::string_view name) : name_(name) {}

Asset::~Asset() = default;

bool Asset::AreContentsReady() { return false; }

bool Asset::CanCollect(double, double) { return true; }

bool Asset::IsUnloadable() { return true; }

bool Asset::LoadFile(const std::string& name, bool personal, void*& data, uint64_t& size) {
    data = nullptr;
    size = 0;
    const FileIO* fileIO = FileIO::Get();
    if (!fileIO || !fileIO->IsInitialised()) {
        Debug::Error("Asset::LoadFile(): the file layer is not started, cannot load '%s'", name.c_str());
        return false;
    }
    // Misses are not remembered: the asset manager already waits before it asks again,
    // and a file that appears meanwhile must be found then.
    const FileInfo info = FileIO::FindFile(name, GetFileExtensions(), 0, personal, true, false);
    if (!info.found)
        return false;
    FileIO::RequestInfo request = FileIO::RequestInfo::FromFileInfo(info);
    if (ToleratesModifiedFile())
        request.flags |= FileIO::TolerateModified;
    FileIO::RequestPtr handle;
    FileIO::LoadFile(handle, request);
    FileIO::ResultData result;
    const uint32_t code = FileIO::WaitForResult(handle, &result);
    data = result.data;
    size = result.size;
    OnLoadCompleted(code, data, size);
    handle.Cancel();
    return true;
}

void Asset::OnLoadCompleted(uint32_t result, const void*, uint64_t) {
    if (result > FileIO::ResultSignatureFailed)
        Debug::Error("[Asset::OnLoadCompleted(error=%d)] cannot process data for Asset '%s'!", int(result),
                     name_.c_str());
}

double Asset::GetKeepAliveTime(double& collectHint) const {
    collectHint = 0.0;
    return 30.0;
}

bool Asset::IsReady(uint32_t) { return true; }

bool Asset::ToleratesModifiedFile() const { return false; }

}  // namespace ZynLib
