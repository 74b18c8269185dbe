// Component templates: parts and their parent parts, cycles of parent parts of any shape,
// and the 16-bit part limit.
#include <gtest/gtest.h>

#include <string>

#include "logcapture.h"
#include "universefixture.h"

namespace {

class TemplateParts : public UniverseContentTest {
protected:
    void SetUp() override {
        UniverseContentTest::SetUp();
        WriteGame("index/parts", R"(<index><entry name="vesk_parts_*" value="parts/templates"/></index>)");
        ASSERT_TRUE(templates_->ImportIndex("index/parts"));
    }
};

TEST_F(TemplateParts, ParentPartsGiveDepthsAndCyclesAreCutWithALine) {
    // e hangs from a cycle (x and y) that does not come back to e.
    WriteGame("parts/templates", R"(<components>
        <component name="vesk_parts_chain" class="ship_s">
            <source geometry="vesk/chain"/>
            <connections>
                <connection name="a"><parts><part name="pa"/></parts></connection>
                <connection name="b" parent="pa"><parts><part name="pb"/><part name="extra"/></parts></connection>
                <connection name="c" parent="pb"><parts><part name="pc"/></parts></connection>
                <connection name="d" parent="nothere"/>
                <connection name="e" parent="px"><parts><part name="pe"/></parts></connection>
                <connection name="x" parent="py"><parts><part name="px"/></parts></connection>
                <connection name="y" parent="px"><parts><part name="py"/></parts></connection>
            </connections>
        </component>
    </components>)");
    TestLog::Capture log;
    const U::TemplateComponent* chain = Template::Template(*templates_, "vesk_parts_chain", false);
    ASSERT_NE(chain, nullptr);
    const auto connection = [&](const char* name) { return chain->FindConnection(std::string_view(name)); };
    EXPECT_EQ(connection("a")->GetDepth(), 0);
    EXPECT_EQ(connection("b")->GetDepth(), 1);
    EXPECT_EQ(connection("c")->GetDepth(), 2);
    EXPECT_EQ(connection("b")->GetPart()->GetName(), "pb") << "only the first part counts";
    EXPECT_EQ(connection("d")->GetParentPart(), nullptr);
    EXPECT_EQ(connection("d")->GetDepth(), 0);
    EXPECT_TRUE(connection("c")->GetPart()->IsDescendantOf(connection("a")->GetPart()));
    EXPECT_FALSE(connection("a")->GetPart()->IsDescendantOf(connection("c")->GetPart()));

    // Exactly one link of the cycle is dropped, with a line; every walk up now ends.
    const bool xCut = connection("x")->GetParentPart() == nullptr;
    const bool yCut = connection("y")->GetParentPart() == nullptr;
    EXPECT_NE(xCut, yCut);
    EXPECT_TRUE(log.Heard("the parent parts of connection '" + std::string(xCut ? "x" : "y") +
                          "' in template 'vesk_parts_chain' lead back to it"));
    EXPECT_EQ(connection("e")->GetDepth(), xCut ? 1 : 2);
    uint16_t deepest = 0;
    for (const U::TemplateConnection& each : chain->GetConnections())
        deepest = std::max(deepest, each.GetDepth());
    EXPECT_EQ(chain->GetMaxDepth(), deepest + 1);
}

TEST_F(TemplateParts, ATemplateWithMoreThan65535PartsIsRefused) {
    std::string text = R"(<components><component name="vesk_parts_many"><source geometry="g"/><connections>)";
    for (int i = 0; i <= 65535; ++i)
        text += "<connection name=\"c" + std::to_string(i) + "\"><parts><part name=\"p" + std::to_string(i) +
                "\"/></parts></connection>";
    text += "</connections></component></components>";
    WriteGame("parts/templates", text);
    TestLog::Capture log;
    EXPECT_EQ(Template::Template(*templates_, "vesk_parts_many", false), nullptr);
    EXPECT_TRUE(log.Heard("template 'vesk_parts_many' has 65536 parts, more than 65535; not built"));
}

}  // namespace
