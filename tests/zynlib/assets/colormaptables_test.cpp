// Colour map tables: filled from a colour map document, unique by id, nodes reused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zynlib/assets/colormaptables.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

using namespace ZynLib;

const char kColors[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<colormap name="High contrast">
  <colors>
    <color id="text_white" r="255" g="255" b="255" a="255"/>
    <color id="marker_hostile" r="230" g="20" b="10"/>
    <color id="text_white" r="1" g="2" b="3"/>
  </colors>
  <mappings>
    <mapping id="hud_text" ref="text_white"/>
    <mapping id="enemy" ref="marker_hostile"/>
  </mappings>
</colormap>)";

uint32_t Channel(const XMLNode& node, int32_t key, uint32_t missing) {
    const XMLAttribute* attribute = node.FindAttribute(key);
    return attribute ? uint32_t(std::stoul(attribute->value)) & 0xFF : missing;
}

TEST(ColorMapTables, FillFromTheFormatAndAnswerLookups) {
    const bool ownManager = !XMLManager::Get();
    if (ownManager)
        XMLManager::Create();
    ColorMapXMLDoc doc;
    ASSERT_TRUE(doc.LoadFromMemory(kColors, int32_t(std::strlen(kColors)))) << doc.GetErrorText();
    const XMLNode* root = doc.GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->key, ColorMapKey::Colormap);

    ColorTable colors;
    ColorMappingTable mappings;
    for (const XMLNode::Ptr& section : root->children) {
        for (const XMLNode::Ptr& element : section->children) {
            const HashString id(element->FindAttributeValue(ColorMapKey::Id));
            if (section->key == ColorMapKey::Colors && element->key == ColorMapKey::Color) {
                const auto [entry, inserted] = colors.Insert(id);
                if (inserted)   // the first definition of an id stands
                    entry->color = Channel(*element, ColorMapKey::A, 255) << 24 |
                                   Channel(*element, ColorMapKey::R, 0) << 16 |
                                   Channel(*element, ColorMapKey::G, 0) << 8 | Channel(*element, ColorMapKey::B, 0);
            } else if (section->key == ColorMapKey::Mappings && element->key == ColorMapKey::Mapping) {
                ColorMappingEntry& entry = *mappings.Insert(id).first;
                entry.reference = HashString(element->FindAttributeValue(ColorMapKey::Ref));
                if (const ColorEntry* color = colors.Find(entry.reference.GetHash()))
                    entry.color = color->color;
            }
        }
    }
    EXPECT_EQ(colors.Size(), 2u);
    EXPECT_EQ(mappings.Size(), 2u);
    ASSERT_NE(colors.Find("text_white"), nullptr);
    EXPECT_EQ(colors.Find("text_white")->color, 0xFFFFFFFFu);
    EXPECT_EQ(colors.Find("marker_hostile")->color, 0xFFE6140Au);
    ASSERT_NE(mappings.Find("enemy"), nullptr);
    EXPECT_EQ(mappings.Find("enemy")->color, 0xFFE6140Au);
    EXPECT_EQ(mappings.Find("enemy")->reference.GetText(), "marker_hostile");
    EXPECT_EQ(mappings.Find("hud_text")->id.GetText(), "hud_text");
    EXPECT_EQ(mappings.Find("nothing"), nullptr);

    const ColorProfileEntry named("highcontrast", *root);
    EXPECT_EQ(named.fileId, "highcontrast");
    EXPECT_EQ(named.name, "High contrast");
    const ColorProfileEntry unnamed("plain", *root->children[0]);
    EXPECT_EQ(unnamed.name, "");
    if (ownManager)
        XMLManager::Destroy();
}

TEST(ColorMapTables, FreshEntriesAndRepeatedInserts) {
    ColorTable colors;
    const auto [first, inserted] = colors.Insert(HashString("glow_blue"));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(first->color, 0x99FF00FFu);
    EXPECT_EQ(first->value, 0u);
    EXPECT_EQ(first->personal, 0);
    EXPECT_EQ(first->personalNew, 0);
    first->color = 0xFF0000FFu;
    const auto [again, insertedAgain] = colors.Insert(HashString("glow_blue"));
    EXPECT_FALSE(insertedAgain);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->color, 0xFF0000FFu);

    ColorMappingTable mappings;
    const ColorMappingEntry& mapping = *mappings.Insert(HashString("hud")).first;
    EXPECT_EQ(mapping.reference.GetHash(), 2166136261u);
    EXPECT_EQ(mapping.reference.GetText(), "");
    EXPECT_EQ(mapping.color, 0x99FF00FFu);
    EXPECT_EQ(mapping.glow, 0u);
    EXPECT_EQ(mapping.numbers[0] | mapping.numbers[1], 0u);
}

TEST(ColorMapTables, UnlinkingTheOnlyEntryFreesItsNodeForReuse) {
    ColorMappingTable mappings;
    ColorMappingEntry* only = mappings.Insert(HashString("only")).first;
    const size_t capacity = mappings.Capacity();
    ColorMappingTable other;
    const ColorMappingEntry* stranger = other.Insert(HashString("only")).first;
    EXPECT_FALSE(mappings.Unlink(*stranger));   // an entry of another table is left alone
    EXPECT_TRUE(mappings.Unlink(*only));
    EXPECT_TRUE(mappings.Empty());
    EXPECT_EQ(mappings.begin(), mappings.end());
    ColorMappingEntry* next = mappings.Insert(HashString("next")).first;
    EXPECT_EQ(next, only);
    EXPECT_EQ(mappings.Capacity(), capacity);
    EXPECT_EQ(next->id.GetText(), "next");

    // Many entries stay unique and ordered by hash through removals.
    ColorTable colors;
    for (int i = 0; i < 100; ++i)
        colors.Insert(HashString("c" + std::to_string(i)));
    for (int i = 0; i < 100; i += 3)
        EXPECT_TRUE(colors.Unlink(*colors.Find("c" + std::to_string(i))));
    EXPECT_EQ(colors.Size(), 66u);
    uint64_t previous = 0;
    for (const auto& [hash, entry] : colors) {
        EXPECT_GT(hash, previous);
        EXPECT_EQ(entry.id.GetHash(), hash);
        previous = hash;
    }
}

}  // namespace
