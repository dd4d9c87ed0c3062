// The memory pool: all dynamic data of the game lives in one block of memory
// taken at start-up and is reached through 16-bit handles. The pool is a
// chain of blocks in address order kept in four parallel handle arrays (no
// header inside the pool). Blocks nobody locks may be moved (compaction) or
// dropped when they hold a resource that can be read again (purging).
//
// Resource handles (table slot | 0x4000, see resfile.h) are accepted by every
// operation here and act on the loaded block, loading it on demand.
//
// Threads. The thread that calls MemInit (the main thread) may do anything.
// Other threads (the sound engine's) may allocate, size, lock, unlock and
// free their own blocks; their allocations take free space only, never
// moving or purging a block. Every operation takes one recursive lock except
// MemDeref and MemIsBad of a plain handle, which read the handle arrays
// without it: a thread dereferences without the lock only blocks that stay
// put while it reads them, that is the main thread's own blocks on the main
// thread, and on another thread only blocks locked (MEM_LOCKED) for it. A
// pointer from MemDeref stays valid only while its block is locked or until
// the next allocation, compaction or purge. Resource handles always take
// the lock (they may load, and they mark the block accessed).
//
// Searches go through a free-space index over 4 KB buckets of the pool, rebuilt
// from the chain after blocks move; tests/platform/mem_model_test.cpp holds the
// pool to a plain model of its rules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

using MemHandle = int16_t;

// MemAttr bits.
enum : uint16_t {
  MEM_TYPE_MASK = 0x0007,
  MEM_UNUSED = 0,
  MEM_FREE = 1,
  MEM_INUSE = 2,
  MEM_TYPE3 = 3,
  MEM_TYPE4 = 4,  // memory owned outside the pool
  MEM_START = 5,
  MEM_END = 6,
  MEM_ERROR = 7,
  MEM_CLASS_MASK = 0x0018,
  MEM_CLASS1 = 0x0008,  // blocks of MemAllocLocked
  MEM_CLASS2 = 0x0010,  // resource-table owned data
  MEM_LOCKED = 0x0020,
  MEM_RESOURCE = 0x0040,
  MEM_PURGEABLE = 0x0080,
  MEM_ACCESSED = 0x0100,
  MEM_USED_LAST = 0x0200,
  MEM_PINNED = 0x0400,
  MEM_TOP = 0x1000,
};

constexpr MemHandle MEM_START_HANDLE = 0;
constexpr MemHandle MEM_END_HANDLE = 2;

// Creation and shutdown. MemInit returns the managed size in bytes; too
// little memory prints the reason and ends the program (exit status 1).
int32_t MemInit(int32_t minimum, int32_t handle_count, int32_t res_capacity, int32_t log_flags);
void MemShutdown();
// The pool size the machine's physical memory allows: 24, 16 or 8 MB.
int32_t MemPoolSize();

// Allocation (sizes rounded up to a multiple of 4; 0 fails).
[[nodiscard]] MemHandle MemAlloc(int32_t size);
[[nodiscard]] MemHandle MemAllocHigh(int32_t size);
void* MemAllocLocked(int32_t size);
void* MemAllocNamed(const char* name, int32_t ignored, int32_t size);
MemHandle NewExternalBlock(void* address);
MemHandle FindFreeHeader();
int MemResize(MemHandle h, int32_t size);

// Access. MemDeref gives null for every bad or unloadable handle (0, -1, -2,
// a failed resource); MemIsBad tells the same.
void* MemDeref(MemHandle h);
int MemIsBad(MemHandle h);
int32_t MemSize(MemHandle h);
// The attribute word, or -1 for a bad handle.
int32_t MemGetAttr(MemHandle h);
int MemSetAttr(MemHandle h, uint16_t mask, uint16_t value);
uint16_t MemChecksum(MemHandle h);

// Release.
void MemFree(MemHandle h);
void MemRelease(MemHandle h);
int MemRelock(MemHandle h);
void MemFreeClass(uint16_t class_bits);
void MemReleaseClass(uint16_t class_bits);

// Maintenance.
void MemAgeFrame();
bool MemPurgeAll();
int32_t MemLargestFree(int with_purgeable);
void MemDump();
int MemIsIdle(MemHandle h);
int MemIsPurgeable(MemHandle h);
int MemIsPinned(MemHandle h);

// The steps behind allocation, for the resource loaders and the tests.
void MemJoinFree(MemHandle h);
void MemJoinAllFree();
int MemSplit(MemHandle h, int top, int32_t n);
MemHandle MemFindFree(int32_t n);
MemHandle MemTopRangeStart(int32_t n);
int32_t MemPurgeFor(int32_t n, MemHandle* found);
int32_t MemCompact(int32_t n, MemHandle from, MemHandle* best);
void MemSlideDown(MemHandle h);
void MemSlideUp(MemHandle h);
void MemFillHole(MemHandle h);

namespace dv {
// The one lock of the pool and the resource table.
std::recursive_mutex& pool_mutex();
using PoolLock = std::lock_guard<std::recursive_mutex>;

// A block of the chain as the manager sees it.
struct MemBlockInfo {
  MemHandle handle;
  uint32_t offset;  // from the pool base
  uint32_t size;
  uint16_t attr;
};
// The chain from START to END.
std::vector<MemBlockInfo> mem_chain();
// Checks the chain: order, sizes adding up to the pool, links both ways,
// handle counts. Empty when sound, else the first fault found.
std::string mem_check();
uint8_t* mem_base();
uint32_t mem_pool_bytes();
int mem_handle_count();
int mem_handles_in_use();
bool mem_ready();
// Changes every time MemInit builds a new pool (modules holding handles
// notice that theirs are gone).
uint32_t mem_generation();
// The bytes compaction has moved since MemInit.
uint64_t mem_bytes_moved();
}  // namespace dv
