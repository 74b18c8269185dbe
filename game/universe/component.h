// universe/component.h
#pragma once
#include <cstdint>
#include <vector>

#include "tables/componenttables.h"
#include "universe/eventsource.h"
#include "universe/universeid.h"
#include "tables/componentxmltable.h"
#include "zynlib/core/refcountable.h"
#include "zynlib/xml/savegamexml.h"

namespace U {

class ComponentFilter;
class Macro;
class MacroConnection;
class TemplateComponent;
class TemplateConnection;
class UniverseClass;

// The kill method that requests no kill (one past the last KillMethod).
inline constexpr int32_t KillMethodNone = int32_t(KillMethodCount);

// The base of every object of the universe (galaxy, clusters, sectors, zones and, later,
// everything they hold): its universe ID, class, macro and template, state, and its place
// in the component tree. The tree is changed on the game thread only. A parent holds a
// counted reference on each child and a child on its parent, so a tree lives until
// Shutdown breaks those links; whoever drops a tree must shut it down first.
class Component : public EventSource, public ZynLib::RefCountableInterlockedMutable {
public:
    // What every component takes from its default source (the macro).
    struct Defaults {
        bool isVirtual = false;   // property "component", attribute "virtual": never instantiated
    };

    // Assigns the universe ID first and publishes it last, so that the component resolves
    // only once it is whole. `classID` is the real class the concrete class answers.
    Component(ComponentClassID classID, const Macro* macro, ComponentState state);
    ~Component() override;

    // Creates the component of `macro`'s class and the children its connections name,
    // hanging it on `parent` when both connections are given. `finish` is for the outermost
    // call: it announces the finished tree (OnCreated, created flags) when `announce` is set.
    // Null only for a macro without a template.
    static ZynLib::CountedPtr<Component> CreateFromMacro(UniverseClass* universe, Component* parent,
                                                         const TemplateConnection* parentConnection,
                                                         const MacroConnection* macroConnection,
                                                         const TemplateConnection* childConnection,
                                                         const Macro* macro, bool announce = true,
                                                         ComponentState state = ComponentState::Operational,
                                                         bool finish = true);

    // Creates a component and its saved subtree from a saved "component" element. The
    // macro is the saved one, else `expectedMacro` (the one the parent's macro connection
    // names); without either the component and its subtree are dropped (logged) and the
    // result is empty. Each created component registers its saved "id" in the ImportIDMap
    // (made when there is none). A missing, invalid or duplicate id, an element the reader
    // could not read whole, or nesting deeper than 256 levels fails the whole tree (logged):
    // the result is empty and nothing of it stays.
    // A child that cannot be placed is dropped (logged) with its subtree; its siblings stay.
    // The result is not connected; a tree that is given up must be shut down.
    static ZynLib::CountedPtr<Component> CreateFromSavegame(UniverseClass* universe, const SaveXMLNode& element,
                                                            const Macro* expectedMacro);
    // Writes the component's "component" element with its whole subtree. False when the
    // writer failed.
    bool WriteSavegameElement(SaveXMLDoc& doc) const;
    // Fills `element` (a "component" node of the savegame format) with the component and its
    // subtree.
    void ExportSavegameElement(SaveXMLNode& element) const;

    // Class identity. The real class ignores the state; the class as seen is the fallback
    // class (a wreck of a ship is an object) while the component is not operational.
    ComponentClassID GetRealClassID() const { return classID_; }
    ComponentClassID GetClassID() const;
    bool IsRealClass(ComponentClassID classID) const;
    bool IsClass(ComponentClassID classID) const;

    // Sets the state and, when recursive, that of the subtree: a child whose state is in
    // `skipMask` (bit 1 << state) is skipped with its subtree, and so is one that passes
    // `filter`; with `filterOnSelf` a component that passes the filter keeps its children
    // as they are. A change sends "changedstate" (old, new, flag) at once. The old state.
    ComponentState SetState(ComponentState state, bool recursive, uint8_t skipMask = 0,
                            const ComponentFilter* filter = nullptr, bool filterOnSelf = false, bool flag = false);

    const Macro* GetMacro() const { return macro_; }
    const TemplateComponent* GetTemplate() const { return template_; }
    ComponentState GetState() const { return state_; }

    // Tree.
    Component* GetParent() const { return parent_.Get(); }
    const TemplateConnection* GetParentConnection() const { return parentConnection_; }
    const MacroConnection* GetMacroConnection() const { return macroConnection_; }
    const TemplateConnection* GetOwnConnection() const { return ownConnection_; }
    // The children in the order they were connected.
    const std::vector<ZynLib::CountedPtr<Component>>& GetChildren() const { return children_; }
    // The macro connections whose child has left this component.
    const std::vector<const MacroConnection*>& GetVacatedMacroConnections() const { return vacated_; }

    // Hangs the component on `newParent` at the pair of connections; with no parent,
    // disconnects it. Refused (logged, false) when the new parent is the component or lies
    // below it, and when the component was shut down and waits for disposal. A parent
    // without both connections is logged and leaves the component without a parent. A
    // component that loses its parent without a new one is killed ("removed") once.
    bool Connect(const TemplateConnection* ownConnection, const TemplateConnection* parentConnection,
                 Component* newParent, const MacroConnection* macroConnection);
    // Takes the component off its parent. Unless the method is KillMethodNone the component
    // is marked dying and a kill with that method is posted to it.
    void Disconnect(int32_t killMethod);
    // Posts the component a kill; it runs when the events are next delivered.
    void ScheduleKill(int32_t killMethod, uint64_t killerID = 0);
    // The kill method of the kill the component ran; KillMethodNone while it lives.
    int32_t GetKillMethod() const { return killMethod_; }

    // The "connection" element of a macro file that hangs this component where it hangs
    // now: "name" the macro connection's name, or the parent-side connection's name, "_" and
    // the decimal universe ID; "ref" the parent-side connection's name. Null without a parent.
    ComponentXMLNode::Ptr ExportConnectionXML() const;

    // The first component of the walk up from the component (or its parent) that is of the
    // class, or null.
    Component* FindAncestorOfClass(ComponentClassID classID, bool includeSelf) const;
    // Whether `ancestor` is met on the walk up (from the component itself with includeSelf).
    bool IsDescendantOf(const Component* ancestor, bool includeSelf) const;

    // Whether the component hangs below the running universe's galaxy.
    bool IsInUniverse() const { return inUniverse_; }
    // Sets the flag on the component and every descendant whose flag differs.
    void SetInUniverse(bool inUniverse);

    // After a tree was created: runs down the tree, children in order.
    virtual void OnCreated();
    // Sets the created flag of the whole subtree, children before their parent.
    void MarkTreeCreated();
    bool IsCreated() const { return created_; }
    // After a load: sets the imported flag of the whole subtree, children before their parent.
    void MarkImported();
    bool IsImported() const { return imported_; }
    // Once after the whole universe was loaded: runs down the tree, children in order.
    virtual void OnUniverseImported();

    // Tears the component and its subtree down: drops its pending events, disconnects it
    // without a kill and shuts every child down, which breaks the counted links of the
    // tree; the component then waits for disposal and is never connected again.
    virtual void Shutdown();
    // The last teardown before the memory goes: its listeners forget it, its pending events
    // go and it leaves the universe's orphans and disposal sets.
    virtual void Dispose();

    bool HandlesEventType(EventType type) const override;
    void OnKillEvent(EventSource& source, const KillEvent& event, double time) override;

    // 0 alive, 1 dying, 2 dead.
    uint8_t GetDyingState() const { return dying_; }

protected:
    // The last step of construction: the component becomes findable by its ID.
    void PublishID();
    // The count reached dying: nobody may find the component any more.
    void OnDying() const override { UnpublishComponentID(GetID()); }
    const ZynLib::RefCountableInterlockedMutable* GetCountedBase() const override { return this; }

private:
    // The object of the concrete class a macro names, for creation from macros and from
    // saves alike. Classes without their own object yet are plain components that answer
    // the macro's class; a number outside the concrete classes (the base classes 110-120)
    // gives a plain operational component.
    static ZynLib::CountedPtr<Component> Allocate(const Macro* macro, ComponentState state);
    // One level of CreateFromSavegame inside the outermost call.
    static ZynLib::CountedPtr<Component> CreateSavedComponent(UniverseClass* universe, const SaveXMLNode& element,
                                                              const Macro* expectedMacro);

    void OnConnected(const TemplateConnection* ownConnection, const TemplateConnection* parentConnection,
                     Component* newParent, const MacroConnection* macroConnection);
    void RemoveChild(Component* child);

    const TemplateComponent* template_ = nullptr;
    const Macro* macro_ = nullptr;
    ComponentState state_;
    ComponentClassID classID_;
    ZynLib::CountedPtr<Component> parent_;
    const TemplateConnection* parentConnection_ = nullptr;
    const MacroConnection* macroConnection_ = nullptr;
    const TemplateConnection* ownConnection_ = nullptr;
    std::vector<ZynLib::CountedPtr<Component>> children_;
    std::vector<const MacroConnection*> vacated_;
    uint32_t attention_ = 0;
    int32_t killMethod_ = KillMethodNone;
    uint8_t dying_ = 0;
    bool shutDown_ = false;   // after Shutdown: disconnecting no longer kills
    bool inUniverse_ = false;
    bool created_ = false;
    bool imported_ = false;
};

}  // namespace U
