// universe/macro.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/componentxmltable.h"
#include "universe/defaultsource.h"

namespace U {

class Macro;
class MacroDB;
class TemplateComponent;
class TemplateConnection;

// One connection of a macro: a template connection of the macro's template, and the child
// macro that hangs on it with the child's own connection (empty: the child's default).
class MacroConnection {
public:
    MacroConnection(std::string name, const Macro* owner, const TemplateConnection* templateConnection);
    ~MacroConnection();
    MacroConnection(MacroConnection&&) noexcept;
    MacroConnection& operator=(MacroConnection&&) noexcept;

    uint64_t GetNameHash() const { return hash_; }
    const std::string& GetName() const { return name_; }
    const Macro* GetOwner() const { return owner_; }
    // The child macro, or null for a connection that only refines the template's.
    const Macro* GetMacro() const { return child_; }
    // The owner template's connection at which the child hangs.
    const TemplateConnection* GetTemplateConnection() const { return templateConnection_; }
    const std::string& GetConnectedConnectionName() const { return connectedConnection_; }
    // The child's own connection that meets this one: the named connection of the child's
    // template, or its default connection. Null (recorded in the owner's error log) when
    // there is no child or the child has no such connection.
    const TemplateConnection* GetConnectedConnection() const;

private:
    friend class Macro;

    // The same connection for another owner (a derived macro).
    MacroConnection CopyFor(const Macro* owner) const;

    uint64_t hash_;
    std::string name_;
    const Macro* owner_;
    const Macro* child_ = nullptr;
    const TemplateConnection* templateConnection_;
    std::string connectedConnection_;
};

// A named blueprint of a component, read from a macro file: its class, its template, its
// properties and the connections with their child macros. Macros are loaded on first
// lookup and stay registered in the macro database.
class Macro final : public DefaultSource {
public:
    // An empty macro (no name, class or template); Create fills it from its element.
    explicit Macro(bool quiet);
    ~Macro() override;

    // The macro of a name: registered, or loaded with every macro of its file through the
    // database's index. An empty name is none at once. Quiet suppresses the log lines of
    // the lookup and of the load it starts.
    static Macro* Find(MacroDB& db, std::string_view name, bool quiet = false);
    // As Find on the program-wide macro database; none while there is none.
    static Macro* Find(std::string_view name, bool quiet = false);
    // For names of unknown case: Find with a lower-cased copy (the caller's text, which may
    // be shared, is left as it is).
    static Macro* FindLowercase(MacroDB& db, std::string_view name, bool quiet = false);

    // A new macro from a `macro` element, not registered; none (logged unless quiet) when it
    // has no template or no valid class.
    static std::unique_ptr<Macro> Create(MacroDB& db, const ComponentXMLNode& element, const Macro* base,
                                         uint32_t extensionID, bool quiet);

    bool IsMacro() const override { return true; }
    bool IsTemplateComponent() const override { return false; }
    int32_t GetClassID() const override { return classID_; }
    const std::string& GetName() const override { return name_; }
    const ComponentXMLNode* GetProperties() const override { return properties_.get(); }

    uint32_t GetExtensionID() const { return extensionID_; }
    const TemplateComponent* GetTemplate() const { return template_; }
    const TemplateConnection* GetDefaultConnection() const { return defaultConnection_; }
    const Macro* GetBaseMacro() const { return base_; }
    const std::string& GetAliasName() const { return alias_; }

    // The connections that carry a child macro, sorted by name hash.
    const std::vector<MacroConnection>& GetMacroConnections() const { return connections_; }
    // The connections without a child macro of their own, sorted by name hash.
    const std::vector<MacroConnection>& GetOtherConnections() const { return otherConnections_; }
    // The child macros in reading order (registered macros of the database).
    const std::vector<const Macro*>& GetChildMacros() const { return childMacros_; }
    const MacroConnection* FindOwnConnection(uint64_t nameHash) const;
    const MacroConnection* FindAlternativeConnection(uint64_t nameHash) const;
    // The template connection for a name hash: the own record's, else the other record's,
    // else the template's own connection of that name.
    const TemplateConnection* FindConnection(uint64_t nameHash) const;
    // The name used in messages about the macro.
    const std::string& GetPathName() const { return name_; }

private:
    // Reads one `connection` element into the macro's connection arrays.
    void ReadConnection(MacroDB& db, const ComponentXMLNode& element, bool quiet);

    bool quiet_;
    std::string name_;
    uint32_t extensionID_ = 0;
    int32_t classID_;
    bool classFromTemplate_ = true;   // the class follows the template's (no class of its own)
    const TemplateComponent* template_ = nullptr;
    const TemplateConnection* defaultConnection_ = nullptr;
    std::vector<MacroConnection> connections_;
    std::vector<MacroConnection> otherConnections_;
    std::vector<const Macro*> childMacros_;
    const Macro* base_ = nullptr;
    ComponentXMLNode::Ptr properties_;
    std::string alias_;
};

}  // namespace U
