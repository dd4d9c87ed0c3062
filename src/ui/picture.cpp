#include "ui/picture.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/picture.h"
#include "platform/resfile.h"

namespace dv {

const BitmapHeader* bitmap_of(MemHandle handle) {
  if (MemIsBad(handle)) return nullptr;
  const auto* p = static_cast<const uint8_t*>(MemDeref(handle));
  const int32_t size = MemSize(handle);
  if (!p || size < static_cast<int32_t>(sizeof(BitmapHeader))) return nullptr;
  const auto* h = reinterpret_cast<const BitmapHeader*>(p);
  if (h->width < 0 || sizeof(BitmapHeader) + bitmap_pixel_count(h) > static_cast<size_t>(size)) return nullptr;
  return h;
}

Bitmap load_picture(std::string_view name, bool plain, bool columns) {
  const std::string n(name);
  // A loose file the resource table holds nothing of is decoded straight
  // into the bitmap; anything else comes through the table and is copied.
  PictureBytes bytes;
  if (load_loose_picture(n.c_str(), plain, columns, bytes)) return Bitmap::from_bytes(std::move(bytes));
  const ResHandle h = GetResource(n.c_str(), plain ? 1 : 0, 0, columns ? 1 : 0);
  if (h < 0) return {};
  Bitmap b;
  if (const BitmapHeader* bm = bitmap_of(h)) {
    const auto* p = reinterpret_cast<const uint8_t*>(bm);
    b = Bitmap::from_bytes(PictureBytes(p, p + sizeof(BitmapHeader) + bitmap_pixel_count(bm)));
  }
  MemRelease(h);
  return b;
}

}  // namespace dv
