#include "document/large_block.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace gw {

namespace {

std::size_t Rounded(std::size_t size) {
    return (size + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
}

}  // namespace

#if defined(__linux__)

void* AllocateLargeBlock(std::size_t size) {
    size = Rounded(size);
    // One block more than needed, trimmed to the aligned part: large pages need the alignment.
    const std::size_t mapped = size + kLargeBlock;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargeBlock - 1) & ~(std::uintptr_t{kLargeBlock} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (const std::uintptr_t end = start + mapped; end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
    // A request only: a kernel without large pages, or with them turned off, refuses it, and
    // the block stays ordinary memory.
    (void)madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void FreeLargeBlock(void* block, std::size_t size) noexcept {
    if (block) munmap(block, Rounded(size));
}

#else

void* AllocateLargeBlock(std::size_t size) {
    return ::operator new (Rounded(size), std::align_val_t{kLargeBlock});
}

void FreeLargeBlock(void* block, std::size_t) noexcept {
    ::operator delete (block, std::align_val_t{kLargeBlock});
}

#endif

}  // namespace gw
