// zynlib/containers/smallvector.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "zynlib/core/assert.h"
#include "zynlib/core/smem.h"

namespace ZynLib {

// A vector that keeps its first N elements inside itself, so short lists (the attributes
// and children of most XML nodes, small tag sets) cost no allocation. Beyond N the elements
// move to one heap block, 64-byte aligned and a multiple of 64 bytes long.
template <typename T, size_t N>
class SmallVector {
    static_assert(N > 0, "a small vector keeps at least one element inline");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    SmallVector() = default;
    ~SmallVector() { Reset(); }

    SmallVector(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) { TakeFrom(other); }
    SmallVector& operator=(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    SmallVector(const SmallVector&) = delete;
    SmallVector& operator=(const SmallVector&) = delete;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // N exactly while the elements are inline.
    size_t capacity() const { return capacity_; }
    bool IsInline() const { return capacity_ == N; }

    T* data() { return IsInline() ? InlineData() : heap_; }
    const T* data() const { return IsInline() ? InlineData() : heap_; }
    iterator begin() { return data(); }
    iterator end() { return data() + count_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + count_; }
    T& operator[](size_t index) {
        ZYN_ASSERT(index < count_, "SmallVector::operator[](): index past the end");
        return data()[index];
    }
    const T& operator[](size_t index) const {
        ZYN_ASSERT(index < count_, "SmallVector::operator[](): index past the end");
        return data()[index];
    }
    T& front() {
        ZYN_ASSERT(count_ != 0, "SmallVector::front(): empty vector");
        return data()[0];
    }
    T& back() {
        ZYN_ASSERT(count_ != 0, "SmallVector::back(): empty vector");
        return data()[count_ - 1];
    }
    const T& back() const {
        ZYN_ASSERT(count_ != 0, "SmallVector::back(): empty vector");
        return data()[count_ - 1];
    }

    // Arguments may refer to an element of this vector: the new element is built before
    // the old ones move.
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (count_ < capacity_) {
            T* slot = data() + count_;
            std::construct_at(slot, std::forward<Args>(args)...);
            ++count_;
            return *slot;
        }
        return *EmplaceGrown(count_, std::forward<Args>(args)...);
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    void pop_back() {
        ZYN_ASSERT(count_ != 0, "SmallVector::pop_back(): empty vector");
        --count_;
        std::destroy_at(data() + count_);
    }

    // Removes the element at `index`, keeping the order of the rest.
    void erase(size_t index) {
        T* items = data();
        for (size_t i = index + 1; i < count_; ++i)
            items[i - 1] = std::move(items[i]);
        pop_back();
    }

    // Inserts at `index` (at most size()), moving the later elements up one place.
    template <typename... Args>
    T& emplace(size_t index, Args&&... args) {
        ZYN_ASSERT(index <= count_, "SmallVector::emplace(): index past the end");
        if (count_ == capacity_)
            return *EmplaceGrown(index, std::forward<Args>(args)...);
        T* items = data();
        if (index == count_) {
            std::construct_at(items + count_, std::forward<Args>(args)...);
        } else {
            // Built first: the arguments may refer to an element about to move.
            T value(std::forward<Args>(args)...);
            std::construct_at(items + count_, std::move(items[count_ - 1]));
            for (size_t i = count_ - 1; i > index; --i)
                items[i] = std::move(items[i - 1]);
            items[index] = std::move(value);
        }
        ++count_;
        return items[index];
    }

    // Room for at least `wanted` elements without a further move.
    void reserve(size_t wanted) {
        if (wanted <= capacity_)
            return;
        Buffer buffer = AllocateBuffer(wanted);
        Relocate(buffer, count_, 0, 0);
    }

    // Destroys the elements; the storage stays for the next fill.
    void clear() {
        std::destroy(begin(), end());
        count_ = 0;
    }

    // Destroys the elements and gives heap storage back: the vector is inline again.
    void Reset() {
        clear();
        if (!IsInline()) {
            FreeBlock(heap_);
            capacity_ = N;
        }
    }

    // Heap storage for a growing vector: `capacity` elements, none constructed yet.
    struct Buffer {
        size_t capacity = 0;
        T* storage = nullptr;
    };
    // Storage for `capacity` elements: a whole number of 64-byte blocks at 64-byte alignment.
    static Buffer AllocateBuffer(size_t capacity) { return Buffer{capacity, AllocateBlock(capacity)}; }

    // Moves the elements into `buffer` around a gap and adopts its storage: elements 0 to
    // a - 1 keep their places, elements a to a + b - 1 move up by k; the caller has built
    // the k elements of the gap already. The buffer is left empty and old heap storage is
    // freed (inline places never are). The count is the caller's to set.
    void Relocate(Buffer& buffer, size_t a, size_t k, size_t b) {
        ZYN_ASSERT(a + k + b <= buffer.capacity, "SmallVector::Relocate(): buffer too small");
        T* old = data();
        for (size_t i = 0; i < a; ++i) {
            std::construct_at(buffer.storage + i, std::move(old[i]));
            std::destroy_at(old + i);
        }
        for (size_t i = a; i < a + b; ++i) {
            std::construct_at(buffer.storage + i + k, std::move(old[i]));
            std::destroy_at(old + i);
        }
        if (!IsInline())
            FreeBlock(heap_);
        heap_ = buffer.storage;
        capacity_ = buffer.capacity;
        buffer = Buffer{};
    }

private:
    T* InlineData() { return std::launder(reinterpret_cast<T*>(inline_)); }
    const T* InlineData() const { return std::launder(reinterpret_cast<const T*>(inline_)); }

    static constexpr size_t MaxCount() { return (std::numeric_limits<size_t>::max() - 63) / sizeof(T); }

    // The larger of twice the capacity and the count needed.
    size_t GrownCapacity(size_t needed) const {
        const size_t doubled = capacity_ <= MaxCount() / 2 ? capacity_ * 2 : MaxCount();
        return doubled > needed ? doubled : needed;
    }

    static T* AllocateBlock(size_t capacity) {
        if (capacity > MaxCount())
            throw std::bad_alloc();
        const size_t bytes = (capacity * sizeof(T) + 63) & ~size_t(63);
        return static_cast<T*>(SMem::AllocateOrThrow(bytes, 64));
    }
    static void FreeBlock(T* block) { SMem::Free(block); }

    // Grows a full vector and builds the new element at `index` of the new storage before
    // the old elements move around it.
    template <typename... Args>
    T* EmplaceGrown(size_t index, Args&&... args) {
        Buffer buffer = AllocateBuffer(GrownCapacity(count_ + 1));
        T* slot = buffer.storage + index;
        try {
            std::construct_at(slot, std::forward<Args>(args)...);
        } catch (...) {
            FreeBlock(buffer.storage);
            throw;
        }
        Relocate(buffer, index, 1, count_ - index);
        ++count_;
        return slot;
    }

    void TakeFrom(SmallVector& other) {
        if (other.IsInline()) {
            T* mine = InlineData();
            T* theirs = other.InlineData();
            for (size_t i = 0; i < other.count_; ++i) {
                std::construct_at(mine + i, std::move(theirs[i]));
                std::destroy_at(theirs + i);
            }
        } else {
            heap_ = other.heap_;
            capacity_ = other.capacity_;
            other.capacity_ = N;
        }
        count_ = other.count_;
        other.count_ = 0;
    }

    union {
        T* heap_;
        alignas(T) unsigned char inline_[N * sizeof(T)];
    };
    size_t capacity_ = N;
    size_t count_ = 0;
};

}  // namespace ZynLib
