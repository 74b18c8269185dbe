// universe/componentclassfilter.cpp
#include "universe/componentclassfilter.h"

#include <array>
#include <utility>

#include "universe/component.h"
#include "zynlib/core/assert.h"
#include "zynlib/core/debuglog.h"

namespace U {

bool ComponentFilterByClass::Test(const Component& component) const {
    return exact_ ? component.GetClassID() == classID_ : component.IsClass(classID_);
}

std::unique_ptr<ComponentFilter> ComponentFilterByClass::CopyKind() const {
    return std::make_unique<ComponentFilterByClass>(classID_, exact_);
}

bool ComponentFilterByRealClass::Test(const Component& component) const {
    return exact_ ? component.GetRealClassID() == classID_ : component.IsRealClass(classID_);
}

std::unique_ptr<ComponentFilter> ComponentFilterByRealClass::CopyKind() const {
    return std::make_unique<ComponentFilterByRealClass>(classID_, exact_);
}

template <ComponentState State>
bool ComponentFilterByClassIncluding<State>::Test(const Component& component) const {
    return byClass_.Test(component) || (component.GetState() == State && byRealClass_.Test(component));
}

template <ComponentState State>
std::unique_ptr<ComponentFilter> ComponentFilterByClassIncluding<State>::CopyKind() const {
    return std::make_unique<ComponentFilterByClassIncluding>(GetClassID(), IsExact());
}

template class ComponentFilterByClassIncluding<ComponentState::Wreck>;
template class ComponentFilterByClassIncluding<ComponentState::Construction>;

namespace {

constexpr int32_t kClassCount = ConcreteComponentClassCount + 11;   // 0-120
static_assert(kClassCount == int32_t(ComponentClassID::Invalid));

// The eight static filters of one class, built in this order: by class, by real class,
// including wrecks, including constructions; each not exact, then exact.
struct ClassFilterSet {
    explicit ClassFilterSet(ComponentClassID id)
        : byClass{ComponentFilterByClass(id, false, true), ComponentFilterByClass(id, true, true)},
          byRealClass{ComponentFilterByRealClass(id, false, true), ComponentFilterByRealClass(id, true, true)},
          includingWrecks{ComponentFilterByClassIncludingWrecks(id, false, true),
                          ComponentFilterByClassIncludingWrecks(id, true, true)},
          includingConstructions{ComponentFilterByClassIncludingConstructions(id, false, true),
                                 ComponentFilterByClassIncludingConstructions(id, true, true)} {}

    ComponentFilterByClass byClass[2];
    ComponentFilterByRealClass byRealClass[2];
    ComponentFilterByClassIncludingWrecks includingWrecks[2];
    ComponentFilterByClassIncludingConstructions includingConstructions[2];
};

template <size_t... Ids>
std::array<ClassFilterSet, sizeof...(Ids)> BuildSets(std::index_sequence<Ids...>) {
    return {ClassFilterSet(ComponentClassID(Ids))...};
}

// Function-local, so that a static initialiser elsewhere that asks for a filter finds them built.
const std::array<ClassFilterSet, kClassCount>& Sets() {
    static const std::array<ClassFilterSet, kClassCount> sets = BuildSets(std::make_index_sequence<kClassCount>());
    return sets;
}

const ClassFilterSet& SetOf(ComponentClassID classID) {
    ZYN_ASSERT(uint32_t(classID) < uint32_t(kClassCount), "StaticClassFilter(): no class filter for this id");
    return Sets()[size_t(classID)];
}

// Unsigned, so that negative ids fall outside as well.
bool IsKnownClass(int32_t classID, const char* operation) {
    if (uint32_t(classID) < uint32_t(kClassCount))
        return true;
    Debug::Error("U::%s(): Unknown component class %d; the query gets no class filter", operation, classID);
    return false;
}

// Built before the game's main work, like the name tables.
[[maybe_unused]] const bool kBuiltAtStart = (InitStaticClassFilters(), true);

}  // namespace

const ComponentFilterByClass& StaticClassFilter(ComponentClassID classID, bool exact) {
    return SetOf(classID).byClass[exact];
}

const ComponentFilterByRealClass& StaticRealClassFilter(ComponentClassID classID, bool exact) {
    return SetOf(classID).byRealClass[exact];
}

const ComponentFilterByClassIncludingWrecks& StaticClassFilterIncludingWrecks(ComponentClassID classID, bool exact) {
    return SetOf(classID).includingWrecks[exact];
}

const ComponentFilterByClassIncludingConstructions& StaticClassFilterIncludingConstructions(ComponentClassID classID,
                                                                                            bool exact) {
    return SetOf(classID).includingConstructions[exact];
}

const ComponentFilter* GetStaticClassFilter(int32_t classID) {
    return IsKnownClass(classID, "GetStaticClassFilter") ? &StaticClassFilter(ComponentClassID(classID)) : nullptr;
}

const ComponentFilter* GetStaticRealClassFilter(int32_t classID) {
    return IsKnownClass(classID, "GetStaticRealClassFilter") ? &StaticRealClassFilter(ComponentClassID(classID))
                                                             : nullptr;
}

const ComponentFilter* GetStaticExactRealClassFilter(int32_t classID) {
    return IsKnownClass(classID, "GetStaticExactRealClassFilter")
               ? &StaticRealClassFilter(ComponentClassID(classID), true)
               : nullptr;
}

void InitStaticClassFilters() { Sets(); }

}  // namespace U
