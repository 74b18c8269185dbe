// A typed XML tree in one line, for comparing trees in tests:
// name attr=value ...{text}[child;child;], with "?" for a node without a name.
#pragma once
#include <string>

#include "zynlib/xml/xmlnode.h"

namespace TestXML {

template <class Table>
std::string Dump(const ZynLib::XMLNode& node, const Table& table) {
    std::string out = node.key ? table.Format(node.key) : "?";
    for (const ZynLib::XMLAttribute& a : node.attributes)
        out += std::string(" ") + table.Format(a.key) + "=" + a.value;
    if (node.text)
        out += "{" + *node.text + "}";
    if (!node.children.empty()) {
        out += "[";
        for (const ZynLib::XMLNode::Ptr& child : node.children)
            out += Dump(*child, table) + ";";
        out += "]";
    }
    return out;
}

}  // namespace TestXML
