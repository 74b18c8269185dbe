#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hookcapture.h"
#include "scenegraphsource.h"
#include "uiruntime/Framework/assetmanager.h"
#include "uiruntime/Framework/bsgdeserializer.h"

using namespace Praxa;
using PraxaTest::HookCapture;

namespace {
const char* kSmall = R"(scenegraph
node root type=2 assoc=0 layer=255
node camera parent=root assoc=1 type=3 pos=1,2,3 rot=0.5,0,0 order=4 orient
node panel parent=root assoc=2 type=5 scale=2,2,1 bounds=-1,-1,0,1,1,0 opacity=0.25 value=77 render
node label parent=panel assoc=3 type=9 pivot=0.5,0.5,0
asset assoc=4 type=1
asset assoc=5 type=2
)";

std::vector<uint8_t> Export(const std::string& source, bool bigEndian = false) {
    UIExport::SceneGraph model;
    std::string error;
    EXPECT_TRUE(UIExport::ParseSceneGraph(source, model, error)) << error;
    return UIExport::WriteSceneGraph(model, bigEndian);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// Offsets of the fields the broken-file cases change.
constexpr size_t kVersion = 16, kNodeCount = 36, kAssetCount = 40, kNodeSection = 44;
constexpr size_t kFirstParent = kNodeSection + 4, kSecondParent = kFirstParent + 96;
}  // namespace

TEST(SceneGraphFile, ExportedFilesReadBackIdenticallyInBothByteOrders) {
    for (bool big : {false, true}) {
        const std::vector<uint8_t> bytes = Export(kSmall, big);
        HookCapture hooks;
        CAssetManager assets;
        CBSGDeserializer reader;
        SNode* root = nullptr;
        ASSERT_TRUE(reader.ImportBytes(bytes.data(), bytes.size(), assets, root)) << big;
        EXPECT_EQ(hooks.CountLogs("Different endian"), big ? 1 : 0);
        ASSERT_EQ(assets.GetNodeCount(), 4u);
        ASSERT_EQ(assets.GetAssetCount(), 2u);
        EXPECT_EQ(root, assets.GetNode(0));
        const SNode* camera = assets.GetNode(1);
        const SNode* panel = assets.GetNode(2);
        EXPECT_EQ(root->m_FirstChild, camera);
        EXPECT_EQ(camera->m_NextSibling, panel);
        EXPECT_EQ(panel->m_FirstChild, assets.GetNode(3));
        EXPECT_EQ(assets.GetNode(3)->m_Parent, panel);
        EXPECT_TRUE(camera->m_Position == CVector3(1, 2, 3));
        EXPECT_FLOAT_EQ(camera->m_Rotation.x, 0.5f);
        EXPECT_EQ(camera->m_RotationOrder, 4);
        EXPECT_EQ(camera->m_Orientation, 1);
        EXPECT_FLOAT_EQ(panel->m_LocalOpacity, 0.25f);
        EXPECT_EQ(panel->m_Value, 77u);
        EXPECT_EQ(panel->m_Flags, NODEFLAG_LOCALDIRTY | NODEFLAG_RENDER);
        EXPECT_EQ(root->m_Layer, 255);
        EXPECT_EQ(assets.GetAsset(1)->m_Association, 5u);
        EXPECT_EQ(assets.GetAsset(1)->m_NodeFlag, 0);

        // The dump reads the file through the runtime reader; its source exports the same bytes.
        std::string text, error;
        ASSERT_TRUE(UIExport::DumpSceneGraph(bytes, text, error)) << error;
        EXPECT_EQ(Export(text, big), bytes) << text;
    }
}

TEST(SceneGraphFile, ContentSetIsTheExportOfItsSources) {
    for (const char* name : {"startmenu", "loadingscreen", "hud"}) {
        const std::string base = std::string(VESK_SOURCE_DIR) + "/content/ui/presentations/" + name;
        const std::vector<uint8_t> exported = Export(ReadText(base + ".sgt"));
        EXPECT_EQ(std::string(exported.begin(), exported.end()), ReadText(base + ".bsg")) << name << ": rebuild with uiexport";
        CAssetManager assets;
        CBSGDeserializer reader;
        SNode* root = nullptr;
        EXPECT_TRUE(reader.Import((base + ".bsg").c_str(), assets, root)) << name;
        EXPECT_NE(root, nullptr) << name;
    }
}

TEST(SceneGraphFile, BrokenFilesFailWithTheirSectionsMessage) {
    const std::vector<uint8_t> good = Export(kSmall);
    struct Case {
        const char* name;
        void (*mutate)(std::vector<uint8_t>&);
        const char* message;
    } cases[] = {
        {"version 3", [](auto& b) { PutU32(b, kVersion, 3); }, "Incorrect version"},
        {"header size", [](auto& b) { PutU32(b, 4, 25); }, "Header Section size mismatch!"},
        {"huge node count", [](auto& b) { PutU32(b, kNodeCount, 0x7FFFFFFF); }, "Memory Section size mismatch!"},
        {"huge asset count", [](auto& b) { PutU32(b, kAssetCount, 0xFFFFFFFF); }, "Memory Section size mismatch!"},
        {"node section size", [](auto& b) { PutU32(b, kNodeSection, 4 * 96 - 1); }, "Scene Graph Section size mismatch!"},
        {"forward parent", [](auto& b) { PutU32(b, kSecondParent, 3); }, "Scene Graph Section size mismatch!"},
        {"own parent", [](auto& b) { PutU32(b, kFirstParent, 0); }, "Scene Graph Section size mismatch!"},
        {"parent below -1", [](auto& b) { PutU32(b, kSecondParent, 0xFFFFFFF0u); }, "Scene Graph Section size mismatch!"},
        {"truncated assets", [](auto& b) { b.resize(b.size() - 3); }, "Asset Section size mismatch!"},
        {"truncated header", [](auto& b) { b.resize(10); }, "Header Section size mismatch!"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.mutate(bytes);
        HookCapture hooks;
        CAssetManager assets;
        CBSGDeserializer reader;
        SNode* root = nullptr;
        EXPECT_FALSE(reader.ImportBytes(bytes.data(), bytes.size(), assets, root)) << c.name;
        EXPECT_EQ(hooks.CountLogs(c.message), 1) << c.name;
    }

    CAssetManager assets;
    CBSGDeserializer reader;
    SNode* root = reinterpret_cast<SNode*>(&assets);
    EXPECT_FALSE(reader.Import("/nonexistent/scene.bsg", assets, root));
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(CBSGDeserializer::CanImport("BSG"));
    EXPECT_FALSE(CBSGDeserializer::CanImport("bsg"));
}

TEST(SceneGraphFile, AnEmptySceneGraphHasNoRoot) {
    const std::vector<uint8_t> bytes = Export("scenegraph\n");
    CAssetManager assets;
    CBSGDeserializer reader;
    SNode* root = nullptr;
    EXPECT_TRUE(reader.ImportBytes(bytes.data(), bytes.size(), assets, root));
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(assets.GetNodeCount(), 0u);
}

TEST(SceneGraphSource, BadSourcesNameTheirLine) {
    struct Case { const char* text; const char* error; } cases[] = {
        {"node a\n", "line 1: expected 'scenegraph'"},
        {"scenegraph\nnode a parent=b\n", "line 2: bad value in parent=b"},
        {"scenegraph\nnode a\nnode a\n", "line 3: duplicate node a"},
        {"scenegraph\nnode a layer=256\n", "line 2: bad value in layer=256"},
        {"scenegraph\nnode a pos=1,2\n", "line 2: bad value in pos=1,2"},
        {"scenegraph\nasset assoc=1\n", "line 2: expected 'asset assoc=N type=N'"},
    };
    for (const auto& c : cases) {
        UIExport::SceneGraph model;
        std::string error;
        EXPECT_FALSE(UIExport::ParseSceneGraph(c.text, model, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(AssetManager, NodesAttachInOrderAndLimitsAreChecked) {
    HookCapture hooks;
    CAssetManager assets;
    ASSERT_TRUE(assets.Reserve(1, 4));
    EXPECT_FALSE(assets.Reserve(1, 4));
    EXPECT_EQ(hooks.CountChecks("!m_AssetPool"), 1);
    SNode* parent = assets.AddNode();
    SNode* a = assets.AddNode(parent);
    SNode* b = assets.AddNode(parent);
    SNode* c = assets.AddNode(parent);
    EXPECT_EQ(parent->m_FirstChild, a);
    EXPECT_EQ(a->m_NextSibling, b);
    EXPECT_EQ(b->m_NextSibling, c);
    EXPECT_EQ(c->m_Parent, parent);
    EXPECT_EQ(assets.AddNode(parent), nullptr);
    EXPECT_EQ(hooks.CountChecks("m_NodeCount < m_NodeLimit"), 1);
    ASSERT_NE(assets.AddAsset(), nullptr);
    EXPECT_EQ(assets.AddAsset(), nullptr);
    EXPECT_EQ(hooks.CountChecks("m_AssetCount < m_AssetLimit"), 1);
    CAssetManager::Attach(nullptr, a);
    EXPECT_EQ(hooks.CountChecks("inChild && inParent"), 1);
}

TEST(AssetManager, AssociationTablesAreFilledOnlyWithinTheirCount) {
    CAssetManager assets;
    ASSERT_TRUE(assets.Reserve(1, 2));
    SNode* node = assets.AddNode();
    node->m_Asset.m_Association = 1;
    assets.AddNode(node)->m_Asset.m_Association = 0xFFFFFFFFull;
    assets.AddAsset()->m_Association = 0;

    auto address = [](const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); };
    CArray<uint64_t> table{"test"};
    ASSERT_TRUE(table.Push(0) && table.Push(0));
    assets.RegisterAssociations(table);
    EXPECT_EQ(table[0], address(assets.GetAsset(0)));
    EXPECT_EQ(table[1], address(&node->m_Asset));

    // Index 1 was taken by an element; index 0 still names its record, which is no element.
    SElement* const fake = reinterpret_cast<SElement*>(&table);
    table[1] = address(fake);
    assets.ResolveElements(table);
    EXPECT_EQ(node->m_Asset.m_Element, fake);
    EXPECT_EQ(assets.GetAsset(0)->m_Element, nullptr);
    EXPECT_EQ(assets.GetNode(1)->m_Asset.m_Element, nullptr);
}

TEST(AssetManager, ClonedSubtreesLinkAmongTheirCopies) {
    CAssetManager assets;
    ASSERT_TRUE(assets.Reserve(1, 5));
    SNode* top = assets.AddNode();
    SNode* sibling = assets.AddNode(top);
    SNode* root = assets.AddNode(top);
    SNode* child = assets.AddNode(root);
    SNode* grandchild = assets.AddNode(child);
    SAsset* plain = assets.AddAsset();
    root->m_Asset.m_Association = 9;

    CArray<SAsset*> source{"test"}, out{"test"};
    ASSERT_TRUE(source.Push(&root->m_Asset) && source.Push(nullptr) && source.Push(&child->m_Asset) &&
                source.Push(&grandchild->m_Asset) && source.Push(plain));
    ASSERT_TRUE(assets.CloneNodes(source, out));
    ASSERT_EQ(out.GetCount(), 5u);
    EXPECT_EQ(out[1], nullptr);
    auto* copyRoot = reinterpret_cast<SNode*>(out[0]);
    auto* copyChild = reinterpret_cast<SNode*>(out[2]);
    auto* copyGrandchild = reinterpret_cast<SNode*>(out[3]);
    EXPECT_EQ(copyRoot->m_Asset.m_Association, 9u);
    EXPECT_EQ(copyRoot->m_Parent, top);
    EXPECT_EQ(root->m_NextSibling, copyRoot);
    EXPECT_EQ(sibling->m_NextSibling, root);
    EXPECT_EQ(copyRoot->m_NextSibling, nullptr);
    EXPECT_EQ(copyRoot->m_FirstChild, copyChild);
    EXPECT_EQ(copyChild->m_Parent, copyRoot);
    EXPECT_EQ(copyGrandchild->m_Parent, copyChild);
    EXPECT_EQ(out[4]->m_NodeFlag, 0);
    EXPECT_NE(out[4], plain);
}
