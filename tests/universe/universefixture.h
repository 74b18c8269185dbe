// A game folder for universe tests: a temporary tree with the file layer and the XML
// manager running on it, the bundled universe map linked in, and fresh template and macro
// databases reading the bundled indexes.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fileiotree.h"
#include "universe/eventsource.h"
#include "universe/macro.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"
#include "universe/universeid.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/xmlmanager.h"

class UniverseContentTest : public testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<TestFiles::Tree>();
        CryptoSession::Create();
        tree_->Start();
        XMLManager::Create();
        const std::filesystem::path content(VESK_CONTENT_DIR);
        const std::filesystem::path game(tree_->game);
        std::filesystem::create_directories(game / "index");
        for (const char* file : {"index/macros.xml", "index/components.xml"})
            std::filesystem::create_symlink(content / file, game / file);
        std::filesystem::create_directory_symlink(content / "assets", game / "assets");
        templates_ = U::TemplateDB::Create();
        macros_ = U::MacroDB::Create();
        ASSERT_TRUE(templates_->ImportIndex());
        ASSERT_TRUE(macros_->ImportIndex());
    }
    void TearDown() override {
        // The game reset: kills still waiting would keep their components alive.
        U::EventSource::ResetEvents();
        U::MacroDB::Destroy();
        U::TemplateDB::Destroy();
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        tree_.reset();
    }

    // Writes `text` as the data file `name` (without extension) of the game folder.
    void WriteGame(const std::string& name, const std::string& text) {
        TestFiles::WriteFile(tree_->game + name + ".xml", text);
    }

    std::unique_ptr<TestFiles::Tree> tree_;
    U::TemplateDB* templates_ = nullptr;
    U::MacroDB* macros_ = nullptr;
};
