// universe/macro.cpp
#include "universe/macro.h"

#include <algorithm>

#include "fmt/format.h"
#include "universe/componentclass.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/text/stringutil.h"

namespace U {

namespace {

const MacroConnection* FindIn(const std::vector<MacroConnection>& records, uint64_t hash) {
    const auto found = LowerBoundByNameHash(records, hash);
    return found != records.end() && found->GetNameHash() == hash ? &*found : nullptr;
}

// The record of a name hash, inserted in hash order when absent.
MacroConnection& Insert(std::vector<MacroConnection>& records, std::string name, const Macro* owner,
                        const TemplateConnection* templateConnection) {
    const uint64_t hash = ZynLib::FNV1Hash32(std::string_view(name));
    const auto at = LowerBoundByNameHash(records, hash);
    if (at != records.end() && at->GetNameHash() == hash)
        return records[size_t(at - records.begin())];
    return *records.emplace(at, std::move(name), owner, templateConnection);
}

}  // namespace

MacroConnection::MacroConnection(std::string name, const Macro* owner, const TemplateConnection* templateConnection)
    : hash_(ZynLib::FNV1Hash32(std::string_view(name))), name_(std::move(name)), owner_(owner),
      templateConnection_(templateConnection) {}
MacroConnection::~MacroConnection() = default;

MacroConnection MacroConnection::CopyFor(const Macro* owner) const {
    MacroConnection copy(name_, owner, templateConnection_);
    copy.child_ = child_;
    copy.connectedConnection_ = connectedConnection_;
    return copy;
}
MacroConnection::MacroConnection(MacroConnection&&) noexcept = default;
MacroConnection& MacroConnection::operator=(MacroConnection&&) noexcept = default;

const TemplateConnection* MacroConnection::GetConnectedConnection() const {
    const Macro* owner = owner_;
    if (!child_) {
        owner->Add(fmt::format("Connected connection '{}' not found in macro '{}'", "", name_), 4);
        return nullptr;
    }
    if (connectedConnection_.empty())
        return child_->GetDefaultConnection();
    const TemplateConnection* found =
        child_->GetTemplate() ? child_->GetTemplate()->FindConnection(std::string_view(connectedConnection_))
                              : nullptr;
    if (!found)
        owner->Add(fmt::format("Macro connection '{}' not found in macro '{}'", connectedConnection_,
                               child_->GetPathName()),
                   4);
    return found;
}

Macro::Macro(bool quiet) : quiet_(quiet), classID_(ComponentClassNone) {}
Macro::~Macro() = default;

Macro* Macro::Find(std::string_view name, bool quiet) {
    MacroDB* db = MacroDB::GetInstance();
    return db ? Find(*db, name, quiet) : nullptr;
}

Macro* Macro::FindLowercase(MacroDB& db, std::string_view name, bool quiet) {
    std::string lower(name);
    ZynLib::ToLower(lower);
    return Find(db, lower, quiet);
}

namespace {

// Creates the macro of one element of a file being loaded and registers it.
void CreateFromFile(MacroDB& db, MacroDB::LoadingFile& loading, const ComponentXMLNode& element, bool quiet) {
    loading.started.insert(&element);
    const uint32_t extensionID = element.origin != 0 ? uint32_t(element.origin) : loading.extensionID;
    const Macro* base = Macro::Find(db, ReadComponentLower(element, ComponentKey::Ref), quiet);
    std::unique_ptr<Macro> made = Macro::Create(db, element, base, extensionID, quiet);
    if (made) {
        db.Register(std::move(made));
    } else if (!quiet) {
        std::string shown = ReadComponentLower(element, ComponentKey::Name);
        if (shown.empty())
            shown = ReadComponentLower(element, ComponentKey::Ref);
        Debug::Error("Failed to create macro '%s' from file '%s'", shown.c_str(), loading.file.c_str());
    }
}

}  // namespace

Macro* Macro::Find(MacroDB& db, std::string_view name, bool quiet) {
    if (name.empty())
        return nullptr;
    if (Macro* registered = db.FindRegistered(name))
        return registered;

    // Not kept in the index: a name found becomes a registered macro, and names from saves
    // and scripts that find nothing must not pile up there.
    const Index::Entry& entry = db.index_.LookupWithoutKeeping(name);
    if (entry.value.empty()) {
        if (!quiet)
            Debug::Error("Cannot find XML file component macro '%.*s' in index '%s'", int(name.size()), name.data(),
                         db.index_.GetFileName().c_str());
        return nullptr;
    }
    // The entry may move when a nested lookup adds to the index: keep copies.
    MacroDB::LoadingFile loading{entry.value, nullptr, uint32_t(entry.extension), {}};

    for (MacroDB::LoadingFile* open : db.loading_) {
        if (open->file != loading.file)
            continue;
        for (const ComponentXMLNode& element : open->root->FindChildren(ComponentKey::Macro)) {
            if (ReadComponentLower(element, ComponentKey::Name) != name)
                continue;
            if (open->started.count(&element))
                break;
            CreateFromFile(db, *open, element, quiet);
            return db.FindRegistered(name);
        }
        if (!quiet)
            Debug::Error("Error loading component macro: circular reference to macro '%.*s' in file '%s'",
                         int(name.size()), name.data(), loading.file.c_str());
        return nullptr;
    }

    // A file read once holds all its macros: a name it lacks is missing, however often it
    // is asked for (a save or script may ask every frame).
    if (db.loadedFiles_.count(loading.file)) {
        if (!quiet)
            Debug::Error("Missing component macro '%.*s' in file '%s' as referenced in: %s", int(name.size()),
                         name.data(), loading.file.c_str(), db.index_.GetFileName().c_str());
        return nullptr;
    }
    ComponentXMLDoc doc;
    doc.Load(loading.file.c_str());
    if (!doc.GetErrorText().empty()) {
        if (!quiet)
            Debug::Error("Error loading component macro: %s", doc.GetErrorText().c_str());
        return nullptr;
    }
    const ComponentXMLNode* root = doc.GetRoot();
    if (!root || root->key != ComponentKey::Macros) {
        if (!quiet)
            Debug::Error("Error loading component macro: Invalid component macro XML file '%s'",
                         loading.file.c_str());
        return nullptr;
    }

    loading.root = root;
    db.loading_.push_back(&loading);
    for (const ComponentXMLNode& element : root->FindChildren(ComponentKey::Macro))
        if (!loading.started.count(&element))
            CreateFromFile(db, loading, element, quiet);
    db.loading_.pop_back();
    db.loadedFiles_.insert(loading.file);

    if (Macro* registered = db.FindRegistered(name))
        return registered;
    if (!quiet)
        Debug::Error("Missing component macro '%.*s' in file '%s' as referenced in: %s", int(name.size()), name.data(),
                     loading.file.c_str(), db.index_.GetFileName().c_str());
    return nullptr;
}

std::unique_ptr<Macro> Macro::Create(MacroDB& db, const ComponentXMLNode& element, const Macro* base,
                                     uint32_t extensionID, bool quiet) {
    auto macro = std::make_unique<Macro>(quiet);
    macro->extensionID_ = extensionID;
    macro->base_ = base;
    if (base) {
        // A derived macro starts as its base, with the base's connections and child macros.
        macro->name_ = base->name_;
        macro->classID_ = base->classID_;
        macro->template_ = base->template_;
        macro->defaultConnection_ = base->defaultConnection_;
        macro->alias_ = base->alias_;
        if (base->properties_)
            macro->properties_ = std::make_unique<ComponentXMLNode>(*base->properties_);
        for (const MacroConnection& connection : base->connections_)
            macro->connections_.push_back(connection.CopyFor(macro.get()));
        for (const MacroConnection& connection : base->otherConnections_)
            macro->otherConnections_.push_back(connection.CopyFor(macro.get()));
        macro->childMacros_ = base->childMacros_;
        macro->classFromTemplate_ = base->classFromTemplate_;
    }
    for (const ComponentXMLNode& properties : element.FindChildren(ComponentKey::Properties)) {
        macro->properties_ = std::make_unique<ComponentXMLNode>(properties);
        break;
    }

    if (const std::string name = ReadComponentLower(element, ComponentKey::Name); !name.empty())
        macro->name_ = name;
    const std::string classText = ReadComponentLower(element, ComponentKey::Class);
    int32_t parsed = ParseComponentClass(classText, ComponentClassNone, true);
    // A number past the table would index every per-class table out of bounds: it is an
    // unknown class, said in the debug log too, since the macro's own log is dropped once
    // the macro is made.
    if (uint32_t(parsed) > uint32_t(kLastComponentClass)) {
        const bool numeric = !classText.empty() && ((classText[0] >= '0' && classText[0] <= '9') ||
                                                    classText[0] == '%' || classText[0] == '-');
        if (!quiet && numeric)
            Debug::Error("Macro::Create(): component class number '%s' of macro '%s' is outside 0-%d; unknown",
                         classText.c_str(), macro->name_.c_str(), kLastComponentClass);
        parsed = ComponentClassNone;
    }
    if (parsed != ComponentClassNone) {
        macro->classID_ = parsed;
        macro->classFromTemplate_ = false;
    } else if (!classText.empty()) {
        macro->Add(fmt::format("No corresponding component class exists for '{}' as specified in macro '{}'. "
                               "Defaulting to Component.\n",
                               classText, macro->name_),
                   4);
    }
    if (const std::string alias = ReadComponentLower(element, ComponentKey::Alias); !alias.empty())
        macro->alias_ = alias;

    std::string templateName;
    bool readConnections = true;
    const ComponentXMLNode* component = nullptr;
    for (const ComponentXMLNode& child : element.FindChildren(ComponentKey::Component)) {
        component = &child;
        break;
    }
    if (component) {
        if (!component->FindAttribute(ComponentKey::Ref)) {
            macro->Add(fmt::format("Macro '{}' does not contain a component reference.", macro->name_), 4);
            readConnections = false;
        } else {
            templateName = ReadComponentLower(*component, ComponentKey::Ref);
            TemplateDB* templates = TemplateDB::GetInstance();
            macro->template_ = templates ? Template::Template(*templates, templateName, quiet) : nullptr;
            // Inherited connections name the base template's connections: another template
            // takes them all away.
            if (base && macro->template_ != base->template_) {
                if (!macro->connections_.empty() && macro->otherConnections_.empty())
                    macro->Add(fmt::format("Macro '{}' has a different template to its base macro '{}', but the "
                                           "base macro has macro connections. The inherited macro connections will "
                                           "be removed.",
                                           macro->name_, base->name_),
                               4);
                macro->connections_.clear();
                macro->otherConnections_.clear();
                macro->childMacros_.clear();
            }
        }
    }
    if (readConnections && !macro->template_) {
        macro->Add(fmt::format("Macro '{}' template '{}' does not exist.", macro->name_, templateName), 4);
        readConnections = false;
    }
    if (readConnections) {
        if (macro->classFromTemplate_)
            macro->classID_ = macro->template_->GetClassID();
        const std::string connection = component ? ReadComponentLower(*component, ComponentKey::Connection) : std::string();
        if (!connection.empty()) {
            macro->defaultConnection_ = macro->template_->FindConnection(std::string_view(connection));
            if (!macro->defaultConnection_) {
                macro->Add(fmt::format("Template connection '{}' not found in template component '{}' referenced by "
                                       "macro '{}'.",
                                       connection, macro->template_->GetName(), macro->name_),
                           4);
                readConnections = false;
            }
        }
    }
    if (readConnections) {
        for (const ComponentXMLNode& connections : element.FindChildren(ComponentKey::Connections))
            for (const ComponentXMLNode& connection : connections.FindChildren(ComponentKey::Connection))
                macro->ReadConnection(db, connection, quiet);
        macro->CreateDefaults();
    }

    if (macro->template_ && macro->classID_ != ComponentClassNone) {
        macro->ClearErrors();
        return macro;
    }
    if (!quiet) {
        const std::string name = ReadComponentLower(element, ComponentKey::Name);
        if (macro->template_)
            Debug::Error("Failed to create macro '%s' - invalid component class '%s'", name.c_str(),
                         classText.c_str());
        else
            Debug::Error("Failed to create macro '%s' - no template '%s' found", name.c_str(), templateName.c_str());
    }
    return nullptr;
}

void Macro::ReadConnection(MacroDB& db, const ComponentXMLNode& element, bool quiet) {
    // Connections to macros named by a path inside the macro's tree are not read yet.
    if (element.FindAttribute(ComponentKey::Path))
        return;
    const std::string ref = ReadComponentLower(element, ComponentKey::Ref);
    std::string name = ReadComponentLower(element, ComponentKey::Name);
    if (name.empty())
        name = ref;
    const TemplateConnection* templateConnection = template_->FindConnection(std::string_view(ref));
    if (!templateConnection) {
        Add(fmt::format("Macro template connection '{}' not found in macro '{}'. Macro connection '{}' not created.",
                        ref, GetPathName(), name),
            1);
        return;
    }
    const ComponentXMLNode* child = nullptr;
    for (const ComponentXMLNode& macroElement : element.FindChildren(ComponentKey::Macro)) {
        child = &macroElement;
        break;
    }
    if (!child) {
        Insert(otherConnections_, std::move(name), this, templateConnection).templateConnection_ = templateConnection;
        return;
    }
    // Child macros are registered macros named by `ref`; inline definitions are not read yet.
    const std::string childName = ReadComponentLower(*child, ComponentKey::Ref);
    const Macro* childMacro = Find(db, childName, quiet);
    if (!childMacro) {
        Add(fmt::format("Macro '{}' referenced in macro '{}' does not exist. Macro connection '{}' not created.",
                        childName, GetPathName(), name),
            1);
        return;
    }
    MacroConnection& record = Insert(connections_, std::move(name), this, templateConnection);
    record.templateConnection_ = templateConnection;
    record.connectedConnection_ = ReadComponentLower(*child, ComponentKey::Connection);
    if (record.child_)
        std::replace(childMacros_.begin(), childMacros_.end(), record.child_, childMacro);
    else
        childMacros_.push_back(childMacro);
    record.child_ = childMacro;
}

const MacroConnection* Macro::FindOwnConnection(uint64_t nameHash) const { return FindIn(connections_, nameHash); }

const MacroConnection* Macro::FindAlternativeConnection(uint64_t nameHash) const {
    return FindIn(otherConnections_, nameHash);
}

const TemplateConnection* Macro::FindConnection(uint64_t nameHash) const {
    if (const MacroConnection* own = FindOwnConnection(nameHash))
        return own->GetTemplateConnection();
    if (const MacroConnection* other = FindAlternativeConnection(nameHash))
        return other->GetTemplateConnection();
    return template_ ? template_->FindConnection(nameHash) : nullptr;
}

}  // namespace U
