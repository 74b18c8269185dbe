// Fuzzes the component macro and template readers and the creation of component trees from
// macros. The input is up to three files split at zero bytes (which XML text cannot hold):
// a macro file that the index names for every macro, a second macro file for the macros
// whose names start with "b_" (so that lookups cross files), and the component template
// file for every template; a missing part is an empty file. Every macro an element of the
// two macro files names is looked up through the index, and each one found is created as a
// tree, checked and shut down: no component of it may stay alive afterwards.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzgamefolder.h"
#include "universe/component.h"
#include "universe/macro.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"

namespace {

using U::ComponentKey::Macro;
using U::ComponentKey::Name;
using U::ComponentKey::Ref;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The names of the file's macro elements and of the macros they derive from.
void CollectNames(std::string_view text, std::vector<std::string>& names) {
    U::ComponentXMLDoc doc;
    if (text.empty() || !doc.LoadFromMemory(text.data(), int32_t(text.size())) || !doc.GetRoot())
        return;
    for (const U::ComponentXMLNode& element : doc.GetRoot()->FindChildren(Macro))
        for (const int32_t key : {Name, Ref})
            if (std::string name = U::ReadComponentLower(element, key); !name.empty())
                names.push_back(std::move(name));
}

// Connections sorted by name hash, one per name, none nameless, each found by its hash.
void CheckTemplate(const U::TemplateComponent& component) {
    const std::vector<U::TemplateConnection>& connections = component.GetConnections();
    for (size_t i = 0; i < connections.size(); ++i) {
        Check(!connections[i].GetName().empty());
        Check(i == 0 || connections[i - 1].GetNameHash() < connections[i].GetNameHash());
        Check(component.FindConnection(connections[i].GetNameHash()) == &connections[i]);
    }
}

void CheckMacro(const U::Macro& macro) {
    Check(macro.GetTemplate() != nullptr);
    CheckTemplate(*macro.GetTemplate());
    for (const std::vector<U::MacroConnection>* records : {&macro.GetMacroConnections(), &macro.GetOtherConnections()})
        Check(std::is_sorted(records->begin(), records->end(),
                             [](const U::MacroConnection& a, const U::MacroConnection& b) {
                                 return a.GetNameHash() < b.GetNameHash();
                             }));
    for (const U::MacroConnection& connection : macro.GetMacroConnections()) {
        Check(connection.GetOwner() == &macro);
        Check(connection.GetMacro() != nullptr);
        Check(macro.FindOwnConnection(connection.GetNameHash()) == &connection);
    }
    for (const U::Macro* child : macro.GetChildMacros())
        Check(child != nullptr);
}

// Walks the tree, checking every link, and collects the IDs of its components.
void CheckTree(const U::Component& component, std::vector<uint64_t>& ids) {
    ids.push_back(component.GetID());
    Check(U::FindComponentByID(component.GetID()) == &component);
    Check(component.IsCreated());
    for (const ZynLib::CountedPtr<U::Component>& child : component.GetChildren()) {
        Check(child->GetParent() == &component);
        Check(child->GetMacroConnection() != nullptr);
        Check(child->GetMacroConnection()->GetOwner() == component.GetMacro());
        Check(child->GetParentConnection() == child->GetMacroConnection()->GetTemplateConnection());
        Check(child->GetOwnConnection() != nullptr);
        CheckTree(*child, ids);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGame::KeepPathsFromStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        const FuzzGame::Folder& folder = FuzzGame::Folder::Get();
        folder.Write("index/fuzzmacros.xml", R"(<index>
            <entry name="*" value="fuzz/macros"/>
            <entry name="b_*" value="fuzz/othermacros"/>
        </index>)");
        folder.Write("index/fuzzcomponents.xml", R"(<index><entry name="*" value="fuzz/templates"/></index>)");
        return true;
    }();
    (void)ready;
    if (size > 1 << 20)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    size_t start = 0;
    for (size_t i = 0; i < 3 && start <= input.size(); ++i) {
        const size_t end = i < 2 ? std::min(input.find('\0', start), input.size()) : input.size();
        parts[i] = input.substr(start, end - start);
        start = end + 1;
    }
    const FuzzGame::Folder& folder = FuzzGame::Folder::Get();
    folder.Write("fuzz/macros.xml", parts[0]);
    folder.Write("fuzz/othermacros.xml", parts[1]);
    folder.Write("fuzz/templates.xml", parts[2]);

    U::TemplateDB* templates = U::TemplateDB::Create();
    U::MacroDB* macros = U::MacroDB::Create();
    Check(templates->ImportIndex("index/fuzzcomponents") && macros->ImportIndex("index/fuzzmacros"));

    std::vector<std::string> names;
    CollectNames(parts[0], names);
    CollectNames(parts[1], names);
    std::vector<const U::Macro*> found;
    for (const std::string& name : names)
        if (const U::Macro* macro = U::Macro::Find(*macros, name))
            found.push_back(macro);

    std::vector<uint64_t> ids;
    for (const U::Macro* macro : found) {
        CheckMacro(*macro);
        ZynLib::CountedPtr<U::Component> root =
            U::Component::CreateFromMacro(nullptr, nullptr, nullptr, nullptr, nullptr, macro);
        Check(root && root->GetMacro() == macro && root->GetParent() == nullptr);
        CheckTree(*root, ids);
        root->Shutdown();
        root.Reset();
        // Shutdown breaks every counted link of the tree, so dropping the root frees it all.
        for (const uint64_t id : ids)
            Check(U::FindComponentByID(id) == nullptr);
        ids.clear();
    }

    U::MacroDB::Destroy();
    U::TemplateDB::Destroy();
    return 0;
}
