#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gamelib/textdb.h"
#include "logcapture.h"
#include "startup/app/textlanguagefile.h"
#include "xmlgamefolder.h"
#include "zynlib/extensions/extensiondb.h"

namespace {

class TextLanguageFile : public testing::Test {
protected:
    void SetUp() override {
        ZynLib::FileIO::Get()->SetLanguageId(44);
        db = TextDB::Create();
        db->languageId = 44;
    }
    void TearDown() override {
        TextDB::Destroy();
        ExtensionDB::Destroy();
    }

    void Game(const std::string& path, const std::string& text) { TestFiles::WriteFile(folder.tree.game + path, text); }

    std::vector<std::string> Variants(uint32_t pageId, uint32_t textId) {
        std::vector<std::string> texts;
        const TextPageTable* page = db->GetTextPage(pageId, nullptr, 0, true);
        if (!page || !page->texts.contains(textId))
            return texts;
        for (const TextVariant& variant : page->texts.find(textId)->second)
            texts.push_back(variant.text);
        return texts;
    }
    std::vector<uint32_t> VoiceIndexes(uint32_t pageId, uint32_t textId) {
        std::vector<uint32_t> indexes;
        for (const TextVariant& variant : db->pages.find(pageId)->second.texts.find(textId)->second)
            indexes.push_back(variant.voiceIndex);
        return indexes;
    }
    size_t Errors() {
        size_t count = 0;
        for (const TestLog::Message& message : log.Messages())
            count += message.level == Debug::LevelError && message.text.rfind("=====", 0) != 0;
        return count;
    }

    TestFiles::XMLGameFolder folder;
    TextDB* db = nullptr;
    TestLog::Capture log;
};

using Texts = std::vector<std::string>;

TEST_F(TextLanguageFile, ReadsTheLanguageVariantFirstAndMergesPagesAndFiles) {
    Game("t/0001.xml", R"(<language id="44"><page id="5"><t id="1">plain</t></page></language>)");
    Game("t/0001-l044.xml", R"(<?xml version="1.0"?>
        <!-- a comment before the root -->
        <language id="44">
          <page id="5" voice="No">
            <t id="1">first</t>
            <t id="1">second</t>
            <t id="2">[mp:a|fp:b]</t>
            <t>zero</t>
            <t id="4"></t>
          </page>
          <PAGE id="6" voice="">
            <T id="1">[ms:same|fs:same]</T>
            <t id="2">[ms:he|fs:she]</t>
          </PAGE>
          <page id="5"><t id="2">replaced</t><t id="3">new <b>bold</b> text</t></page>
        </language>)");
    XMLImportTextLanguage(*db, "t/0001", false, false);
    EXPECT_EQ(Errors(), 0u);
    EXPECT_FALSE(db->pages.find(5)->second.isVoice);
    EXPECT_TRUE(db->pages.find(6)->second.isVoice);
    EXPECT_EQ(Variants(5, 1), Texts{"first"});
    EXPECT_EQ(Variants(5, 2), Texts{"replaced"});   // 16 variants replaced by one
    EXPECT_EQ(Variants(5, 3), Texts{"new bold text"});
    EXPECT_EQ(Variants(5, 0), Texts{"zero"});
    EXPECT_TRUE(Variants(5, 4).empty());
    EXPECT_EQ(VoiceIndexes(6, 1), std::vector<uint32_t>(16, 0));
    std::vector<uint32_t> speaker;
    for (uint32_t k = 0; k < 16; ++k)
        speaker.push_back(k & TextVariantBit::Speaker ? 2 : 0);
    EXPECT_EQ(VoiceIndexes(6, 2), speaker);

    // A later file in another language replaces what it repeats and says so.
    Game("t/0002.xml", R"(<language id="49"><page id="5"><t id="1">erste</t></page></language>)");
    XMLImportTextLanguage(*db, "t/0002", true, false);
    EXPECT_EQ(Variants(5, 1), Texts{"erste"});
    EXPECT_EQ(Variants(5, 3), Texts{"new bold text"});
    EXPECT_TRUE(log.Heard("XMLImportTextLanguage() imported text language ID 49 is different from game language ID 44"));
}

TEST_F(TextLanguageFile, FallbackTextsAreReadOnlyWhenAskedForAndHighlighted) {
    Game("t/0000.xml", R"(<language id="1"><page id="7"><t id="1">spare</t></page></language>)");
    XMLImportTextLanguage(*db, "t/0000", false, true);
    EXPECT_FALSE(db->pages.contains(7));
    db->useFallbackText = true;
    XMLImportTextLanguage(*db, "t/0000", false, true);
    EXPECT_EQ(Variants(7, 1), Texts{"\033Mspare\033X"});
    EXPECT_EQ(Errors(), 0u);   // no language message for the fallback file

    std::filesystem::remove(folder.tree.game + "t/0000.xml");
    TextDB::Destroy();
    db = TextDB::Create();
    db->useFallbackText = true;
    XMLImportTextLanguage(*db, "t/0000", false, true);   // nowhere: nothing, quietly
    EXPECT_TRUE(db->pages.empty());
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(TextLanguageFile, ExtensionsAmendTheLanguageFileButNeverTheBaseGameFile) {
    Game("t/0001.xml", R"(<language id="44"><page id="5"><t id="1">base</t><t id="2">kept</t></page></language>)");
    Game("t/0002.xml", R"(<language id="44"><page id="9"><t id="1">base</t></page></language>)");
    Game("extensions/ext_a/content.xml", R"(<content id="ext_a" version="100"/>)");
    Game("extensions/ext_a/t/0001.xml", R"(<language id="44"><page id="5"><t id="1">ext</t></page></language>)");
    Game("extensions/ext_a/t/0002.xml", R"(<language id="44"><page id="9"><t id="1">ext</t></page></language>)");
    Game("extensions/ext_a/t/0000.xml", R"(<language id="44"><page id="7"><t id="1">spare</t></page></language>)");
    ExtensionDB::Create()->LoadExtensionList(9, 0, false);
    XMLImportTextLanguage(*db, "t/0001", false, false);
    XMLImportTextLanguage(*db, "t/0002", true, false);
    EXPECT_EQ(Variants(5, 1), Texts{"ext"});
    EXPECT_EQ(Variants(5, 2), Texts{"kept"});
    EXPECT_EQ(Variants(9, 1), Texts{"base"});
    db->useFallbackText = true;
    db->highlightFallbackText = false;
    XMLImportTextLanguage(*db, "t/0000", false, true);   // only an extension carries it
    EXPECT_EQ(Variants(7, 1), Texts{"spare"});
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(TextLanguageFile, BrokenFilesAreReportedAndLeaveTheDatabaseAsItWas) {
    Game("t/0001.xml", R"(<language id="44"><page id="5"><t id="1">kept</t></page></language>)");
    XMLImportTextLanguage(*db, "t/0001", false, false);

    struct Case {
        const char* content;   // null: no file
        const char* message;   // null: dropped without a message
    } cases[] = {
        {nullptr, "Error parsing text file t/1000 with libxml2"},
        {"<language id=\"44\"><page id=\"5\">", "Error parsing text file t/1001 with libxml2"},
        {"<texts id=\"44\"><page id=\"5\"><t id=\"1\">lost</t></page></texts>", nullptr},
        {"<language><page id=\"5\"><t id=\"1\">lost</t></page></language>", nullptr},
        {"<language id=\"0\"><page id=\"5\"><t id=\"1\">lost</t></page></language>", nullptr},
        {"<language id=\"x\"><page id=\"5\"><t id=\"1\">lost</t></page></language>", "Invalid language id 'x'"},
        {"<language id=\"44\"><page id=\"4294967301\"><t id=\"1\">lost</t></page></language>",
         "Invalid page id '4294967301' in text file t/1006 (line 1)"},
        {"<language id=\"44\"><page id=\"5\"><t id=\"4294967297\">lost</t></page></language>",
         "Invalid t id '4294967297'"},
    };
    // A file name of its own per case: the file layer remembers the names it missed.
    int number = 1000;
    for (const Case& c : cases) {
        const std::string name = "t/" + std::to_string(number++);
        if (c.content)
            Game(name + ".xml", c.content);
        const size_t before = Errors();
        XMLImportTextLanguage(*db, name.c_str(), false, false);
        EXPECT_EQ(Variants(5, 1), Texts{"kept"}) << (c.content ? c.content : "missing");
        if (c.message)
            EXPECT_TRUE(log.Heard(c.message)) << c.message;
        else
            EXPECT_EQ(Errors(), before) << c.content;
    }
}

// The bundled texts load without a message and resolve as the content register says.
TEST_F(TextLanguageFile, BundledTextsResolve) {
    for (const char* name : {"t/0001-l044.xml", "t/0002.xml"}) {
        std::filesystem::create_directories(folder.tree.game + "t");
        std::filesystem::copy_file(std::string(VESK_CONTENT_DIR) + "/" + name, folder.tree.game + name);
    }
    XMLImportTextLanguage(*db, "t/0002", true, false);
    XMLImportTextLanguage(*db, "t/0001", false, false);
    XMLImportTextLanguage(*db, "t/0000", false, true);
    EXPECT_EQ(Errors(), 0u);
    EXPECT_STREQ(db->GetDecimalSeparator(), ".");
    EXPECT_STREQ(db->GetThousandsSeparator(), ",");
    struct Case {
        uint32_t textId;
        uint32_t variant;
        const char* text;
    } cases[] = {
        {1, 0, "Good to see you again, sir."},
        {1, TextVariantBit::Player, "Good to see you again, ma'am."},
        {2, TextVariantBit::Speaker, "She says the cargo bay is her business now."},
        {3, 0, "Docking fee: 25 Cr"},
        {4, 0, "Price per unit: 12.50 Cr (estimate)"},
        {9, TextVariantBit::Player, "Harbour master: Good to see you again, ma'am."},
        {11, 0, "Beacon list:\n\tHarrow Gate\n\tTessel Deep"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db->ReadResolvedText(10001, c.textId, nullptr, 0, false, c.variant), c.text) << c.textId;
    const std::string chatter = db->ReadResolvedText(10001, 5);
    EXPECT_TRUE(chatter == "Clear skies." || chatter == "Stay sharp out there." ||
                chatter == "Mind the debris near the gate.")
        << chatter;
    EXPECT_EQ(Errors(), 0u);

    EXPECT_EQ(db->ReadResolvedText(10001, 10), "=ReadText10001-999=");
    db->useFallbackText = true;
    EXPECT_EQ(db->ReadResolvedText(10001, 10), "\033MThe harbour does not answer.\033X");
}

}  // namespace
