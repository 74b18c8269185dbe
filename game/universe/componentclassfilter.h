// universe/componentclassfilter.h
#pragma once
#include <cstdint>
#include <memory>

#include "tables/componenttables.h"
#include "universe/componentfilter.h"

namespace U {

// The class tests of component queries. Every combination of kind, class (0-120) and
// exactness exists once as a static filter for the whole run (see the accessors below), so
// queries put class tests into their trees without creating filters. Exact compares the
// class id; otherwise the class or any class derived from it passes.

// The class the component presents (a wreck or construction may present another).
class ComponentFilterByClass : public ComponentFilter {
public:
    ComponentFilterByClass(ComponentClassID classID, bool exact, bool isStatic = false)
        : ComponentFilter(isStatic), classID_(classID), exact_(exact) {}
    bool Test(const Component& component) const override;
    ComponentClassID GetClassID() const { return classID_; }
    bool IsExact() const { return exact_; }

private:
    std::unique_ptr<ComponentFilter> CopyKind() const override;
    ComponentClassID classID_;
    bool exact_;
};

// The component's real class, whatever its state.
class ComponentFilterByRealClass : public ComponentFilter {
public:
    ComponentFilterByRealClass(ComponentClassID classID, bool exact, bool isStatic = false)
        : ComponentFilter(isStatic), classID_(classID), exact_(exact) {}
    bool Test(const Component& component) const override;
    ComponentClassID GetClassID() const { return classID_; }
    bool IsExact() const { return exact_; }

private:
    std::unique_ptr<ComponentFilter> CopyKind() const override;
    ComponentClassID classID_;
    bool exact_;
};

// As ComponentFilterByClass; a component in `State` that fails it is tested by its real class.
template <ComponentState State>
class ComponentFilterByClassIncluding : public ComponentFilter {
public:
    ComponentFilterByClassIncluding(ComponentClassID classID, bool exact, bool isStatic = false)
        : ComponentFilter(isStatic), byClass_(classID, exact), byRealClass_(classID, exact) {}
    bool Test(const Component& component) const override;
    ComponentClassID GetClassID() const { return byClass_.GetClassID(); }
    bool IsExact() const { return byClass_.IsExact(); }

private:
    std::unique_ptr<ComponentFilter> CopyKind() const override;
    ComponentFilterByClass byClass_;
    ComponentFilterByRealClass byRealClass_;
};
using ComponentFilterByClassIncludingWrecks = ComponentFilterByClassIncluding<ComponentState::Wreck>;
using ComponentFilterByClassIncludingConstructions = ComponentFilterByClassIncluding<ComponentState::Construction>;
extern template class ComponentFilterByClassIncluding<ComponentState::Wreck>;
extern template class ComponentFilterByClassIncluding<ComponentState::Construction>;

// The static filters by class constant: `classID` must be one of the 121 classes (Invalid
// is a programming error). The same object on every call.
const ComponentFilterByClass& StaticClassFilter(ComponentClassID classID, bool exact = false);
const ComponentFilterByRealClass& StaticRealClassFilter(ComponentClassID classID, bool exact = false);
const ComponentFilterByClassIncludingWrecks& StaticClassFilterIncludingWrecks(ComponentClassID classID,
                                                                              bool exact = false);
const ComponentFilterByClassIncludingConstructions& StaticClassFilterIncludingConstructions(
    ComponentClassID classID, bool exact = false);

// The static filters by a class id known only at run time (from data or a script): the
// non-exact class filter, the non-exact and the exact real-class filter. An id outside
// 0-120 (121 "no class" among them) is refused with a log line and gives null: answering
// with "component", which every component passes, would turn a bad class into a query
// that matches everything.
[[nodiscard]] const ComponentFilter* GetStaticClassFilter(int32_t classID);
[[nodiscard]] const ComponentFilter* GetStaticRealClassFilter(int32_t classID);
[[nodiscard]] const ComponentFilter* GetStaticExactRealClassFilter(int32_t classID);

// Builds every static class filter; the start-up initialiser of this file calls it, so
// that they are built before the game's main work and only read afterwards.
void InitStaticClassFilters();

}  // namespace U
