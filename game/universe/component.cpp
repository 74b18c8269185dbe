// universe/component.cpp
#include "universe/component.h"

#include <algorithm>
#include <string>
#include <vector>

#include "universe/componentclass.h"
#include "universe/changedstateevent.h"
#include "universe/componentfilter.h"
#include "universe/galaxy.h"
#include "universe/killevent.h"
#include "universe/macro.h"
#include "universe/space.h"
#include "universe/templatecomponent.h"
#include "universe/universeclass.h"
#include "zynlib/core/clock.h"
#include "zynlib/core/debuglog.h"

namespace U {

namespace {

const char* MacroName(const Component* component) {
    const Macro* macro = component ? component->GetMacro() : nullptr;
    return macro ? macro->GetName().c_str() : "";
}

}  // namespace

ZynLib::CountedPtr<Component> Component::Allocate(const Macro* macro, ComponentState state) {
    const int32_t classID = macro->GetClassID();
    switch (ComponentClassID(classID)) {
        case ComponentClassID::Galaxy: return ZynLib::CountedPtr<Galaxy>::Make(macro, state);
        case ComponentClassID::Cluster: return ZynLib::CountedPtr<Cluster>::Make(macro, state);
        case ComponentClassID::Sector: return ZynLib::CountedPtr<Sector>::Make(macro, state);
        case ComponentClassID::Zone: return ZynLib::CountedPtr<Zone>::Make(macro, state);
        default: break;
    }
    if (classID >= ConcreteComponentClassCount || classID < 0)
        return ZynLib::CountedPtr<Component>::Make(ComponentClassID::Component, macro, ComponentState::Operational);
    return ZynLib::CountedPtr<Component>::Make(ComponentClassID(classID), macro, state);
}

Component::Component(ComponentClassID classID, const Macro* macro, ComponentState state)
    : template_(macro ? macro->GetTemplate() : nullptr), macro_(macro), state_(state), classID_(classID) {
    AssignNewID();
    PublishID();
}

Component::~Component() { Dispose(); }

void Component::PublishID() {
    if (UniverseIDMap* map = UniverseIDMap::GetInstance())
        map->SetKindMarks(GetID(), kUniverseIDPublished);
    attention_ = 1;
}

ZynLib::CountedPtr<Component> Component::CreateFromMacro(UniverseClass* universe, Component* parent,
                                                         const TemplateConnection* parentConnection,
                                                         const MacroConnection* macroConnection,
                                                         const TemplateConnection* childConnection,
                                                         const Macro* macro, bool announce, ComponentState state,
                                                         bool finish) {
    if (!macro || !macro->GetTemplate())
        return {};
    ZynLib::CountedPtr<Component> result = Allocate(macro, state);
    if (parent && parentConnection && childConnection)
        result->Connect(childConnection, parentConnection, parent, macroConnection);

    // The macros of the calls above this one: a child that is one of them would build an
    // endless tree.
    thread_local std::vector<const Macro*> creating;
    creating.push_back(macro);
    for (const MacroConnection& connection : macro->GetMacroConnections()) {
        const Macro* child = connection.GetMacro();
        if (!child) {
            Debug::Error("Component::CreateFromMacro(): child macro of connection '%s' in macro '%s' does not "
                         "resolve; not created",
                         connection.GetName().c_str(), macro->GetName().c_str());
            continue;
        }
        if (std::find(creating.begin(), creating.end(), child) != creating.end()) {
            std::string path;
            for (const Macro* at : creating)
                path += at->GetName() + "/";
            Debug::Error("Component::CreateFromMacro(): macro '%s' contains itself through '%s%s'; connection '%s' "
                         "not created",
                         child->GetName().c_str(), path.c_str(), child->GetName().c_str(),
                         connection.GetName().c_str());
            continue;
        }
        const TemplateConnection* own = connection.GetConnectedConnection();
        if (!own) {
            // It could hang nowhere and would be dropped at once: say so instead.
            Debug::Error("Component::CreateFromMacro(): child macro '%s' of macro '%s' has no connection to hang "
                         "on at '%s'; not created",
                         child->GetName().c_str(), macro->GetName().c_str(), connection.GetName().c_str());
            continue;
        }
        // The parent holds the child; the returned reference is not needed.
        CreateFromMacro(universe, result.Get(), connection.GetTemplateConnection(), &connection, own, child, announce,
                        state, false);
    }
    creating.pop_back();

    if (finish && announce) {
        result->OnCreated();
        result->MarkTreeCreated();
    }
    return result;
}

ComponentClassID Component::GetClassID() const {
    return state_ == ComponentState::Operational ? classID_
                                                 : ComponentClassID(ComponentClassFallbackTable[int32_t(classID_)]);
}

ComponentState Component::SetState(ComponentState state, bool recursive, uint8_t skipMask,
                                   const ComponentFilter* filter, bool filterOnSelf, bool flag) {
    const ComponentState old = state_;
    state_ = state;
    if (recursive && !children_.empty() && !(filter && filterOnSelf && filter->Test(*this))) {
        // A copy: a receiver of a child's event may change this component's children.
        const std::vector<ZynLib::CountedPtr<Component>> children = children_;
        for (const ZynLib::CountedPtr<Component>& child : children) {
            if (skipMask & (1u << uint32_t(child->state_)))
                continue;
            if (filter && !filterOnSelf && filter->Test(*child))
                continue;
            child->SetState(state, true, skipMask, filter, filterOnSelf, flag);
        }
    }
    if (old != state)
        SendEvent(std::make_unique<ChangedStateEvent>(old, state, flag), true, ZynLib::CurTime);
    return old;
}

bool Component::IsRealClass(ComponentClassID classID) const {
    return GetComponentClassRelation(int32_t(classID_), int32_t(classID)) != ComponentClassRelation::None;
}

bool Component::IsClass(ComponentClassID classID) const {
    switch (GetComponentClassRelation(int32_t(classID_), int32_t(classID))) {
        case ComponentClassRelation::Always: return true;
        case ComponentClassRelation::WhileOperational: return state_ == ComponentState::Operational;
        default: return false;
    }
}

bool Component::Connect(const TemplateConnection* ownConnection, const TemplateConnection* parentConnection,
                        Component* newParent, const MacroConnection* macroConnection) {
    if (newParent && newParent->IsDescendantOf(this, true)) {
        Debug::Error("Error in Component::CanConnectParent(): attempted a recursive parent connection, aborting.");
        return false;
    }
    // A shut-down component is torn apart and about to go: hung into the tree again it
    // would later be disposed of there, under a live parent.
    if (newParent && (shutDown_ || newParent->shutDown_)) {
        Debug::Error("Reconnecting orphaned component %s to parent %s!", MacroName(this), MacroName(newParent));
        return false;
    }
    // Leaving the old parent drops its reference; this one keeps the component alive until
    // it has joined the new one.
    ZynLib::CountedPtr<Component> hold(this);
    OnConnected(ownConnection, parentConnection, newParent, macroConnection);
    return true;
}

void Component::OnConnected(const TemplateConnection* ownConnection, const TemplateConnection* parentConnection,
                            Component* newParent, const MacroConnection* macroConnection) {
    const ZynLib::CountedPtr<Component> oldParent = parent_;
    if (oldParent) {
        if (oldParent.Get() == newParent && parentConnection == parentConnection_)
            return;
        if (macroConnection_)
            oldParent->vacated_.push_back(macroConnection_);
        oldParent->RemoveChild(this);
    } else if (!newParent && parentConnection == parentConnection_) {
        return;
    } else if (UniverseClass* universe = UniverseClass::Get()) {
        universe->RemoveOrphan(this);
    }

    parent_ = ZynLib::CountedPtr<Component>(newParent);
    if (newParent) {
        if (ownConnection && parentConnection) {
            parentConnection_ = parentConnection;
            macroConnection_ = macroConnection;
            ownConnection_ = ownConnection;
            newParent->children_.emplace_back(this);
            std::erase(newParent->vacated_, macroConnection);
            SetInUniverse(newParent->inUniverse_);
            return;
        }
        Debug::Error("Failed to connect component '%s' to '%s'. %s not specified", MacroName(this),
                     MacroName(newParent),
                     !ownConnection && !parentConnection ? "Parent and child template connections"
                     : !ownConnection                    ? "Child template connection"
                                                         : "Parent template connection");
        parent_.Reset();
    }

    parentConnection_ = nullptr;
    macroConnection_ = nullptr;
    ownConnection_ = nullptr;
    // A component that loses its parent without a new one is killed ("removed"), once: the
    // dying state keeps a second loss from asking again. A tree being shut down is not.
    if (oldParent && dying_ == 0 && !shutDown_) {
        dying_ = 1;
        ScheduleKill(int32_t(KillMethod::Removed));
    }
    if (UniverseClass* universe = UniverseClass::Get(); universe && !shutDown_)
        universe->AddOrphan(this);
    SetInUniverse(false);
}

void Component::RemoveChild(Component* child) {
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found != children_.end())
        children_.erase(found);
}

void Component::Disconnect(int32_t killMethod) {
    if (killMethod != KillMethodNone && dying_ == 0) {
        dying_ = 1;
        ScheduleKill(killMethod);
    }
    Connect(nullptr, nullptr, nullptr, nullptr);
}

void Component::ScheduleKill(int32_t killMethod, uint64_t killerID) {
    PostEvent(std::make_unique<KillEvent>(killMethod, killerID), ZynLib::CurTime);
}

bool Component::HandlesEventType(EventType type) const { return type == EventType::Kill; }

void Component::OnKillEvent(EventSource& source, const KillEvent& event, double) {
    // Only its own kill; a kill is run once.
    if (&source != this || dying_ == 2)
        return;
    dying_ = 2;
    killMethod_ = event.GetKillMethod();
    // The dead tree goes: its counted links would otherwise keep it for good.
    Shutdown();
}

ComponentXMLNode::Ptr Component::ExportConnectionXML() const {
    if (!parent_ || !parentConnection_)
        return nullptr;
    auto element = std::make_unique<ComponentXMLNode>(ComponentXMLFormat::FormatFlags, int32_t(ComponentKey::Connection));
    const std::string name = macroConnection_ ? macroConnection_->GetName()
                                              : parentConnection_->GetName() + "_" + std::to_string(GetID());
    element->SetAttribute(ComponentKey::Name, name);
    element->SetAttribute(ComponentKey::Ref, parentConnection_->GetName());
    // The offset follows with the placed components; a plain component has none.
    return element;
}

Component* Component::FindAncestorOfClass(ComponentClassID classID, bool includeSelf) const {
    for (const Component* at = includeSelf ? this : parent_.Get(); at; at = at->parent_.Get())
        if (at->IsClass(classID))
            return const_cast<Component*>(at);
    return nullptr;
}

bool Component::IsDescendantOf(const Component* ancestor, bool includeSelf) const {
    if (!ancestor)
        return false;
    for (const Component* at = includeSelf ? this : parent_.Get(); at; at = at->parent_.Get())
        if (at == ancestor)
            return true;
    return false;
}

void Component::SetInUniverse(bool inUniverse) {
    inUniverse_ = inUniverse;
    for (const ZynLib::CountedPtr<Component>& child : children_)
        if (child->inUniverse_ != inUniverse)
            child->SetInUniverse(inUniverse);
}

void Component::OnCreated() {
    for (const ZynLib::CountedPtr<Component>& child : children_)
        child->OnCreated();
}

void Component::MarkImported() {
    for (const ZynLib::CountedPtr<Component>& child : children_)
        child->MarkImported();
    imported_ = true;
}

void Component::OnUniverseImported() {
    for (const ZynLib::CountedPtr<Component>& child : children_)
        child->OnUniverseImported();
}

void Component::MarkTreeCreated() {
    for (const ZynLib::CountedPtr<Component>& child : children_)
        child->MarkTreeCreated();
    created_ = true;
}

void Component::Shutdown() {
    // The children's references on this component go below: a caller holding it only
    // through a plain pointer must still find it alive until the end.
    ZynLib::CountedPtr<Component> hold(this);
    ClearPendingEvents();
    shutDown_ = true;
    Disconnect(KillMethodNone);
    // Taken out first: each child's own shutdown takes it off this component.
    std::vector<ZynLib::CountedPtr<Component>> children = std::move(children_);
    children_.clear();
    for (const ZynLib::CountedPtr<Component>& child : children)
        child->Shutdown();
    vacated_.clear();
    if (UniverseClass* universe = UniverseClass::Get())
        universe->MoveToDisposal(this);
}

void Component::Dispose() {
    FlushDeferredEvents();
    ClearPendingEvents();
    if (UniverseClass* universe = UniverseClass::Get())
        universe->ForgetComponent(this);
    vacated_.clear();
}

}  // namespace U
