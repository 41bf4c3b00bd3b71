#pragma once

#include <cstddef>

namespace gw {

// Memory for the large stores a document fills at once (its nodes and their lists), in blocks
// aligned to kLargeBlock that the system may back with large pages: filling such a block then
// costs one page fault per 2 MiB instead of one per 4 KiB, which is most of what a first Open
// of a large file pays. Where the system offers no large pages, or no way to ask for them, the
// blocks are ordinary memory; nothing else differs.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

// A block of at least size bytes (rounded up to a multiple of kLargeBlock), aligned to
// kLargeBlock. Throws std::bad_alloc.
void* AllocateLargeBlock(std::size_t size);
// Gives back a block from AllocateLargeBlock(size).
void FreeLargeBlock(void* block, std::size_t size) noexcept;

// Address space held for later use without memory behind it, so that everything placed in it
// can be named by its offset from the start: reserved once, never given back. Null when the
// system refuses (too little address space, a limit on it).
void* ReserveAddressRange(std::size_t size) noexcept;
// Puts memory behind [at, at + size) of a reserved range (both multiples of 64 KiB), asking for
// large pages when the part is kLargeBlock or more; false when the system has none to give.
bool CommitAddressRange(void* at, std::size_t size) noexcept;
// Takes the memory behind [at, at + size) back; the addresses stay reserved.
void DecommitAddressRange(void* at, std::size_t size) noexcept;

}  // namespace gw
