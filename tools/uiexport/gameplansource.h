// tools/uiexport/gameplansource.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace UIExport {

// A gameplan file as its readable source describes it, in file order:
//   asset <type> <name> <path>
//   state <name>
//     enter <command> [<asset>]
//     on <event> goto <state>
//       <command> [<asset>]        (the transition's expressions, indented under it)
//     exit <command> [<asset>]
struct Gameplan {
    struct Asset {
        std::string type, name, path;
    };
    struct Expression {
        std::string command, asset;
    };
    struct Transition {
        std::string target, event;
        std::vector<Expression> expressions;
    };
    struct State {
        std::string name;
        std::vector<Expression> enter, exit;
        std::vector<Transition> transitions;
    };
    std::vector<Asset> assets;
    std::vector<State> states;
};

// Parses the readable source; on failure error holds "line N: what". Commands must be the
// runtime's keywords.
bool ParseGameplan(const std::string& text, Gameplan& out, std::string& error);
std::vector<uint8_t> WriteGameplan(const Gameplan& gameplan, bool bigEndian);
// The readable source of a gameplan file; false when the file is cut off or malformed.
bool DumpGameplan(const std::vector<uint8_t>& bytes, std::string& text, std::string& error);

}  // namespace UIExport
