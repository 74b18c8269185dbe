// A text database of its own for each test, filled from raw texts as the text files hold
// them, with the log captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gamelib/textconversion.h"
#include "gamelib/textdb.h"
#include "logcapture.h"

class TextFixture : public testing::Test {
protected:
    void SetUp() override { db = TextDB::Create(); }
    void TearDown() override { TextDB::Destroy(); }

    void Add(uint32_t pageId, uint32_t textId, std::string_view raw, bool voice = false) {
        TextPageTable& page = db->pages[pageId];
        page.pageId = pageId;
        page.isVoice = voice;
        ConvertVariantString(page.texts[textId], pageId, textId, raw, voice, false);
    }

    // How many logged messages hold `needle`, from the `from`-th message on (framing lines
    // included, as Logged counts them not).
    size_t Count(std::string_view needle, size_t from = 0) {
        size_t count = 0, index = 0;
        for (const TestLog::Message& message : log.Messages()) {
            const bool framing = message.text.rfind("=====", 0) == 0;
            if (index >= from && !framing)
                count += message.text.find(needle) != std::string::npos;
            index += !framing;
        }
        return count;
    }

    // Messages logged so far; an error's framing lines do not count.
    size_t Logged() {
        size_t count = 0;
        for (const TestLog::Message& message : log.Messages())
            count += message.text.rfind("=====", 0) != 0;
        return count;
    }

    TextDB* db = nullptr;
    TestLog::Capture log;
};
