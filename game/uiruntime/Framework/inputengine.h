// uiruntime/Framework/inputengine.h
#pragma once
#include <cstdint>

namespace Praxa {

class IStage;

constexpr uint32_t AK_KEY_COUNT = 145;

// The host's pointer, button and key input as the kernel reads it, filled once a frame.
struct SInputState {
    float m_PointerX;
    float m_PointerY;
    uint32_t m_Buttons;
    uint32_t m_Modifiers;
    uint8_t m_KeyHold[AK_KEY_COUNT];  // frames each key has been held, 255 at most
    uint8_t m_PointerActive;
};

// Collects the host's input; the host derives from it to fill the state from its devices.
class CInputEngine {
public:
    virtual ~CInputEngine() = default;

    virtual SInputState* GetInputState() { return &m_State; }
    // Starts a frame: the pointer's flag and position; buttons and modifiers cleared.
    virtual void BeginInputFrame(bool pointerActive, float x, float y);
    virtual void AddButtonFlags(uint32_t bits) { m_State.m_Buttons |= bits; }
    // Key codes of 145 and above are not keys of the table and are ignored.
    virtual void SetKeyState(uint32_t keyCode, bool down);
    virtual void AddModifierFlags(uint32_t bits) { m_State.m_Modifiers |= bits; }
    // An input event at every contract of every loaded presentation; nothing before a root is set.
    virtual void FireInputEvent(uint32_t eventHash, uint64_t value1, uint64_t value2);
    // The character of a PC scan code (set 1) on a US layout, or 0.
    virtual uint8_t TranslateKey(uint32_t keyCode, bool shifted) const;

    void SetStage(IStage* stage) { m_Stage = stage; }

protected:
    SInputState m_State{};
    IStage* m_Stage = nullptr;
};

}  // namespace Praxa
