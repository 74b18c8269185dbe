// universe/templatecomponent.cpp
#include "universe/templatecomponent.h"

#include "universe/componentclass.h"
#include "zynlib/core/debuglog.h"

namespace U {

const TemplateConnection* TemplateComponent::FindConnection(uint64_t nameHash) const {
    if (nameHash == ZynLib::kEmptyNameHash)
        return nullptr;
    const auto found = LowerBoundByNameHash(connections_, nameHash);
    return found != connections_.end() && found->GetNameHash() == nameHash ? &*found : nullptr;
}

const TemplateConnection* TemplateComponent::FindConnection(std::string_view name) const {
    const TemplateConnection* found = FindConnection(ZynLib::FNV1Hash32(name));
    return found && found->GetName() == name ? found : nullptr;
}

void TemplateComponent::Read(const ComponentXMLNode& element) {
    for (const ComponentXMLNode& properties : element.FindChildren(ComponentKey::Properties)) {
        properties_ = std::make_unique<ComponentXMLNode>(properties);
        break;
    }
    for (const ComponentXMLNode& connections : element.FindChildren(ComponentKey::Connections))
        for (const ComponentXMLNode& connection : connections.FindChildren(ComponentKey::Connection)) {
            std::string name = ReadComponentLower(connection, ComponentKey::Name);
            const uint64_t hash = ZynLib::FNV1Hash32(std::string_view(name));
            const auto at = LowerBoundByNameHash(connections_, hash);
            // The first connection of a name counts; a nameless one is no connection.
            if (name.empty())
                continue;
            if (at != connections_.end() && at->GetNameHash() == hash) {
                // Another name with the same key would be found in its place: keep the first.
                if (at->GetName() != name)
                    Add("Template '" + name_ + "': connection '" + name + "' has the key of connection '" +
                            at->GetName() + "'; left out",
                        2);
                continue;
            }
            connections_.emplace(at, std::move(name), ReadComponentLower(connection, ComponentKey::Tags));
        }
    if (connections_.empty())
        Add("Template '" + name_ + "' has no connections at all!", 1);
    CreateDefaults();
}

TemplateDB::~TemplateDB() = default;

void TemplateDB::Clear() {
    templates_.clear();
    index_ = Index();
}

bool TemplateDB::ImportIndex(const char* fileName, Index::OnFailure onFailure) {
    return index_.Import(fileName, {}, onFailure);
}

TemplateComponent* TemplateDB::FindRegistered(std::string_view name) const {
    const auto found = templates_.find(ZynLib::FNV1Hash32(name));
    return found != templates_.end() && found->second->GetName() == name ? found->second.get() : nullptr;
}

bool TemplateDB::Register(std::unique_ptr<TemplateComponent> component) {
    const uint64_t hash = component->GetNameHash();
    const auto [at, inserted] = templates_.try_emplace(hash, std::move(component));
    if (!inserted && at->second->GetName() != component->GetName())
        Debug::Error("Template::Register(): template '%s' has the key of template '%s'; not registered",
                     component->GetName().c_str(), at->second->GetName().c_str());
    return inserted;
}

}  // namespace U

namespace Template {

U::TemplateComponent* Template(U::TemplateDB& db, std::string_view name, bool quiet) {
    using namespace U;
    if (name.empty())
        return nullptr;
    if (TemplateComponent* registered = db.FindRegistered(name))
        return registered;
    const Index::Entry& entry = db.GetIndex().Lookup(name);
    if (entry.value.empty()) {
        if (!quiet)
            Debug::Error("Cannot find XML file for component template '%.*s' in index '%s'", int(name.size()),
                         name.data(), db.GetIndex().GetFileName().c_str());
        return nullptr;
    }
    const std::string file = entry.value;
    const uint32_t entryExtension = uint32_t(entry.extension);
    ComponentXMLDoc doc;
    doc.Load(file.c_str());
    if (!doc.GetErrorText().empty()) {
        if (!quiet)
            Debug::Error("Error loading component template: %s", doc.GetErrorText().c_str());
        return nullptr;
    }
    const ComponentXMLNode* root = doc.GetRoot();
    if (!root || root->key != ComponentKey::Components) {
        if (!quiet)
            Debug::Error("Error loading component template: Invalid component template XML file '%s'", file.c_str());
        return nullptr;
    }
    for (const ComponentXMLNode& element : root->FindChildren(ComponentKey::Component)) {
        // Referenceable components are built by whoever refers to them, not by the file load.
        if (ReadComponentBool(element, ComponentKey::Referenceable, false))
            continue;
        std::string componentName = ReadComponentLower(element, ComponentKey::Name);
        if (componentName.empty())
            continue;   // "No template name.": the template is discarded
        const int32_t classID = ParseComponentClass(ReadComponentLower(element, ComponentKey::Class), ComponentClassNone, true);
        const uint32_t extensionID = element.origin != 0 ? uint32_t(element.origin) : entryExtension;
        auto made = std::make_unique<TemplateComponent>(std::move(componentName), classID, extensionID);
        made->Read(element);
        made->ClearErrors();
        db.Register(std::move(made));
    }
    if (TemplateComponent* registered = db.FindRegistered(name))
        return registered;
    if (!quiet)
        Debug::Error("Missing component template '%.*s' in file '%s' as referenced in '%s'", int(name.size()),
                     name.data(), file.c_str(), db.GetIndex().GetFileName().c_str());
    return nullptr;
}

void ClearAll(U::TemplateDB& db) { db.Clear(); }

}  // namespace Template
