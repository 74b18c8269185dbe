// universe/componentfilter.h
#pragma once
#include <cstdint>
#include <memory>

#include "zynlib/containers/smallvector.h"

namespace U {

class Component;
class ComponentFilter;

// Deletes a filter only when the holder owns it: static filters and borrowed children are
// shared by pointer and never deleted by whoever holds them.
struct ComponentFilterDeleter {
    bool owns = false;
    void operator()(const ComponentFilter* filter) const;
};
using ComponentFilterPtr = std::unique_ptr<const ComponentFilter, ComponentFilterDeleter>;

// A predicate over components, composable into trees (And, and later Or, Not and the leaf
// tests of the query code). Static filters are built once before the game's main work,
// are never changed afterwards and are shared by pointer: a tree that adds one stores its
// address, a clone of one is the filter itself, and no parent deletes one.
class ComponentFilter {
public:
    using ChildList = ZynLib::SmallVector<ComponentFilterPtr, 4>;

    virtual ~ComponentFilter() = default;
    ComponentFilter(const ComponentFilter&) = delete;
    ComponentFilter& operator=(const ComponentFilter&) = delete;

    // Drops every child; owned ones (neither borrowed nor static) are deleted.
    void ClearChildren() { children_.clear(); }

    // The filter itself when it is static and `force` is not set; otherwise a new copy of
    // the same kind and parameters, neither static nor borrowing, whose children are the
    // children's clones without force (so static children stay shared).
    [[nodiscard]] ComponentFilterPtr Clone(bool force = false) const;

    // Appends `child` (and gives this filter, for chaining). A filter that does not borrow
    // its children stores the child's clone, forced when this filter is static (a static
    // tree must own every part of itself); a borrowing one stores `child` as it is, and
    // the caller keeps it alive.
    ComponentFilter& AddChild(const ComponentFilter& child);

    // Whether the component with this universe ID passes; false when none is alive.
    bool Evaluate(uint64_t componentID) const;
    // Whether `component` passes.
    virtual bool Test(const Component& component) const = 0;

    bool IsStatic() const { return isStatic_; }
    bool BorrowsChildren() const { return borrowsChildren_; }
    const ChildList& GetChildren() const { return children_; }

protected:
    explicit ComponentFilter(bool isStatic = false, bool borrowsChildren = false)
        : borrowsChildren_(borrowsChildren), isStatic_(isStatic) {}
    // A new filter of the same kind and parameters, without children, neither static nor borrowing.
    virtual std::unique_ptr<ComponentFilter> CopyKind() const = 0;

private:
    ChildList children_;
    bool borrowsChildren_;
    bool isStatic_;
};

// Passes when every child passes, so an And without children passes everything.
class ComponentFilterAnd final : public ComponentFilter {
public:
    explicit ComponentFilterAnd(bool borrowsChildren = false) : ComponentFilter(false, borrowsChildren) {}
    bool Test(const Component& component) const override;

private:
    std::unique_ptr<ComponentFilter> CopyKind() const override;
};

}  // namespace U
