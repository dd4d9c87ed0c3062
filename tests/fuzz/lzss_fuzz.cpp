// The LZSS decoder on arbitrary streams, separate and in place; what decodes
// must pack and unpack again unchanged.
#include <cstring>
#include <vector>

#include "platform/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t cap = size_t(data[0]) | (size_t(data[1]) << 8);
  data += 2;
  size -= 2;
  std::vector<uint8_t> in(data, data + size);  // exact size
  std::vector<uint8_t> out(cap);
  long n = dv::lzss_decode(in.data(), in.size(), out.data(), cap);
  if (n > static_cast<long>(cap)) __builtin_trap();

  // In place, as the loader does it.
  size_t margin = dv::lzss_margin(size);
  if (size <= cap + margin) {
    std::vector<uint8_t> block(cap + margin);
    size_t at = margin + cap - size;
    if (size) std::memcpy(block.data() + at, data, size);
    long m = dv::lzss_decode_in_place(block.data(), at, size, cap);
    // Where the in-place decoding succeeds it gives what the plain one does.
    if (m >= 0 && (m != n || (m > 0 && std::memcmp(block.data(), out.data(), static_cast<size_t>(m)) != 0)))
      __builtin_trap();
  }

  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    std::vector<uint8_t> packed = dv::lzss_encode(out);
    std::vector<uint8_t> back(out.size());
    if (dv::lzss_decode(packed.data(), packed.size(), back.data(), back.size()) != n || back != out) __builtin_trap();
  }
  return 0;
}
