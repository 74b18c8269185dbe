// Name tables: both lookup directions, their reports, enumeration values and registration.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "logcapture.h"
#include "zynlib/xml/lookupkeyname.h"

namespace {

using ZynLib::LookupKeyName;
using ZynLib::LookupKeySource;

// A small XML format: row 0 is the empty, unknown name; the rows are not in name order.
enum TestIndexXML : int32_t {};
const LookupKeySource kIndexRows[] = {{"", 0}, {"index", 1}, {"entry", 2}, {"value", 4}, {"name", 3}, {"", 5}};
using IndexTable = LookupKeyName<TestIndexXML, 5>;
const IndexTable kIndexTable("TestIndexXML", 0, "", kIndexRows);

// A format whose list holds one name twice, as the save-game table does.
enum TestDuplicateXML : int32_t {};
const LookupKeySource kDuplicateRows[] = {{"", 0}, {"alpha", 1}, {"blocker", 2}, {"blocker", 3}, {"zone", 4}, {"", 5}};
using DuplicateTable = LookupKeyName<TestDuplicateXML, 5>;
const DuplicateTable kDuplicateTable("TestDuplicateXML", 0, "", kDuplicateRows);

// An enumeration: values 0 to N-1, the unknown value is N.
enum class TestColour : int32_t { Red, Green, Blue };
const LookupKeySource kColourRows[] = {{"red", 0}, {"green", 1}, {"blue", 2}, {"", 3}};
using ColourTable = LookupKeyName<TestColour, 3>;
const ColourTable kColourTable("TestColour", 3, "", kColourRows);

// Never constructed: the type has no table.
enum TestMissingXML : int32_t {};
using MissingTable = LookupKeyName<TestMissingXML, 2>;

TEST(LookupKeyName, NamesBecomeIdsAndUnknownNamesAreReported) {
    struct Case {
        const char* name;
        int32_t id;
        bool reported;
    } cases[] = {
        {"entry", 2, false}, {"name", 3, false},  {"value", 4, false},
        {"Entry", 0, true},  // names are case-sensitive
        {"", 0, true},       {nullptr, 0, true},  {"entries", 0, true}, {"entr", 0, true},
        // The token rule of data files: blanks dropped, ";" ends the name.
        {" entry ", 2, false}, {"value;junk", 4, false},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_EQ(IndexTable::LookupName(c.name, "libraries/test.xml"), c.id) << (c.name ? c.name : "(null)");
        EXPECT_EQ(capture.Heard("is not recognized in lookup TestIndexXML."), c.reported) << (c.name ? c.name : "(null)");
    }
}

TEST(LookupKeyName, EmptyViewWithoutTextFindsNoName) {
    // A default view has no pointer; readers hand one over for an absent attribute.
    EXPECT_EQ(kIndexTable.FindId(std::string_view()), 0);
    EXPECT_EQ(kColourTable.FindId(std::string_view()), 3);
}

TEST(LookupKeyName, ReportNamesTheFileWhenThereIsOne) {
    TestLog::Capture capture;
    IndexTable::LookupName("Entry", "libraries/test.xml");
    IndexTable::LookupName("bogus", "");
    // Errors come framed by lines of "="; keep the reports themselves.
    std::vector<TestLog::Message> messages;
    for (const TestLog::Message& m : capture.Messages())
        if (m.text.find("The key name") != std::string::npos)
            messages.push_back(m);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].text.find("LookupKeyName::LookupName(): The key name \"Entry\" is not recognized in lookup "
                                    "TestIndexXML. Originated from: libraries/test.xml"),
              std::string::npos);
    const std::string& second = messages[1].text;
    const std::string ending = "The key name \"bogus\" is not recognized in lookup TestIndexXML.";
    EXPECT_NE(second.find(ending), std::string::npos);
    EXPECT_EQ(second.find("Originated"), std::string::npos);
    EXPECT_EQ(messages[0].level, Debug::LevelError);
}

TEST(LookupKeyName, IdsBecomeNamesAndIdsWithoutNameAreReported) {
    struct Case {
        int32_t id;
        const char* name;
    } cases[] = {{1, "index"}, {3, "name"}, {4, "value"}, {0, ""}, {5, ""}, {-1, ""}};
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_STREQ(IndexTable::FormatXMLName(c.id), c.name) << c.id;
        const std::string report =
            "LookupKeyName::FormatXMLName(): The lookup ID " + std::to_string(c.id) + " does not exist in 'TestIndexXML'";
        EXPECT_EQ(capture.Heard(report), *c.name == '\0') << c.id;
    }
}

TEST(LookupKeyName, DuplicateNameReadsAsItsFirstIdAndBothIdsWriteIt) {
    EXPECT_EQ(DuplicateTable::LookupName("blocker"), 2);
    EXPECT_STREQ(DuplicateTable::FormatXMLName(2), "blocker");
    EXPECT_STREQ(DuplicateTable::FormatXMLName(3), "blocker");
    EXPECT_EQ(DuplicateTable::LookupName("zone"), 4);
}

TEST(LookupKeyName, EnumerationValuesFromNamesAndNumbers) {
    struct Case {
        const char* text;
        bool numbers;
        int32_t value;
    } cases[] = {
        {"green", false, 1},   {"blue;anything", true, 2}, {"12", true, 12},  // numbers are not checked
        {"12", false, 7},      {"-1", true, -1},           {"%101", true, 5},
        {"purple", true, 7},   {nullptr, true, 7},         {"Red", false, 7},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        EXPECT_EQ(ColourTable::ParseValue(c.text, 7, c.numbers), c.value) << (c.text ? c.text : "(null)");
        EXPECT_TRUE(capture.Messages().empty()) << "ParseValue never reports";
    }
    // Read as a name from a file, an unknown value is reported and read as 0.
    TestLog::Capture capture;
    EXPECT_EQ(ColourTable::LookupName("purple", "x.xml"), 0);
    EXPECT_TRUE(capture.Heard("\"purple\" is not recognized in lookup TestColour. Originated from: x.xml"));
    EXPECT_EQ(ColourTable::LookupName("blue", "x.xml"), 2);
}

TEST(LookupKeyName, TypeWithoutTableAnswersNeutrally) {
    TestLog::Capture capture;
    EXPECT_EQ(MissingTable::LookupName("anything", "x.xml"), 0);
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(MissingTable::ParseValue("anything", 9, true), 9);
    EXPECT_STREQ(MissingTable::FormatXMLName(1), "");
    EXPECT_TRUE(capture.Heard("LookupKeyName::FormatXMLName(): Lookup does not exist"));
}

TEST(LookupKeyName, TableGoneAtExitAnswersSilently) {
    enum TestShortLivedXML : int32_t {};
    using ShortLivedTable = LookupKeyName<TestShortLivedXML, 5>;
    {
        const ShortLivedTable table("TestShortLivedXML", 0, "", kIndexRows);
        EXPECT_EQ(ShortLivedTable::LookupName("entry", "x.xml"), 2);
    }
    TestLog::Capture capture;
    EXPECT_EQ(ShortLivedTable::Get(), nullptr);
    EXPECT_EQ(ShortLivedTable::LookupName("entry", "x.xml"), 0);
    EXPECT_TRUE(capture.Messages().empty());
}

TEST(LookupKeyNameDeathTest, SecondTableOfATypeTrapsAndTheFirstStays) {
    EXPECT_EQ(IndexTable::Get(), &kIndexTable);
    EXPECT_EXIT({ const IndexTable second("TestIndexXML", 0, "", kIndexRows); }, testing::KilledBySignal(SIGTRAP), "");
    EXPECT_EQ(IndexTable::Get(), &kIndexTable);
}

}  // namespace
