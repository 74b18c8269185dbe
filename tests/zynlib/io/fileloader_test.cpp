#include "zynlib/io/fileloader.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/cryptomanager.h"
#include "zynlib/io/gzipfile.h"
#include "zynlib/core/smem.h"

namespace {

namespace fs = std::filesystem;
using TestFiles::Load;
using TestFiles::TestKey;
using TestFiles::Loaded;
using TestFiles::ReadFile;
using TestFiles::Tree;
using TestFiles::WriteFile;
using ZynLib::FileIO;

std::string Gzip(const std::string& text) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(text.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string SampleXml(size_t entries) {
    std::string text = "<wares>\n";
    for (size_t i = 0; i < entries; ++i)
        text += "  <ware id=\"ware_" + std::to_string(i) + "\" price=\"" + std::to_string(i * 7 % 1000) + "\"/>\n";
    return text + "</wares>\n";
}

std::string Pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = char('a' + i * 7 % 26);
    return text;
}

FileIO::RequestInfo Read(const std::string& name, uint64_t offset = 0, uint64_t size = 0) {
    FileIO::RequestInfo info = FileIO::RequestInfo::FromName(name);
    info.offset = offset;
    info.size = size;
    return info;
}

// --- reads ---

TEST(FileLoader, ReadsDeliverExactlyTheBytesAskedForAndAZeroAfterThem) {
    Tree tree;
    tree.Start();
    const std::string content = Pattern(65536);
    WriteFile(tree.game + "data/big.bin", content.substr(0, 10000));
    WriteFile(tree.game + "data/empty.bin", "");
    // Whole pages, large enough to be handed over in the buffer they were read into.
    WriteFile(tree.game + "data/pages.bin", content);
    struct Case {
        const char* name;
        uint64_t offset, size;
        uint64_t expectOffset, expectSize;  // into content
    } cases[] = {
        {"data/big.bin", 0, 0, 0, 10000},   {"data/big.bin", 5000, 100, 5000, 100},
        {"data/big.bin", 4095, 2, 4095, 2}, {"data/big.bin", 9990, 100, 9990, 10},
        {"data/big.bin", 10000, 0, 0, 0},   {"data/big.bin", 20000, 5, 0, 0},
        {"data/empty.bin", 0, 0, 0, 0},     {"data/pages.bin", 0, 0, 0, 65536},
    };
    for (const Case& c : cases) {
        Loaded loaded;
        Load(Read(c.name, c.offset, c.size), loaded);
        EXPECT_EQ(loaded.result, FileIO::ResultSuccess) << c.name << " @" << c.offset;
        if (c.expectSize == 0) {
            EXPECT_EQ(loaded.data.data, nullptr) << c.offset;
            EXPECT_EQ(loaded.data.size, 0u);
            continue;
        }
        EXPECT_EQ(loaded.Text(), content.substr(c.expectOffset, c.expectSize)) << c.offset;
        EXPECT_TRUE(loaded.ZeroTerminated());
    }
}

TEST(FileLoader, CatalogEntriesAreReadWithinTheirBoundsAndLooseFilesWinOnlyWhenPreferred) {
    for (const bool preferLoose : {false, true}) {
        Tree tree;
        tree.Start(preferLoose);
        tree.AddCatalog("01", {{"lib/a.txt", "alpha"}, {"lib/b.txt", "bravo-bravo"}, {"lib/c.txt", "charlie"}});
        tree.ImportCatalogs();
        WriteFile(tree.game + "lib/c.txt", "loose c");
        struct Case {
            const char* name;
            uint64_t offset, size;
            uint32_t extraFlags;
            const char* text;  // null: no data
        } cases[] = {
            {"lib/b.txt", 0, 0, 0, "bravo-bravo"},
            {"LIB\\B.TXT", 2, 100, 0, "avo-bravo"},
            {"lib/a.txt", 1, 3, 0, "lph"},
            {"lib/b.txt", 11, 0, 0, nullptr},
            {"lib/c.txt", 0, 0, 0, preferLoose ? "loose c" : "charlie"},
            {"lib/c.txt", 0, 0, FileIO::NoCatalog, "loose c"},
        };
        for (const Case& c : cases) {
            FileIO::RequestInfo info = Read(c.name, c.offset, c.size);
            info.flags |= c.extraFlags;
            Loaded loaded;
            Load(info, loaded);
            EXPECT_EQ(loaded.result, FileIO::ResultSuccess) << c.name;
            if (!c.text) {
                EXPECT_EQ(loaded.data.data, nullptr) << c.name;
                continue;
            }
            EXPECT_EQ(loaded.Text(), c.text) << c.name << " preferLoose " << preferLoose;
            EXPECT_TRUE(loaded.ZeroTerminated());
        }
    }
}

TEST(FileLoader, NamesThatResolveToNoFileAreNotFound) {
    Tree tree;
    tree.Start();
    TestLog::Capture capture;
    for (const char* name : {"nothing.xml", "", "a/..", "C:/x", "textures"}) {
        if (std::string(name) == "textures")
            fs::create_directories(tree.game + "textures");
        Loaded loaded;
        Load(Read(name), loaded);
        EXPECT_EQ(loaded.result, std::string(name) == "textures" ? FileIO::ResultIOError : FileIO::ResultNotFound)
            << name;
        EXPECT_EQ(loaded.data.data, nullptr);
    }
    EXPECT_TRUE(capture.Heard("File I/O: Could not find file './nothing.xml'"));
    EXPECT_TRUE(capture.Heard("File I/O: File './textures', unhandled I/O error 21 [Is a directory]"));

    FileIO::RequestPtr handle;
    FileIO::RequestInfo info = Read("x");
    FileIO::Destroy();
    FileIO::LoadFile(handle, info);
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_TRUE(capture.Heard("LoadFile: FileIO not initialized yet! file='x'"));
}

// --- saves ---

TEST(FileLoader, SavesReplaceTheOldFileOnlyOnceTheNewOneIsComplete) {
    Tree tree;
    tree.Start();
    const auto save = [](const std::string& name, const std::string& data) {
        FileIO::RequestPtr handle;
        FileIO::SaveFile(handle, FileIO::RequestInfo::ForSave(name, data.data(), data.size()));
        return FileIO::WaitForResult(handle);
    };
    fs::create_directories(tree.Personal() + "Save");
    EXPECT_EQ(save("Save/Quick.txt", Pattern(5000)), FileIO::ResultSuccess);
    EXPECT_EQ(ReadFile(tree.Personal() + "Save/Quick.txt"), Pattern(5000));
    EXPECT_EQ(save("Save/Quick.txt", "short"), FileIO::ResultSuccess);
    EXPECT_EQ(ReadFile(tree.Personal() + "Save/Quick.txt"), "short");

    TestLog::Capture capture;
    EXPECT_EQ(save("NoFolder/x.txt", "data"), FileIO::ResultNotFound);
    EXPECT_FALSE(fs::exists(tree.Personal() + "NoFolder"));

    // The file system refuses to grow any file past one page: the write fails half-way.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const uint32_t result = save("Save/Quick.txt", Pattern(20000));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, FileIO::ResultIOError);
    EXPECT_TRUE(capture.Heard("unhandled I/O error 27 [File too large]"));
    EXPECT_EQ(ReadFile(tree.Personal() + "Save/Quick.txt"), "short");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(tree.Personal() + "Save"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

// Makes every later ftruncate of this process fail with EIO (a seccomp filter, inherited
// by threads started afterwards). Irreversible: only for a death test's child.
bool FailEveryTruncate() {
#if defined(__x86_64__)
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

// Whether FailEveryTruncate works here, tried in a child so this process stays untouched.
bool CanFailTruncates() {
    const pid_t child = fork();
    if (child == 0)
        _exit(FailEveryTruncate() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileLoaderDeathTest, ASaveWhoseFileCannotBeCutFailsAndTheGameGoesOn) {
    if (!CanFailTruncates())
        GTEST_SKIP() << "system call filters are not available";
    Tree tree;
    WriteFile(tree.Personal() + "Save/Quick.txt", "old save");
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            if (!FailEveryTruncate())
                std::_Exit(2);
            tree.Start();
            const std::string data = Pattern(5000);
            FileIO::RequestPtr handle;
            FileIO::SaveFile(handle, FileIO::RequestInfo::ForSave("Save/Quick.txt", data.data(), data.size()));
            const uint32_t result = FileIO::WaitForResult(handle);
            size_t files = 0;
            for (const auto& entry : fs::directory_iterator(tree.Personal() + "Save"))
                files += entry.is_regular_file();
            const bool kept = ReadFile(tree.Personal() + "Save/Quick.txt") == "old save" && files == 1;
            handle.Release();
            FileIO::Destroy();
            std::_Exit(result == FileIO::ResultIOError && kept ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "HandleIOSuccess\\(.*Save/Quick.txt\\) saving ftruncate failed 5 'Input/output error'");
}

TEST(FileLoader, SavesWithoutDataOrSizeAreRefused) {
    Tree tree;
    tree.Start();
    TestLog::Capture capture;
    FileIO::RequestPtr handle;
    FileIO::SaveFile(handle, FileIO::RequestInfo::ForSave("a.txt", "x", 0));
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_TRUE(capture.Heard("SaveFile: Invalid size value 0! file='a.txt'"));
    FileIO::SaveFile(handle, FileIO::RequestInfo::ForSave("a.txt", nullptr, 1));
    EXPECT_TRUE(capture.Heard("SaveFile: source is null pointer! file='a.txt'"));
    FileIO::Destroy();
    FileIO::SaveFile(handle, FileIO::RequestInfo::ForSave("a.txt", "x", 1));
    EXPECT_TRUE(capture.Heard("SaveFile: FileIO not initialized yet! file='a.txt'"));
    EXPECT_TRUE(handle.IsEmpty());
}

// --- queueing, callbacks, release and cancel ---

class Recorder : public FileIO::LoadCallback, public FileIO::SaveCallback {
public:
    explicit Recorder(std::string label, std::vector<std::string>* order = nullptr, std::mutex* lock = nullptr)
        : label_(std::move(label)), order_(order), lock_(lock) {}
    void OnFileLoaded(uint32_t code, void* data, uint64_t size) override {
        result = code;
        text.assign(static_cast<const char*>(data ? data : ""), size);
        zeroTerminated = data && static_cast<const char*>(data)[size] == '\0';
        SMem::Free(data);
        Note();
    }
    void OnFileSaved(uint32_t code, uint64_t) override {
        result = code;
        Note();
    }
    void Release() override { ++releases; }

    uint32_t result = FileIO::ResultPending;
    std::string text;
    bool zeroTerminated = false;
    std::atomic<int> releases{0};

private:
    void Note() {
        if (order_) {
            std::lock_guard<std::mutex> guard(*lock_);
            order_->push_back(label_);
        }
    }
    std::string label_;
    std::vector<std::string>* order_;
    std::mutex* lock_;
};

FileIO::LoadCallback* AsLoad(Recorder* recorder) {
    return recorder;
}
FileIO::SaveCallback* AsSave(Recorder* recorder) {
    return recorder;
}

TEST(FileLoader, SavesGoAheadOfQueuedLoadsTheLatestFirst) {
    Tree tree;
    tree.Start();
    WriteFile(tree.game + "queued.txt", "q");
    std::vector<std::string> order;
    std::mutex lock;
    Recorder load("load", &order, &lock), first("first save", &order, &lock), second("second save", &order, &lock);

    FileIO::RequestPtr handles[3];
    FileIO::RequestInfo info = Read("queued.txt");
    info.SetNoWake(true).SetCallback(AsLoad(&load), false);
    FileIO::LoadFile(handles[0], info);
    FileIO::SaveFile(handles[1],
                     FileIO::RequestInfo::ForSave("one.txt", "1", 1).SetNoWake(true).SetCallback(AsSave(&first), true));
    // Nothing has woken the loader yet: the first two wait for this one.
    FileIO::SaveFile(handles[2], FileIO::RequestInfo::ForSave("two.txt", "2", 1).SetCallback(AsSave(&second), true));
    for (auto& handle : handles)
        EXPECT_EQ(FileIO::WaitForResult(handle), FileIO::ResultSuccess);

    EXPECT_EQ(order, (std::vector<std::string>{"second save", "first save", "load"}));
    EXPECT_EQ(load.text, "q");
    EXPECT_TRUE(load.zeroTerminated);
    EXPECT_EQ(handles[0].GetData(), nullptr) << "the callback owns the data";
    EXPECT_EQ(load.releases, 0);
    EXPECT_EQ(first.releases, 1);
    EXPECT_EQ(second.releases, 1);
}

TEST(FileLoader, ReleasedLoadsAreDroppedButReleasedSavesAreWritten) {
    Tree tree;
    tree.Start();
    TestLog::Capture capture;
    FileIO::RequestPtr load, save, wake;
    FileIO::RequestInfo info = Read("never-read.txt");
    FileIO::LoadFile(load, info.SetNoWake(true));
    FileIO::SaveFile(save, FileIO::RequestInfo::ForSave("kept.txt", "kept", 4).SetNoWake(true));
    load.Release();
    save.Release();
    FileIO::RequestInfo other = Read("also-missing.txt");
    FileIO::LoadFile(wake, other);
    (void)FileIO::WaitForResult(wake);  // only the wake-up matters, not the missing file's result
    EXPECT_EQ(ReadFile(tree.Personal() + "kept.txt"), "kept");
    EXPECT_FALSE(capture.Heard("never-read.txt"));
    EXPECT_TRUE(capture.Heard("also-missing.txt"));
}

TEST(FileLoader, SavesQueuedAtShutdownAreStillWritten) {
    Tree tree;
    tree.Start();
    FileIO::RequestPtr handle;
    FileIO::SaveFile(handle, FileIO::RequestInfo::ForSave("Last.txt", "last", 4).SetNoWake(true));
    handle.Release();
    FileIO::Destroy();
    EXPECT_EQ(ReadFile(tree.Personal() + "Last.txt"), "last");
}

// A waited-for read runs on its owner's thread, without the loader: it must still follow a
// save queued before it, give the loader the wake-up earlier requests queued without one
// wait for, and complete when its owner only polls.
TEST(FileLoader, ReadsServedOnTheWaitingThreadKeepTheLoadersOrder) {
    Tree tree;
    tree.Start();
    WriteFile(tree.Personal() + "state.txt", "old");
    FileIO::RequestPtr save;
    FileIO::SaveFile(save, FileIO::RequestInfo::ForSave("state.txt", "new", 3).SetNoWake(true));
    Loaded loaded;
    Load(Read("state.txt").SetPersonal(true), loaded);
    EXPECT_EQ(loaded.Text(), "new") << "a read waited for after a save sees the saved bytes";
    EXPECT_EQ(FileIO::WaitForResult(save), FileIO::ResultSuccess);

    WriteFile(tree.game + "queued.txt", "q");
    WriteFile(tree.game + "waited.txt", "w");
    Recorder queued("queued");
    FileIO::RequestPtr handle;
    FileIO::RequestInfo info = Read("queued.txt");
    FileIO::LoadFile(handle, info.SetNoWake(true).SetCallback(AsLoad(&queued), false));
    Loaded waited;
    Load(Read("waited.txt"), waited);
    EXPECT_EQ(waited.Text(), "w");
    EXPECT_EQ(FileIO::WaitForResult(handle), FileIO::ResultSuccess);
    EXPECT_EQ(queued.text, "q") << "the request queued without a wake-up was performed";

    FileIO::RequestPtr polled;
    FileIO::RequestInfo pollInfo = Read("waited.txt");
    FileIO::LoadFile(polled, pollInfo);
    uint32_t result = FileIO::ResultPending;
    for (int i = 0; i < 5000 && result == FileIO::ResultPending; ++i) {
        result = FileIO::PollResult(polled);
        if (result == FileIO::ResultPending)
            usleep(1000);
    }
    EXPECT_EQ(result, FileIO::ResultSuccess) << "a polled read is performed by the loader";
}

TEST(FileLoader, PollLeavesPendingResultsAloneAndRefusesCancelledHandles) {
    Tree tree;
    tree.Start();
    TestLog::Capture capture;
    FileIO::RequestPtr handle, copy;
    FileIO::RequestInfo info = Read("never-read.txt");
    FileIO::LoadFile(handle, info.SetNoWake(true));
    FileIO::ResultData out;
    int sentinel = 0;
    out.data = &sentinel;
    out.size = 77;
    EXPECT_EQ(FileIO::PollResult(handle, &out), FileIO::ResultPending);
    EXPECT_EQ(out.data, &sentinel);
    EXPECT_EQ(out.size, 77u);

    copy = handle;
    copy.Cancel();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(FileIO::PollResult(handle, &out), FileIO::ResultInvalidRequest);
    EXPECT_TRUE(capture.Heard("FileIO::PollResult()): Invalid request!"));
    EXPECT_EQ(out.data, nullptr);
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(FileIO::WaitForResult(handle), FileIO::ResultInvalidRequest);
    EXPECT_TRUE(capture.Heard("FileIO::WaitForResult(): Invalid request!"));

    // The cancelled request is dropped without being read.
    WriteFile(tree.game + "present.txt", "p");
    FileIO::RequestInfo wake = Read("present.txt");
    Loaded loaded;
    Load(wake, loaded);
    EXPECT_EQ(loaded.Text(), "p");
    EXPECT_FALSE(capture.Heard("never-read.txt"));
}

TEST(FileLoader, DataIsHandedOverOnceAndCallbacksAreReleasedWhenAsked) {
    Tree tree;
    tree.Start();
    WriteFile(tree.game + "a.txt", "abc");
    FileIO::RequestPtr handle;
    FileIO::RequestInfo info = Read("a.txt");
    FileIO::LoadFile(handle, info);
    FileIO::ResultData first, second;
    EXPECT_EQ(FileIO::WaitForResult(handle, &first), FileIO::ResultSuccess);
    EXPECT_EQ(FileIO::PollResult(handle, &second), FileIO::ResultSuccess);
    EXPECT_NE(first.data, nullptr);
    EXPECT_EQ(first.size, 3u);
    EXPECT_EQ(second.data, nullptr);
    EXPECT_EQ(handle.GetData(), nullptr);
    const FileIO::ResultData taken = first.Take();
    EXPECT_EQ(first.data, nullptr);
    SMem::Free(taken.data);

    Recorder callback("cb");
    FileIO::RequestInfo withCallback = Read("a.txt");
    withCallback.SetCallback(AsLoad(&callback), true);
    FileIO::LoadFile(handle, withCallback);
    EXPECT_EQ(FileIO::WaitForResult(handle), FileIO::ResultSuccess);
    EXPECT_EQ(callback.text, "abc");
    EXPECT_EQ(callback.releases, 1);
}

TEST(FileLoader, ACatalogEntryCutShortInItsDataFileIsAReadErrorNotShorterData) {
    Tree tree;
    tree.Start();
    tree.AddCatalog("01", {{"lib/a.txt", "alpha"}, {"lib/b.txt", std::string(100, 'b')}});
    tree.ImportCatalogs();
    // The data file loses its end after the index was read: 5 of b's 100 bytes are left.
    WriteFile(tree.game + "01.dat", "alphabbbbb");
    WriteFile(tree.game + "loose.txt", "hello");
    struct Case {
        const char* name;
        uint64_t size;
        uint32_t result;
        const char* text;
    } cases[] = {
        {"lib/a.txt", 0, FileIO::ResultSuccess, "alpha"},
        {"lib/b.txt", 0, FileIO::ResultIOError, nullptr},
        {"lib/b.txt", 50, FileIO::ResultIOError, nullptr},
        // More than a loose file holds is a request for all of it.
        {"loose.txt", 100, FileIO::ResultSuccess, "hello"},
    };
    for (const Case& c : cases) {
        for (const bool withCallback : {false, true}) {
            TestLog::Capture capture;
            Recorder callback("cb");
            FileIO::RequestInfo info = Read(c.name, 0, c.size);
            if (withCallback)
                info.SetCallback(AsLoad(&callback), true);
            Loaded loaded;
            Load(info, loaded);
            const uint32_t result = withCallback ? callback.result : loaded.result;
            EXPECT_EQ(result, c.result) << c.name << " callback " << withCallback;
            if (c.text) {
                EXPECT_EQ(withCallback ? callback.text : loaded.Text(), c.text) << c.name;
                continue;
            }
            EXPECT_EQ(loaded.data.data, nullptr) << c.name;
            EXPECT_TRUE(capture.Heard("File I/O: File './lib/b.txt' ended early: 5 of ")) << c.name;
        }
    }
}

// --- gzip ---

TEST(GzipHeader, HeaderFieldsAreMeasuredWithinTheData) {
    const auto bytes = [](std::initializer_list<int> values, size_t padTo = 0) {
        std::string out;
        for (int v : values)
            out += char(v);
        if (out.size() < padTo)
            out.resize(padTo, '\0');
        return out;
    };
    struct Case {
        const char* what;
        std::string data;
        bool sizeKnown;
        bool ok;
        size_t headerLength;
        const char* message;
    } cases[] = {
        {"short", bytes({0x1f, 0x8b, 8}), false, false, 0,
         "CheckGzipHeader() source buffer size to small, cannot be a gzip buffer!"},
        {"magic", bytes({0x1f, 0x8c, 8, 0}, 30), false, false, 0,
         "CheckGzipHeader() not a gzip source buffer, magic bytes don't match!"},
        {"method", bytes({0x1f, 0x8b, 7, 0}, 30), false, false, 0, "CheckGzipHeader() Unknown compression method!"},
        {"reserved flag", bytes({0x1f, 0x8b, 8, 0x20}, 30), false, false, 0,
         "CheckGzipHeader() Unknown compression method!"},
        {"plain", bytes({0x1f, 0x8b, 8, 0}, 30), true, true, 10, nullptr},
        {"extra", bytes({0x1f, 0x8b, 8, 0x04, 0, 0, 0, 0, 0, 3, 5, 0}, 30), true, true, 17, nullptr},
        {"name and comment", bytes({0x1f, 0x8b, 8, 0x18, 0, 0, 0, 0, 0, 3, 'a', 'b', 0, 'c', 0}, 30), true, true, 15,
         nullptr},
        {"header crc", bytes({0x1f, 0x8b, 8, 0x02}, 30), true, true, 12, nullptr},
        {"header longer than data", bytes({0x1f, 0x8b, 8, 0}, 8), true, false, 0,
         "CheckGzipHeader() header reaches past the end"},
        {"extra past end", bytes({0x1f, 0x8b, 8, 0x04, 0, 0, 0, 0, 0, 3, 0xff, 0xff}, 30), true, false, 0,
         "CheckGzipHeader() header reaches past the end"},
        {"unterminated name", bytes({0x1f, 0x8b, 8, 0x08, 0, 0, 0, 0, 0, 3, 'a', 'b'}), true, false, 0,
         "CheckGzipHeader() header reaches past the end"},
        // Twelve header bytes and no room after them: the "trailer" would be header bytes.
        {"extra without room for a trailer", bytes({0x1f, 0x8b, 8, 0x04, 0, 0, 0, 0, 0, 3, 0, 0}, 17), false, false,
         0, "CheckGzipHeader() no room for the compressed data and the trailer"},
        {"trailer too small", bytes({0x1f, 0x8b, 8, 0}, 9000), false, false, 0,
         "CheckGzipHeader() compressed data is too large, cannot determine the proper uncompressed size!"},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        size_t headerLength = 0;
        uint64_t size = 12345;
        EXPECT_EQ(ZynLib::CheckGzipHeader(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size(), headerLength,
                                          size, c.sizeKnown),
                  c.ok)
            << c.what;
        if (c.ok) {
            EXPECT_EQ(headerLength, c.headerLength) << c.what;
            EXPECT_EQ(size, 12345u) << c.what;
        } else {
            EXPECT_TRUE(capture.Heard(c.message)) << c.what;
        }
    }
    TestLog::Capture capture;
    size_t headerLength = 0;
    uint64_t size = 0;
    EXPECT_FALSE(ZynLib::CheckGzipHeader(nullptr, 10, headerLength, size, false));
    EXPECT_TRUE(capture.Heard("CheckGzipHeader() buffer = NULL, cannot verify header"));
    const std::string real = Gzip("hello");
    EXPECT_TRUE(
        ZynLib::CheckGzipHeader(reinterpret_cast<const uint8_t*>(real.data()), real.size(), headerLength, size, false));
    EXPECT_EQ(size, 5u);
}

TEST(Gzip, CompressedFilesInflateOnLoadAndBrokenOnesAreErrors) {
    Tree tree;
    tree.Start();
    const std::string xml = SampleXml(2000);
    const std::string packed = Gzip(xml);
    std::string hugeTrailer = Gzip("tiny");
    hugeTrailer.replace(hugeTrailer.size() - 4, 4, "\xf0\xff\xff\xff", 4);
    std::string corrupt = packed;
    for (size_t i = 40; i < 80; ++i)
        corrupt[i] = char(0xff);
    WriteFile(tree.game + "lib/wares.xml.gz", packed);
    WriteFile(tree.game + "lib/plain.xml.gz", "<plain/>");
    WriteFile(tree.game + "lib/empty.xml.gz", Gzip(""));
    WriteFile(tree.game + "lib/truncated.xml.gz", packed.substr(0, packed.size() / 2));
    WriteFile(tree.game + "lib/huge.xml.gz", hugeTrailer);
    WriteFile(tree.game + "lib/corrupt.xml.gz", corrupt);
    struct Case {
        const char* name;
        uint32_t result;
        std::string text;
        const char* message;
    } cases[] = {
        {"lib/wares.xml.gz", FileIO::ResultSuccess, xml, nullptr},
        {"lib/plain.xml.gz", FileIO::ResultSuccess, "<plain/>",
         "CheckGzipHeader() not a gzip source buffer, magic bytes don't match!"},
        {"lib/empty.xml.gz", FileIO::ResultSuccess, "", "Could not get valid compressionbuffer size."},
        {"lib/truncated.xml.gz", FileIO::ResultDecompressFailed, "", "inflate() failed, return was"},
        {"lib/huge.xml.gz", FileIO::ResultDecompressFailed, "", "member 1 does not match its trailer"},
        {"lib/corrupt.xml.gz", FileIO::ResultDecompressFailed, "", "inflate() failed, return was (-3)"},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        Loaded loaded;
        Load(Read(c.name), loaded);
        EXPECT_EQ(loaded.result, c.result) << c.name;
        if (c.message) {
            EXPECT_TRUE(capture.Heard(c.message)) << c.name;
        }
        if (c.result == FileIO::ResultDecompressFailed) {
            EXPECT_EQ(loaded.data.data, nullptr) << c.name;
            EXPECT_TRUE(capture.Heard(std::string("File I/O: Failed to decompress file './") + c.name + "'"));
            continue;
        }
        EXPECT_EQ(loaded.Text(), c.text) << c.name;
        EXPECT_TRUE(loaded.ZeroTerminated()) << c.name;
    }

    // An offset reads the raw bytes; a prefix read with PartialGzip inflates what it has.
    Loaded raw;
    FileIO::RequestInfo atOffset = Read("lib/wares.xml.gz", 1, 5);
    FileIO::RequestPtr handle;
    FileIO::LoadFile(handle, atOffset);
    EXPECT_EQ(atOffset.flags & FileIO::Gzip, 0u);
    EXPECT_EQ(FileIO::WaitForResult(handle, &raw.data), FileIO::ResultSuccess);
    EXPECT_EQ(raw.Text(), packed.substr(1, 5));

    Loaded prefix;
    FileIO::RequestInfo partial = Read("lib/wares.xml.gz", 0, 300);
    partial.flags |= FileIO::PartialGzip;
    Load(partial, prefix);
    EXPECT_EQ(prefix.result, FileIO::ResultSuccess);
    EXPECT_GT(prefix.data.size, 0u);
    EXPECT_LE(prefix.data.size, 300u);
    EXPECT_EQ(xml.substr(0, prefix.data.size), prefix.Text());
    EXPECT_TRUE(prefix.ZeroTerminated());
}

// Bytes that deflate cannot shrink, so that a member's compressed size is known to be large.
std::string Noise(size_t size) {
    std::string text(size, '\0');
    uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return text;
}

TEST(Gzip, EveryMemberIsInflatedAndCheckedAgainstItsTrailerAndBadHeadersAreRefused) {
    Tree tree;
    tree.Start();
    const std::string first = SampleXml(300);
    const std::string packed = Gzip(first);
    const auto withByte = [](std::string data, size_t at, char value) {
        data[at] = value;
        return data;
    };
    const auto withTrailer = [&](uint32_t crc, uint32_t size) {
        std::string data = packed.substr(0, packed.size() - 8);
        for (const uint32_t value : {crc, size})
            for (int shift = 0; shift < 32; shift += 8)
                data += char(value >> shift);
        return data;
    };
    const uint32_t goodCrc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(first.data()), uInt(first.size())));
    const std::string header = packed.substr(0, 10);
    struct Case {
        const char* what;
        std::string data;
        uint32_t result;
        std::string text;
        const char* message;  // for a refusal
    } cases[] = {
        {"two members", Gzip("<a>") + Gzip("</a>"), FileIO::ResultSuccess, "<a></a>", nullptr},
        // The last member's size says nothing of the first one's.
        {"a large member, then a small one", Gzip(Noise(20000)) + Gzip("end"), FileIO::ResultSuccess,
         Noise(20000) + "end", nullptr},
        {"an empty member between two", Gzip("x") + Gzip("") + Gzip("y"), FileIO::ResultSuccess, "xy", nullptr},
        {"wrong crc", withTrailer(goodCrc ^ 1, uint32_t(first.size())), FileIO::ResultDecompressFailed, "",
         "member 1 does not match its trailer"},
        {"size 0 after data", withTrailer(goodCrc, 0), FileIO::ResultDecompressFailed, "",
         "member 1 does not match its trailer"},
        {"wrong crc in the second member", Gzip("<a>") + withTrailer(goodCrc + 1, uint32_t(first.size())),
         FileIO::ResultDecompressFailed, "", "member 2 does not match its trailer"},
        {"garbage after a good member", packed + "GARBAGE!", FileIO::ResultDecompressFailed, "",
         "8 bytes after member 1 are no gzip member"},
        {"no trailer", packed.substr(0, packed.size() - 8), FileIO::ResultDecompressFailed, "",
         "the trailer of member 1 is missing"},
        {"reserved flag", withByte(packed, 3, 0x20), FileIO::ResultDecompressFailed, "",
         "CheckGzipHeader() Unknown compression method!"},
        {"method 7", withByte(packed, 2, 7), FileIO::ResultDecompressFailed, "",
         "CheckGzipHeader() Unknown compression method!"},
        {"cut header", header.substr(0, 6), FileIO::ResultDecompressFailed, "",
         "CheckGzipHeader() header reaches past the end"},
        {"magic only", header.substr(0, 2), FileIO::ResultDecompressFailed, "",
         "CheckGzipHeader() source buffer size to small"},
        // Its last four bytes, read as a trailer, would say "empty".
        {"extra field of length 0 and nothing after", std::string("\x1f\x8b\x08\x04", 4) + std::string(8, '\0'),
         FileIO::ResultDecompressFailed, "", "inflate() failed"},
        {"extra field past the end", withByte(header, 3, 0x04) + std::string("\xff\x00" "abc", 5),
         FileIO::ResultDecompressFailed, "", "CheckGzipHeader() header reaches past the end"},
        {"a bad second header", Gzip("<a>") + withByte(header, 3, 0x40), FileIO::ResultDecompressFailed, "",
         "CheckGzipHeader() Unknown compression method!"},
    };
    for (const Case& c : cases) {
        WriteFile(tree.game + "lib/case.xml.gz", c.data);
        TestLog::Capture capture;
        Loaded loaded;
        Load(Read("lib/case.xml.gz"), loaded);
        EXPECT_EQ(loaded.result, c.result) << c.what;
        if (c.result == FileIO::ResultSuccess) {
            EXPECT_EQ(loaded.Text(), c.text) << c.what;
            EXPECT_TRUE(loaded.ZeroTerminated()) << c.what;
            continue;
        }
        EXPECT_EQ(loaded.data.data, nullptr) << c.what;
        EXPECT_TRUE(capture.Heard(c.message)) << c.what;
        EXPECT_TRUE(capture.Heard("File I/O: Failed to decompress file './lib/case.xml.gz'")) << c.what;
    }

    // A prefix of a file of several members inflates across the member boundary.
    WriteFile(tree.game + "lib/parts.xml.gz", Gzip("<a>") + Gzip(first));
    Loaded prefix;
    FileIO::RequestInfo partial = Read("lib/parts.xml.gz", 0, 200);
    partial.flags |= FileIO::PartialGzip;
    Load(partial, prefix);
    EXPECT_EQ(prefix.result, FileIO::ResultSuccess);
    EXPECT_GT(prefix.data.size, 3u);
    EXPECT_EQ(prefix.Text(), ("<a>" + first).substr(0, prefix.data.size));
}

// --- signatures ---


class ModifiedGame : public ZynLib::FileIOClassCallback {
public:
    void OnGameModified(bool isTolerated) override {
        ++calls;
        tolerated = isTolerated;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> tolerated{false};
};

class CategoryFileIO {
public:
    explicit CategoryFileIO(bool on) : was_(Debug::IsEnabled(Debug::Cat::FileIO)) {
        Debug::GetLogger()->SetCategoryEnabled(Debug::Cat::FileIO, on);
    }
    ~CategoryFileIO() { Debug::GetLogger()->SetCategoryEnabled(Debug::Cat::FileIO, was_); }

private:
    bool was_;
};

TEST(FileLoader, SignaturesAreCheckedAndFailuresReportedButTheDataIsDelivered) {
    const TestKey& key = TestKey::Get();
    const std::string data = SampleXml(20);
    const std::string other = "<other/>";
    struct Case {
        const char* what;
        const char* name;
        bool personal;
        uint32_t mode;
        bool categoryOn;
        uint32_t result;
        int callbacks;
        bool tolerated;
        const char* warning;
    } cases[] = {
        {"valid", "lib/good.xml", false, 1, true, FileIO::ResultSuccess, 0, false, nullptr},
        {"valid from the catalogs", "lib/packed.xml", false, 1, true, FileIO::ResultSuccess, 0, false, nullptr},
        {"wrong, tolerated", "lib/wrong.xml", false, 2, true, FileIO::ResultSignatureFailed, 1, true, nullptr},
        {"wrong, quiet category", "lib/wrong.xml", false, 1, false, FileIO::ResultSignatureFailed, 1, false, nullptr},
        {"wrong", "lib/wrong.xml", false, 1, true, FileIO::ResultSignatureFailed, 1, false,
         "File I/O: Failed to verify the file signature for file './lib/wrong.xml' (error: 13)"},
        {"missing", "lib/unsigned.xml", false, 3, true, FileIO::ResultSignatureFailed, 1, false,
         "File I/O: Failed to verify the file signature for file './lib/unsigned.xml' (error: 14)"},
        {"personal files are never checked", "Mine.xml", true, 1, true, FileIO::ResultSuccess, 0, false, nullptr},
        {"unchecked", "lib/wrong.xml", false, 0, true, FileIO::ResultSuccess, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        ModifiedGame modified;
        Tree tree;
        WriteFile(tree.game + ZynLib::FileIO::kDefaultPublicKeyFile, key.PublicPem());
        tree.Start(false, &modified);
        ASSERT_TRUE(FileIO::Get()->GetCryptoManager()->IsReady());
        WriteFile(tree.game + "lib/good.xml", data);
        WriteFile(tree.game + "lib/good.xml.sig", key.Sign(data));
        WriteFile(tree.game + "lib/wrong.xml", data);
        WriteFile(tree.game + "lib/wrong.xml.sig", key.Sign(other));
        WriteFile(tree.game + "lib/unsigned.xml", data);
        WriteFile(tree.Personal() + "Mine.xml", data);
        tree.AddCatalog("01", {{"lib/packed.xml", data}});
        tree.AddCatalog("01_sig", {{"lib/packed.xml.sig", key.Sign(data)}}, 0, false);
        tree.ImportCatalogs();

        CategoryFileIO category(c.categoryOn);
        TestLog::Capture capture;
        FileIO::RequestInfo info = Read(c.name);
        info.SetPersonal(c.personal).SetSignatureMode(c.mode);
        Loaded loaded;
        Load(info, loaded);
        EXPECT_EQ(loaded.result, c.result) << c.what;
        EXPECT_EQ(loaded.Text(), data) << c.what;
        EXPECT_EQ(modified.calls, c.callbacks) << c.what;
        EXPECT_EQ(modified.tolerated, c.tolerated) << c.what;
        const bool warned = capture.Heard("Failed to verify the file signature");
        EXPECT_EQ(warned, c.warning != nullptr) << c.what;
        if (c.warning) {
            EXPECT_TRUE(capture.Heard(c.warning)) << c.what;
        }
    }
}

TEST(FileLoader, AMissingSignatureFileIsReportedOncePerProcess) {
    Tree tree;
    tree.Start();
    WriteFile(tree.game + "a.xml", "a");
    WriteFile(tree.game + "b.xml", "b");
    TestLog::Capture capture;
    for (const char* name : {"a.xml", "b.xml"}) {
        Loaded loaded;
        FileIO::RequestInfo info = Read(name);
        Load(info.SetSignatureMode(1), loaded);
        EXPECT_EQ(loaded.result, FileIO::ResultSignatureFailed);
    }
    size_t reports = 0;
    for (const TestLog::Message& message : capture.Messages())
        reports += message.text.find("File I/O: Could not find signature file") != std::string::npos;
    EXPECT_LE(reports, 1u);
    EXPECT_FALSE(capture.Heard("Could not find file './a.xml.sig'"));
}

}  // namespace
