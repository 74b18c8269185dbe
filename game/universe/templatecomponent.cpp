// universe/templatecomponent.cpp
#include "universe/templatecomponent.h"

#include <algorithm>

#include "universe/componentclass.h"
#include "zynlib/core/debuglog.h"

namespace U {

const TemplateConnection* TemplateComponent::FindConnection(uint64_t nameHash) const {
    if (nameHash == ZynLib::kEmptyNameHash)
        return nullptr;
    const auto found = LowerBoundByNameHash(connections_, nameHash);
    return found != connections_.end() && found->GetNameHash() == nameHash ? &*found : nullptr;
}

const TemplateConnection* TemplateComponent::FindConnection(uint64_t nameHash, std::string_view name) const {
    const TemplateConnection* found = FindConnection(nameHash);
    return found && found->GetName() == name ? found : nullptr;
}

bool TemplatePart::IsDescendantOf(const TemplatePart* other) const {
    // Parent-part cycles are cut when the template is read, so the walk ends; the bound
    // keeps it finite whatever happens.
    const TemplatePart* at = this;
    for (size_t steps = 0; at && steps <= TemplateComponent::kMaxParts; ++steps) {
        if (at == other)
            return true;
        at = at->connection_ ? at->connection_->GetParentPart() : nullptr;
    }
    return false;
}

bool TemplateComponent::Read(const ComponentXMLNode& element) {
    for (const ComponentXMLNode& properties : element.FindChildren(ComponentKey::Properties)) {
        properties_ = std::make_unique<ComponentXMLNode>(properties);
        break;
    }
    for (const ComponentXMLNode& source : element.FindChildren(ComponentKey::Source)) {
        geometry_ = ReadComponentLower(source, ComponentKey::Geometry);
        break;
    }
    // Counted before anything is built: part indices and depths are 16-bit, so more parts
    // would share slots.
    size_t parts = 0;
    for (const ComponentXMLNode& connections : element.FindChildren(ComponentKey::Connections))
        for (const ComponentXMLNode& connection : connections.FindChildren(ComponentKey::Connection))
            for (const ComponentXMLNode& partList : connection.FindChildren(ComponentKey::Parts))
                if (!partList.FindChildren(ComponentKey::Part).AtEnd()) {
                    ++parts;
                    break;
                }
    if (parts > kMaxParts) {
        Debug::Error("Template::Template(): template '%s' has %zu parts, more than %zu; not built", name_.c_str(), parts,
                     kMaxParts);
        return false;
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
            std::unique_ptr<TemplatePart> part;
            for (const ComponentXMLNode& partList : connection.FindChildren(ComponentKey::Parts))
                for (const ComponentXMLNode& partElement : partList.FindChildren(ComponentKey::Part)) {
                    if (part) {
                        Add("TemplateConnection::TemplateConnection(): Multiple parts exist in connection '" + name +
                                "' of template component '" + name_ + "'. Only the first one will be used!",
                            1);
                        break;
                    }
                    if (geometry_.empty()) {
                        Add("TemplateConnection::TemplateConnection(): Part exists in connection '" + name +
                                "' but no geometry source defined in template component '" + name_ + "'!",
                            1);
                        break;
                    }
                    part = std::make_unique<TemplatePart>(ReadComponentLower(partElement, ComponentKey::Name));
                }
            connections_.emplace(at, std::move(name), ReadComponentLower(connection, ComponentKey::Tags),
                                 ReadComponentLower(connection, ComponentKey::Parent), std::move(part));
        }
    if (connections_.empty())
        Add("Template '" + name_ + "' has no connections at all!", 1);
    LinkParts();
    CreateDefaults();
    return true;
}

void TemplateComponent::LinkParts() {
    for (TemplateConnection& connection : connections_)
        if (connection.part_)
            connection.part_->connection_ = &connection;
    for (TemplateConnection& connection : connections_) {
        if (connection.parentName_.empty())
            continue;
        const uint64_t parentHash = ZynLib::FNV1Hash32(std::string_view(connection.parentName_));
        for (const TemplateConnection& other : connections_)
            if (other.part_ && other.part_->GetNameHash() == parentHash && other.part_->GetName() == connection.parentName_) {
                connection.parentPart_ = other.part_.get();
                break;
            }
        if (!connection.parentPart_)
            Add("Parent part '" + connection.parentName_ + "' as specified in connection '" + connection.name_ +
                    "' seems to be missing in template '" + name_ + "'.",
                1);
    }
    // A cycle of parent parts, whether or not it comes back to the connection it is walked
    // from, would never end a walk up: each cycle is cut at the first of its connections
    // met here. A walk longer than the connection count has met a cycle further up; it is
    // cut when its own connections come round.
    const size_t limit = connections_.size();
    for (TemplateConnection& connection : connections_) {
        const TemplateConnection* at = &connection;
        for (size_t steps = 0; steps <= limit && at->parentPart_; ++steps) {
            at = at->parentPart_->connection_;
            if (at == &connection) {
                // In the debug log: the template's own log is dropped once it is built.
                Debug::Error("Template::Template(): the parent parts of connection '%s' in template '%s' lead back "
                             "to it; its parent part '%s' is dropped",
                             connection.name_.c_str(), name_.c_str(), connection.parentName_.c_str());
                connection.parentPart_ = nullptr;
                break;
            }
        }
    }
    for (TemplateConnection& connection : connections_) {
        uint16_t depth = 0;
        for (const TemplateConnection* at = &connection; at->parentPart_; at = at->parentPart_->connection_)
            ++depth;
        connection.depth_ = depth;
        maxDepth_ = std::max<uint16_t>(maxDepth_, uint16_t(depth + 1));
    }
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
    // Not kept in the index: a name found becomes a registered template.
    const Index::Entry& entry = db.GetIndex().LookupWithoutKeeping(name);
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
        if (!made->Read(element))
            continue;
        made->ClearErrors();
        (void)db.Register(std::move(made));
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
