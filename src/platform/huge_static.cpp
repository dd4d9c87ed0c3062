/*
 * Carves blocks off a shared extent by advancing a pointer under a mutex.
 */
#include "platform/huge_static.h"

#include <cstdlib>
#include <mutex>

#include "platform/picture.h"

void* huge_static_bytes(size_t bytes) {
  constexpr size_t kExtent = size_t{2} << 20;
  static std::mutex lock;
  static char* next = nullptr;
  static size_t left = 0;
  std::lock_guard<std::mutex> hold(lock);
  // Rounding up to 64 (100 becomes 128) keeps later blocks at 64-byte steps.
  bytes = (bytes + 63) & ~size_t{63};
  if (bytes > left) {
    const size_t extent = bytes > kExtent ? bytes : kExtent;
    void* p = picture_alloc_large(extent);
    if (!p) p = std::calloc(1, extent);  // the same memory, in 4-KiB pages
    if (!p) std::abort();
    // The previous extent's unused tail is abandoned; blocks already handed out there stay valid.
    next = static_cast<char*>(p);
    left = extent;
  }
  void* p = next;
  next += bytes;
  left -= bytes;
  return p;
}
