// uiruntime/Framework/inputengine.cpp
#include "uiruntime/Framework/inputengine.h"

#include "uiruntime/Framework/scenemanager.h"
#include "uiruntime/Kernel/istage.h"

namespace Praxa {

namespace {
// Scan codes 0-83 of the main block and keypad; 84-144 give nothing except Delete (129).
constexpr char kUnshifted[84 + 1] =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\n\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 "
    "\0\0\0\0\0\0\0\0\0\0\0\0\0"
    "789-456+1230.";
constexpr char kShifted[84 + 1] =
    "\0\x1b"
    "!@#$%^&*()_+\b\t"
    "QWERTYUIOP{}\n\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 "
    "\0\0\0\0\0\0\0\0\0\0\0\0\0"
    "789-456+1230.";
constexpr uint32_t kDelete = 129;
}  // namespace

void CInputEngine::BeginInputFrame(bool pointerActive, float x, float y) {
    m_State.m_PointerActive = pointerActive ? 1 : 0;
    m_State.m_PointerX = x;
    m_State.m_PointerY = y;
    m_State.m_Buttons = 0;
    m_State.m_Modifiers = 0;
}

void CInputEngine::SetKeyState(uint32_t keyCode, bool down) {
    if (keyCode >= AK_KEY_COUNT) return;
    uint8_t& hold = m_State.m_KeyHold[keyCode];
    if (!down)
        hold = 0;
    else if (hold < 255)
        ++hold;
}

void CInputEngine::FireInputEvent(uint32_t eventHash, uint64_t value1, uint64_t value2) {
    CSceneManager* scenes = m_Stage ? m_Stage->GetSceneManager() : nullptr;
    if (scenes) scenes->FireContractEvent(eventHash, &value1, &value2);
}

uint8_t CInputEngine::TranslateKey(uint32_t keyCode, bool shifted) const {
    if (keyCode == kDelete) return 127;
    if (keyCode >= sizeof kUnshifted - 1) return 0;
    return uint8_t(shifted ? kShifted[keyCode] : kUnshifted[keyCode]);
}

}  // namespace Praxa
