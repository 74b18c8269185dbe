// The log sections of saved games. Logbooks: entries written in time order and read back
// equal, the category rules of the three logs, the limits, the conversions of old saves.
// Economy log: the section's frame around the entries its owner writes.
#include <gtest/gtest.h>

#include <string>

#include "logcapture.h"
#include "savegametable.h"
#include "settingsfixture.h"
#include "startup/saveformat/economylog.h"
#include "startup/saveformat/logbook.h"

namespace {

using SaveTestTable::Key;
using ZynLib::XMLNode;

// A section as the load hands it over: parsed from the section's text.
XMLNode::Ptr ParseSection(const std::string& text) {
    SaveTestTable::SaveTable();
    U::SaveXMLDoc doc;
    EXPECT_TRUE(doc.LoadFromMemory(text.data(), int32_t(text.size()))) << doc.GetErrorText();
    return doc.TakeRoot();
}

// Writes a section as the saver does (an open streamed element) and returns it parsed.
template <class Log>
XMLNode::Ptr ExportSection(const Log& log) {
    SaveTestTable::SaveTable();
    xmlBufferPtr buffer = xmlBufferCreate();
    U::SaveXMLDoc doc;
    EXPECT_TRUE(doc.StartWriting(xmlNewTextWriterMemory(buffer, 0), false));
    XMLNode section(U::SaveXMLFormat::FormatFlags, Key("log"));
    EXPECT_TRUE(doc.StartStreamed(section));
    EXPECT_TRUE(log.Export(doc));
    EXPECT_TRUE(doc.WriteTree(section));
    EXPECT_TRUE(doc.FinishWriting());
    const std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return ParseSection(text);
}

// Parsing and writing go through the XML manager's set-up of libxml2.
using LogbookTest = TestSettings::Fixture;

U::LogbookEntry Entry(uint32_t category, double time, const char* title) {
    U::LogbookEntry entry;
    entry.category = category;
    entry.time = time;
    entry.title = title;
    return entry;
}

TEST_F(LogbookTest, EntriesReadBackEqualInTimeOrder) {
    U::Logbook log;
    U::LogbookEntry full = Entry(2, 30.5, "Full \"entry\"");
    full.text = "line one\nline two\ttab";
    full.source = "Station Hale";
    full.sourceObject = 0x1a2b;
    full.interaction = U::LogInteraction::ShowLocationOnMap;
    full.interactionComponent = 0xbeef;
    full.autoDelete = true;
    full.x = 1.5;
    full.y = -2000.25;
    full.yaw = 90;
    full.entity = "Ada";
    full.faction = "vesk_union";
    full.money = -1234567890123;
    full.bonus = 42;
    full.cutscene = "cs_docking";
    full.cutsceneParams = "[$ship, 3]";
    full.highlighted = true;
    full.read = false;
    ASSERT_TRUE(log.AddEntry(full));
    ASSERT_TRUE(log.AddEntry(Entry(0, 30.5, "same time, lower category")));
    ASSERT_TRUE(log.AddEntry(Entry(7, 1.0, "oldest")));
    ASSERT_TRUE(log.AddEntry(Entry(4, 99.0, "upkeep")));

    const XMLNode::Ptr section = ExportSection(log);
    std::string titles;
    for (const XMLNode& node : section->FindChildren(Key("entry")))
        titles += std::string(node.FindAttributeValue(Key("title"))) + "|";
    EXPECT_EQ(titles, "oldest|same time, lower category|Full \"entry\"|upkeep|");

    U::Logbook read;
    read.Import(*section, 900, 611726);
    ASSERT_EQ(read.GetEntries(2).size(), 1u);
    const U::LogbookEntry& e = read.GetEntries(2).front();
    EXPECT_EQ(e.title, full.title);
    EXPECT_EQ(e.text, full.text);
    EXPECT_EQ(e.source, full.source);
    EXPECT_EQ(e.sourceObject, full.sourceObject);
    EXPECT_EQ(e.interaction, full.interaction);
    EXPECT_EQ(e.interactionComponent, full.interactionComponent);
    EXPECT_TRUE(e.autoDelete);
    EXPECT_DOUBLE_EQ(e.x, 1.5);
    EXPECT_DOUBLE_EQ(e.y, -2000.25);
    EXPECT_DOUBLE_EQ(e.yaw, 90);
    EXPECT_EQ(e.entity, full.entity);
    EXPECT_EQ(e.faction, full.faction);
    EXPECT_EQ(e.money, full.money);
    EXPECT_EQ(e.bonus, full.bonus);
    EXPECT_EQ(e.cutscene, full.cutscene);
    EXPECT_EQ(e.cutsceneParams, full.cutsceneParams);
    EXPECT_TRUE(e.highlighted);
    EXPECT_FALSE(e.read);
    EXPECT_EQ(read.GetUnreadCount(2), 1u);
    EXPECT_EQ(read.GetEntries(7).size(), 1u);
    EXPECT_EQ(read.GetEntries(4).size(), 1u);
}

TEST_F(LogbookTest, CategoriesOfTheThreeLogs) {
    const XMLNode::Ptr section = ParseSection(R"(<log>
        <entry time="1" title="a" category="squad"/>
        <entry time="2" title="b" category="upkeep"/>
        <entry time="3" title="c" category="nosuchname"/>
        <entry time="4" title="d" category="12"/>
        <entry time="5" title="e" id="500" highpriority="1"/>
        <entry time="6" title="f" id="7"/>
    </log>)");
    TestLog::Capture capture;
    U::Logbook logbook;
    logbook.Import(*section, 900, 611726);
    EXPECT_EQ(logbook.GetEntries(U::Logbook::Upkeep).size(), 2u) << "squad is filed under upkeep";
    EXPECT_EQ(logbook.GetEntries(0).size(), 3u) << "unknown names and missing categories read as general";
    EXPECT_TRUE(capture.Heard("[ImportEntryCategory] Unknown log category: 12"));
    EXPECT_EQ(logbook.GetEntries(0).back().id, 0u) << "the logbook keeps no ids";

    U::MessageSystem messages;
    messages.Import(*section, 900, 611726);
    ASSERT_EQ(messages.GetEntries(1).size(), 1u);
    EXPECT_EQ(messages.GetEntries(1).front().id, 500u);
    EXPECT_EQ(messages.GetEntries(0).size(), 5u);
    EXPECT_EQ(messages.GetNextId(), 501u);

    U::TickerCache ticker;
    ticker.Import(*section, 900, 611726);
    EXPECT_EQ(ticker.GetEntries(0).size(), 6u);
}

TEST_F(LogbookTest, FullCategoryDropsItsOldestEntry) {
    std::string text = "<tickercache>";
    for (int i = 0; i < 120; ++i)
        text += "<entry time=\"" + std::to_string(i) + "\" title=\"t" + std::to_string(i) + "\"" +
                (i < 30 ? " read=\"0\"" : "") + "/>";
    text += "</tickercache>";
    U::TickerCache ticker;
    ticker.Import(*ParseSection(text), 900, 611726);
    ASSERT_EQ(ticker.GetEntries(0).size(), 100u);
    EXPECT_EQ(ticker.GetEntries(0).front().title, "t20");
    EXPECT_EQ(ticker.GetUnreadCount(0), 10u) << "dropped unread entries leave the unread count";
}

TEST_F(LogbookTest, OldSavesLoseTradeAndSurplusEntriesAndColourCodes) {
    const XMLNode::Ptr section = ParseSection(
        "<log>"
        "<entry time=\"1\" title=\"Trade Completed\" faction=\"f\" money=\"5\"/>"
        "<entry time=\"2\" title=\"Trade Completed\" faction=\"f\"/>"
        "<entry time=\"3\" category=\"squad\" interact=\"showonmap\" x=\"1\" title=\"Received surplus of 5 Credits "
        "from Hale.\"/>"
        "<entry time=\"4\" category=\"squad\" interact=\"showonmap\" x=\"1\" title=\"Received surplus of 5 Credits "
        "from Hale. and more\"/>"
        "<entry time=\"5\" title=\"colour\" text=\"a[\\033]#99FF00FF#green[\\033][b[\\033]Xc\"/>"
        "</log>");
    struct Case {
        int32_t version, build;
        const char* general;   // titles kept in "general" and "upkeep"
        const char* text;      // the text of the colour entry
    } cases[] = {
        {599, 611726, "Trade Completed|colour|Received surplus of 5 Credits from Hale. and more|",
         "a\x1b#99FF00FF#green\x1b[b\x1bXc"},
        {900, 611726, "Trade Completed|Trade Completed|colour|Received surplus of 5 Credits from Hale.|Received "
                      "surplus of 5 Credits from Hale. and more|",
         "a\x1b#99FF00FF#green\x1b[b\x1bXc"},
        {700, 532279, "Trade Completed|Trade Completed|colour|Received surplus of 5 Credits from Hale.|Received "
                      "surplus of 5 Credits from Hale. and more|",
         "agreen\x1b[bc"},
    };
    for (const Case& c : cases) {
        U::Logbook log;
        log.Import(*section, c.version, c.build);
        std::string titles;
        std::string text;
        for (uint32_t category : {0u, U::Logbook::Upkeep})
            for (const U::LogbookEntry& e : log.GetEntries(category)) {
                titles += e.title + "|";
                if (e.title == "colour")
                    text = e.text;
            }
        EXPECT_EQ(titles, c.general) << c.version << " " << c.build;
        EXPECT_EQ(text, c.text) << c.version << " " << c.build;
    }
}

TEST_F(LogbookTest, EconomyLogFrameWritesNonEmptyLogsCondensedFirst) {
    U::EconomyLogSection log;
    log.entryCount = [](U::LogType type, bool condensed) -> size_t {
        if (type == U::LogType::Cargo)
            return condensed ? 0 : 2;
        return type == U::LogType::Money && condensed ? 1 : 0;
    };
    log.writeEntries = [](XMLNode& entries, U::LogType type, bool condensed) {
        entries.AddChild(Key("log")).SetAttribute(Key("time"), condensed ? "1.000" : "2.000");
        if (type == U::LogType::Cargo)
            entries.AddChild(Key("log")).SetAttribute(Key("time"), "3.000");
    };
    EXPECT_EQ(SaveTestTable::Dump(*ExportSection(log)),
              "log[entries type=cargo[log time=2.000;log time=3.000;];entries type=money condensed=1[log "
              "time=1.000;];]");

    log.hasRootLocation = [] { return true; };
    log.writeRemoved = [](XMLNode& removed) { removed.AddChild(Key("object")).SetAttribute(Key("id"), "7"); };
    log.entryCount = nullptr;
    EXPECT_EQ(SaveTestTable::Dump(*ExportSection(log)), "log[removed[object id=7;];]");
}

}  // namespace
