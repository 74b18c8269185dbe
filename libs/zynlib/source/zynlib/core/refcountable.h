// zynlib/core/refcountable.h
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace ZynLib {

// The atomic intrusive reference count of objects that several threads hold across frames
// (universe components): the release that brings the count to 0 deletes the object through
// its virtual destructor. The state word keeps a half-built object alive: while it is
// constructing (0) or unshared (1) a count that falls to 0 deletes nothing, and only the
// releaser that moves the state from counted (2) to dying (3) deletes, so two racing last
// releases can never delete twice.
class RefCountableInterlockedMutable {
public:
    enum RefState : int32_t { Constructing = 0, Unshared = 1, Counted = 2, Dying = 3 };

    RefCountableInterlockedMutable(const RefCountableInterlockedMutable&) = delete;
    RefCountableInterlockedMutable& operator=(const RefCountableInterlockedMutable&) = delete;

    void AddRef() const {
        int32_t expected = Unshared;
        state_.compare_exchange_strong(expected, Counted, std::memory_order_acq_rel);
        count_.fetch_add(1, std::memory_order_acq_rel);
    }
    // A counted reference for a holder that found the object without owning one (a lookup by
    // id on another thread): refused once the count has reached 0, since the object is then
    // dying or about to. The caller must keep the object from being deleted while it asks
    // (the id map's lock does that for universe components).
    [[nodiscard]] bool TryAddRef() const {
        int32_t count = count_.load(std::memory_order_acquire);
        do {
            if (count <= 0 || state_.load(std::memory_order_acquire) == Dying)
                return false;
        } while (!count_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel));
        return true;
    }
    // Out of line: the deletion goes through the virtual destructor of whatever object this is.
    void Release() const;
    // The last step of making the object: counted when someone already holds it, else unshared.
    void FinishConstruction() const {
        int32_t expected = Constructing;
        state_.compare_exchange_strong(expected, count_.load(std::memory_order_acquire) != 0 ? Counted : Unshared,
                                       std::memory_order_acq_rel);
    }
    int32_t GetRefCount() const { return count_.load(std::memory_order_acquire); }
    RefState GetRefState() const { return RefState(state_.load(std::memory_order_acquire)); }

protected:
    RefCountableInterlockedMutable() = default;
    virtual ~RefCountableInterlockedMutable() = default;
    // Runs once, in the releaser that moved the state to dying, before the destructors: the
    // last moment at which the whole object exists, e.g. to stop others from finding it.
    virtual void OnDying() const {}

private:
    mutable std::atomic<int32_t> count_{0};
    mutable std::atomic<int32_t> state_{Constructing};
};

// A counted reference to an object with an intrusive count (AddRef/Release).
template <class T>
class CountedPtr {
public:
    CountedPtr() = default;
    CountedPtr(std::nullptr_t) {}
    explicit CountedPtr(T* object) : object_(object) {
        if (object_)
            object_->AddRef();
    }
    CountedPtr(const CountedPtr& other) : CountedPtr(other.object_) {}
    CountedPtr(CountedPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    CountedPtr(CountedPtr<U> other) : object_(other.Detach()) {}
    ~CountedPtr() { Reset(); }
    CountedPtr& operator=(CountedPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    // Makes a T whose construction finishes with this first counted reference.
    template <class... Args>
    static CountedPtr Make(Args&&... args) {
        CountedPtr made(new T(std::forward<Args>(args)...));
        made->FinishConstruction();
        return made;
    }

    void Reset() {
        if (T* object = std::exchange(object_, nullptr))
            object->Release();
    }
    // Hands the reference over to the caller, who must release it.
    T* Detach() { return std::exchange(object_, nullptr); }
    // Takes over a reference the caller already holds (from TryAddRef or Detach).
    static CountedPtr Adopt(T* object) {
        CountedPtr adopted;
        adopted.object_ = object;
        return adopted;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const CountedPtr& a, const CountedPtr& b) { return a.object_ == b.object_; }
    friend bool operator==(const CountedPtr& a, const T* b) { return a.object_ == b; }

private:
    T* object_ = nullptr;
};

}  // namespace ZynLib
