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
// freed memory goes back to the system only beyond 64 MiB.
void reserve_heap() {
  constexpr size_t kPad = size_t{32} << 20, kHuge = size_t{2} << 20;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(kPad));
  const auto before = reinterpret_cast<uintptr_t>(::sbrk(0));
  void* volatile probe = std::malloc(kHuge);  // the heap grows by the pad now
  std::free(probe);
  const auto top = reinterpret_cast<uintptr_t>(::sbrk(0));
  // Only a heap that did grow (an allocator of its own leaves it as it is).
  if (top < before + kPad) return;
  const uintptr_t from = (top - kPad + kHuge - 1) & ~(kHuge - 1), to = top & ~(kHuge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
}  // namespace

int main(int argc, char** argv) {
  reserve_heap();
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
