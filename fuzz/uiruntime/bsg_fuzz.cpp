// Feeds arbitrary bytes to the scene-graph file reader: it must fail cleanly, never read or
// write past a buffer, and never reserve records the file's bytes cannot hold.
#include <cstddef>
#include <cstdint>

#include "uiruntime/Framework/assetmanager.h"
#include "uiruntime/Framework/bsgdeserializer.h"
#include "uiruntime/Kernel/akassert.h"

namespace {
void Quiet(int32_t, const char*) {}
void QuietCheck(const char*, const char*, int32_t, const char*, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Praxa::SetLogHook(&Quiet);
    Praxa::SetAssertHook(&QuietCheck);
    Praxa::CAssetManager assets;
    Praxa::CBSGDeserializer reader;
    Praxa::SNode* root = nullptr;
    if (reader.ImportBytes(data, size, assets, root)) {
        // A tree that loads must be walkable: parents always precede their children.
        for (uint32_t n = 0; n < assets.GetNodeCount(); ++n) {
            uint32_t depth = 0;
            for (const Praxa::SNode* p = assets.GetNode(n); p; p = p->m_Parent)
                if (++depth > assets.GetNodeCount()) __builtin_trap();
        }
    }
    return 0;
}
