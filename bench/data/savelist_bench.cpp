// The savegame list over a folder of 40 compressed saves of 30 MB of XML each: the list's
// refresh (the info header of each file read on the job-worker pool) beside reading the
// same files whole and taking the header from the parsed tree. Wall time, as the work runs
// on the pool; the calling thread only starts the refresh and polls, and the longest of
// those calls is reported.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "data/savelist.h"
#include "tables/savexmltable.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSaves = 40;
constexpr size_t kSaveBytes = size_t(30) << 20;

// A save of the game's layout: the info header first, then a universe of components whose
// numbers vary, so that it compresses about as a real one does.
void WriteSave(const fs::path& path) {
    gzFile file = gzopen(path.c_str(), "wb1");
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<savegame>\n<info>\n"
        "<save name=\"Bench save\" date=\"1766000000\"/>\n"
        "<game id=\"Vesk\" version=\"900\" build=\"611726\" modified=\"0\" time=\"93784.500\" code=\"1234\" "
        "original=\"800\" originalbuild=\"500000\" start=\"vesk_default\" seed=\"20261217\" "
        "guid=\"0F8FAD5B-D9CB-469F-A165-70867728950E\"/>\n"
        "<player name=\"Ada Quell\" location=\"{20004,1}\" money=\"1234567\"/>\n<patches>\n";
    for (int i = 0; i < 16; ++i)
        text += "<patch extension=\"ext_" + std::to_string(i) + "\" version=\"1" + std::to_string(i) +
                "0\" name=\"Extension " + std::to_string(i) + "\"/>\n";
    text += "</patches>\n</info>\n<universe>\n<component class=\"galaxy\" macro=\"vesk_galaxy_macro\" id=\"[0x1]\">\n";
    uint64_t state = 0x9E3779B97F4A7C15ull;
    char line[256];
    size_t written = 0;
    while (written + text.size() < kSaveBytes) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        std::snprintf(line, sizeof(line),
                      "<component class=\"ship_s\" macro=\"ship_s_%02u_macro\" connection=\"space\" "
                      "id=\"[0x%llx]\"><offset x=\"%.3f\" y=\"%.3f\" z=\"%.3f\"/></component>\n",
                      unsigned(state >> 59), static_cast<unsigned long long>(state >> 24),
                      double(int32_t(state >> 32)) / 997.0, double(int32_t(state)) / 991.0,
                      double(int16_t(state >> 8)) / 7.0);
        text += line;
        if (text.size() > (size_t(1) << 20)) {
            gzwrite(file, text.data(), unsigned(text.size()));
            written += text.size();
            text.clear();
        }
    }
    text += "</component>\n</universe>\n</savegame>\n";
    gzwrite(file, text.data(), unsigned(text.size()));
    gzclose(file);
}

class ListWorld {
public:
    ListWorld() {
        char pattern[] = "/tmp/vesk-savelistbench-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "game");
        fs::current_path(root_ / "game");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        CryptoSession::Create();
        ZynLib::FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        XMLManager::Create();
        ZynLib::JobThreadManager::Create();
        U::SaveList::Create();
        const fs::path folder = fs::path(ZynLib::FileIO::Get()->GetPersonalRoot()) / "save";
        fs::create_directories(folder);
        // One save written, the others copies: the list reads each file anew either way.
        WriteSave(folder / "save_00.xml.gz");
        for (int i = 1; i < kSaves; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "save_%02d.xml.gz", i);
            fs::copy_file(folder / "save_00.xml.gz", folder / name);
        }
        fileBytes_ = fs::file_size(folder / "save_00.xml.gz");
    }
    ~ListWorld() {
        U::SaveList::Destroy();
        ZynLib::JobThreadManager::Destroy();
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        fs::current_path("/");
        fs::remove_all(root_);
    }
    uint64_t FileBytes() const { return fileBytes_; }

private:
    fs::path root_;
    uint64_t fileBytes_ = 0;
};

ListWorld& World() {
    static ListWorld world;
    return world;
}

void SaveListRefreshHeadersOnly(benchmark::State& state) {
    World();
    U::SaveList& list = *U::SaveList::GetInstance();
    double longestCall = 0.0;
    double callTime = 0.0;
    double calls = 0.0;
    size_t listed = 0;
    for (auto _ : state) {
        // What the game thread does: start the refresh, then look at the list each frame.
        const auto timed = [&](auto&& call) {
            const auto start = std::chrono::steady_clock::now();
            call();
            const double took =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            longestCall = std::max(longestCall, took);
            callTime += took;
            calls += 1.0;
        };
        timed([&] { list.TriggerUpdate(); });
        bool complete = false;
        while (!complete) {
            timed([&] { complete = list.IsLoadingComplete(); });
            timed([&] { listed = list.GetEntries().size(); });
            if (!complete)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (listed != size_t(kSaves) || !list.GetLatestSavegame())
        state.SkipWithError("not every save was listed");
    state.counters["saves"] = double(listed);
    state.counters["longest_call_us"] = longestCall;
    state.counters["mean_call_us"] = calls > 0.0 ? callTime / calls : 0.0;
    state.counters["file_MB"] = double(World().FileBytes()) / 1e6;
}
BENCHMARK(SaveListRefreshHeadersOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The obvious alternative: each save loaded whole and its header taken from the tree.
void WholeFileParsing(benchmark::State& state) {
    World();
    size_t listed = 0;
    for (auto _ : state) {
        listed = 0;
        for (int i = 0; i < kSaves; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "save/save_%02d", i);
            U::SaveXMLDoc doc;
            doc.Load(name, true, false, "", false, 0, false, false, true);
            const ZynLib::XMLNode* root = doc.GetRoot();
            if (!root || root->children.empty())
                continue;
            SavegameInfo info;
            if (info.ReadFromXML(*root->children[0]))
                ++listed;
        }
    }
    if (listed != size_t(kSaves))
        state.SkipWithError("not every save was read");
    state.counters["saves"] = double(listed);
}
BENCHMARK(WholeFileParsing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
