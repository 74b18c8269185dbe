// Importing a text file of 150,000 generated texts (150 pages of 1,000; 20 to 400 bytes
// each, one in ten with a comment and escapes, one in twenty with a gendered section)
// through the game's importer, beside parsing the same file with libxml2 alone: the import's
// own share is the conversion of every text and the filling of the pooled maps.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gamelib/textdb.h"
#include "startup/app/textlanguagefile.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/math/random.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPages = 150;
constexpr uint32_t kTextsPerPage = 1000;

class TextFileWorld {
public:
    TextFileWorld() {
        Debug::CreateLogger();
        char pattern[] = "/tmp/vesk-textbench-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "game/t");
        fs::current_path(root_ / "game");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        CryptoSession::Create();
        ZynLib::FileIO::Create()->Init("Vorlund", "Vesk", true, nullptr, 0);
        ZynLib::FileIO::Get()->SetLanguageId(44);
        XMLManager::Create();

        ZynLib::Random random(20261218);
        text_ = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language id=\"44\">\n";
        for (uint32_t p = 0; p < kPages; ++p) {
            text_ += "<page id=\"" + std::to_string(1000 + p) + "\">\n";
            for (uint32_t t = 1; t <= kTextsPerPage; ++t) {
                std::string words(20 + random.NextBelow(381), ' ');
                for (char& c : words)
                    c = random.NextBelow(6) == 0 ? ' ' : char('a' + random.NextBelow(26));
                if (t % 10 == 0)
                    words += " (a note) \\(x\\)\\101\\-";
                if (t % 20 == 0)
                    words = "[mp:sir|fp:madam] " + words;
                text_ += "<t id=\"" + std::to_string(t) + "\">" + words + "</t>\n";
            }
            text_ += "</page>\n";
        }
        text_ += "</language>\n";
        std::ofstream(root_ / "game/t/0001-l044.xml", std::ios::binary) << text_;
    }
    ~TextFileWorld() {
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const std::string& Text() const { return text_; }

private:
    fs::path root_;
    std::string text_;
};

TextFileWorld& World() {
    static TextFileWorld world;
    return world;
}

void ImportTextFile(benchmark::State& state) {
    World();
    size_t texts = 0;
    for (auto _ : state) {
        TextDB* db = TextDB::Create();
        db->languageId = 44;
        XMLImportTextLanguage(*db, "t/0001", true, false);
        texts = 0;
        for (const auto& [id, page] : db->pages)
            texts += page.texts.size();
        TextDB::Destroy();
    }
    if (texts != size_t(kPages) * kTextsPerPage)
        state.SkipWithError("the import lost texts");
    state.SetItemsProcessed(int64_t(state.iterations() * kPages * kTextsPerPage));
    state.SetBytesProcessed(int64_t(state.iterations() * World().Text().size()));
}
BENCHMARK(ImportTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void ParseTextFileWithLibxml2Alone(benchmark::State& state) {
    const std::string& text = World().Text();
    for (auto _ : state) {
        xmlDoc* doc = xmlReadMemory(text.data(), int(text.size()), "t/0001.xml", nullptr, 0);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kPages * kTextsPerPage));
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(ParseTextFileWithLibxml2Alone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
