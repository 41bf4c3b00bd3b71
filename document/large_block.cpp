#include "document/large_block.h"

#include <cstdint>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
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

#if defined(_WIN32)

void* ReserveAddressRange(std::size_t size) noexcept {
    return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitAddressRange(void* at, std::size_t size) noexcept {
    return VirtualAlloc(at, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void DecommitAddressRange(void* at, std::size_t size) noexcept {
    VirtualFree(at, size, MEM_DECOMMIT);
}

#else

void* ReserveAddressRange(std::size_t size) noexcept {
    // No access and no reservation of swap: the range costs address space only.
    void* range =
        mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return range == MAP_FAILED ? nullptr : range;
}

bool CommitAddressRange(void* at, std::size_t size) noexcept {
    if (mprotect(at, size, PROT_READ | PROT_WRITE) != 0) return false;
#ifdef MADV_HUGEPAGE
    if (size >= kLargeBlock) (void)madvise(at, size, MADV_HUGEPAGE);
#endif
    return true;
}

void DecommitAddressRange(void* at, std::size_t size) noexcept {
    // A fresh inaccessible mapping in place: the pages and their accounting go at once.
    (void)mmap(at, size, PROT_NONE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
}

#endif

}  // namespace gw
