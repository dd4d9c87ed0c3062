// Storage for the large tables and buffers that a start touches at once (the
// screen, the colour tables) and that live as long as the program: carved
// from 2-MiB extents of memory that the kernel may back with huge pages. One
// page fault for such an extent instead of one for every 4-KiB page touched
// (as in static storage), and on a virtual machine each fault is dear.
#pragma once
#include <cstddef>

// Zeroed bytes, 64-byte aligned, never freed. Aborts without memory.
void* huge_static_bytes(size_t bytes);

// A T (of zero bytes, trivially constructible) in that storage. References
// bound to its arrays keep the arrays' names and sizes for their users.
template <typename T>
T& huge_static() {
  return *static_cast<T*>(huge_static_bytes(sizeof(T)));
}
