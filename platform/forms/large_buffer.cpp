#include "platform/forms/large_buffer.h"

#include <sys/mman.h>

namespace forms {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

void* allocate_large(std::size_t bytes) {
    if (bytes < kHugePage) return ::operator new(bytes);
    void* block = ::operator new (bytes, std::align_val_t{kHugePage});
    // Only whole huge pages can be huge; the tail stays in small pages, so no more memory
    // becomes resident than the bytes asked for. A hint: without huge pages all works alike.
    madvise(block, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
    return block;
}

void release_large(void* block, std::size_t bytes) noexcept {
    if (bytes < kHugePage)
        ::operator delete(block);
    else
        ::operator delete (block, std::align_val_t{kHugePage});
}

} // namespace forms
