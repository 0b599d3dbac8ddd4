#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tarvek {

// The standard allocator, except that a container's new elements given no value are left
// as they are, not zeroed: for buffers that are always filled before they are read, where
// zeroing would be work done for nothing on every conversion.
template <typename T> class CNoFillAllocator : public std::allocator<T> {
public:
    using std::allocator<T>::allocator;

    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

} // namespace tarvek
