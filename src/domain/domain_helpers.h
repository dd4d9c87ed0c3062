// Small drawing helpers several of the realm map's screens use (internal to
// src/domain). They keep internal linkage, as each file's own copies had.
#pragma once
#include "ui/bitmap.h"
#include "ui/draw.h"

namespace {

// Draws the whole picture at (x, y); nothing when it is empty.
inline void blit_whole(int x, int y, const dv::Bitmap& b) {
  if (b) BlitBitmap(x, y, b, 0, 0, b.width(), b.height());
}

}  // namespace
