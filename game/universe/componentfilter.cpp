// universe/componentfilter.cpp
#include "universe/componentfilter.h"

#include "universe/component.h"
#include "universe/universeid.h"

namespace U {

void ComponentFilterDeleter::operator()(const ComponentFilter* filter) const {
    if (owns)
        std::default_delete<const ComponentFilter>()(filter);
}

ComponentFilterPtr ComponentFilter::Clone(bool force) const {
    if (isStatic_ && !force)
        return ComponentFilterPtr(this, ComponentFilterDeleter{false});
    std::unique_ptr<ComponentFilter> copy = CopyKind();
    for (const ComponentFilterPtr& child : children_)
        copy->children_.emplace_back(child->Clone(false));
    return ComponentFilterPtr(copy.release(), ComponentFilterDeleter{true});
}

ComponentFilter& ComponentFilter::AddChild(const ComponentFilter& child) {
    if (borrowsChildren_)
        children_.emplace_back(&child, ComponentFilterDeleter{false});
    else
        children_.emplace_back(child.Clone(isStatic_));
    return *this;
}

bool ComponentFilter::Evaluate(uint64_t componentID) const {
    const Component* component = FindComponentByID(componentID);
    return component && Test(*component);
}

bool ComponentFilterAnd::Test(const Component& component) const {
    for (const ComponentFilterPtr& child : GetChildren())
        if (!child->Test(component))
            return false;
    return true;
}

std::unique_ptr<ComponentFilter> ComponentFilterAnd::CopyKind() const { return std::make_unique<ComponentFilterAnd>(); }

}  // namespace U
