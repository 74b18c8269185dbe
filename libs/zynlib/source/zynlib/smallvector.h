// zynlib/smallvector.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "zynlib/smem.h"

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
    T& operator[](size_t index) { return data()[index]; }
    const T& operator[](size_t index) const { return data()[index]; }
    T& front() { return data()[0]; }
    T& back() { return data()[count_ - 1]; }
    const T& back() const { return data()[count_ - 1]; }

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
        const size_t newCapacity = GrownCapacity(count_ + 1);
        T* block = AllocateBlock(newCapacity);
        T* slot = block + count_;
        try {
            std::construct_at(slot, std::forward<Args>(args)...);
        } catch (...) {
            FreeBlock(block);
            throw;
        }
        Relocate(block, newCapacity);
        ++count_;
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    void pop_back() {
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

    // Room for at least `wanted` elements without a further move.
    void reserve(size_t wanted) {
        if (wanted <= capacity_)
            return;
        T* block = AllocateBlock(wanted);
        Relocate(block, wanted);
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

    // Moves the elements into `block` in order and adopts it; the old heap block is freed.
    void Relocate(T* block, size_t newCapacity) {
        T* old = data();
        for (size_t i = 0; i < count_; ++i) {
            std::construct_at(block + i, std::move(old[i]));
            std::destroy_at(old + i);
        }
        if (!IsInline())
            FreeBlock(heap_);
        heap_ = block;
        capacity_ = newCapacity;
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
