/*
 * Draws the panel, its text and a partly brightened sword each time the transport reports a block,
 * then presents the frame. The sender flag kept here picks the text, so it has to be set before
 * the first callback.
 */
#include "net/transfer_progress.h"

#include "platform/bitmap_header.h"
#include "platform/display.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace {
bool g_sender = false;
constexpr int kSwordW = 265, kSwordH = 73;

const BitmapHeader* picture(MemHandle h) {
  return h >= 0 ? static_cast<const BitmapHeader*>(MemDeref(h)) : nullptr;
}
}  // namespace

void SetTransferProgressSender(bool master) { g_sender = master; }

void TransferProgressCallback(int32_t block, int32_t count) {
  if (count <= 0 || block < 0) return;
  // Block 25 of 50 gives 25000 / 50 / 10 = 50. The product is 64-bit because block * 1000 could
  // overflow 32 bits.
  const int percent = static_cast<int>((static_cast<int64_t>(block) * 1000 / count) / 10);
  if (percent % 2) return;  // every other percent is enough
  const MemHandle frame = GetResource("UI\\HELP_SM.PCX", 1);
  const BitmapHeader* f = picture(frame);
  if (!f) {
    if (frame >= 0) MemRelease(frame);
    return;
  }
  const int w = f->width, h = f->height;
  const int left = 320 - w / 2, top = 240 - h / 2;
  BlitSprite(left, top, f, 0, 0, w, h);
  SetFont(3);
  PrintTextCentred(330, 250 + h / 4 - h / 2, GetString(g_sender ? 83 : 82), 128);
  const MemHandle dark = GetResource("ui\\SWORDD.PCX", 1);
  if (const BitmapHeader* b = picture(dark)) BlitSprite(left + 44, top + 23, b, 0, 0, kSwordW, kSwordH);
  const MemHandle bright = GetResource("ui\\SWORDB.PCX", 1);
  if (const BitmapHeader* b = picture(bright)) {
    // At 50 percent, 50 * 265 / 100 = 132 columns of the bright sword cover the dark one; above
    // 100 the width stays at 265.
    const int bw = (percent > 100 ? 100 : percent) * kSwordW / 100;
    if (bw > 0) BlitSprite(left + 44, top + 23, b, 0, 0, bw, kSwordH);
  }
  if (dark >= 0) MemRelease(dark);
  if (bright >= 0) MemRelease(bright);
  MemRelease(frame);
  present_frame();
}
