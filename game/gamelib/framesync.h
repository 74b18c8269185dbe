// gamelib/framesync.h
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

#include "zynlib/core/semaphore.h"

// The frame hand-shake between the main (render) thread and the game thread, and the client
// status word that switches it to synchronous frames. The renderer's tick and the game thread
// use them as much as the main loop does; they are defined here, in the header, so that the
// renderer needs no link dependency on the start-up code that drives it.
namespace Vesk {

namespace Detail {
// Built in static storage and never destroyed: the game thread may still wait on a frame
// semaphore when a library ends the process with exit() (Xlib does on a lost display), and
// destroying a semaphore with a waiter is fatal.
template <int Id>
ZynLib::Semaphore& MakeImmortalSemaphore(uint32_t count, uint32_t maximum) {
    alignas(ZynLib::Semaphore) static unsigned char storage[sizeof(ZynLib::Semaphore)];
    return *::new (static_cast<void*>(storage)) ZynLib::Semaphore(count, maximum);
}
}  // namespace Detail

// Posted by the game thread when its frame is done. Count 1 at the start, so the main
// loop's first wait succeeds at once; maximum 1, so at most one frame is ever in flight.
inline ZynLib::Semaphore& GetFrameDoneSemaphore() {
    static ZynLib::Semaphore& semaphore = Detail::MakeImmortalSemaphore<0>(1, 1);
    return semaphore;
}

// Posted once per frame by the renderer's tick to release the game thread, and once by the
// client's shutdown so that the waiting game thread can see it is to end.
inline ZynLib::Semaphore& GetFrameGoSemaphore() {
    static ZynLib::Semaphore& semaphore = Detail::MakeImmortalSemaphore<1>(0, 1);
    return semaphore;
}

// Values of the client status word.
namespace ClientStatus {
enum : uint32_t {
    Synchronous = 0x02,    // the main thread runs the frames itself (loading)
    BulkTeardown = 0x08,   // components skip their per-object bookkeeping
    StartMenu = 0x20,      // the start menu is starting
};
}  // namespace ClientStatus

// Told of every change of the status word, with the old and the new word.
using ClientStatusCallback = void (*)(uint32_t oldWord, uint32_t newWord);

namespace Detail {
inline std::atomic<uint32_t> g_clientStatus{0};
inline std::atomic<ClientStatusCallback> g_clientStatusCallback{nullptr};
}  // namespace Detail

inline uint32_t GetClientStatus() { return Detail::g_clientStatus.load(std::memory_order_acquire); }

// Sets or clears the values of `bits` and tells the callback when the word changed.
// Answers whether all of `bits` were set before, so that whoever sets a value around an
// operation can clear it afterwards only if it set it.
inline bool ChangeClientStatus(uint32_t bits, bool set) {
    const uint32_t old = set ? Detail::g_clientStatus.fetch_or(bits, std::memory_order_acq_rel)
                             : Detail::g_clientStatus.fetch_and(~bits, std::memory_order_acq_rel);
    const uint32_t now = set ? old | bits : old & ~bits;
    if (now != old) {
        if (ClientStatusCallback callback = Detail::g_clientStatusCallback.load(std::memory_order_acquire))
            callback(old, now);
    }
    return (old & bits) == bits;
}

// The process entry installs the callback; the client's destructor removes it again.
inline void SetClientStatusCallback(ClientStatusCallback callback) {
    Detail::g_clientStatusCallback.store(callback, std::memory_order_release);
}

}  // namespace Vesk
