#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hookcapture.h"
#include "presentationsource.h"
#include "uiruntime/Framework/bgfdeserializer.h"
#include "uiruntime/Framework/filestream.h"
#include "uiruntime/Kernel/presentation.h"

using namespace Praxa;
using PraxaTest::HookCapture;

namespace {
const char* const kContent[] = {"startmenu", "loadingscreen", "hud"};

std::string ContentPath(const std::string& name, const char* extension) {
    return std::string(VESK_SOURCE_DIR) + "/content/ui/presentations/" + name + extension;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<uint8_t> Export(const std::string& source, bool bigEndian = false) {
    UIExport::Presentation model;
    std::string error;
    EXPECT_TRUE(UIExport::ParsePresentation(source, model, error)) << error;
    return UIExport::WritePresentation(model, bigEndian);
}

bool Load(const std::vector<uint8_t>& bytes, CPresentation& presentation) {
    CBGFDeserializer reader;
    return reader.ImportBytes(bytes.data(), bytes.size(), presentation);
}

// A small presentation touching every section, for the broken-file cases.
const char* kSmall = R"(presentation 640 480 0
element root node
element UIContract node parent=root
element c component parent=root
element label text parent=c assoc=1
  attr textstring string "hello"
  attr opacity float 1
contract UIContract onShow
track label opacity
  key 0 0
  key 100 1
trigger UIContract
  event onShow
    action c c COMMAND_GOTOSLIDE 1 0
param string "fn"
param float 2
slide c "Master"
  on label
slide c "One" end=100
  on label
  attr opacity float 0.5
  anim 0 on
  logic 0 off
)";
}  // namespace

TEST(BGFDeserializer, ContentSetIsTheExportOfItsSourcesAndRoundTrips) {
    for (const char* name : kContent) {
        const std::string source = ReadText(ContentPath(name, ".bgt"));
        const std::vector<uint8_t> exported = Export(source);
        const std::string committed = ReadText(ContentPath(name, ".bgf"));
        EXPECT_EQ(std::string(exported.begin(), exported.end()), committed) << name << ": rebuild with uiexport";

        std::string dump, error;
        ASSERT_TRUE(UIExport::DumpPresentation(exported, dump, error)) << name << ": " << error;
        EXPECT_EQ(Export(dump), exported) << name;

        CPresentation presentation(name, 1);
        CBGFDeserializer reader;
        EXPECT_TRUE(reader.Import(ContentPath(name, ".bgf").c_str(), presentation)) << name;
    }
}

TEST(BGFDeserializer, OtherByteOrderLoadsTheSamePresentationAfterOneWarning) {
    HookCapture capture;
    const std::vector<uint8_t> big = Export(kSmall, true);
    ASSERT_NE(big, Export(kSmall));
    std::string fromBig, fromLittle, error;
    ASSERT_TRUE(UIExport::DumpPresentation(big, fromBig, error)) << error;
    ASSERT_TRUE(UIExport::DumpPresentation(Export(kSmall), fromLittle, error)) << error;
    EXPECT_EQ(fromBig, fromLittle);
    EXPECT_EQ(capture.CountLogs("Different endian used between file and system"), 1);

    CPresentation presentation("strict", 1);
    CBGFDeserializer strict;
    strict.SetStrictEndian(true);
    EXPECT_FALSE(strict.ImportBytes(big.data(), big.size(), presentation));
    EXPECT_EQ(capture.CountLogs("Wrong endian specified for this target platform"), 1);
}

TEST(BGFDeserializer, EveryTruncationFailsWithASectionMessage) {
    HookCapture capture;
    const std::vector<uint8_t> bytes = Export(kSmall);
    for (size_t length = 0; length < bytes.size(); ++length) {
        HookCapture::logs.clear();
        CPresentation presentation("cut", 1);
        EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(length)), presentation)) << length;
        bool sectionMessage = false;
        for (const auto& log : HookCapture::logs) sectionMessage |= log.text.find("mismatch") != std::string::npos;
        EXPECT_TRUE(sectionMessage) << length;
    }
}

namespace {
// Byte offsets of the header's fields and of the memory section's limits.
constexpr size_t kHeaderSizeAt = 2, kVersionAt = 14, kAssociationsAt = 27, kLimitsAt = 36;

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
}  // namespace

TEST(BGFDeserializer, BrokenHeadersAndLimitsFailBeforeAnythingIsReserved) {
    HookCapture capture;
    const std::vector<uint8_t> good = Export(kSmall);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"version 5", kVersionAt, 5, "Incorrect version specified on the presentation"},
        {"header size 25", kHeaderSizeAt, 25, "BGFDeserializer: Header section size mismatch"},
        {"association limit", kAssociationsAt, 0xFFFFFFFF, "association limit"},
        {"element limit", kLimitsAt + 4 * 0, 0xFFFFFFFF, "Memory section size mismatch"},
        {"attribute limit", kLimitsAt + 4 * 2, 0x7FFFFFFF, "Memory section size mismatch"},
        {"string limit", kLimitsAt + 4 * 6, 1000, "Memory section size mismatch"},
        {"key limit", kLimitsAt + 4 * 9, 0x10000000, "Memory section size mismatch"},
        {"slide limit", kLimitsAt + 4 * 14, 0xFFFFFFFF, "Memory section size mismatch"},
        {"padding limit", kLimitsAt + 4 * 18, 50, "Memory section size mismatch"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, c.at, c.value);
        HookCapture::logs.clear();
        CPresentation presentation("broken", 1);
        EXPECT_FALSE(Load(bytes, presentation)) << c.what;
        EXPECT_EQ(capture.CountLogs(c.message), 1) << c.what;
        EXPECT_EQ(presentation.GetElementBuilder().GetPoolSize(), 0u) << c.what;
    }
}

TEST(BGFDeserializer, OutOfRangeIndicesFailTheirSection) {
    HookCapture capture;
    UIExport::Presentation small;
    std::string error;
    ASSERT_TRUE(UIExport::ParsePresentation(kSmall, small, error)) << error;
    using Change = void (*)(UIExport::Presentation&);
    struct Case {
        const char* what;
        Change change;
        const char* message;
    } cases[] = {
        {"own parent", [](UIExport::Presentation& m) { m.elements[1].parent = 1; }, "Element section size mismatch"},
        {"later parent", [](UIExport::Presentation& m) { m.elements[1].parent = 3; }, "Element section size mismatch"},
        {"contract element", [](UIExport::Presentation& m) { m.contracts[0].element = 9; }, "Contract section size mismatch"},
        {"track element", [](UIExport::Presentation& m) { m.tracks[0].element = 9; }, "Animation section size mismatch"},
        {"non-finite key", [](UIExport::Presentation& m) { m.tracks[0].keys[1].value = std::nanf(""); },
         "Animation section size mismatch"},
        {"action target", [](UIExport::Presentation& m) { m.triggers[0].events[0].actions[0].target = 9; },
         "Logic section size mismatch"},
        {"action owner", [](UIExport::Presentation& m) { m.triggers[0].events[0].actions[0].owner = 9; },
         "Logic section size mismatch"},
        {"slide component", [](UIExport::Presentation& m) { m.slides[1].component = 9; }, "Slide section size mismatch"},
        {"slide of a plain element", [](UIExport::Presentation& m) { m.slides[1].component = 3; },
         "Slide section size mismatch"},
        {"slide element", [](UIExport::Presentation& m) { m.slides[1].elements[0].element = 9; },
         "Slide section size mismatch"},
        {"slide track", [](UIExport::Presentation& m) { m.slides[1].elements[0].actions[0].index = 7; },
         "Slide section size mismatch"},
        {"slide logic action", [](UIExport::Presentation& m) { m.slides[1].elements[0].actions[1].index = 3; },
         "Slide section size mismatch"},
    };
    for (const auto& c : cases) {
        UIExport::Presentation model = small;
        c.change(model);
        HookCapture::logs.clear();
        CPresentation presentation("broken", 1);
        EXPECT_FALSE(Load(UIExport::WritePresentation(model, false), presentation)) << c.what;
        EXPECT_EQ(capture.CountLogs(c.message), 1) << c.what;
    }
}

TEST(BGFDeserializer, StringIndicesAndAssociationsAreBoundedByTheirTables) {
    HookCapture capture;
    const std::vector<uint8_t> good = Export(kSmall);
    std::vector<uint8_t> bytes = good;
    // The string attribute's value is the word after its key and key extension.
    const uint32_t key = HashAttributeName("textstring") | (uint32_t(ATTRIBUTETYPE_STRING) << 27);
    for (size_t at = 0; at + 12 <= bytes.size(); ++at) {
        uint32_t word;
        std::memcpy(&word, bytes.data() + at, 4);
        if (word != key) continue;
        PutU32(bytes, at + 8, 77);
        break;
    }
    CPresentation strings("broken", 1);
    EXPECT_FALSE(Load(bytes, strings));
    EXPECT_EQ(capture.CountLogs("Element section size mismatch"), 1);

    bytes = good;
    PutU32(bytes, kAssociationsAt, 0);  // "label" carries association 1
    CPresentation associations("broken", 1);
    EXPECT_FALSE(Load(bytes, associations));
    EXPECT_EQ(capture.CountLogs("Element section size mismatch"), 2);
}

TEST(BGFDeserializer, EmptyParameterSectionMustHaveSizeZero) {
    HookCapture capture;
    std::string source = kSmall;
    source.erase(source.find("param string"), std::string("param string \"fn\"\nparam float 2\n").size());
    std::vector<uint8_t> bytes = Export(source);
    CPresentation good("good", 1);
    EXPECT_TRUE(Load(bytes, good));
    // Walk past the header, the memory section and the five sections before the parameters.
    size_t at = 32 + 104;
    for (int s = 0; s < 5; ++s) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at, 4);
        at += 4 + size;
    }
    PutU32(bytes, at, 4);
    bytes.insert(bytes.begin() + long(at) + 4, {0, 0, 0, 0});
    CPresentation broken("broken", 1);
    EXPECT_FALSE(Load(bytes, broken));
    EXPECT_EQ(capture.CountLogs("Params table section size mismatch"), 1);
}

TEST(FileStream, SwappedReadsReverseValuesButNotBytes) {
    const std::string path = testing::TempDir() + "/swap.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out.write("\x01\x02\x03\x04\x01\x02\x03\x04", 8);
    }
    CEndianFileStream stream(path.c_str(), "rb");
    ASSERT_TRUE(stream.IsOpen());
    stream.SetSwapBytes(true);
    uint8_t value[4], bytes[4];
    EXPECT_EQ(stream.Read(value, 4), 4u);
    EXPECT_EQ(stream.ReadBytes(bytes, 4), 4u);
    EXPECT_EQ(std::vector<uint8_t>(value, value + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_NE(stream.Open(path.c_str(), "rb"), nullptr);  // reopening closes the old handle first
    EXPECT_FALSE(CBGFDeserializer::CanImport("BGF"));
    EXPECT_TRUE(CBGFDeserializer::CanImport("bgf"));
}

TEST(BGFDeserializer, StartMenuFadesInAndItsButtonsSwitchPages) {
    HookCapture capture;
    CPresentation menuScreen("startmenu.bgf", 1);
    CBGFDeserializer reader;
    ASSERT_TRUE(reader.Import(ContentPath("startmenu", ".bgf").c_str(), menuScreen));
    CElementManager& elements = menuScreen.GetElementManager();
    CComponentManager& components = menuScreen.GetComponentManager();
    SElement* root = elements.GetRoot();
    SElement* contract = elements.FindChild(HashName("UIContract"), root);
    SElement* menu = elements.FindChild(HashName("menu"), root);
    SElement* title = elements.FindChild(HashName("title"), menu);
    SElement* newgame = elements.FindChild(HashName("newgame"), menu);
    SElement* options = elements.FindChild(HashName("options"), menu);
    SElement* back = elements.FindChild(HashName("back"), menu);
    ASSERT_TRUE(contract && menu && title && newgame && options && back);
    auto opacity = [](const SElement* e) { return e->FindAttribute(AttributeHash::Opacity)->m_Value.m_Float; };

    menuScreen.Update(0);
    menuScreen.FireEvent(EventHash::Unlock, contract);  // an event the menu has no rule for
    menuScreen.FireEvent(HashEventName("onShow"), contract);
    menuScreen.Update(16);  // showing (re)enters the main page: its fade starts here
    menuScreen.Update(316);
    EXPECT_EQ(components.GetCurrentSlideIndex(menu), 1u);
    EXPECT_NEAR(opacity(title), 0.5f, 1e-4f);
    menuScreen.Update(700);
    EXPECT_FLOAT_EQ(opacity(title), 1.0f);  // one play of 600 ms, then it holds

    menuScreen.FireEvent(EventHash::MouseOver, newgame);
    menuScreen.Update(716);
    EXPECT_FLOAT_EQ(opacity(newgame), 0.75f);

    menuScreen.FireEvent(HashEventName("onClick"), options);
    menuScreen.Update(732);
    EXPECT_EQ(components.GetCurrentSlideIndex(menu), 2u);
    EXPECT_FALSE(elements.GetGlobalActive(newgame));
    EXPECT_TRUE(elements.GetGlobalActive(back));

    menuScreen.FireEvent(HashEventName("onClick"), back);
    menuScreen.Update(748);
    EXPECT_EQ(components.GetCurrentSlideIndex(menu), 1u);
    EXPECT_TRUE(elements.GetGlobalActive(newgame));
    EXPECT_TRUE(capture.checks.empty());
}
