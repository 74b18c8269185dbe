#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hookcapture.h"
#include "uiruntime/Kernel/kernel.h"
#include "uiruntime/Kernel/presentation.h"

using namespace Praxa;

namespace {
// A kernel with one presentation holding root > a, b, where every pointer event is recorded.
struct PointerScene {
    CKernel kernel;
    CPresentation* p = kernel.CreatePresentation("pointer.bgf", 3);
    SElement* root = nullptr;
    SElement* a = nullptr;
    SElement* b = nullptr;
    std::vector<std::string> events;

    struct Binding {
        PointerScene* scene;
        std::string label;
    };
    std::vector<std::unique_ptr<Binding>> bindings;

    PointerScene() {
        CElementBuilder& builder = p->GetElementBuilder();
        EXPECT_TRUE(builder.Reserve(3, 0, 0));
        root = builder.AddElement(nullptr, HashName("root"), 0, true, ELEMENTTYPE_NODE);
        a = builder.AddElement(root, HashName("a"), 0, true, ELEMENTTYPE_NODE);
        b = builder.AddElement(root, HashName("b"), 0, true, ELEMENTTYPE_NODE);
        for (auto [element, name] : {std::pair{a, "a"}, {b, "b"}})
            for (const char* event : {"onMouseOver", "onMouseOut", "onMouseDown", "onMouseUp", "onMouseClick",
                                      "onMouseDblClick", "onRightMouseDown"})
                Watch(element, std::string(name) + ":" + event, event);
        kernel.UpdatePresentations(0);
    }
    void Watch(SElement* element, const std::string& label, const char* event) {
        bindings.push_back(std::make_unique<Binding>(Binding{this, label}));
        EXPECT_TRUE(p->RegisterEventCallback(element, HashEventName(event), &Deliver, bindings.back().get()));
    }
    static void Deliver(void* userData, const SEventCommand& event) {
        auto* binding = static_cast<Binding*>(userData);
        std::string label = binding->label;
        if (event.m_Type2 == ATTRIBUTETYPE_STRING)
            label += "+" + std::string(reinterpret_cast<const CString*>(uintptr_t(event.m_Value2))->GetCString());
        binding->scene->events.push_back(label);
    }
    // One frame of input over element (or nothing) with the given button bits.
    std::vector<std::string> Frame(SElement* over, uint32_t buttons = 0, uint32_t modifiers = 0) {
        events.clear();
        SInputRecord record{};
        record.m_HitPresentation = over ? p : nullptr;
        record.m_HitElement = over;
        record.m_Buttons = buttons;
        record.m_Modifiers = modifiers;
        kernel.DispatchPointer(record);
        kernel.UpdatePresentations(16);
        return events;
    }
};

constexpr uint32_t kDown = 0x1, kHeld = 0x400, kReleased = 0x800, kDouble = 0x100000;
using Events = std::vector<std::string>;
}  // namespace

TEST(KernelPointer, HoverMovesQueueOutThenOver) {
    PointerScene s;
    EXPECT_EQ(s.Frame(s.a), (Events{"a:onMouseOver"}));
    EXPECT_EQ(s.Frame(s.a), Events{});
    EXPECT_EQ(s.Frame(s.b), (Events{"a:onMouseOut", "b:onMouseOver"}));
    EXPECT_EQ(s.Frame(nullptr), (Events{"b:onMouseOut"}));
}

TEST(KernelPointer, ButtonsFireDownUpAndClickOnlyWhereReleased) {
    PointerScene s;
    s.Frame(s.a);
    EXPECT_EQ(s.Frame(s.a, kDown | kHeld), (Events{"a:onMouseDown"}));
    EXPECT_EQ(s.Frame(s.b, kReleased), (Events{"a:onMouseOut", "b:onMouseOver", "a:onMouseUp"}));  // no click
    EXPECT_EQ(s.Frame(s.b, kDown | kHeld | kReleased | kDouble),
              (Events{"b:onMouseDown", "b:onMouseUp", "b:onMouseClick", "b:onMouseDblClick"}));
    EXPECT_EQ(s.Frame(s.b, (kDown | kHeld) << 4, (1u << 2) | (1u << 7)), (Events{"b:onRightMouseDown+both"}));
}

TEST(KernelPointer, DestroyedPresentationsAreForgottenByThePointerRecords) {
    PointerScene s;
    s.Frame(s.a, kDown | kHeld);
    CPresentation* other = s.kernel.CreatePresentation("other.bgf", 4);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(s.kernel.GetPresentationCount(), 2u);
    s.kernel.DestroyPresentation(s.p);
    EXPECT_EQ(s.kernel.GetPresentationCount(), 1u);
    EXPECT_EQ(s.kernel.GetPresentation(0), other);
    SInputRecord release{};
    release.m_Buttons = kReleased;
    s.kernel.DispatchPointer(release);  // the up event of the destroyed presentation is dropped
    s.kernel.UpdatePresentations(32);
}

TEST(KernelPaths, PartsAndReplacements) {
    struct Case { const char* result; CString value; } cases[] = {
        {"ui/", GetDirectoryPart(CString("ui/a.bgf"))},
        {"ui\\sub\\", GetDirectoryPart(CString("ui\\sub\\a.bgf"))},
        {"a", GetBaseName(CString("ui/a.bgf"))},
        {"", GetBaseName(CString("a.bgf"))},
        {"readme", GetBaseName(CString("ui/readme"))},
        {"bgf", GetExtensionPart(CString("ui/a.bgf"))},
        {"core/a.bgf", ReplaceDirectory(CString("ui/a.bgf"), CString("core/"))},
        {"ui/b.bgf", ReplaceBaseName(CString("ui/a.bgf"), CString("b"))},
        {"ui/a.", ReplaceBaseName(CString("ui/a"), CString("a"))},
        {"ui/a.lua", ReplaceExtension(CString("ui/a.bgf"), CString("lua"))},
        {"ui/a", ReplaceExtension(CString("ui/a"), CString("lua"))},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.value.GetCString(), c.result);
}
