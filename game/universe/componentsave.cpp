// universe/componentsave.cpp
// The "component" element of saved games: a component with its children below it, written
// from the live tree and turned back into a live tree on load.
#include <cinttypes>
#include <string>

#include "tables/savexmltable.h"
#include "universe/component.h"
#include "universe/componentclass.h"
#include "universe/galaxy.h"
#include "universe/importidmap.h"
#include "universe/macro.h"
#include "universe/space.h"
#include "universe/templatecomponent.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/numbertext.h"

namespace U {

namespace {

struct ComponentSaveKeys {
    int32_t component, classKey, macro, connection, state, id, removed, connections, connected;
};

const ComponentSaveKeys& Keys() {
    static const ComponentSaveKeys keys = [] {
        const SaveXMLNameTable& table = GetSaveXMLTable();
        return ComponentSaveKeys{table.FindId("component"), table.FindId("class"),       table.FindId("macro"),
                                 table.FindId("connection"), table.FindId("state"),      table.FindId("id"),
                                 table.FindId("removed"),    table.FindId("connections"), table.FindId("connected")};
    }();
    return keys;
}

uint64_t NameHash(std::string_view name) { return ZynLib::FNV1Hash32(name); }

// "wreck", "construction" or a number; anything unknown reads as operational.
ComponentState ReadState(const SaveXMLNode& element) {
    const char* text = element.FindAttributeValue(Keys().state, "");
    if (*text == '\0')
        return ComponentState::Operational;
    ComponentState state = GetComponentStateTable().FindValue(text);
    if (state == ComponentState::Invalid) {
        bool error = false;
        state = ComponentState(ZynLib::ParseInt32(text, 10, ';', nullptr, &error, 0));
        if (error)
            return ComponentState::Operational;
    }
    return int32_t(state) >= 0 && state < ComponentState::Invalid ? state : ComponentState::Operational;
}

// Deeper trees are no saved game but a broken or crafted file; creation recurses per level.
constexpr int kMaxCreationDepth = 256;

// One load's creation: how deep it is and whether a part of it failed the whole load.
struct SavegameCreation {
    int depth = 0;
    bool failed = false;
};
thread_local SavegameCreation* t_creation = nullptr;

// Enters a saved identifier for a new object. A missing, invalid or taken one is logged and
// false: references to the object, or to the one that has the identifier already, would
// reach the wrong component.
bool RegisterSavedID(const SaveXMLNode& element, uint64_t currentID) {
    const char* text = element.FindAttributeValue(Keys().id, "");
    const uint64_t saved = ParseBracketedHexID(text);
    if (saved == 0) {
        Debug::Error("Invalid ID found during import: %s", text);
        return false;
    }
    if (!ImportIDMap::Create()->Insert(saved, currentID)) {
        Debug::Error("Duplicate ID found during import: %s", text);
        return false;
    }
    return true;
}

// A macro connection of the name. The names come from the save: a different name whose key
// collides must not attach a child at the wrong connection.
const MacroConnection* FindOwnByName(const Macro& macro, std::string_view name) {
    const MacroConnection* found = macro.FindOwnConnection(NameHash(name));
    return found && found->GetName() == name ? found : nullptr;
}

// A connection of the component by name: its macro's connections (with or without a
// child macro), then its template's connections; the text is compared on a key hit.
const TemplateConnection* FindConnectionByName(const Component& component, std::string_view name) {
    const Macro* macro = component.GetMacro();
    const uint64_t hash = NameHash(name);
    if (const MacroConnection* own = FindOwnByName(*macro, name))
        return own->GetTemplateConnection();
    if (const MacroConnection* other = macro->FindAlternativeConnection(hash); other && other->GetName() == name)
        return other->GetTemplateConnection();
    const TemplateConnection* found = component.GetTemplate() ? component.GetTemplate()->FindConnection(hash) : nullptr;
    return found && found->GetName() == name ? found : nullptr;
}

const char* ShownName(const Component& component) {
    if (!component.GetMacro()->GetName().empty())
        return component.GetMacro()->GetName().c_str();
    return component.GetTemplate() ? component.GetTemplate()->GetName().c_str() : "";
}

// One child form of a "connections" element: creates the child and hangs it on `parent`.
void CreateSavedChild(UniverseClass* universe, Component& parent, const SaveXMLNode& connectionElement,
                      const SaveXMLNode& childElement) {
    const ComponentSaveKeys& k = Keys();
    const std::string name = connectionElement.FindAttributeValue(k.connection, "");
    const Macro* parentMacro = parent.GetMacro();

    const TemplateConnection* parentConnection = nullptr;
    const MacroConnection* macroConnection = nullptr;
    const Macro* expected = nullptr;
    if (const MacroConnection* own = FindOwnByName(*parentMacro, name)) {
        const TemplateConnection* mapped = own->GetTemplateConnection();
        // A macro connection named like its template connection is only meant when the
        // writer said so with "macro"; otherwise the child hung on the template connection.
        if (mapped && own->GetName() == mapped->GetName() && !connectionElement.FindAttribute(k.macro)) {
            parentConnection = mapped;
        } else {
            macroConnection = own;
            parentConnection = mapped;
            expected = own->GetMacro();
        }
    } else {
        parentConnection = FindConnectionByName(parent, name);
    }
    if (!parentConnection) {
        Debug::Error("Unable to match macro connection name '%s' or template connection name '%s' for object '%s' "
                     "[0x%" PRIx64 "]. Skipping connected component.",
                     connectionElement.FindAttributeValue(k.macro, ""), name.c_str(), ShownName(parent),
                     uint64_t(parent.GetID()));
        return;
    }

    ZynLib::CountedPtr<Component> child = Component::CreateFromSavegame(universe, childElement, expected);
    if (!child)
        return;
    const TemplateConnection* childConnection = nullptr;
    // The macro connection names the connection of the child it was made for; a child saved
    // with another macro finds its own by the name it saved.
    if (macroConnection && macroConnection->GetMacro() == child->GetMacro())
        childConnection = macroConnection->GetConnectedConnection();
    if (!childConnection)
        childConnection = FindConnectionByName(*child, childElement.FindAttributeValue(k.connection, ""));
    child->Connect(childConnection, parentConnection, &parent, macroConnection);
    // A child that could not be placed (logged by Connect) would be kept alive by its own
    // children's references: take its tree down.
    if (child->GetParent() != &parent)
        child->Shutdown();
}

}  // namespace

ZynLib::CountedPtr<Component> Component::CreateFromSavegame(UniverseClass* universe, const SaveXMLNode& element,
                                                            const Macro* expectedMacro) {
    if (t_creation)
        return CreateSavedComponent(universe, element, expectedMacro);
    // The outermost call: a failure anywhere below fails the whole tree.
    SavegameCreation creation;
    t_creation = &creation;
    ZynLib::CountedPtr<Component> root = CreateSavedComponent(universe, element, expectedMacro);
    t_creation = nullptr;
    if (creation.failed && root) {
        // Its children hold it: without the shutdown the tree would never be freed.
        root->Shutdown();
        root.Reset();
    }
    return root;
}

ZynLib::CountedPtr<Component> Component::CreateSavedComponent(UniverseClass* universe, const SaveXMLNode& element,
                                                              const Macro* expectedMacro) {
    SavegameCreation& creation = *t_creation;
    if (creation.failed)
        return {};
    if (element.HasFailed()) {
        Debug::Error("Component::CreateFromSavegame(): Invalid savegame. Read error in a component element.");
        creation.failed = true;
        return {};
    }
    if (creation.depth >= kMaxCreationDepth) {
        Debug::Error("Component::CreateFromSavegame(): Invalid savegame. Components nested deeper than %d levels.",
                     kMaxCreationDepth);
        creation.failed = true;
        return {};
    }
    struct Level {
        int& depth;
        explicit Level(int& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(creation.depth);
    const ComponentSaveKeys& k = Keys();
    const char* macroName = element.FindAttributeValue(k.macro, "");
    const Macro* found = Macro::Find(macroName, true);
    // The saved macro wins; the parent's prescribed one stands in for a saved macro that is gone.
    const Macro* macro = found ? found : expectedMacro;
    if (!macro || !macro->GetTemplate()) {
        Debug::Error("Macro '%s' in savegame does not exist. Skipping component(s).", macroName);
        return {};
    }

    ZynLib::CountedPtr<Component> component = Allocate(macro, ReadState(element));
    for (const SaveXMLNode& removed : element.FindChildren(k.removed))
        for (const SaveXMLNode& connection : removed.FindChildren(k.connection))
            if (const MacroConnection* vacated = FindOwnByName(*macro, connection.FindAttributeValue(k.macro, "")))
                component->vacated_.push_back(vacated);
    if (!RegisterSavedID(element, component->GetID())) {
        creation.failed = true;
        return component;
    }

    for (const SaveXMLNode& connections : element.FindChildren(k.connections)) {
        for (const SaveXMLNode& connection : connections.FindChildren(k.connection)) {
            if (connections.HasFailed() || connection.HasFailed()) {
                Debug::Error("Component::CreateFromSavegame(): Invalid savegame. Read error in the connections of "
                             "'%s'.",
                             macroName);
                creation.failed = true;
                return component;
            }
            // Links between components (the "connected" form) come with the links themselves;
            // only the children are created here.
            for (const SaveXMLNode& child : connection.FindChildren(k.component))
                CreateSavedChild(universe, *component, connection, child);
        }
    }
    return component;
}

void Component::ExportSavegameElement(SaveXMLNode& element) const {
    const ComponentSaveKeys& k = Keys();
    element.key = k.component;
    const char* className = GetComponentClassName(int32_t(classID_));
    if (*className)
        element.SetAttribute(k.classKey, className);
    else
        element.SetAttribute(k.classKey, int32_t(classID_));
    if (macro_ && !macro_->GetName().empty())
        element.SetAttribute(k.macro, macro_->GetName());
    else if (template_)
        element.SetAttribute(k.component, template_->GetName());
    if (ownConnection_)
        element.SetAttribute(k.connection, ownConnection_->GetName());
    if (state_ != ComponentState::Operational) {
        const char* stateName = GetComponentStateTable().FindName(state_);
        if (*stateName)
            element.SetAttribute(k.state, stateName);
        else
            element.SetAttribute(k.state, int32_t(state_));
    }
    element.SetAttribute(k.id, FormatBracketedHexID(GetID()));

    if (!vacated_.empty()) {
        SaveXMLNode& removed = element.AddChild(k.removed);
        for (const MacroConnection* connection : vacated_)
            removed.AddChild(k.connection).SetAttribute(k.macro, connection->GetName());
    }
    if (children_.empty())
        return;

    SaveXMLNode& connections = element.AddChild(k.connections);
    const auto writeChild = [&](const Component& child) {
        SaveXMLNode& connection = connections.AddChild(k.connection);
        const MacroConnection* viaMacro = child.macroConnection_;
        const TemplateConnection* viaTemplate = child.parentConnection_;
        connection.SetAttribute(k.connection, viaMacro      ? viaMacro->GetName()
                                              : viaTemplate ? viaTemplate->GetName()
                                                            : std::string());
        if (viaMacro && viaTemplate && viaMacro->GetName() == viaTemplate->GetName())
            connection.SetAttribute(k.macro, viaMacro->GetName());
        child.ExportSavegameElement(connection.AddChild(k.component));
    };
    // Grouped by the template's connections, in the template's order; children hung on a
    // connection that is not the template's own follow, so that none is lost.
    const std::vector<TemplateConnection>* ordered = template_ ? &template_->GetConnections() : nullptr;
    if (ordered)
        for (const TemplateConnection& templateConnection : *ordered)
            for (const ZynLib::CountedPtr<Component>& child : children_)
                if (child->parentConnection_ == &templateConnection)
                    writeChild(*child);
    for (const ZynLib::CountedPtr<Component>& child : children_) {
        const TemplateConnection* at = child->parentConnection_;
        if (!ordered || !at || template_->FindConnection(at->GetNameHash()) != at)
            writeChild(*child);
    }
}

bool Component::WriteSavegameElement(SaveXMLDoc& doc) const {
    SaveXMLNode element(SaveXMLFormat::FormatFlags);
    ExportSavegameElement(element);
    return doc.WriteTree(element);
}

}  // namespace U
