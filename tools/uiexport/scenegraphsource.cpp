// Reads and writes the readable source of scene-graph files and writes the file itself.
#include "scenegraphsource.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "uiruntime/Framework/assetmanager.h"
#include "uiruntime/Framework/bsgdeserializer.h"
#include "uiruntime/Kernel/akassert.h"

namespace UIExport {

namespace {
bool ParseUnsigned(const std::string& text, uint32_t limit, uint32_t& value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || text[0] == '-' || *end || errno || parsed > limit) return false;
    value = uint32_t(parsed);
    return true;
}

bool ParseFloats(const std::string& text, float* values, size_t count) {
    std::stringstream in(text);
    std::string part;
    size_t n = 0;
    while (std::getline(in, part, ',')) {
        if (n == count) return false;
        char* end = nullptr;
        values[n++] = std::strtof(part.c_str(), &end);
        if (part.empty() || *end) return false;
    }
    return n == count;
}

bool ParseByte(const std::string& text, uint8_t& value) {
    uint32_t parsed = 0;
    if (!ParseUnsigned(text, 255, parsed)) return false;
    value = uint8_t(parsed);
    return true;
}

struct Writer {
    std::vector<uint8_t> bytes;
    bool big = false;
    void Raw(const void* data, size_t size, bool swap) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) bytes.push_back(swap && big ? p[size - 1 - i] : p[i]);
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2, true); }
    void U32(uint32_t v) { Raw(&v, 4, true); }
    void F32(float v) { Raw(&v, 4, true); }
    void Triple(const float* v) { for (int i = 0; i < 3; ++i) F32(v[i]); }
};

std::string Floats(const float* values, size_t count) {
    std::string out;
    char buffer[32];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%.9g", i ? "," : "", double(values[i]));
        out += buffer;
    }
    return out;
}

// The runtime reader's messages, kept for the dump's error.
std::string* g_LogTarget = nullptr;
void CaptureLog(int32_t level, const char* text) {
    if (g_LogTarget && level >= Praxa::LOGLEVEL_ERROR) *g_LogTarget += text;
}
}  // namespace

bool ParseSceneGraph(const std::string& text, SceneGraph& out, std::string& error) {
    out = SceneGraph{};
    std::map<std::string, int32_t> names;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    bool header = false;
    while (std::getline(lines, raw)) {
        ++number;
        if (const size_t comment = raw.find("//"); comment != std::string::npos) raw.resize(comment);
        std::istringstream words(raw);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) tokens.push_back(word);
        if (tokens.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (!header) {
            if (tokens.size() != 1 || tokens[0] != "scenegraph") return fail("expected 'scenegraph'");
            header = true;
            continue;
        }
        if (tokens[0] == "node") {
            if (tokens.size() < 2) return fail("node without a name");
            SceneGraph::Node node;
            node.name = tokens[1];
            if (names.count(node.name)) return fail("duplicate node " + node.name);
            for (size_t t = 2; t < tokens.size(); ++t) {
                const std::string& token = tokens[t];
                const size_t equals = token.find('=');
                const std::string key = token.substr(0, equals);
                const std::string value = equals == std::string::npos ? "" : token.substr(equals + 1);
                bool ok = true;
                if (key == "parent") {
                    const auto found = names.find(value);
                    ok = found != names.end();
                    if (ok) node.parent = found->second;
                } else if (key == "assoc") {
                    ok = ParseUnsigned(value, UINT32_MAX, node.association);
                } else if (key == "type") {
                    ok = ParseByte(value, node.type);
                } else if (key == "pos") {
                    ok = ParseFloats(value, node.position, 3);
                } else if (key == "rot") {
                    ok = ParseFloats(value, node.rotation, 3);
                } else if (key == "scale") {
                    ok = ParseFloats(value, node.scale, 3);
                } else if (key == "pivot") {
                    ok = ParseFloats(value, node.pivot, 3);
                } else if (key == "bounds") {
                    ok = ParseFloats(value, node.bounds, 6);
                } else if (key == "opacity") {
                    ok = ParseFloats(value, &node.opacity, 1);
                } else if (key == "layer") {
                    ok = ParseByte(value, node.layer);
                } else if (key == "order") {
                    ok = ParseByte(value, node.rotationOrder);
                } else if (key == "value") {
                    ok = ParseUnsigned(value, UINT32_MAX, node.value);
                } else if (token == "orient") {
                    node.orientation = 1;
                } else if (token == "render") {
                    node.render = 1;
                } else {
                    return fail("unknown node field " + token);
                }
                if (!ok) return fail("bad value in " + token);
            }
            names[node.name] = int32_t(out.nodes.size());
            out.nodes.push_back(node);
        } else if (tokens[0] == "asset") {
            SceneGraph::Asset asset;
            if (tokens.size() != 3 || tokens[1].rfind("assoc=", 0) != 0 || tokens[2].rfind("type=", 0) != 0 ||
                !ParseUnsigned(tokens[1].substr(6), UINT32_MAX, asset.association) ||
                !ParseByte(tokens[2].substr(5), asset.type))
                return fail("expected 'asset assoc=N type=N'");
            out.assets.push_back(asset);
        } else {
            return fail("unknown line " + tokens[0]);
        }
    }
    if (!header) {
        error = "line " + std::to_string(number) + ": expected 'scenegraph'";
        return false;
    }
    return true;
}

std::vector<uint8_t> WriteSceneGraph(const SceneGraph& sceneGraph, bool bigEndian) {
    using Praxa::CBSGDeserializer;
    Writer w;
    w.big = bigEndian;
    w.U8(bigEndian ? 1 : 0);
    w.U8(0);
    w.U16(0);
    w.U32(CBSGDeserializer::HEADER_SIZE);
    w.Raw("VESKBSG\0", 8, false);
    w.U32(CBSGDeserializer::VERSION);
    w.U32(0);
    w.Raw("\0\0\0\0\0\0\0\0", 8, false);
    w.U32(CBSGDeserializer::MEMORY_SIZE);
    w.U32(uint32_t(sceneGraph.nodes.size()));
    w.U32(uint32_t(sceneGraph.assets.size()));
    w.U32(uint32_t(sceneGraph.nodes.size() * CBSGDeserializer::NODE_BYTES));
    for (const auto& n : sceneGraph.nodes) {
        w.U32(uint32_t(n.parent));
        w.U32(n.association);
        w.U8(n.type);
        w.U8(0);
        w.U8(0);
        w.U8(0);
        w.Triple(n.position);
        w.Triple(n.rotation);
        w.Triple(n.scale);
        w.Triple(n.pivot);
        w.Triple(n.bounds);
        w.Triple(n.bounds + 3);
        w.F32(n.opacity);
        w.U8(n.layer);
        w.U8(n.rotationOrder);
        w.U8(n.orientation);
        w.U32(n.value);
        w.U8(n.render);
    }
    w.U32(uint32_t(sceneGraph.assets.size() * CBSGDeserializer::ASSET_BYTES));
    for (const auto& a : sceneGraph.assets) {
        w.U32(a.association);
        w.U8(a.type);
    }
    return std::move(w.bytes);
}

bool DumpSceneGraph(const std::vector<uint8_t>& bytes, std::string& text, std::string& error) {
    Praxa::CAssetManager assets;
    Praxa::CBSGDeserializer reader;
    Praxa::SNode* root = nullptr;
    const Praxa::TLogHook previous = Praxa::GetLogHook();
    g_LogTarget = &error;
    Praxa::SetLogHook(CaptureLog);
    const bool ok = reader.ImportBytes(bytes.data(), bytes.size(), assets, root);
    Praxa::SetLogHook(previous);
    g_LogTarget = nullptr;
    if (!ok) {
        if (error.empty()) error = "not a scene-graph file";
        return false;
    }
    std::map<const Praxa::SNode*, uint32_t> index;
    std::ostringstream out;
    out << "scenegraph\n";
    for (uint32_t n = 0; n < assets.GetNodeCount(); ++n) {
        const Praxa::SNode& node = *assets.GetNode(n);
        index[&node] = n;
        const float pos[3] = {node.m_Position.x, node.m_Position.y, node.m_Position.z};
        const float rot[3] = {node.m_Rotation.x, node.m_Rotation.y, node.m_Rotation.z};
        const float scale[3] = {node.m_Scale.x, node.m_Scale.y, node.m_Scale.z};
        const float pivot[3] = {node.m_Pivot.x, node.m_Pivot.y, node.m_Pivot.z};
        const float bounds[6] = {node.m_BoundsMin.x, node.m_BoundsMin.y, node.m_BoundsMin.z,
                                 node.m_BoundsMax.x, node.m_BoundsMax.y, node.m_BoundsMax.z};
        out << "node n" << n;
        if (node.m_Parent) out << " parent=n" << index[node.m_Parent];
        out << " assoc=" << node.m_Asset.m_Association << " type=" << unsigned(node.m_Asset.m_Type)
            << " pos=" << Floats(pos, 3) << " rot=" << Floats(rot, 3) << " scale=" << Floats(scale, 3)
            << " pivot=" << Floats(pivot, 3) << " bounds=" << Floats(bounds, 6)
            << " opacity=" << Floats(&node.m_LocalOpacity, 1) << " layer=" << unsigned(node.m_Layer)
            << " order=" << unsigned(node.m_RotationOrder) << " value=" << node.m_Value;
        if (node.m_Orientation) out << " orient";
        if (node.m_Flags & Praxa::NODEFLAG_RENDER) out << " render";
        out << "\n";
    }
    for (uint32_t a = 0; a < assets.GetAssetCount(); ++a) {
        const Praxa::SAsset& asset = *assets.GetAsset(a);
        out << "asset assoc=" << asset.m_Association << " type=" << unsigned(asset.m_Type) << "\n";
    }
    text = out.str();
    return true;
}

}  // namespace UIExport
