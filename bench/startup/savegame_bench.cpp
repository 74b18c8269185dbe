// Saving and loading the largest save the game writes today (full logbook, message system
// and news ticker, a long info section), signed and compressed or plain, beside writing the
// same document bytes through plain zlib, and beside reading, inflating and parsing them
// through plain zlib and libxml2. Bytes per second count the uncompressed document.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testkeys.h"
#include "startup/session/gameclass.h"
#include "startup/saveformat/logbook.h"
#include "startup/saveformat/savegame.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/xml/xmlmanager.h"

#ifndef VESK_SANITIZE
#include <mimalloc.h>
#endif

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A throwaway game and personal folder with the file layer, the XML manager, bench-only
// signing keys and the worker pool; the logs filled to their limits.
class SaveWorld {
public:
    SaveWorld() {
        char pattern[] = "/tmp/vesk-savebench-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "game");
        fs::current_path(root_ / "game");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        CryptoSession::Create();
        ZynLib::FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        XMLManager* manager = XMLManager::Create();
        // The game's keys are 8192 bits; the signature is made once per save, so the key
        // size barely moves the figures, and 2048 bits keep the start quick.
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
        const std::string phrase = "bench-only-phrase";
        XMLManager::KeySettings keys{(root_ / "keys/public.pem").string(), (root_ / "keys/private.pem").string(),
                                     (root_ / "keys/phrase").string()};
        WriteText(keys.publicKey, TestKeys::WritePem(key, false, ""));
        WriteText(keys.privateKey, TestKeys::WritePem(key, true, phrase));
        WriteText(keys.passPhrase, phrase + "\n");
        EVP_PKEY_free(key);
        manager->SetKeySettings(keys);
        manager->SetUpCryptoManager();
        ZynLib::JobThreadManager::Create();
        Fill();
    }
    ~SaveWorld() {
        ZynLib::JobThreadManager::Destroy();
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        fs::current_path("/");
        fs::remove_all(root_);
    }

    std::string Personal(const std::string& name) const {
        return ZynLib::FileIO::Get()->GetPersonalRoot() + name;
    }

    SavegameInfo info;
    SavegameSections sections;
    U::Logbook logbook;
    U::MessageSystem messages;
    U::TickerCache ticker;

private:
    void Fill() {
        info.displayName = "Largest save";
        info.productId = SavegameFile::ProductId;
        info.version = SavegameFile::Version;
        info.build = SavegameFile::Build;
        info.guid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
        info.playerName = "Ada Quell";
        info.location = "Vesk Prime";
        info.patches = SavegamePatchList{};
        for (int i = 0; i < 64; ++i) {
            const std::string id = "ext_" + std::to_string(i);
            MergeSavegamePatch(*info.patches, {uint32_t(ZynLib::FNV1Hash32(id.c_str())), id, false, 100 + i, "",
                                               "Extension " + std::to_string(i)});
        }
        info.patchHistory = info.patches;
        info.versionHistory.emplace(200, SavegameVersionEntry{900, 611726, 10.0, ModifiedKind::NotModified});

        // Every category at its limit, with the fields a typical entry carries.
        auto fill = [](U::LogbookBase& log, size_t perCategory) {
            for (uint32_t category = 0; category < log.GetCategoryCount(); ++category)
                for (size_t i = 0; i < perCategory; ++i) {
                    U::LogbookEntry entry;
                    entry.category = category;
                    entry.time = double(i) * 17.25 + category;
                    entry.title = "Trade offer accepted at Hale Orbital " + std::to_string(i);
                    entry.text = "Sold 1200 Energy Cells for 14,400 Cr to Vesk Union Trading Post in Vesk Prime.";
                    entry.source = "Hale Orbital";
                    entry.sourceObject = 0x10000 + i;
                    entry.interaction = U::LogInteraction::ShowOnMap;
                    entry.interactionComponent = 0x20000 + i;
                    entry.faction = "vesk_union";
                    entry.money = int64_t(i) * 1000;
                    entry.read = (i % 3) != 0;
                    log.AddEntry(std::move(entry));
                }
        };
        fill(logbook, 8000);
        fill(messages, 8000);
        fill(ticker, 100);
        sections.Set("log", [this](U::SaveXMLDoc& doc, ZynLib::XMLNode&) { return logbook.Export(doc); });
        sections.Set("messages", [this](U::SaveXMLDoc& doc, ZynLib::XMLNode&) { return messages.Export(doc); });
        sections.Set("tickercache", [this](U::SaveXMLDoc& doc, ZynLib::XMLNode&) { return ticker.Export(doc); });
    }

    fs::path root_;
};

SaveWorld& World() {
    static SaveWorld world;
    return world;
}

// A field of /proc/self/status in megabytes ("VmRSS": resident now, "VmHWM": its peak
// since the last ResetPeakResident); 0 where the kernel does not tell.
double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    return 0.0;
}

// Gives the memory both allocators hold free back to the system, so that what a load
// takes shows as new resident pages, then lets VmHWM measure from here (Linux 4.0 on).
void ResetPeakResident() {
#ifndef VESK_SANITIZE
    mi_collect(true);
#endif
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The uncompressed document, written once.
const std::string& DocumentBytes() {
    static const std::string bytes = [] {
        SaveSettings plain;
        plain.compressed = false;
        SavegameWriter::Write("reference", World().info, World().sections, plain);
        std::ifstream in(World().Personal("save/reference.xml"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void BM_SaveLargest(benchmark::State& state) {
    SaveSettings settings;
    settings.compressed = state.range(0) != 0;
    const size_t bytes = DocumentBytes().size();
    for (auto _ : state)
        if (!SavegameWriter::Write("largest", World().info, World().sections, settings))
            state.SkipWithError("the save failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["document_bytes"] = double(bytes);
}
BENCHMARK(BM_SaveLargest)->Arg(1)->Arg(0)->ArgName("compressed")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same document bytes through plain zlib to a temporary file that is renamed into place.
void BM_PlainZlibSameBytes(benchmark::State& state) {
    const std::string& bytes = DocumentBytes();
    const std::string temp = World().Personal("save/zlib.xml.gz.tmp");
    const std::string target = World().Personal("save/zlib.xml.gz");
    for (auto _ : state) {
        gzFile file = gzopen(temp.c_str(), "wb");
        if (!file || gzwrite(file, bytes.data(), unsigned(bytes.size())) != int(bytes.size()) ||
            gzclose(file) != Z_OK || std::rename(temp.c_str(), target.c_str()) != 0)
            state.SkipWithError("zlib write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainZlibSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest save as the game loads it: signature check, the check read, both passes
// read section by section, the three logs imported. Args: compressed; a job parsing ahead.
// load_peak_mb: how far the resident size rose above what the process held before the
// loads (the game's own imported logs included).
void BM_LoadLargest(benchmark::State& state) {
    const bool compressed = state.range(0) != 0;
    const size_t bytes = DocumentBytes().size();
    SaveSettings settings;
    settings.compressed = compressed;
    if (!SavegameWriter::Write("loadme", World().info, World().sections, settings)) {
        state.SkipWithError("the save failed");
        return;
    }
    GameClass game;
    // The document carries the logs, not a galaxy: the load is measured, not the universe.
    game.Readers().Set("universe", [](const ZynLib::XMLNode&, int) { return true; });
    game.SetCompressedSaves(compressed);
    SaveSettings loadSettings;
    loadSettings.asyncReading = state.range(1) != 0;
    game.SetSaveSettings(loadSettings);
    ResetPeakResident();
    const double residentBefore = StatusMegabytes("VmRSS");
    for (auto _ : state)
        if (!game.Load("loadme"))
            state.SkipWithError("the load failed");
    if (game.GetLogbook().GetEntries(0).empty())
        state.SkipWithError("the logbook was not read");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["document_bytes"] = double(bytes);
    state.counters["load_peak_mb"] = StatusMegabytes("VmHWM") - residentBefore;
}
BENCHMARK(BM_LoadLargest)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->ArgNames({"compressed", "read_ahead"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor under a load: the same file read, inflated by plain zlib and parsed into a
// libxml2 tree, with no signature check and nothing imported. load_peak_mb as above: the
// memory baseline a load stays below.
void BM_PlainZlibLibxml2SameBytes(benchmark::State& state) {
    const size_t bytes = DocumentBytes().size();
    const std::string path = World().Personal("save/loadme.xml.gz");
    SaveSettings settings;
    if (!SavegameWriter::Write("loadme", World().info, World().sections, settings)) {
        state.SkipWithError("the save failed");
        return;
    }
    std::string text;
    ResetPeakResident();
    const double residentBefore = StatusMegabytes("VmRSS");
    for (auto _ : state) {
        text.clear();
        gzFile file = gzopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("zlib open failed");
            break;
        }
        gzbuffer(file, 1 << 17);
        char chunk[1 << 16];
        int got = 0;
        while ((got = gzread(file, chunk, sizeof(chunk))) > 0)
            text.append(chunk, size_t(got));
        gzclose(file);
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "loadme.xml", nullptr, XML_PARSE_NONET);
        if (!doc)
            state.SkipWithError("libxml2 parse failed");
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["load_peak_mb"] = StatusMegabytes("VmHWM") - residentBefore;
}
BENCHMARK(BM_PlainZlibLibxml2SameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
