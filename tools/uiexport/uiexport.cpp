// uiexport: builds the game's binary UI presentation files from their readable sources.
//   uiexport presentation <source.bgt> <out.bgf> [--big-endian]
//   uiexport dump <file.bgf>
//   uiexport scenegraph <source.sgt> <out.bsg> [--big-endian]
//   uiexport dumpscenegraph <file.bsg>
//   uiexport gameplan <source.gpt> <out.bgp> [--big-endian]
//   uiexport dumpgameplan <file.bgp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "gameplansource.h"
#include "presentationsource.h"
#include "scenegraphsource.h"

namespace {
bool ReadAll(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

int WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "[UIExport] cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: uiexport presentation <source> <out.bgf> [--big-endian] | uiexport dump <file.bgf> | uiexport scenegraph <source> <out.bsg> [--big-endian] | uiexport dumpscenegraph <file.bsg> | uiexport gameplan <source> <out.bgp> [--big-endian] | uiexport dumpgameplan <file.bgp>\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string input;
    if (!ReadAll(argv[2], input)) {
        std::fprintf(stderr, "[UIExport] cannot read %s\n", argv[2]);
        return 1;
    }
    if (std::strcmp(argv[1], "dump") == 0) {
        std::string text, error;
        if (!UIExport::DumpPresentation(std::vector<uint8_t>(input.begin(), input.end()), text, error)) {
            std::fprintf(stderr, "[UIExport] %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "dumpscenegraph") == 0) {
        std::string text, error;
        if (!UIExport::DumpSceneGraph(std::vector<uint8_t>(input.begin(), input.end()), text, error)) {
            std::fprintf(stderr, "[UIExport] %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "dumpgameplan") == 0) {
        std::string text, error;
        if (!UIExport::DumpGameplan(std::vector<uint8_t>(input.begin(), input.end()), text, error)) {
            std::fprintf(stderr, "[UIExport] %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    const bool big = argc > 4 && std::strcmp(argv[4], "--big-endian") == 0;
    if (std::strcmp(argv[1], "scenegraph") == 0 && argc >= 4) {
        UIExport::SceneGraph sceneGraph;
        std::string error;
        if (!UIExport::ParseSceneGraph(input, sceneGraph, error)) {
            std::fprintf(stderr, "[UIExport] %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return WriteFile(argv[3], UIExport::WriteSceneGraph(sceneGraph, big));
    }
    if (std::strcmp(argv[1], "gameplan") == 0 && argc >= 4) {
        UIExport::Gameplan gameplan;
        std::string error;
        if (!UIExport::ParseGameplan(input, gameplan, error)) {
            std::fprintf(stderr, "[UIExport] %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return WriteFile(argv[3], UIExport::WriteGameplan(gameplan, big));
    }
    if (std::strcmp(argv[1], "presentation") != 0 || argc < 4) return Usage();
    UIExport::Presentation presentation;
    std::string error;
    if (!UIExport::ParsePresentation(input, presentation, error)) {
        std::fprintf(stderr, "[UIExport] %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return WriteFile(argv[3], UIExport::WritePresentation(presentation, big));
}
