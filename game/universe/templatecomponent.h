// universe/templatecomponent.h
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/componentxmltable.h"
#include "universe/defaultsource.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/xml/index.h"
#include "zynlib/core/singleton.h"

namespace U {

class TemplateComponent;
class TemplateConnection;

// A part of a template: the piece that sits at one connection, possibly hanging from the
// part of another connection. Geometry is not read yet.
class TemplatePart {
public:
    explicit TemplatePart(std::string name) : hash_(ZynLib::FNV1Hash32(std::string_view(name))), name_(std::move(name)) {}

    uint64_t GetNameHash() const { return hash_; }
    const std::string& GetName() const { return name_; }
    // The connection the part belongs to.
    const TemplateConnection* GetConnection() const { return connection_; }
    // Whether `other` is met on the walk up the parent parts from this one (itself included).
    bool IsDescendantOf(const TemplatePart* other) const;

private:
    friend class TemplateComponent;
    uint64_t hash_;
    std::string name_;
    const TemplateConnection* connection_ = nullptr;
};

// One named connection point of a component template, at which a child hangs or by which
// the component hangs on its parent.
class TemplateConnection {
public:
    TemplateConnection(std::string name, std::string tags, std::string parentName = {},
                       std::unique_ptr<TemplatePart> part = {})
        : hash_(ZynLib::FNV1Hash32(std::string_view(name))), name_(std::move(name)), tags_(std::move(tags)),
          parentName_(std::move(parentName)), part_(std::move(part)) {}

    uint64_t GetNameHash() const { return hash_; }
    const std::string& GetName() const { return name_; }
    // The space-separated tags, lower case.
    const std::string& GetTags() const { return tags_; }
    // The connection's own part, or none.
    const TemplatePart* GetPart() const { return part_.get(); }
    // The part (of another connection) this connection's part hangs from, or none.
    const TemplatePart* GetParentPart() const { return parentPart_; }
    // Parent-part steps up to a connection without a parent part.
    uint16_t GetDepth() const { return depth_; }

private:
    friend class TemplateComponent;
    uint64_t hash_;
    std::string name_;
    std::string tags_;
    std::string parentName_;   // the `parent` attribute, lower case
    std::unique_ptr<TemplatePart> part_;
    const TemplatePart* parentPart_ = nullptr;
    uint16_t depth_ = 0;
};

// The connection blueprint of a component, read from a component template file: its name,
// class, connections and properties. Macros name one; every component of a macro refers
// to it. Geometry, parts, waypoints and boxes are not read yet.
class TemplateComponent final : public DefaultSource {
public:
    TemplateComponent(std::string name, int32_t classID, uint32_t extensionID)
        : name_(std::move(name)), hash_(ZynLib::FNV1Hash32(std::string_view(name_))), classID_(classID),
          extensionID_(extensionID) {}

    bool IsMacro() const override { return false; }
    bool IsTemplateComponent() const override { return true; }
    int32_t GetClassID() const override { return classID_; }
    const std::string& GetName() const override { return name_; }
    const ComponentXMLNode* GetProperties() const override { return properties_.get(); }
    uint64_t GetNameHash() const { return hash_; }
    uint32_t GetExtensionID() const { return extensionID_; }

    // The connection with that name hash (bisection); none for the empty name's hash. By key
    // alone: for keys taken from a connection of this template. Names from data, saves or
    // scripts go through the name form, which also compares the text.
    const TemplateConnection* FindConnection(uint64_t nameHash) const;
    // The connection of that (lower-case) name; a connection whose key is the name's but whose
    // text differs is none.
    const TemplateConnection* FindConnection(std::string_view name) const {
        return FindConnection(ZynLib::FNV1Hash32(name), name);
    }
    // As the name form, with the key computed already.
    const TemplateConnection* FindConnection(const ZynLib::HashString& name) const {
        return FindConnection(name.GetHash(), name.GetText());
    }
    // Sorted by name hash.
    const std::vector<TemplateConnection>& GetConnections() const { return connections_; }

    // Parts are counted in 16 bits (their indices and the depth).
    static constexpr size_t kMaxParts = 65535;

    // Reads the template's own content from its `component` element. Problems go to the
    // template's error log; false (logged) when the template cannot be used at all.
    [[nodiscard]] bool Read(const ComponentXMLNode& element);
    // One more than the deepest parent-part chain.
    uint16_t GetMaxDepth() const { return maxDepth_; }

private:
    std::string name_;
    uint64_t hash_;
    int32_t classID_;
    uint32_t extensionID_;
    const TemplateConnection* FindConnection(uint64_t nameHash, std::string_view name) const;
    // Hangs parts on their parents, cuts parent-part cycles and sets the depths.
    void LinkParts();

    std::vector<TemplateConnection> connections_;
    ComponentXMLNode::Ptr properties_;
    std::string geometry_;   // the `source` element's geometry name
    uint16_t maxDepth_ = 0;
};

// The component template index ("index/components") and the templates read through it,
// keyed by name hash. Built and used on the game thread only.
class TemplateDB : public ZynLib::Singleton<TemplateDB> {
public:
    static constexpr const char* kIndexFile = "index/components";

    TemplateDB() = default;
    ~TemplateDB();

    // Destroys every template. No component may outlive this: components point to theirs.
    void Clear();
    // Reads the index in place of the current one; when it cannot be read: the end of the
    // program under OnFailure::Exit, else false (logged) and the old index stays.
    bool ImportIndex(const char* fileName = kIndexFile, Index::OnFailure onFailure = Index::OnFailure::Log);

    Index& GetIndex() { return index_; }
    // The registered template of that name: the key finds it, the text confirms it.
    TemplateComponent* FindRegistered(std::string_view name) const;
    // Takes the template; false (and the template is destroyed) when its name is registered,
    // or when another name holds its key (logged: two names must never share a template).
    bool Register(std::unique_ptr<TemplateComponent> component);

private:
    Index index_;
    std::map<uint64_t, std::unique_ptr<TemplateComponent>> templates_;
};

}  // namespace U

namespace Template {

// The template of a name: registered, or loaded with every template of its file through
// the index. None (logged unless quiet) when the name has no file, the file is broken or
// does not define it.
U::TemplateComponent* Template(U::TemplateDB& db, std::string_view name, bool quiet);
// Destroys every template of the database.
void ClearAll(U::TemplateDB& db);

}  // namespace Template
