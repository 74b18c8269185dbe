// uiruntime/Kernel/kernel.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/akstring.h"
#include "uiruntime/Kernel/element.h"

namespace Praxa {

class CPresentation;

// The pointer input of one frame with what the last pick hit; the scene manager fills it.
struct SInputRecord {
    CPresentation* m_HitPresentation;
    SElement* m_HitElement;
    uint32_t m_Buttons;    // per button i: bit 2i down/click, 2i + 10 held, 2i + 11 released, 20 + i double click
    uint32_t m_Modifiers;  // bit i shift, bit 5 + i control at button i's event
    uint8_t m_HitFound;
    uint8_t m_ValueFlag;    // the first value of button events
    uint8_t m_OutSent;      // "onMouseOut" already went to this record's element
    uint8_t m_OverBlocked;  // "onMouseOver" may not go to this record's element
    uint8_t m_PointerActive;  // the pointer is over the window: scenes pick only then
};

// Owns the loaded presentations, advances them once a frame and turns pointer input into
// hover and button events.
class CKernel {
public:
    static constexpr uint32_t BUTTON_COUNT = 5;

    CKernel();
    CKernel(const CKernel&) = delete;
    CKernel& operator=(const CKernel&) = delete;
    ~CKernel();

    // Null when memory is out.
    CPresentation* CreatePresentation(const char* name, uint32_t id);
    // Destroys a listed presentation; every pointer record forgets it either way.
    void DestroyPresentation(CPresentation* presentation);
    void UpdatePresentations(int32_t time);
    void DispatchPointer(const SInputRecord& record);

    uint32_t GetPresentationCount() const { return uint32_t(m_Presentations.GetCount()); }
    CPresentation* GetPresentation(uint32_t index) const;

private:
    void FireButton(const SInputRecord& at, uint32_t eventHash, uint32_t button, uint32_t modifiers);

    CArray<CPresentation*> m_Presentations{"PresList"};
    SInputRecord m_Last{};
    SInputRecord m_Buttons[BUTTON_COUNT]{};
};

// Path parts of runtime strings; "\" separates, or "/" in a path without "\".
CString GetDirectoryPart(const CString& path);
CString GetBaseName(const CString& path);
CString GetExtensionPart(const CString& path);
CString ReplaceDirectory(const CString& path, const CString& directory);
CString ReplaceBaseName(const CString& path, const CString& name);
CString ReplaceExtension(const CString& path, const CString& extension);

}  // namespace Praxa
