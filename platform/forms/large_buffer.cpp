#include "platform/forms/large_buffer.h"

#include <sys/mman.h>

namespace forms {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

int g_refusals = 0;
std::size_t g_refused_from = 0;

} // namespace

void refuse_large_allocations_for_testing(int count, std::size_t min_bytes) {
    g_refusals = count;
    g_refused_from = min_bytes;
}

void* allocate_large(std::size_t bytes) {
    if (g_refusals > 0 && bytes >= g_refused_from) {
        --g_refusals;
        throw std::bad_alloc();
    }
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
