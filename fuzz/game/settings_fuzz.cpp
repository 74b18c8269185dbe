// Fuzzes the settings stores and the loading progress data: arbitrary bytes as the personal
// "userdata" and "userdata_signed" stores (plain, compressed, or both) and as "progressbar",
// each read through its own load. A store always ends with a usable root, a signed store
// never trusts a file it did not sign, and whatever a store read must survive its own
// signed save and load unchanged, with nothing condemned.
// Input: one byte of switches (bit 0: the compressed variant; bit 1: both variants), then
// the file's text.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzzgamefolder.h"
#include "startup/config/configstore.h"
#include "startup/config/progresstracker.h"
#include "testkeys.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::string Gzip(std::string_view text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    std::string out(deflateBound(&stream, uLong(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

class Personal {
public:
    static Personal& Get() {
        static Personal personal;
        return personal;
    }
    void Write(const std::string& name, std::string_view bytes) const {
        std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }
    void RemoveBackups() const {
        std::filesystem::remove(root_ / "userdata_signed_invalid.xml");
        std::filesystem::remove(root_ / "userdata_signed_invalid.xml.gz");
    }
    void Clear() const {
        for (const char* name : {"userdata", "userdata_signed", "userdata_signed_invalid", "progressbar"})
            for (const char* extension : {".xml", ".xml.gz"})
                std::filesystem::remove(root_ / (std::string(name) + extension));
    }

private:
    Personal() {
        FuzzGame::Folder::Get();
        root_ = ZynLib::FileIO::Get()->GetPersonalRoot();
        // Keys of this run only, outside the personal folder: no input can carry a signature
        // that verifies with them.
        const std::filesystem::path keys = root_.parent_path().parent_path().parent_path() / "keys";
        std::filesystem::create_directories(keys);
        const std::string phrase = "settings-fuzz-phrase";
        const TestKeys::PemPair pair = TestKeys::Generate(phrase);
        XMLManager::KeySettings settings;
        settings.publicKey = (keys / "public.pem").string();
        settings.privateKey = (keys / "private.pem").string();
        settings.passPhrase = (keys / "phrase").string();
        std::ofstream(settings.publicKey) << pair.publicPem;
        std::ofstream(settings.privateKey) << pair.privatePem;
        std::ofstream(settings.passPhrase) << phrase << "\n";
        XMLManager::Get()->SetKeySettings(settings);
        XMLManager::Get()->SetUpCryptoManager();
        // The stores fall back to their defaults, which the game data do not have.
        FuzzGame::Folder::Get().Write("libraries/userdata.xml", "");
        FuzzGame::Folder::Get().Write("libraries/userdata_signed.xml", "");
        FuzzGame::Folder::Get().Write("libraries/progressbar.xml", "");
    }
    std::filesystem::path root_;
};

void WriteStore(const Personal& personal, const std::string& name, uint8_t switches, std::string_view text) {
    const bool compressed = switches & 1;
    const bool both = switches & 2;
    if (compressed || both)
        personal.Write(name + ".xml.gz", Gzip(text));
    if (!compressed || both)
        personal.Write(name + ".xml", both ? std::string_view("<root><other>1</other></root>") : text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGame::KeepPathsFromStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 18)
        return 0;
    const Personal& personal = Personal::Get();
    const uint8_t switches = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    personal.Clear();
    WriteStore(personal, "userdata", switches, text);
    WriteStore(personal, "userdata_signed", switches, text);
    personal.Write("progressbar.xml", text);

    ConfigStore plain("userdata", false);
    plain.Load(false, false, false);
    Check(plain.HasRoot());
    for (const ZynLib::CharXMLNode::Ptr& child : plain.GetRoot()->children) {
        if (!child->name)
            continue;
        const std::string& key = *child->name;
        static_cast<void>(plain.GetBool(key, false));
        static_cast<void>(plain.GetInt(key, 0));
        static_cast<void>(plain.GetFloat(key, 0.0f));
    }

    // Nothing the input holds is signed with this run's key.
    ConfigStore signedStore("userdata_signed", true);
    signedStore.Load(false, false, false);
    Check(signedStore.HasRoot() && signedStore.GetRoot()->children.empty());

    // What the plain store read, signed and read back, is what it was.
    for (const ZynLib::CharXMLNode::Ptr& child : plain.GetRoot()->children)
        if (child->name)
            Check(signedStore.SetString(*child->name, plain.GetString(*child->name)));
    Check(signedStore.Save());
    Check(!personal.Exists("userdata_signed.xml.gz"));
    personal.RemoveBackups();
    ConfigStore reread("userdata_signed", true);
    reread.Load(false, false, false);
    Check(!personal.Exists("userdata_signed_invalid.xml") && !personal.Exists("userdata_signed_invalid.xml.gz"));
    Check(reread.HasRoot());
    for (const ZynLib::CharXMLNode::Ptr& child : plain.GetRoot()->children)
        if (child->name)
            Check(reread.GetString(*child->name, "\x01missing") == plain.GetString(*child->name));

    ProgressTracker tracker;
    static_cast<void>(tracker.LoadProgressData("progressbar", true));
    tracker.BeginType("newgame");
    tracker.StartStep("a");
    static_cast<void>(tracker.GetProgress());
    tracker.Finish(true);
    return 0;
}
