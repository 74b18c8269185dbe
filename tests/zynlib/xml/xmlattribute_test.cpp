// Attribute helpers of typed XML nodes.
#include "zynlib/xml/xmlattribute.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZynLib::XMLNode;

// "key=value" for every attribute, in order.
std::string Dump(const XMLNode& node) {
    std::string out;
    for (const ZynLib::XMLAttribute& a : node.attributes)
        out += std::to_string(a.key) + "=" + a.value + ";";
    return out;
}

TEST(XMLAttribute, SettingAKeyTwiceKeepsOneAttributeWithTheSecondText) {
    XMLNode node;
    node.SetAttribute(3, "first");
    node.SetAttribute(4, "other");
    node.SetAttribute(3, "second");
    node.SetAttribute(4, "");
    EXPECT_EQ(Dump(node), "3=second;4=;");  // an empty text is still an attribute
}

TEST(XMLAttribute, SetIfNotDefaultSkipsOnlyTheDefaultText) {
    struct Case {
        const char* text;
        const char* defaultText;
        const char* dump;
    } cases[] = {
        {"", "", ""},
        {"value", "", "1=value;"},
        {"same", "same", ""},
        {"Same", "same", "1=Same;"},  // compared byte for byte
        {"sam", "same", "1=sam;"},
        {"", "default", "1=;"},
    };
    for (const Case& c : cases) {
        XMLNode node;
        ZynLib::SetAttributeIfNotDefault(node, 1, c.text, c.defaultText);
        EXPECT_EQ(Dump(node), c.dump) << c.text << " / " << c.defaultText;
    }
}

TEST(XMLAttribute, SetFloatWritesThePrecisionAsked) {
    XMLNode node;
    ZynLib::SetAttributeFloat(node, 2, 2, 1.234f);
    ZynLib::SetAttributeFloat(node, 5, 0, 2.0f);
    EXPECT_EQ(Dump(node), "2=1.23;5=2;");
    ZynLib::SetAttributeFloat(node, 2, 1, 0.5f);  // replaces, as every set does
    EXPECT_EQ(Dump(node), "2=0.5;5=2;");
}

TEST(XMLAttribute, BoolsReadTheKnownWordsInAnyCaseAndElseTheDefault) {
    struct Case {
        const char* text;  // null: no attribute
        bool whenFalse;    // the answer with default false
        bool whenTrue;     // the answer with default true
    } cases[] = {
        {"1", true, true},    {"true", true, true},   {"Yes", true, true},  {"TRUE", true, true},
        {"0", false, false},  {"False", false, false}, {"no", false, false},
        {"2", false, true},   {"", false, true},       {"yes ", false, true}, {nullptr, false, true},
    };
    for (const Case& c : cases) {
        XMLNode node;
        if (c.text)
            node.SetAttribute(7, c.text);
        EXPECT_EQ(ZynLib::GetAttributeBool(node, 7, false), c.whenFalse) << (c.text ? c.text : "(none)");
        EXPECT_EQ(ZynLib::GetAttributeBool(node, 7, true), c.whenTrue) << (c.text ? c.text : "(none)");
    }
}

TEST(XMLAttribute, OnlyTheFirstAttributeWithTheKeyCounts) {
    XMLNode node;
    node.attributes.push_back(ZynLib::XMLAttribute(7, "maybe"));
    node.attributes.push_back(ZynLib::XMLAttribute(7, "yes"));
    EXPECT_FALSE(ZynLib::GetAttributeBool(node, 7, false));
}

}  // namespace
