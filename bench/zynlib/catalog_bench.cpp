// Catalog lookups and reads. Lookups: 100,000 entries found by name (hits and misses),
// through the list's own lookup (made canonical first, as the file layer asks) and with a
// canonical key, beside a std::map of the same keys. Reads: one file read through a
// catalog by the loader, beside the same size read by the loader as a loose file and by a
// plain open/read/close.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "zynlib/io/cataloglist.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"

namespace {

namespace fs = std::filesystem;
using ZynLib::FileIO;

constexpr size_t kEntries = 100000;
const std::string kDigest = "0123456789abcdef0123456789abcdef";

void EnsureLogger() {
    if (!Debug::GetLogger()) {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
    }
}

// Names shaped like the game's asset paths, in the case and separators callers use.
std::string AssetName(size_t i) {
    return "Assets/Units/Size_" + std::to_string(i % 7) + "/Ship_" + std::to_string(i) + "/Model_" +
           std::to_string(i * 7919 % 1000) + ".xmf";
}

std::string CanonicalKey(std::string name) {
    for (char& c : name) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

struct LookupData {
    PendingCatalog catalog;
    CatalogList list;
    std::map<std::string, CatalogEntry> map;
    std::vector<std::string> hits;      // caller's form
    std::vector<std::string> misses;
    std::vector<std::string> hitKeys;   // canonical form
    std::vector<std::string> missKeys;

    LookupData() {
        EnsureLogger();
        catalog.indexPath = "01.cat";
        catalog.dataPath = "01.dat";
        catalog.dataSize = kEntries * 100;
        std::string index;
        for (size_t i = 0; i < kEntries; ++i)
            index += AssetName(i) + " 100 1700000000 " + kDigest + "\n";
        list.ImportIndex(catalog, index);
        // Filled in the index's order, as the import fills the tree, so that neither
        // container gets its nodes laid out in key order for free.
        for (size_t i = 0; i < kEntries; ++i)
            map.emplace(CanonicalKey(AssetName(i)), CatalogEntry{i * 100, &catalog, 100});
        std::mt19937 random(1234);
        for (size_t i = 0; i < 4096; ++i) {
            const size_t pick = random() % kEntries;
            hits.push_back(AssetName(pick));
            misses.push_back(AssetName(pick) + ".gz");
            hitKeys.push_back(CanonicalKey(hits.back()));
            missKeys.push_back(CanonicalKey(misses.back()));
        }
    }
};

LookupData& Lookups() {
    static LookupData data;
    return data;
}

template <class Find>
void RunLookups(benchmark::State& state, const std::vector<std::string>& names, Find&& find) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find(names[i]));
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CatalogList_Find_Hit(benchmark::State& state) {
    LookupData& d = Lookups();
    RunLookups(state, d.hits, [&](const std::string& name) { return d.list.Find(name, false); });
}
void BM_CatalogList_Find_Miss(benchmark::State& state) {
    LookupData& d = Lookups();
    RunLookups(state, d.misses, [&](const std::string& name) { return d.list.Find(name, false); });
}
void BM_CatalogList_FindCanonical_Hit(benchmark::State& state) {
    LookupData& d = Lookups();
    RunLookups(state, d.hitKeys, [&](const std::string& key) { return d.list.FindCanonical(key, false); });
}
void BM_CatalogList_FindCanonical_Miss(benchmark::State& state) {
    LookupData& d = Lookups();
    RunLookups(state, d.missKeys, [&](const std::string& key) { return d.list.FindCanonical(key, false); });
}
void BM_StdMap_Find_Hit(benchmark::State& state) {
    LookupData& d = Lookups();
    RunLookups(state, d.hitKeys, [&](const std::string& key) { return d.map.find(key) != d.map.end(); });
}
void BM_StdMap_Find_Miss(benchmark::State& state) {
    LookupData& d = Lookups();
    RunLookups(state, d.missKeys, [&](const std::string& key) { return d.map.find(key) != d.map.end(); });
}

// A game folder with catalog 01 holding "packed.bin" behind a first file, and the loose file
// "loose.bin" of the same size, with the file layer running on it for one benchmark.
class ReadSetup {
public:
    explicit ReadSetup(size_t size) : size_(size) {
        EnsureLogger();
        char pattern[] = "/tmp/catalogbench.XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        root_ = pattern;
        fs::create_directories(root_ / "game");
        std::string payload(size, 'x');
        const std::string lead(4096 + 123, 'y');   // the packed file starts off a page boundary, as most do
        std::ofstream(root_ / "game" / "01.cat") << "lead.bin " << lead.size() << " 0 " << kDigest << "\n"
                                                 << "packed.bin " << size << " 0 " << kDigest << "\n";
        std::ofstream(root_ / "game" / "01.dat", std::ios::binary) << lead << payload;
        std::ofstream(root_ / "game" / "loose.bin", std::ios::binary) << payload;
        previousDir_ = fs::current_path();
        fs::current_path(root_ / "game");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);
        CatalogList* list = CatalogList::Create();
        if (!list->AddNewCatalog("01", false, "", false, 1))
            std::fprintf(stderr, "catalog_bench: the catalog \"01\" could not be added\n");
        list->ImportCatalogs();
    }
    ~ReadSetup() {
        FileIO::Destroy();
        CatalogList::Destroy();
        fs::current_path(previousDir_);
        fs::remove_all(root_);
    }

    size_t Size() const { return size_; }

private:
    size_t size_;
    fs::path root_;
    fs::path previousDir_;
};

uint64_t LoadThroughLoader(const char* name) {
    FileIO::RequestInfo info = FileIO::RequestInfo::FromName(name);
    FileIO::RequestPtr handle;
    FileIO::LoadFile(handle, info);
    FileIO::ResultData data;
    if (FileIO::WaitForResult(handle, &data) != FileIO::ResultSuccess)
        std::abort();
    const uint64_t size = data.size;
    ZynLib::FreeRequestData(data);
    return size;
}

void RunReads(benchmark::State& state, const char* name) {
    ReadSetup setup(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        if (LoadThroughLoader(name) != setup.Size())
            state.SkipWithError("short read");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Read_CatalogEntry(benchmark::State& state) { RunReads(state, "packed.bin"); }
void BM_Read_LooseFileByLoader(benchmark::State& state) { RunReads(state, "loose.bin"); }

void BM_Read_PlainRead(benchmark::State& state) {
    ReadSetup setup(static_cast<size_t>(state.range(0)));
    std::vector<char> buffer;
    for (auto _ : state) {
        const int fd = open("loose.bin", O_RDONLY);
        buffer.resize(setup.Size() + 1);   // a fresh buffer per read, as the loader hands out
        size_t done = 0;
        while (done < setup.Size()) {
            const ssize_t n = read(fd, buffer.data() + done, setup.Size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        if (done != setup.Size())
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
        buffer.clear();
        buffer.shrink_to_fit();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_CatalogList_Find_Hit);
BENCHMARK(BM_CatalogList_Find_Miss);
BENCHMARK(BM_CatalogList_FindCanonical_Hit);
BENCHMARK(BM_CatalogList_FindCanonical_Miss);
BENCHMARK(BM_StdMap_Find_Hit);
BENCHMARK(BM_StdMap_Find_Miss);
BENCHMARK(BM_Read_CatalogEntry)->Arg(4096)->Arg(256 << 10)->Arg(4 << 20)->UseRealTime();
BENCHMARK(BM_Read_LooseFileByLoader)->Arg(4096)->Arg(256 << 10)->Arg(4 << 20)->UseRealTime();
BENCHMARK(BM_Read_PlainRead)->Arg(4096)->Arg(256 << 10)->Arg(4 << 20)->UseRealTime();

BENCHMARK_MAIN();
