// Loading a 20 MB library into its typed node tree beside a bare libxml2 text-reader loop
// that only walks the same file: the typed reader's cost over parsing itself. The target is
// at least 0.8 of the bare loop's bytes per second.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace {

using ZynLib::LookupKeySource;
using ZynLib::XMLNode;

enum BenchWareXML : int32_t {};
const LookupKeySource kRows[] = {
    {"", 0},         {"wares", 1},     {"ware", 2},     {"id", 3},        {"name", 4},        {"description", 5},
    {"group", 6},    {"transport", 7}, {"volume", 8},   {"tags", 9},      {"price", 10},      {"min", 11},
    {"average", 12}, {"max", 13},      {"production", 14}, {"time", 15},  {"amount", 16},     {"method", 17},
    {"primary", 18}, {"effects", 19},  {"effect", 20},  {"type", 21},     {"product", 22},    {"icon", 23},
    {"active", 24},  {"video", 25},    {"owner", 26},   {"faction", 27},  {"restriction", 28}, {"licence", 29},
    {"", 30},
};
const ZynLib::LookupKeyName<BenchWareXML, 30> kTable("BenchWareXML", 0, "", kRows);
using WareFormat = ZynLib::XMLNodeBase<XMLNode, ZynLib::LookupKeyName<BenchWareXML, 30>, true, false>;

constexpr int kParseOptions = XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS | XML_PARSE_NONET;

// A ware library of about 20 MB in a temporary folder, made once per run.
class Library {
public:
    Library() {
        char pattern[] = "/tmp/vesk-xmlbench-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder_ = pattern;
        path_ = folder_ + "/wares.xml";
        std::mt19937 random(20240601);
        const char* factions[] = {"argon", "paranid", "teladi", "split", "boron", "terran"};
        const char* groups[] = {"energy", "food", "hightech", "minerals", "pharmaceuticals", "shiptech"};
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wares>\n";
        for (int ware = 0; text.size() < 20u * 1024 * 1024; ++ware) {
            const std::string id = "ware_" + std::to_string(ware);
            const auto pick = [&](int n) { return int(random() % unsigned(n)); };
            text += "  <ware id=\"" + id + "\" name=\"{20201," + std::to_string(ware) + "}\" description=\"{20201," +
                    std::to_string(ware + 1) + "}\" group=\"" + groups[pick(6)] + "\" transport=\"container\" volume=\"" +
                    std::to_string(1 + pick(50)) + "\" tags=\"container economy\">\n";
            const int average = 10 + pick(5000);
            text += "    <price min=\"" + std::to_string(average * 8 / 10) + "\" average=\"" + std::to_string(average) +
                    "\" max=\"" + std::to_string(average * 12 / 10) + "\"/>\n";
            for (int production = 0; production < 1 + pick(2); ++production) {
                text += "    <production time=\"" + std::to_string(60 + pick(600)) + "\" amount=\"" +
                        std::to_string(1 + pick(400)) + "\" method=\"" + (production ? "teladi" : "default") +
                        "\" name=\"{20206,101}\">\n      <primary>\n";
                for (int input = 0; input < 1 + pick(4); ++input)
                    text += "        <ware ware=\"ware_" + std::to_string(pick(ware + 1)) + "\" amount=\"" +
                            std::to_string(1 + pick(100)) + "\"/>\n";
                text += "      </primary>\n      <effects>\n        <effect type=\"work\" product=\"0." +
                        std::to_string(pick(100)) + "\"/>\n      </effects>\n    </production>\n";
            }
            text += "    <icon active=\"ware_" + id + "\" video=\"ware_noicon_macro\"/>\n";
            for (int owner = 0; owner < 1 + pick(3); ++owner)
                text += "    <owner faction=\"" + std::string(factions[pick(6)]) + "\"/>\n";
            text += "    <restriction licence=\"generaluseequipment\"/>\n  </ware>\n";
        }
        text += "</wares>\n";
        std::ofstream(path_, std::ios::binary) << text;
        size_ = text.size();
    }
    ~Library() {
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    const std::string& Path() const { return path_; }
    size_t Size() const { return size_; }

private:
    std::string folder_;
    std::string path_;
    size_t size_ = 0;
};

const Library& TheLibrary() {
    static const Library library;
    return library;
}

size_t CountNodes(const XMLNode& node) {
    size_t count = 1;
    for (const XMLNode::Ptr& child : node.children)
        count += CountNodes(*child);
    return count;
}

void BM_BareTextReaderWalk(benchmark::State& state) {
    const Library& library = TheLibrary();
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForFile(library.Path().c_str(), nullptr, kParseOptions);
        size_t nodes = 0;
        while (xmlTextReaderRead(reader) == 1)
            ++nodes;
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(library.Size()));
}
BENCHMARK(BM_BareTextReaderWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole library into its tree: the loader's streamed read. With read-ahead (argument 1)
// a job on the job pool parses and builds the nodes while this thread links them.
void BM_TypedTreeLoad(benchmark::State& state) {
    const Library& library = TheLibrary();
    const bool readAhead = state.range(0) != 0;
    const bool ownPool = readAhead && !ZynLib::JobThreadManager::Get();
    if (ownPool)
        ZynLib::JobThreadManager::Create();
    size_t nodes = 0;
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForFile(library.Path().c_str(), nullptr, kParseOptions);
        WareFormat::XMLReadHandler handler(reader, library.Path(), false);
        XMLNode::Ptr root;
        if (!handler.ReadNode(root, nullptr, nullptr, 0) || !root) {
            state.SkipWithError("the library did not read");
            break;
        }
        if (readAhead)
            handler.StartAsyncRead();
        handler.ReadTree(*root);
        if (root->HasFailed()) {
            state.SkipWithError("the library did not read");
            break;
        }
        benchmark::DoNotOptimize(root);
        // Loading is measured; counting and freeing the tree are not.
        state.PauseTiming();
        nodes = CountNodes(*root);
        root.reset();
        state.ResumeTiming();
    }
    if (ownPool)
        ZynLib::JobThreadManager::Destroy();
    state.counters["nodes"] = double(nodes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(library.Size()));
}
// Wall time: with read-ahead the parsing runs on a worker.
BENCHMARK(BM_TypedTreeLoad)->Arg(0)->Arg(1)->ArgName("readahead")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file parsed whole by libxml2 and turned into the tree: the loader's road for
// patched or validated documents.
void BM_TypedTreeFromParsedDocument(benchmark::State& state) {
    const Library& library = TheLibrary();
    XMLDocBase<WareFormat> doc;
    for (auto _ : state) {
        xmlDocPtr parsed = xmlReadFile(library.Path().c_str(), nullptr, kParseOptions);
        if (!parsed) {
            state.SkipWithError("the library did not parse");
            break;
        }
        XMLNode root;
        WareFormat::BuildFromDocument(root, doc, xmlDocGetRootElement(parsed));
        xmlFreeDoc(parsed);
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        root.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(library.Size()));
}
BENCHMARK(BM_TypedTreeFromParsedDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
