// The loader thread beside doing the same work directly on the calling thread: inflating
// a 20 MB gzip-compressed XML library, and reading a plain loose file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/core/smem.h"

namespace {

using ZynLib::FileIO;

constexpr size_t kCompressedTarget = 20u << 20;

// A game folder in a temporary directory with the two files, and a file layer on it.
class BenchTree {
public:
    static BenchTree& Get() {
        static BenchTree tree;
        return tree;
    }

    std::string packedPath;  // full path of the ".xml.gz"
    std::string plainPath;   // full path of the uncompressed ".xml"
    uint64_t plainSize = 0;

private:
    BenchTree() {
        char pattern[] = "/tmp/vesk-fileloader-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/game/libraries");
        std::filesystem::create_directories(root_ + "/config");
        if (chdir((root_ + "/game").c_str()) != 0)
            std::abort();
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        Debug::CreateLogger();
        FileIO::Create()->Init("Vorlund", "Vesk", false, nullptr, 0);

        packedPath = root_ + "/game/libraries/bench.xml.gz";
        plainPath = root_ + "/game/libraries/bench.xml";
        WriteLibraries();
    }
    ~BenchTree() {
        FileIO::Destroy();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Wares with random prices and names: XML that compresses about as well as real
    // libraries do, grown until the compressed file reaches the target size.
    void WriteLibraries() {
        gzFile packed = gzopen(packedPath.c_str(), "wb6");
        FILE* plain = std::fopen(plainPath.c_str(), "wb");
        std::mt19937 random(42);
        std::string chunk;
        const char* head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<wares>\n";
        gzputs(packed, head);
        std::fputs(head, plain);
        plainSize = std::strlen(head);
        for (size_t i = 0;; ++i) {
            chunk.clear();
            for (size_t j = 0; j < 1000; ++j) {
                char line[256];
                const int length = std::snprintf(line, sizeof line,
                                                 "  <ware id=\"ware_%zu_%zu\" price=\"%u\" volume=\"%u\" "
                                                 "tags=\"economy trade\" name=\"{%u,%u}\"/>\n",
                                                 i, j, unsigned(random() % 100000), unsigned(random() % 500),
                                                 unsigned(random() % 20000), unsigned(random() % 1000));
                chunk.append(line, size_t(length));
            }
            gzwrite(packed, chunk.data(), unsigned(chunk.size()));
            std::fwrite(chunk.data(), 1, chunk.size(), plain);
            plainSize += chunk.size();
            if (gzoffset(packed) >= long(kCompressedTarget))
                break;
        }
        gzputs(packed, "</wares>\n");
        std::fputs("</wares>\n", plain);
        plainSize += 9;
        gzclose(packed);
        std::fclose(plain);
    }

    std::string root_;
};

uint64_t FileSize(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return uint64_t(status.st_size);
}

void LoadThroughLoader(benchmark::State& state, const char* name) {
    BenchTree::Get();
    uint64_t delivered = 0;
    for (auto _ : state) {
        FileIO::RequestInfo info = FileIO::RequestInfo::FromName(name);
        FileIO::RequestPtr handle;
        FileIO::LoadFile(handle, info);
        FileIO::ResultData data;
        if (FileIO::WaitForResult(handle, &data) != FileIO::ResultSuccess)
            state.SkipWithError("load failed");
        delivered = data.size;
        benchmark::DoNotOptimize(data.data);
        ZynLib::FreeRequestData(data);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * delivered));
}

void BM_Loader_GzipXml(benchmark::State& state) {
    LoadThroughLoader(state, "libraries/bench.xml.gz");
}
void BM_Loader_PlainFile(benchmark::State& state) {
    LoadThroughLoader(state, "libraries/bench.xml");
}

// A malloc'd block that is not cleared, as the loader's buffers are not.
struct Block {
    explicit Block(size_t bytes) : data(static_cast<uint8_t*>(std::malloc(bytes))), size(bytes) {}
    ~Block() { std::free(data); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    uint8_t* data;
    size_t size;
};

// Reads the whole file with read() into a fresh buffer of its size.
std::unique_ptr<Block> ReadDirectly(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat status {};
    fstat(fd, &status);
    auto block = std::make_unique<Block>(size_t(status.st_size));
    size_t got = 0;
    while (got < block->size) {
        const ssize_t n = read(fd, block->data + got, block->size - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    return block;
}

bool InflateInto(const Block& packed, Block& out) {
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    stream.next_in = packed.data;
    stream.avail_in = uInt(packed.size);
    stream.next_out = out.data;
    stream.avail_out = uInt(out.size);
    const bool ok = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    inflateEnd(&stream);
    return ok;
}

void BM_Direct_ReadAndZlibInflate(benchmark::State& state) {
    const BenchTree& tree = BenchTree::Get();
    for (auto _ : state) {
        const std::unique_ptr<Block> packed = ReadDirectly(tree.packedPath);
        Block out(tree.plainSize + 1);
        if (!InflateInto(*packed, out))
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * tree.plainSize));
}

void BM_Direct_ZlibInflateInMemory(benchmark::State& state) {
    const BenchTree& tree = BenchTree::Get();
    const std::unique_ptr<Block> packed = ReadDirectly(tree.packedPath);
    Block out(tree.plainSize + 1);
    for (auto _ : state) {
        if (!InflateInto(*packed, out))
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * tree.plainSize));
    state.counters["compressed_MB"] = double(packed->size) / (1 << 20);
}

void BM_Direct_PlainRead(benchmark::State& state) {
    const BenchTree& tree = BenchTree::Get();
    uint64_t size = 0;
    for (auto _ : state) {
        const std::unique_ptr<Block> bytes = ReadDirectly(tree.plainPath);
        size = bytes->size;
        benchmark::DoNotOptimize(bytes->data);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
    state.counters["file_MB"] = double(FileSize(tree.plainPath)) / (1 << 20);
}

BENCHMARK(BM_Loader_GzipXml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Direct_ReadAndZlibInflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Direct_ZlibInflateInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Loader_PlainFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Direct_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
