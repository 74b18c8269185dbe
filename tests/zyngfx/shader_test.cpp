// Shader assets: the description document, the stage text, compiling the bundled shaders
// and the bounded waits for shaders and pipelines that never come.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "xmlgamefolder.h"
#include "logcapture.h"
#include "zyngfx/be/commandbuffer.h"
#include "zyngfx/be/objectconstants.h"
#include "zyngfx/be/shader.h"
#include "zyngfx/be/vertexdeclarations.h"
#include "zyngfx/shaderd3d.h"

namespace {

using ZynGfx::ShaderD3D;
using ZynGfx::ShaderFlags;

bool ReadDescription(ShaderD3D& shader, const std::string& text) { return shader.BE_Init(text.data(), text.size()); }

// A game folder with the XML manager and a copy of the content's shader folder; the shader
// tools run meanwhile.
class ShaderFiles : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(VESK_CONTENT_DIR "/shadergl", folder_.tree.game + "shadergl",
                              std::filesystem::copy_options::recursive);
        ZynGfx::StartShaderTools();
    }
    void TearDown() override { ZynGfx::StopShaderTools(); }
    TestFiles::XMLGameFolder folder_;
};
class ShaderD3DDescription : public ShaderFiles {};
class BundledShaders : public ShaderFiles {};

TEST_F(ShaderD3DDescription, SetsStagesFlagsAndTheDeferredProperty) {
    TestLog::Capture log;
    ShaderD3D shader("shadergl\\ogl\\sample");
    ASSERT_TRUE(ReadDescription(shader, R"(<root>
        <shader type="vertex" name="a.vert"/>
        <shader type="fragment" name="first.frag"/>
        <shader type="fragment" name="sub/b.frag"/>
        <shader type="Geometry" name="g.geom"/>
        <property name="SHADERFLAG_DONT_DECODE_SRGB"/>
        <property name="SHADERFLAG_DEFERRED"/>
        <property name="SUPPORTS_CT"/>
        <depends name="diffuse_map" value="uv2"/>
        <depends name="normal_map" value="ZERO"/>
        <override/>
        <properties><bool name="deferred" value="No"/></properties>
        <properties><float name="x" value="0.5"/><bool name="deferred" value="YES"/></properties>
    </root>)"));
    EXPECT_EQ(shader.GetStageSource(0), "a.vert");
    EXPECT_EQ(shader.GetStageSource(1), "sub/b.frag");   // a later stage element wins
    EXPECT_EQ(shader.GetStageSource(2), "");
    EXPECT_TRUE(log.Heard("ShaderD3D::XML_Shader(shadergl\\ogl\\sample): XML error: Unknown shader type Geometry"));
    EXPECT_TRUE(shader.HasFlag(ShaderFlags::SHADERFLAG_DONT_DECODE_SRGB));
    // "deferred" comes from the last properties element, whatever a property element said.
    EXPECT_TRUE(shader.HasFlag(ShaderFlags::SHADERFLAG_DEFERRED));

    ShaderD3D plain("plain");
    ASSERT_TRUE(ReadDescription(plain, R"(<root><property name="SHADERFLAG_DEFERRED"/></root>)"));
    EXPECT_FALSE(plain.HasFlag(ShaderFlags::SHADERFLAG_DEFERRED));   // no properties: never deferred
}

TEST_F(ShaderD3DDescription, BrokenOnesFailWithTheirLines) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"<shaders/>", "ShaderD3D::BE_Init(broken): XML error: wrong root"},
        {"<root><comment/></root>", "ShaderD3D::BE_Init(broken): XML error: unknown node"},
        {"<root><shader type=", "ShaderD3D::BE_Init(broken): XML error: "},
    };
    for (const Case& c : cases) {
        TestLog::Capture log;
        ShaderD3D shader("broken");
        EXPECT_FALSE(ReadDescription(shader, c.text)) << c.text;
        EXPECT_TRUE(log.Heard(c.line)) << c.text;
        EXPECT_FALSE(shader.IsCompiled());
    }
}

TEST(ShaderD3D, LoadNamesGetTheShaderFolderUnlessTheyHaveOne) {
    EXPECT_EQ(ShaderD3D::MakeLoadName("copy_gamma"), "shadergl\\ogl\\copy_gamma");
    EXPECT_EQ(ShaderD3D::MakeLoadName("copy_gamma#ct"), "shadergl\\ogl\\copy_gamma#ct");
    EXPECT_EQ(ShaderD3D::MakeLoadName("mods/mine"), "mods/mine");
}

TEST(ShaderStage, ContinuedLinesAreJoinedForBothLineEnds) {
    std::string text = "#define A 1 \\\n + 2\r\n#define B \\\r\n3\nend\\";
    ZynGfx::JoinContinuedLines(text);
    EXPECT_EQ(text, "#define A 1  + 2\r\n#define B 3\nend\\");
}

TEST_F(BundledShaders, StageTextLeadsWithThePrologueAndCountsLinesFromTheFile) {
    std::string text;
    ASSERT_TRUE(ZynGfx::BE_AssembleStage("shadergl\\ogl\\copy_gamma", "copy_gamma.frag", "#define HEAD 1\n", text));
    EXPECT_EQ(text.rfind("\n#version 450\n//program shadergl\\ogl\\copy_gamma\n//shader:copy_gamma.frag\n", 0), 0u);
    const size_t head = text.find("#define HEAD 1\n");
    const size_t line = text.find("\n#line 1\n");
    ASSERT_NE(head, std::string::npos);
    ASSERT_NE(line, std::string::npos);
    EXPECT_LT(head, line);
    EXPECT_NE(text.find("#define SAMPLER_RT_CLAMP_LINEAR 9\n"), std::string::npos);
    EXPECT_NE(text.find("#define SHADERFLAG_DONT_DECODE_SRGB (1 << 3)\n"), std::string::npos);
    EXPECT_NE(text.find("#define PLS_COPY_GAMMA_INPUT 1\n"), std::string::npos);
    EXPECT_NE(text.find("void main()", line), std::string::npos);

    EXPECT_FALSE(ZynGfx::BE_AssembleStage("x", "missing.frag", "", text));
    EXPECT_EQ(text.find("void main()"), std::string::npos);
}

TEST_F(BundledShaders, EveryBundledShaderCompilesToOneModuleForItsStages) {
    for (const char* name : {"copy_gamma", "tag", "visual_transition", "passthrough"}) {
        std::string description;
        ASSERT_TRUE(ZynGfx::ReadShaderFile(std::string("shadergl/ogl/") + name + ".xml", description)) << name;
        ShaderD3D shader(ShaderD3D::MakeLoadName(name));
        ASSERT_TRUE(ReadDescription(shader, description)) << name;
        EXPECT_FALSE(shader.GetStageSource(0).empty()) << name;
        EXPECT_FALSE(shader.GetStageSource(1).empty()) << name;
        ASSERT_TRUE(shader.BE_Build()) << name;
        EXPECT_TRUE(shader.IsCompiled()) << name;
        EXPECT_EQ(shader.GetErrorBits(), 0u) << name;
        // Every vertex input is declared for the base compile; only those read are kept.
        EXPECT_EQ(shader.GetVertexInputMask(), std::string(name) == "passthrough" ? 1u : 0u) << name;
    }
}

TEST(ShaderStage, VertexStageHeadDeclaresTheVariantsInputs) {
    EXPECT_EQ(ZynGfx::BE_MakeStageHead("shadergl\\ogl\\x", 0, 1),
              "\nlayout(location = VERTEXLOCATION_POSITION)\t\tin vec3 SPECIAL_VERTEXLOCATION_POSITION;\n"
              "#define IN_VERTEXLOCATION_POSITION\tSPECIAL_VERTEXLOCATION_POSITION\n\n");
    EXPECT_EQ(ZynGfx::BE_MakeStageHead("shadergl\\ogl\\x", 1, ~uint64_t(0)), "");
    const uint64_t instance5 = uint64_t(1) << int(ZynGfx::VertexLocation::VERTEXLOCATION_INSTANCE5);
    EXPECT_NE(ZynGfx::BE_MakeStageHead("shadergl\\ogl\\volume_dist", 0, instance5).find("in uvec4"),
              std::string::npos);
    EXPECT_NE(ZynGfx::BE_MakeStageHead("shadergl\\ogl\\volume_dist#x", 0, instance5).find("in vec4"),
              std::string::npos);
    // Bits past the last location are ignored.
    EXPECT_EQ(ZynGfx::BE_MakeStageHead("x", 0, uint64_t(1) << 40), "\n\n");
}

TEST(VertexDeclarations, DefaultLayoutsStridesAndInputSlots) {
    using ZynGfx::VertexType;
    ZynGfx::VertexDeclarations& table = ZynGfx::VertexDeclarations::Get();
    EXPECT_EQ(table.GetCount(), 27u);
    const ZynGfx::VertexDeclarationEntry& full = table.EntryOfType(VertexType::VERTEXTYPE_FULL_UV);
    EXPECT_EQ(full.Strides[0], 48u);   // the four texture coordinates share offset 40
    EXPECT_EQ(full.SlotMask, 0b111011011u);   // position, uv0, normal, tangent, uv1-uv3
    const ZynGfx::VertexDeclarationEntry& spot = table.EntryOfType(VertexType::VERTEXTYPE_SPOTLIGHT_INST);
    EXPECT_EQ(spot.Strides[0], 8u);
    EXPECT_EQ(spot.Strides[1], 96u);
    EXPECT_TRUE(spot.PerInstance[1]);
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    spot.MakeInputState(1, bindings, attributes);   // only the position is read
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].format, VK_FORMAT_R16G16B16A16_SFLOAT);
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].inputRate, VK_VERTEX_INPUT_RATE_VERTEX);
    EXPECT_EQ(table.EntryOfType(VertexType::VERTEXTYPE_EMPTY).SlotMask, 0u);
}

TEST(VertexDeclarations, UnknownTypeNamesAreLoggedNotFatal) {
    TestLog::Capture log;
    using ZynGfx::VertexType;
    EXPECT_EQ(ZynGfx::VertexDeclarations::GetVertexTypeByName("VERTEXTYPE_DEFAULT_UV1"), VertexType::VERTEXTYPE_DEFAULT_UV1);
    for (const char* bad : {"vertextype_default_uv1", "VERTEXTYPE_ENUMSIZE", ""})
        EXPECT_EQ(ZynGfx::VertexDeclarations::GetVertexTypeByName(bad), VertexType::VERTEXTYPE_ENUMSIZE) << bad;
    EXPECT_TRUE(log.Heard("[VertexDeclarations::GetVertexTypeByName] cant determine vertextype from given name!"));
}

TEST(VertexDeclarationsDeathTest, HandlesOutsideTheTableAreFatal) {
    for (const int32_t handle : {-1, 27})
        EXPECT_EXIT(
            {
                TestLog::EchoLogToStderr();
                (void)ZynGfx::VertexDeclarations::Get().GetVertexDeclarationEntry(handle);
            },
            testing::ExitedWithCode(1054 & 0xFF), "invalid handle or out of bounds")
            << handle;
}

// A pipeline that never comes: the waiting draw gives up after the limit with one line,
// records nothing, and the frame goes on.
TEST(CommandBuffer, WaitsForShadersAndPipelinesAreBounded) {
    const uint32_t limit = ZynGfx::CommandBuffer::GetPipelineWaitLimit();
    ZynGfx::CommandBuffer::SetPipelineWaitLimit(30);
    TestLog::Capture log;
    ShaderD3D neverBuilt("shadergl\\ogl\\never");
    ZynGfx::CommandBuffer cb;
    cb.SelectShader(&neverBuilt);
    EXPECT_EQ(neverBuilt.GetRefCount(), 1);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(cb.IsShaderReady(true));
    EXPECT_FALSE(cb.DrawQuad(0, 0, 4, true));
    EXPECT_FALSE(cb.RequestPipeline(5, 0, 0, 0, true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(log.Heard("CommandBuffer::IsShaderReady(): shader 'shadergl\\ogl\\never' not compiled after 30 ms"));
    EXPECT_TRUE(log.Heard("CommandBuffer::DrawQuad(): no pipeline of shader 'shadergl\\ogl\\never' after 30 ms, "
                          "draw skipped"));
    EXPECT_EQ(cb.GetRecordedCommands(), 0u);
    // Without waiting nothing is logged: the draw is simply skipped this frame.
    const size_t lines = log.Messages().size();
    EXPECT_FALSE(cb.DrawQuad(0, 0, 4, false));
    EXPECT_EQ(log.Messages().size(), lines);

    cb.SelectShader(nullptr);
    EXPECT_EQ(neverBuilt.GetRefCount(), 0);
    ZynGfx::CommandBuffer::SetPipelineWaitLimit(limit);
}

// The per-draw block of a draw that passes its own clip transform: flipped for the clip
// space, no motion, and without a mesh every flag word but the last set.
TEST(ObjectConstants, ClipTransformBlockIsFlippedWithTheNoMeshFlags) {
    const ZynGfx::Matrix4 identity;
    ZynGfx::Matrix4 zero;
    for (auto& row : zero.m)
        for (float& v : row)
            v = 0.0f;
    const auto block = ZynGfx::ObjectConstants::FromTransforms(zero, identity, nullptr,
                                                               ZynGfx::ObjectConstants::kNoMeshFlags, 0.5f);
    const float row0[4] = {1.0f, -0.0f, 0.0f, 0.0f};
    const float row1[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(block.Clip.m[0][i], row0[i]);
        EXPECT_EQ(block.Clip.m[1][i], row1[i]);
        EXPECT_EQ(block.MeshFlags[i], 1);
    }
    EXPECT_TRUE(std::signbit(block.Clip.m[0][1]));
    EXPECT_EQ(block.MeshFlag20, 0);
    EXPECT_EQ(block.PreviousClip, block.Clip);
    EXPECT_EQ(block.World, zero);
    EXPECT_EQ(block.Scalar, 0.5f);
    EXPECT_EQ(block.Cascades[4], zero);
    const float vector[4] = {1, 2, 3, 4};
    const auto flagged = ZynGfx::ObjectConstants::FromTransforms(identity, identity, vector, 0x20 | 0x04, 0.0f);
    EXPECT_EQ(flagged.Vector[3], 4.0f);
    EXPECT_EQ(flagged.MeshFlags[0], 0);
    EXPECT_EQ(flagged.MeshFlags[1], 1);
    EXPECT_EQ(flagged.MeshFlag20, 1);
}

}  // namespace
