// Buffers that hold a whole file or image at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace forms {

// Blocks of 2 MiB and more are aligned to 2 MiB and marked for transparent huge pages, so
// that first touching a 12 MB image costs a handful of page faults where 4 KiB pages would
// cost thousands. Smaller blocks are plain heap blocks.
void* allocate_large(std::size_t bytes);
void release_large(void* block, std::size_t bytes) noexcept;

// For tests: the next `count` requests for `min_bytes` or more throw std::bad_alloc, as when
// the memory cannot be had. Nothing is refused unless a test asks for it.
void refuse_large_allocations_for_testing(int count, std::size_t min_bytes);

template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_large(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { release_large(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

using LargeBuffer = std::vector<std::uint8_t, LargeAllocator<std::uint8_t>>;

} // namespace forms
