// The savegame key table for tests and benchmarks, and a text form of saved trees to compare.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "zynlib/savegamexml.h"

namespace SaveTestTable {

using ZynLib::LookupKeySource;
using ZynLib::XMLNode;

// The savegame key table as the registration tables will build it: the names this code
// uses at ids of our own, the rest filled with placeholder names.
struct SaveRows {
    SaveRows() {
        const char* used[] = {
            "info", "save", "name", "date", "online", "wasonline", "venture", "game", "id", "version",
            "build", "modified", "time", "code", "original", "originalbuild", "start", "seed", "guid", "player",
            "location", "money", "patches", "patch", "history", "extension", "personal", "versions", "universe",
            "economylog", "stats", "stat", "value", "log", "messages", "tickercache", "script", "md", "missions",
            "aidirector", "operations", "fleetmanager", "ventures", "notifications", "ui", "entry",
            "component", "text", "category", "highpriority", "title", "source", "sourceobject", "interact",
            "autodelete", "x", "y", "z", "yaw", "pitch", "roll", "entity", "faction", "bonus", "cutscene", "param",
            "highlighted", "read", "removed", "entries", "type", "condensed", "object",
        };
        std::map<int32_t, std::string> known;
        int32_t id = 1;
        for (const char* name : used)
            known[id++] = name;
        known[U::SaveKey::Signature] = "signature";
        known[U::SaveKey::Savegame] = "savegame";
        names.resize(U::SaveXMLCount + 1);
        for (int32_t row = 0; row <= int32_t(U::SaveXMLCount); ++row) {
            const auto found = known.find(row);
            names[size_t(row)] = found != known.end()                                       ? found->second
                                 : (row == 0 || row == int32_t(U::SaveXMLCount)) ? std::string()
                                                                                 : "key" + std::to_string(row);
            rows[row] = {names[size_t(row)].c_str(), row};
        }
    }
    std::vector<std::string> names;
    LookupKeySource rows[U::SaveXMLCount + 1];
};

inline const U::SaveXMLTable& SaveTable() {
    static const SaveRows rows;
    static const U::SaveXMLTable table("SaveXML", 0, "", rows.rows);
    return table;
}

inline int32_t Key(const char* name) { return SaveTable().FindId(name); }

inline std::string Dump(const XMLNode& node) {
    std::string out = SaveTable().Format(node.key);
    for (const ZynLib::XMLAttribute& a : node.attributes)
        out += std::string(" ") + SaveTable().Format(a.key) + "=" + a.value;
    if (node.text)
        out += "{" + *node.text + "}";
    if (!node.children.empty()) {
        out += "[";
        for (const XMLNode::Ptr& child : node.children)
            out += Dump(*child) + ";";
        out += "]";
    }
    return out;
}

}  // namespace SaveTestTable
