/*
 * Lets the user step through the FLC files of the thing kinds and draws the chosen one in menu 28.
 * InitThingAnimViewer has to run before the menu opens: it registers the kind table, looks for a
 * first kind with a file, creates the animation object and fills the menu items. The button
 * handlers change kind, sequence, direction, pace or mode in the shared thingViewer state.
 * PaintThingAnimViewer does the timed work at each drawing: it advances an automatic run, asks for
 * the wanted file, decodes at most one frame and draws it. CloseThingAnimViewer frees the
 * animation object.
 */
#include "engine3d/thing_viewer.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "platform/flc.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/safe_format.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/text.h"

// A handle of 0 or -1 in anim means that no object exists; anim() turns both into null.
ThingViewerState thingViewer{};

namespace {

// The captions, the labels, the file name and the values.
constexpr int kCaptionFont = 6;
// White: the viewer's frame is black under the realm map's palette.
constexpr int kLabelColour = 1;

// A text of -1 marks an item without a label, and a null handler a plain area that the paint hook
// only measures.
struct ItemDef {
  int32_t id, x, y, w, h, text, key;
  RegionHandler handler;
};
// These fifteen rows follow the frame at index 0, so an item's id is also its index in the menu.
// The paint hook asks for ids 1, 14 and 15 by number to place the picture, the values and the
// captions.
const ItemDef kItems[] = {
    {1, 20, 10, 510, 360, -1, 0, nullptr},
    {2, 113, 370, 78, 16, 2403, 0, ViewerPrevKind},
    {3, 193, 370, 78, 16, 2404, 0, ViewerNextKind},
    {4, 113, 390, 78, 16, 2403, 0, ViewerPrevSequence},
    {5, 193, 390, 78, 16, 2404, 0, ViewerNextSequence},
    {6, 113, 410, 78, 16, 2403, 0, ViewerPrevDirection},
    {7, 193, 410, 78, 16, 2404, 0, ViewerNextDirection},
    {8, 22, 430, 88, 16, 2405, 0, ViewerPlayLooped},
    {9, 113, 430, 78, 16, 2406, 0, ViewerPlayOnce},
    {10, 453, 430, 78, 16, 2407, 0x1B, CloseThingAnimViewer},
    {11, 193, 430, 78, 16, 2408, 0, ViewerPlayAll},
    {12, 273, 430, 88, 16, 2409, 0, ViewerFaster},
    {13, 363, 430, 88, 16, 2410, 0, ViewerSlower},
    {14, 343, 370, 150, 60, -1, 0, nullptr},
    {15, 22, 370, 88, 60, -1, 0, nullptr},
};

// The frame and the fifteen rows need 16 entries, so an absent or smaller menu is left untouched
// instead of being written past its end.
void fill_menu() {
  MenuDesc* d = menu_desc(MENU_THING_VIEWER);
  if (!d || !d->items || d->count < 16) return;
  MenuItem f{};
  f.id = 0;
  f.kind = ITEM_BOX;
  // The frame's flags stay as the menu table has them: it zooms open and
  // shut with its sounds, and pauses the game while it is open.
  f.flags = d->items[0].flags;
  f.text = -1;
  f.x = 40;
  f.y = 10;
  f.width = 550;
  f.height = 460;
  f.handler = PaintThingAnimViewer;
  d->items[0] = f;
  int n = 1;
  for (const ItemDef& def : kItems) {
    MenuItem it{};
    it.id = def.id;
    it.kind = ITEM_TEXT;
    it.flags = MF_NO_TEXT;  // the paint hook draws the labels
    it.text = def.text;
    it.text_colour = kLabelColour;
    it.x = def.x;
    it.y = def.y;
    it.width = def.w;
    it.height = def.h;
    it.key = def.key;
    it.handler = def.handler;
    it.tooltip = -1;
    d->items[n++] = it;
  }
}

// A kind outside the registered table gives an empty name and counts as unused, just like a row of
// dashes.
bool row_used(int32_t kind) {
  const char* stem = thing_type_name(kind);
  return *stem && std::strcmp(stem, UNUSED_KIND_NAME) != 0;
}

bool file_exists(int32_t kind, int32_t s, int32_t d) {
  char name[80];
  viewer_file_name(name, sizeof name, kind, s, d);
  return LocateFile(name) == 0;
}

// The handle is resolved at each call and its block must be large enough for an AnimObject.
// Callers fetch the pointer anew after loading or stepping rather than keep an old one.
AnimObject* anim() {
  if (thingViewer.anim <= 0 || MemSize(thingViewer.anim) < static_cast<int32_t>(sizeof(AnimObject))) return nullptr;
  return static_cast<AnimObject*>(MemDeref(thingViewer.anim));
}

// Registers the current file in the index and starts it at its first frame.
void start_current() {
  ThingViewerState& v = thingViewer;
  const int32_t r = viewer_rotation(v.direction);
  viewer_file_name(v.fileName, sizeof v.fileName, v.kind, v.sequence, v.direction);
  // Each sequence owns five slots, one per rotation: sequence 2 in direction 6 has rotation 2 and
  // uses slot 2 * 5 + 2 = 12. Direction 2 shares that slot, and its file name is the same too.
  load_anim_file(v.anim, v.sequence * 5 + r, v.fileName, 1);
  begin_anim_sequence(v.anim, v.sequence * 5 + r);
  // Recording the direction here keeps the next paint from taking it for a new one and restarting
  // again.
  v.prevDirection = v.direction;
  v.atEnd = 0;
}

// Gives the animation object the index resource of the new kind. It has to run before
// start_current, which loads into a slot of the object.
void use_kind_index() {
  AnimObject* o = anim();
  if (!o) return;
  char name[32];
  std::snprintf(name, sizeof name, "%s.IDA", thing_type_name(thingViewer.kind));
  const MemHandle old = o->index;
  const MemHandle idx = GetResource(name);
  o = anim();
  // The old index is released only after the new one is fetched, and not at all if both are the
  // same handle.
  if (old > 0 && old != idx) MemRelease(old);
  o->index = idx;
}

// Looks for the next used kind that has a file for the present sequence and direction; those two
// do not change. If none is found, the state stays as it was.
void step_kind(int delta) {
  ThingViewerState& v = thingViewer;
  int32_t k = v.kind;
  // Every kind is tried at most once: a table without the file keeps the kind.
  for (int i = 0; i < TTYPE_ROWS; ++i) {
    k += delta;
    if (delta > 0 && k > VIEWER_LAST_KIND) k = VIEWER_FIRST_KIND;
    // Stepping back from 15 continues at 149, while stepping forward from 689 continues at 15.
    if (delta < 0 && k < VIEWER_FIRST_KIND) k = VIEWER_PREV_WRAP_KIND;
    if (row_used(k) && file_exists(k, v.sequence, v.direction)) {
      v.kind = k;
      use_kind_index();
      start_current();
      return;
    }
  }
}

// Wraps between 12 and 0 and takes the first sequence that has a file, preferring the present
// direction.
void step_sequence(int delta) {
  ThingViewerState& v = thingViewer;
  int32_t s = v.sequence;
  for (int i = 0; i < ANIM_SEQUENCES; ++i) {
    s += delta;
    if (s > 12) s = 0;
    if (s < 0) s = 12;
    if (file_exists(v.kind, s, v.direction)) {
      v.sequence = s;
      start_current();
      return;
    }
    // Without a file for the present direction, the lowest direction that has one is taken, so the
    // direction may change along with the sequence.
    for (int d = 0; d < 8; ++d)
      if (file_exists(v.kind, s, d)) {
        v.sequence = s;
        v.direction = d;
        start_current();
        return;
      }
  }
}

// The eighth try is the starting direction again, so a sequence with a single direction simply
// restarts.
void step_direction(int delta) {
  ThingViewerState& v = thingViewer;
  int32_t d = v.direction;
  for (int i = 0; i < 8; ++i) {
    d += delta;
    if (d > 7) d = 0;
    if (d < 0) d = 7;
    if (file_exists(v.kind, v.sequence, d)) {
      v.direction = d;
      start_current();
      return;
    }
  }
}

// A negative dy centres the text on half the item's height; otherwise dy counts down from its top.
void centred(int menu, int id, int dy, const char* text) {
  int x = 0, y = 0, w = 0, h = 0;
  GetItemPos(menu, id, &x, &y);
  GetItemSize(menu, id, &w, &h);
  PrintTextCentred(x + w / 2, y + (dy < 0 ? h / 2 : dy), text, kLabelColour);
}

}  // namespace

// Directions d and 8 - d share a rotation, so 5 gives 3 and 7 gives 1; a value outside 0..7 gives
// 0.
int32_t viewer_rotation(int32_t d) {
  static const int32_t rot[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  return d >= 0 && d < 8 ? rot[d] : 0;
}

// Sequences and directions out of range fall back to 0 before they index the letter strings. For
// the stem GOBLIN, sequence 0 and direction 6, the name is GOBLIN\GOBLIN, the first sequence
// letter, then 5 and .FLC.
void viewer_file_name(char* out, int32_t size, int32_t kind, int32_t s, int32_t d) {
  const char* stem = thing_type_name(kind);
  if (s < 0 || s > 12) s = 0;
  if (d < 0 || d > 7) d = 0;
  if (!*stem || std::strcmp(stem, UNUSED_KIND_NAME) == 0)
    std::snprintf(out, static_cast<size_t>(size), "%s------\\------%c%c.FLC", THINGS_FOLDER, ANIM_SEQ_LETTERS[s],
                  ViewerDirectionLetters[d]);
  else
    std::snprintf(out, static_cast<size_t>(size), "%s%s\\%s%c%c.FLC", THINGS_FOLDER, stem, stem, ANIM_SEQ_LETTERS[s],
                  ViewerDirectionLetters[d]);
}

void InitThingAnimViewer() {
  // The table must be registered first, because row_used and file_exists read the stems through
  // it.
  register_ttypes(TTypes, TTYPE_ROW_SIZE, TTYPE_ROWS);
  ThingViewerState& v = thingViewer;
  // Setting up twice without closing would otherwise lose the earlier object; after a close the
  // handle is -1 and nothing is freed again.
  if (v.anim > 0) free_anim_object(v.anim);
  v = ThingViewerState{};
  v.kind = VIEWER_FIRST_KIND;
  for (int32_t k = VIEWER_FIRST_KIND; k <= VIEWER_LAST_KIND; ++k)
    if (row_used(k) && file_exists(k, 0, 0)) {
      v.kind = k;
      break;
    }
  v.anim = new_anim_object(ANIM_FLC, v.kind);
  load_flc_sequence(v.anim, v.kind, 0, 0);
  start_current();
  v.playMode = PLAY_ONCE;
  v.autoRun = 0;
  v.interval = 1;
  v.lastTick = get_ticks();
  fill_menu();
}

// Decodes the next frame into the object's bitmap and moves frame and frameOffset along. Missing
// data returns false, which the paint hook does not take for an end.
bool ViewerAnimStep() {
  ThingViewerState& v = thingViewer;
  AnimObject* o = anim();
  if (!o || o->current < 0 || o->current >= ANIM_SLOTS) return false;
  const AnimIndex* idx = o->index > 0 ? static_cast<const AnimIndex*>(MemDeref(o->index)) : nullptr;
  if (!idx) return false;
  const MemHandle h = idx->slot[o->current];
  if (h <= 0 || MemIsBad(h)) return false;
  const auto* p = static_cast<const uint8_t*>(MemDeref(h));
  const int32_t n = MemSize(h);
  if (!p || n < static_cast<int32_t>(FLC_HEADER_SIZE)) return false;
  std::span<const uint8_t> flc(p, static_cast<size_t>(n));
  const uint32_t total = dv::get_le32(p);
  // The size in the file's header cuts off bytes behind the animation, but only when it is
  // plausible: at least a header long and shorter than the block.
  if (total >= FLC_HEADER_SIZE && total < flc.size()) flc = flc.first(total);
  const int32_t count = dv::get_le16(p + 6);
  auto* b = o->frameBitmap > 0 ? static_cast<BitmapHeader*>(MemDeref(o->frameBitmap)) : nullptr;
  if (!b) return false;
  FlcDecodeState st;
  st.width = static_cast<uint16_t>(o->width);
  st.height = static_cast<uint16_t>(o->height);
  st.frameBitmap = std::span<uint8_t>(bitmap_pixels(b), bitmap_pixel_count(b));
  // Frames count from 0, so with 10 frames the end is reached at frame 9. An offset past the data
  // also counts as the end.
  if (o->frame + 1 >= count || o->frameOffset >= flc.size()) {
    if (v.playMode != PLAY_LOOPED) return true;  // held on the last frame
    // The header holds the offset of the first frame at byte 80. Looping decodes that frame again
    // and returns false, so no end is reported.
    const uint32_t first = dv::get_le32(p + 80);
    if (first >= flc.size()) return false;
    st.frameOffset = first;
    decode_flc_frame(st, flc);
    o->frameOffset = st.frameOffset;
    o->frame = 0;
    ReadBitmapMarker(b, b->width, b->height);
    return false;
  }
  st.frameOffset = o->frameOffset;
  // A frame that cannot be decoded ends the sequence, which lets an automatic run go on to the
  // next one.
  if (decode_flc_frame(st, flc) != 0) return true;
  o->frameOffset = st.frameOffset;
  ++o->frame;
  return false;
}

void ViewerFrameSize(int32_t* height, int32_t* width) {
  *height = *width = 0;
  AnimObject* o = anim();
  if (!o || o->frameBitmap <= 0) return;
  const auto* b = static_cast<const BitmapHeader*>(MemDeref(o->frameBitmap));
  if (!b) return;
  // A scale kind of 0 or less counts as 5, which also avoids dividing by zero. A height of 40
  // gives 20 at kind 10 and stays 40 at kind 5.
  const int32_t k = b->kind > 0 ? b->kind : 5;
  *height = o->height * 5 / k;
  *width = o->width * 5 / k;
}

intptr_t PaintThingAnimViewer(intptr_t, intptr_t) {
  ThingViewerState& v = thingViewer;
  const int menu = MENU_THING_VIEWER;
  SetFont(kCaptionFont);
  int x = 0, y = 0, w = 0, h = 0;
  GetItemPos(menu, 15, &x, &y);
  GetItemSize(menu, 15, &w, &h);
  for (int i = 0; i < 3; ++i) PrintTextCentred(x + w / 2, y + 10 + 20 * i, GetString(2400 + i), kLabelColour);
  for (const ItemDef& def : kItems)
    if (def.text > 0) centred(menu, def.id, -1, GetString(def.text));

  const uint32_t now = get_ticks();
  // The unsigned difference stays right when the tick counter wraps. The test is strict: with
  // interval 1 and lastTick 100, a frame falls due at 102. Late paints do not catch up, as
  // lastTick becomes now.
  if (now - v.lastTick > v.interval) {
    v.lastTick = now;
    v.frameDue = 1;
  }
  if (v.autoRun && v.atEnd) {
    const int32_t s = v.sequence;
    // Sequences 5 and 12 are left after direction 1 and sequence 11 after direction 7; the others
    // are left when the direction wraps to 0.
    const bool last_dir = ((s == 5 || s == 12) && v.direction == 1) || (s == 11 && v.direction == 7);
    if (last_dir) {
      v.direction = 0;
      step_sequence(1);
    } else {
      step_direction(1);
      if (v.direction == 0) step_sequence(1);
    }
    // The steps clear this mark only when they find a file, so it is cleared here for the other
    // case too.
    v.atEnd = 0;
  }
  // A new direction restarts the sequence, also between two directions that
  // show the same rotation.
  const int32_t r = viewer_rotation(v.direction);
  if (v.direction != v.prevDirection) start_current();
  viewer_file_name(v.fileName, sizeof v.fileName, v.kind, v.sequence, v.direction);
  load_anim_file(v.anim, v.sequence * 5 + r, v.fileName, 1);
  AnimObject* o = anim();
  // Catches an object that still plays another slot than the state asks for.
  if (o && o->current != v.sequence * 5 + r) start_current();
  if (v.frameDue) {
    v.frameDue = 0;
    if (ViewerAnimStep()) v.atEnd = 1;
  }
  o = anim();
  const BitmapHeader* frame =
      o && o->frameBitmap > 0 ? static_cast<const BitmapHeader*>(MemDeref(o->frameBitmap)) : nullptr;
  GetItemPos(menu, 1, &x, &y);
  GetItemSize(menu, 1, &w, &h);
  if (frame && frame->width > 0) {
    // The frame as it is stored, each FLC row a sprite column: drawn
    // transposed at half the factor, so twice the size its scale kind
    // gives, with its marker on the area's centre and standing 20 pixels
    // above the area's bottom; mirrored for the directions that show the
    // other side.
    const int cx = x + w / 2, floor_y = h - 20;
    BlitScaledXY(cx, y, frame, 0, 0, v.direction >= 5 ? -w : w, -floor_y, 128);
    // The area is 360 high, so floor_y is 340 and the small cross marking the standing point lies
    // 344 below its top.
    const int gy = y + floor_y + 4;
    DrawLine(cx - 2, gy, cx + 2, gy, kLabelColour);
    DrawLine(cx, gy - 2, cx, gy + 2, kLabelColour);
    DrawLine(cx - 2, gy + 3, cx + 2, gy + 3, kLabelColour);
  }
  GetItemPos(menu, 14, &x, &y);
  GetItemSize(menu, 14, &w, &h);
  PrintTextCentred(x + w / 2, y + 10, v.fileName, kLabelColour);
  char line[96];
  const int marker = frame ? frame->marker : 0, kind = frame ? frame->kind : 0;
  dv::SafeFormat(line, sizeof line, GetString(2411), {marker, static_cast<int>(v.interval), static_cast<int>(v.kind)});
  PrintTextCentred(x + w / 2, y + 30, line, kLabelColour);
  int32_t fh = 0, fw = 0;
  ViewerFrameSize(&fh, &fw);
  dv::SafeFormat(line, sizeof line, GetString(2412), {kind, static_cast<int>(fh), static_cast<int>(fw)});
  PrintTextCentred(x + w / 2, y + 50, line, kLabelColour);
  return 0;
}

intptr_t ViewerPrevKind(intptr_t, intptr_t) {
  step_kind(-1);
  return 0;
}
intptr_t ViewerNextKind(intptr_t, intptr_t) {
  step_kind(1);
  return 0;
}
intptr_t ViewerPrevSequence(intptr_t, intptr_t) {
  step_sequence(-1);
  return 0;
}
intptr_t ViewerNextSequence(intptr_t, intptr_t) {
  step_sequence(1);
  return 0;
}
intptr_t ViewerPrevDirection(intptr_t, intptr_t) {
  step_direction(-1);
  return 0;
}
intptr_t ViewerNextDirection(intptr_t, intptr_t) {
  step_direction(1);
  return 0;
}
// An automatic run stays set but waits on this sequence, since a loop that decodes properly
// reports no end.
intptr_t ViewerPlayLooped(intptr_t, intptr_t) {
  thingViewer.playMode = PLAY_LOOPED;
  return 0;
}
intptr_t ViewerPlayOnce(intptr_t, intptr_t) {
  thingViewer.playMode = PLAY_ONCE;
  thingViewer.autoRun = 0;
  return 0;
}
intptr_t ViewerPlayAll(intptr_t, intptr_t) {
  ThingViewerState& v = thingViewer;
  v.autoRun = 1;
  v.playMode = PLAY_ONCE;
  v.sequence = 0;
  // Starting from direction 7 makes the step of 1 wrap, so direction 0 is tried first.
  v.direction = 7;
  step_direction(1);
  return 0;
}
intptr_t ViewerFaster(intptr_t, intptr_t) {
  // Halving stops at 1, because an interval of 1 would become 0.
  if (thingViewer.interval / 2 != 0) thingViewer.interval = static_cast<uint16_t>(thingViewer.interval / 2);
  return 0;
}
intptr_t ViewerSlower(intptr_t, intptr_t) {
  // Doubling stops at the largest 16-bit power of two, never wrapping to 0.
  if (thingViewer.interval < 0x8000) thingViewer.interval = static_cast<uint16_t>(thingViewer.interval * 2);
  return 0;
}
intptr_t CloseThingAnimViewer(intptr_t, intptr_t) {
  if (thingViewer.anim > 0) free_anim_object(thingViewer.anim);
  // With -1 in place, anim() gives null to a paint that still follows, and the next setup does not
  // free the handle twice.
  thingViewer.anim = -1;
  MemReleaseClass(MEM_CLASS2);
  // The frame zooms shut at the next drawing of the menus and gives back
  // the screen it opened on.
  CloseMenu(MENU_THING_VIEWER);
  return 0;
}
