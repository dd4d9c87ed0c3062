// The program entry: the game's own command line (options L, S, W, X) plus
// "--headless" for the headless backend.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"
#include "shell/app.h"

namespace {
// The heap in one large piece that the kernel may back with huge pages:
// touching fresh memory costs a fault for every 4-KiB page otherwise (over
// three hundred in a start), and on a virtual machine each of them is dear.
// Allocations up to 32 MiB stay in the heap (no mapping of their own), and
// freed memory goes back to the system only beyond 64 MiB. The heap's
// allocations start at its second 2-MiB boundary: the kernel backs the
// piece before it with 4-KiB pages (the first boundary's 2 MiB too, as
// measured), so it is kept allocated and never touched.
void* reserve_heap() {
  constexpr size_t kPad = size_t{32} << 20, kHuge = size_t{2} << 20;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(kPad));
  const auto before = reinterpret_cast<uintptr_t>(::sbrk(0));
  void* probe = std::malloc(kHuge);  // the heap grows by the pad now
  if (!probe) return nullptr;
  const auto top = reinterpret_cast<uintptr_t>(::sbrk(0));
  const auto at = reinterpret_cast<uintptr_t>(probe);
  std::free(probe);
  // Only a heap that did grow (an allocator of its own leaves it as it is).
  if (top < before + kPad) return nullptr;
  const uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1), to = top & ~(kHuge - 1);
  if (to < from + 4 * kHuge) return nullptr;
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  // The probe came from the heap's free end: a block up to the second
  // boundary (less the allocator's 16 bytes of bookkeeping) is taken there.
  return std::malloc(from + kHuge - at - 16);
}

// Before the program's other static objects, some of which are large.
struct HeapFirst {
  HeapFirst() : below_boundary(reserve_heap()) {}
  void* volatile below_boundary;  // kept (volatile: the block must be made)
} heap_first __attribute__((init_priority(101)));
}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
      continue;
    }
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  host::select_backend(headless);
  return WinMain(line.c_str());
}
