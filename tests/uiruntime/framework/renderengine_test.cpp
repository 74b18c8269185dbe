#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hookcapture.h"
#include "testrenderengine.h"
#include "uiruntime/Framework/drawlist.h"

using namespace Praxa;
using PraxaTest::HookCapture;
using PraxaTest::TestRenderEngine;

namespace {
// Nodes of one scene, made through the asset manager like the scene-graph reader makes them.
struct Nodes {
    CAssetManager assets;
    explicit Nodes(uint32_t count) { EXPECT_TRUE(assets.Reserve(0, count)); }
    // The association doubles as the render object so that the calls name the node.
    SNode* Add(uint8_t type, uint64_t object, float depth = 0, uint8_t layer = 0) {
        SNode* node = assets.AddNode();
        node->m_Asset.m_Type = type;
        node->m_Asset.m_Association = object;
        node->m_Layer = layer;
        node->m_SecondWorldMatrix.m[14] = depth;
        return node;
    }
};

std::vector<std::string> Draws(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.rfind("draw", 0) == 0) out.push_back(c);
    return out;
}
}  // namespace

TEST(DrawList, FilesNodesByKindAndLayer) {
    HookCapture hooks;
    Nodes nodes(8);
    CDrawList list;
    list.Add(nodes.Add(NODETYPE_LAYER, 1));
    list.Add(nodes.Add(NODETYPE_CAMERA, 2));
    list.Add(nodes.Add(NODETYPE_CAMERA, 3));
    list.Add(nodes.Add(NODETYPE_LIGHT, 4));
    list.Add(nodes.Add(NODETYPE_TEXT, 5, 0, 3));
    list.Add(nodes.Add(NODETYPE_MODEL, 6, 0, 255));
    list.Add(nodes.Add(12, 7));
    EXPECT_EQ(list.GetLayersInUse(), 1u);
    const CDrawList::SLayer& layer = list.GetLayer(0);
    EXPECT_EQ(layer.m_Camera, nodes.assets.GetNode(1));
    EXPECT_FLOAT_EQ(layer.m_FieldOfView, 60.0f);
    EXPECT_EQ(layer.m_Lights.GetCount(), 1u);
    // Layer 3 merges into layer 0 with a warning; layer 255 is not drawn at all.
    ASSERT_EQ(layer.m_Drawables.GetCount(), 1u);
    EXPECT_EQ(layer.m_Drawables[0], nodes.assets.GetNode(4));
    EXPECT_EQ(hooks.CountLogs("MAX_LAYERS exceeded"), 1);

    list.Clear();
    EXPECT_EQ(list.GetLayersInUse(), 0u);
    EXPECT_EQ(list.GetLayer(0).m_Camera, nullptr);
    EXPECT_EQ(list.GetLayer(0).m_Drawables.GetCount(), 0u);
}

TEST(RenderEngine, DrawsByDepthKeepingTraversalOrderForEqualDepths) {
    Nodes nodes(10);
    CDrawList list;
    list.Add(nodes.Add(NODETYPE_LAYER, 1));
    list.Add(nodes.Add(NODETYPE_CAMERA, 2));
    list.Add(nodes.Add(NODETYPE_LIGHT, 3));
    const struct { uint64_t object; float depth; } drawables[] = {{10, 3}, {11, 1}, {12, 2}, {13, 1}, {14, 2}, {15, 1}};
    for (const auto& d : drawables) list.Add(nodes.Add(NODETYPE_MODEL, d.object, d.depth));

    TestRenderEngine engine;
    engine.RenderDrawList(list);
    EXPECT_EQ(Draws(engine.calls), (std::vector<std::string>{"draw 11", "draw 13", "draw 15", "draw 12", "draw 14",
                                                              "draw 10"}));
    EXPECT_EQ(engine.calls.front(), "begin");
    EXPECT_EQ(engine.calls[1], "scene 1");
    EXPECT_EQ(engine.calls[2], "camera 60");
    EXPECT_EQ(engine.calls[3], "light 0");
    EXPECT_EQ(engine.calls.back(), "end");
}

TEST(RenderEngine, WithoutACameraNothingIsDrawnOrPicked) {
    Nodes nodes(3);
    CDrawList list;
    list.Add(nodes.Add(NODETYPE_LAYER, 1));
    list.Add(nodes.Add(NODETYPE_MODEL, 5));
    TestRenderEngine engine;
    engine.hits = {5};
    engine.RenderDrawList(list);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"begin", "end"}));
    SInputRecord input{};
    engine.PickDrawList(list, input);
    EXPECT_EQ(input.m_HitElement, nullptr);
    EXPECT_EQ(input.m_HitFound, 0);
}

TEST(RenderEngine, ExtraRenderObjectsDrawAfterThePrimaryAndPickTheirElement) {
    Nodes nodes(3);
    CDrawList list;
    list.Add(nodes.Add(NODETYPE_LAYER, 1));
    list.Add(nodes.Add(NODETYPE_CAMERA, 2));
    SNode* node = nodes.Add(NODETYPE_TEXT, 5);
    node->m_ExtraRender[0] = reinterpret_cast<void*>(6);
    node->m_ExtraRender[1] = reinterpret_cast<void*>(7);
    node->m_ExtraRender[2] = reinterpret_cast<void*>(8);
    node->m_Flags = NODEFLAG_WORLDCHANGED | NODEFLAG_EFFECTIVEOPACITYCHANGED | NODEFLAG_RENDER;
    SElement* const element = reinterpret_cast<SElement*>(&list);
    node->m_Asset.m_Element = element;
    list.Add(node);

    TestRenderEngine engine;
    engine.RenderDrawList(list);
    EXPECT_EQ(Draws(engine.calls), (std::vector<std::string>{"draw 5", "draw 6", "draw 7", "draw 8"}));
    EXPECT_EQ(node->m_Flags, NODEFLAG_RENDER);

    engine.hits = {7};
    SInputRecord input{};
    engine.PickDrawList(list, input);
    EXPECT_EQ(input.m_HitElement, element);
    EXPECT_EQ(input.m_HitFound, 1);

    TestRenderEngine refusing;
    refusing.pickAllowed = false;
    refusing.hits = {5};
    SInputRecord none{};
    refusing.PickDrawList(list, none);
    EXPECT_EQ(none.m_HitElement, nullptr);
}
