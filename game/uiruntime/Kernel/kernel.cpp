#include "uiruntime/Kernel/kernel.h"

#include <cstring>

#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
struct SButtonNames {
    uint32_t m_Down, m_Up, m_Click, m_DoubleClick;
};

const SButtonNames& ButtonNames(uint32_t button) {
    static const SButtonNames names[CKernel::BUTTON_COUNT] = {
        {HashEventName("onMouseDown"), HashEventName("onMouseUp"), HashEventName("onMouseClick"),
         HashEventName("onMouseDblClick")},
        {HashEventName("onMiddleMouseDown"), HashEventName("onMiddleMouseUp"), HashEventName("onMiddleMouseClick"),
         HashEventName("onMiddleMouseDblClick")},
        {HashEventName("onRightMouseDown"), HashEventName("onRightMouseUp"), HashEventName("onRightMouseClick"),
         HashEventName("onRightMouseDblClick")},
        {HashEventName("onSide1MouseDown"), HashEventName("onSide1MouseUp"), HashEventName("onSide1MouseClick"),
         HashEventName("onSide1MouseDblClick")},
        {HashEventName("onSide2MouseDown"), HashEventName("onSide2MouseUp"), HashEventName("onSide2MouseClick"),
         HashEventName("onSide2MouseDblClick")},
    };
    return names[button];
}

uint64_t AsValue(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

CKernel::CKernel() { (void)m_Presentations.Reserve(10); }

CKernel::~CKernel() {
    for (CPresentation* presentation : m_Presentations) AkDelete(presentation);
    m_Presentations.Clear(true);
}

CPresentation* CKernel::CreatePresentation(const char* name, uint32_t id) {
    CPresentation* presentation = AK_NEW(CPresentation, name, id);
    if (!presentation) return nullptr;
    if (!presentation->IsValid() || !m_Presentations.Push(presentation)) {
        AkDelete(presentation);
        return nullptr;
    }
    return presentation;
}

void CKernel::DestroyPresentation(CPresentation* presentation) {
    for (size_t i = 0; i < m_Presentations.GetCount(); ++i)
        if (m_Presentations[i] == presentation) {
            AkDelete(presentation);
            m_Presentations.Remove(i);
            break;
        }
    auto forget = [presentation](SInputRecord& record) {
        if (record.m_HitPresentation != presentation) return;
        record.m_HitPresentation = nullptr;
        record.m_HitElement = nullptr;
    };
    forget(m_Last);
    for (SInputRecord& record : m_Buttons) forget(record);
}

CPresentation* CKernel::GetPresentation(uint32_t index) const {
    return index < m_Presentations.GetCount() ? m_Presentations[index] : nullptr;
}

void CKernel::UpdatePresentations(int32_t time) {
    for (CPresentation* presentation : m_Presentations) presentation->Update(time);
}

void CKernel::FireButton(const SInputRecord& at, uint32_t eventHash, uint32_t button, uint32_t modifiers) {
    if (!at.m_HitPresentation || !at.m_HitElement) return;
    const bool shift = modifiers & (1u << button);
    const bool control = modifiers & (1u << (5 + button));
    const uint64_t value1 = at.m_ValueFlag != 0;
    if (!shift && !control) {
        at.m_HitPresentation->FireEvent(eventHash, at.m_HitElement, &value1, nullptr, ATTRIBUTETYPE_BOOL, ATTRIBUTETYPE_NONE);
        return;
    }
    // The presentation owns the string from here, also when it refuses the event.
    CString* modifier = AK_NEW(CString, shift && control ? "both" : (shift ? "shift" : "ctrl"));
    if (!modifier) return;
    const uint64_t value2 = AsValue(modifier);
    at.m_HitPresentation->FireEvent(eventHash, at.m_HitElement, &value1, &value2, ATTRIBUTETYPE_BOOL, ATTRIBUTETYPE_STRING);
}

void CKernel::DispatchPointer(const SInputRecord& record) {
    bool overFired = false;
    if (record.m_HitElement != m_Last.m_HitElement || record.m_ValueFlag != m_Last.m_ValueFlag) {
        SElement* from = m_Last.m_HitElement;
        SElement* to = record.m_HitElement;
        const uint64_t values[2] = {AsValue(from), AsValue(to)};
        if (from && !m_Last.m_OutSent && m_Last.m_HitPresentation) {
            m_Last.m_HitPresentation->FireEvent(EventHash::MouseOut, from, &values[0], &values[1], ATTRIBUTETYPE_REFERENCE,
                                                ATTRIBUTETYPE_REFERENCE);
            m_Last.m_OutSent = 1;
        }
        if (to && !record.m_OverBlocked && record.m_HitPresentation) {
            record.m_HitPresentation->FireEvent(EventHash::MouseOver, to, &values[0], &values[1], ATTRIBUTETYPE_REFERENCE,
                                                ATTRIBUTETYPE_REFERENCE);
            if (to == m_Last.m_HitElement) m_Last.m_OutSent = 0;
            overFired = true;
        }
    }
    for (uint32_t i = 0; i < BUTTON_COUNT; ++i) {
        const SButtonNames& names = ButtonNames(i);
        const uint32_t pressed = 1u << (2 * i), held = 1u << (2 * i + 10), released = 1u << (2 * i + 11);
        if (record.m_HitElement && (record.m_Buttons & pressed) && (record.m_Buttons & held)) {
            FireButton(record, names.m_Down, i, record.m_Modifiers);
            m_Buttons[i] = record;
        }
        if (record.m_Buttons & released) {
            FireButton(m_Buttons[i], names.m_Up, i, record.m_Modifiers);
            if (record.m_HitElement &&
                ((record.m_Buttons & pressed) || record.m_HitElement == m_Buttons[i].m_HitElement)) {
                FireButton(record, names.m_Click, i, record.m_Modifiers);
                if (record.m_Buttons & (1u << (20 + i))) FireButton(record, names.m_DoubleClick, i, record.m_Modifiers);
            }
            m_Buttons[i] = SInputRecord{};
        }
    }
    const bool keepOutSent = record.m_HitElement == m_Last.m_HitElement && m_Last.m_OutSent;
    m_Last = record;
    if (keepOutSent) m_Last.m_OutSent = 1;
    if (overFired) m_Last.m_OverBlocked = 1;
}

namespace {
int32_t LastSeparator(const CString& path) {
    const int32_t backslash = path.FindLast('\\');
    return backslash >= 0 ? backslash : path.FindLast('/');
}
}  // namespace

CString GetDirectoryPart(const CString& path) {
    const int32_t separator = LastSeparator(path);
    return separator < 0 ? CString() : CString(path.GetCString(), separator + 1);
}

CString GetBaseName(const CString& path) {
    const int32_t separator = LastSeparator(path);
    if (separator < 0) return CString();
    CString name(path.GetCString() + separator + 1);
    const int32_t dot = name.FindLast('.');
    if (dot >= 0) name.Substring(0, dot);
    return name;
}

CString GetExtensionPart(const CString& path) {
    const int32_t dot = path.FindLast('.');
    return dot < 0 ? CString() : CString(path.GetCString() + dot + 1);
}

CString ReplaceDirectory(const CString& path, const CString& directory) {
    const int32_t separator = LastSeparator(path);
    if (separator < 0) return path;
    CString result(directory);
    result.Concat(path.GetCString() + separator + 1);
    return result;
}

CString ReplaceBaseName(const CString& path, const CString& name) {
    CString result = GetDirectoryPart(path);
    result.Concat(name);
    result.Concat(".");
    result.Concat(GetExtensionPart(path));
    return result;
}

CString ReplaceExtension(const CString& path, const CString& extension) {
    const int32_t dot = path.FindLast('.');
    if (dot < 0) return path;
    CString result(path.GetCString(), dot + 1);
    result.Concat(extension);
    return result;
}

}  // namespace Praxa
