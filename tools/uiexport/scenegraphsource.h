// tools/uiexport/scenegraphsource.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace UIExport {

// A scene-graph file as its readable source describes it, in file order.
struct SceneGraph {
    struct Node {
        std::string name;  // source only: children name their parent by it
        int32_t parent = -1;
        uint32_t association = 0;
        uint8_t type = 2;
        float position[3] = {0, 0, 0};
        float rotation[3] = {0, 0, 0};
        float scale[3] = {1, 1, 1};
        float pivot[3] = {0, 0, 0};
        float bounds[6] = {0, 0, 0, 0, 0, 0};
        float opacity = 1;
        uint8_t layer = 0, rotationOrder = 0, orientation = 0, render = 0;
        uint32_t value = 0;
    };
    struct Asset {
        uint32_t association = 0;
        uint8_t type = 0;
    };
    std::vector<Node> nodes;
    std::vector<Asset> assets;
};

// Parses the readable source; on failure error holds "line N: what".
bool ParseSceneGraph(const std::string& text, SceneGraph& out, std::string& error);
std::vector<uint8_t> WriteSceneGraph(const SceneGraph& sceneGraph, bool bigEndian);
// The readable source of a scene-graph file, through the runtime's own reader.
bool DumpSceneGraph(const std::vector<uint8_t>& bytes, std::string& text, std::string& error);

}  // namespace UIExport
