// Byte buffers for whole files, read or encoded. Their storage comes from
// malloc, so running out of memory is a std::bad_alloc that the commands
// turn into a message; the sanitizer build's operator new would end the
// process instead, however the allocation was meant to fail.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace tessel {

template <class T>
struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <class U>
    MallocAllocator(const MallocAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = std::malloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U>
    bool operator==(const MallocAllocator<U>&) const noexcept {
        return true;
    }
};

using ByteBuffer = std::vector<uint8_t, MallocAllocator<uint8_t>>;

}  // namespace tessel
