// The picture readers on arbitrary bytes: PCX files in both orders and
// archive entries (native bitmaps or PCX), with the downscaling switches.
#include <cstdint>
#include <vector>

#include "fuzz_common.h"
#include "platform/log.h"
#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> blend = [] {
    std::vector<uint8_t> t(65536);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i * 7);
    return t;
  }();
  fuzz::setup();  // a temporary installation folder takes "Fatal.err"
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  std::span<const uint8_t> body(data + 1, size - 1);
  PictureScaling scaling{(mode & 4) != 0, (mode & 8) != 0, (mode & 16) ? blend.data() : nullptr};
  std::vector<uint8_t> out;
  try {
    picture_resource_to_bitmap(body, mode & 3, (mode & 32) != 0, (mode & 64) != 0, scaling, out);
  } catch (const dv::FatalError&) {}
  return 0;
}
