// startup/gameclient.cpp
#include "startup/gameclient.h"

#include "input/inputbase.h"
#include "startup/framesync.h"
#include "startup/moveworker.h"
#include "zynlib/clock.h"

namespace Vesk {
namespace {

// Program-wide: the pointer notification is not the client's own state.
std::atomic<uint32_t> g_pointerNotification{0};

uint32_t MakeModificationKey(const void* salt) {
    uint64_t x = uint64_t(ZynLib::GetMonotonicTimeNs()) ^ reinterpret_cast<uintptr_t>(salt);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    // Never 0, so that the masked value of "not modified" is never 0 either.
    return uint32_t(x) | 0x100;
}

}  // namespace

GameClient::GameClient()
    : modificationKey_(MakeModificationKey(this)),
      maskedModificationLevel_(uint32_t(ModificationLevel::NotModified) ^ modificationKey_) {}

GameClient::~GameClient() {
    SetClientStatusCallback(nullptr);
    ZynIn::Base::Destroy();
}

void GameClient::Move() {
    // The modules (start menu, game, exit) arrive with the start menu; until then a game
    // frame has nothing of the client's to update.
}

GameClient::ModificationLevel GameClient::GetModificationLevel() const {
    return ModificationLevel(maskedModificationLevel_.load(std::memory_order_acquire) ^ modificationKey_);
}

void GameClient::SetModificationLevel(ModificationLevel level) {
    maskedModificationLevel_.store(uint32_t(level) ^ modificationKey_, std::memory_order_release);
}

void GameClient::OnGameModified(bool permitted) {
    if (!permitted) {
        SetModificationLevel(ModificationLevel::Modified);
        return;
    }
    // Compare-and-swap: a real modification recorded meanwhile by another loader thread
    // must not be lowered back to Permitted.
    uint32_t masked = maskedModificationLevel_.load(std::memory_order_acquire);
    while ((masked ^ modificationKey_) < uint32_t(ModificationLevel::Permitted)) {
        const uint32_t raised = uint32_t(ModificationLevel::Permitted) ^ modificationKey_;
        if (maskedModificationLevel_.compare_exchange_weak(masked, raised, std::memory_order_acq_rel))
            break;
    }
}

uint32_t GameClient::GamepadStateChanged() { return gamepadChanged_.exchange(1); }
uint32_t GameClient::MouseSteeringChanged() { return mouseSteeringChanged_.exchange(1); }
uint32_t GameClient::SteeringModeChanged() { return steeringModeChanged_.exchange(1); }
uint32_t GameClient::PointerNotification() { return g_pointerNotification.exchange(1); }

}  // namespace Vesk
