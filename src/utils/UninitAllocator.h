#pragma once
// An allocator whose resize leaves new elements of a trivial type
// uninitialised: for large buffers that are written in full right after
// (a bitmap's pixels as it is read), where zeroing them first is wasted
// memory traffic. Value-initialisation on request (resize(n, 0), assign)
// still fills as usual.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
struct UninitAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = UninitAllocator<U>;
    };

    UninitAllocator() noexcept = default;
    template <typename U>
    UninitAllocator(const UninitAllocator<U>&) noexcept {}

    // Default construction (what resize(n) asks for) does nothing for
    // trivial types; any other construction forwards its arguments.
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T, typename U>
bool operator==(const UninitAllocator<T>&, const UninitAllocator<U>&) noexcept {
    return true;
}
