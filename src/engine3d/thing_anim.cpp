/*
 * Plays the animated figures and still pictures of things. An anim object holds the current frame
 * and playing position and points to an index of file handles, five rotations to a sequence, at
 * slot s * 5 + r. The load functions fill slots, the begin functions point the object at one, and
 * NextAnimFrame decodes forward from there but loads nothing itself. load_obj_graphic runs the
 * first steps for a thing, while start_anim just records what to play next. Blocks are reached
 * through handles, and a raw pointer has to be fetched again after a call that may move them.
 */
#include "engine3d/thing_anim.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "platform/flc.h"
#include "engine3d/thing_index.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/log.h"
#include "platform/resfile.h"
#include "ui/bitmap.h"
#include "ui/draw.h"

int32_t fBattleActive = 0;

namespace {

struct Pair {
  int32_t from, to;
};
// Consulted during a battle, and then just for kinds without an alias. Kind 26 resolves to 634,
// and a kind not listed stays as it is.
const Pair kBattleKindSubstitutes[31] = {
    {26, 634},  {61, 634},  {62, 634},  {64, 634},  {72, 634},  {73, 634},  {78, 634},  {80, 634},
    {82, 634},  {85, 634},  {104, 634}, {105, 634}, {106, 634}, {107, 634}, {108, 634}, {109, 634},
    {111, 634}, {112, 634}, {113, 634}, {114, 634}, {115, 634}, {118, 634}, {146, 634}, {56, 644},
    {40, 641},  {41, 641},  {46, 641},  {50, 648},  {51, 648},  {52, 648},  {53, 648},
};

constexpr int32_t kMaxFirstFrame = 100000;

// Returns null for a handle of 0 or less and for a block too small to be an object. The pointer
// holds until blocks move, so fetch it again after loading or allocating.
AnimObject* obj_of(MemHandle o) {
  if (o <= 0 || MemSize(o) < static_cast<int32_t>(sizeof(AnimObject))) return nullptr;
  return static_cast<AnimObject*>(MemDeref(o));
}

AnimIndex* index_of(int16_t idx) {
  if (idx <= 0 || MemSize(idx) < static_cast<int32_t>(sizeof(AnimIndex))) return nullptr;
  return static_cast<AnimIndex*>(MemDeref(idx));
}

// An index's block holds, after its handles, the sequences (one bit each)
// whose files were looked for in every rotation and none found: a figure
// missing from the installation is then not looked for again at every
// frame that shows the thing. The mark goes with the block, and so with
// the index when it is unloaded.
constexpr int32_t kIndexBlockBytes = static_cast<int32_t>(sizeof(AnimIndex) + sizeof(uint16_t));

// Tests bit s of the 16-bit word behind the handles, so sequence 3 is the bit of value 8. A block
// without room for the word counts as having no marks.
bool sequence_known_missing(MemHandle object, int32_t s) {
  const AnimObject* o = obj_of(object);
  if (!o || o->index <= 0 || MemSize(o->index) < kIndexBlockBytes) return false;
  const auto* p = static_cast<const uint8_t*>(MemDeref(o->index));
  return p && (dv::get_le16(p + sizeof(AnimIndex)) >> s & 1) != 0;
}

// Marks sequence s missing when none of its rotations has a file.
void note_if_sequence_missing(MemHandle object, int32_t s) {
  const AnimObject* o = obj_of(object);
  if (!o || o->index <= 0 || MemSize(o->index) < kIndexBlockBytes) return;
  auto* p = static_cast<uint8_t*>(MemDeref(o->index));
  if (!p) return;
  AnimIndex idx;
  std::memcpy(&idx, p, sizeof idx);
  for (int i = 0; i < ANIM_ROTATIONS; ++i)
    if (idx.slot[s * ANIM_ROTATIONS + i] > 0) return;
  dv::put_le16(p + sizeof(AnimIndex), static_cast<uint16_t>(dv::get_le16(p + sizeof(AnimIndex)) | 1u << s));
}

// The bytes of a resource, bounded by its block and, for an FLC, by the
// size its header gives.
std::span<const uint8_t> data_of(MemHandle h) {
  if (h <= 0 || MemIsBad(h)) return {};
  const auto* p = static_cast<const uint8_t*>(MemDeref(h));
  const int32_t n = MemSize(h);
  if (!p || n <= 0) return {};
  return {p, static_cast<size_t>(n)};
}

// A size larger than the block is cut to the block, and one smaller than a header is raised to
// FLC_HEADER_SIZE, so the fixed header fields can be read from a result that is not empty. In a
// block of 5000 bytes a size of 4000 gives 4000 and a size of 9000 gives 5000.
std::span<const uint8_t> flc_of(MemHandle h) {
  std::span<const uint8_t> d = data_of(h);
  if (d.size() < FLC_HEADER_SIZE) return {};
  const uint32_t total = dv::get_le32(d.data());
  if (total < d.size()) d = d.first(total < FLC_HEADER_SIZE ? FLC_HEADER_SIZE : total);
  return d;
}

// Checks the pixel count the header gives against the block size, so a caller that gets a bitmap
// can write its whole pixel area.
BitmapHeader* bitmap_of(MemHandle h) {
  if (h <= 0 || MemSize(h) < static_cast<int32_t>(sizeof(BitmapHeader))) return nullptr;
  auto* b = static_cast<BitmapHeader*>(MemDeref(h));
  if (!b) return nullptr;
  const size_t need = sizeof(BitmapHeader) + bitmap_pixel_count(b);
  if (need > static_cast<size_t>(MemSize(h))) return nullptr;
  return b;
}

// The stem used for files: the kind's own, or in very-low-resolution mode
// that of the resolved kind.
const char* stem_for(int32_t kind, bool resolved) {
  // The alias is taken first and the result resolved once more, so a battle substitute or a second
  // alias also counts. An empty name falls through to the kind's own.
  if (resolved && fVeryLowResAnims) {
    const int32_t a = thing_type_alias(kind);
    const int32_t k = resolve_thing_type(a != -1 ? a : kind);
    const char* s = thing_type_name(k);
    if (*s) return s;
  }
  return thing_type_name(kind);
}

// Display sizes of a still picture or frame (column length, column count,
// scale kind in its first three fields).
void set_sizes(int32_t slot, MemHandle picture) {
  ThingRecord& t = mythings[slot];
  const BitmapHeader* b = bitmap_of(picture);
  if (!b) return;
  // A kind of zero or less would spoil the division and is replaced by KIND_NATURAL. Pictures are
  // in column order, so width is the column length: 100 texels at kind 10 give a height of 100 * 5
  // / 10 = 50.
  const int32_t k = b->kind > 0 ? b->kind : KIND_NATURAL;
  t.height = static_cast<int16_t>(b->width * 5 / k);
  t.width = static_cast<int16_t>(static_cast<int32_t>(b->height) * 5 / k);
  dv::note_thing_width(slot);
}

// Reads the frame's marker across the sprite's first row (one pixel of each
// column).
void read_frame_marker(MemHandle bitmap) {
  BitmapHeader* b = bitmap_of(bitmap);
  if (b) ReadBitmapMarker(b, b->width, b->height);
}

// Applies one frame to the object's bitmap and moves frameOffset on. An offset that has not moved
// afterwards tells callers that nothing could be decoded.
void decode_into(AnimObject& o, std::span<const uint8_t> flc) {
  BitmapHeader* b = bitmap_of(o.frameBitmap);
  if (!b) return;
  FlcDecodeState st;
  st.frameOffset = o.frameOffset;
  st.width = static_cast<uint16_t>(o.width);
  st.height = static_cast<uint16_t>(o.height);
  st.frameBitmap = std::span<uint8_t>(bitmap_pixels(b), bitmap_pixel_count(b));
  decode_flc_frame(st, flc);
  o.frameOffset = st.frameOffset;
}

bool usable(int16_t h) { return h > 0 && !MemIsBad(h) && MemDeref(h) != nullptr; }

// Lock state of a block, to put back afterwards.
struct LockKeeper {
  MemHandle h;
  bool was;
  explicit LockKeeper(MemHandle handle) : h(handle), was(false) {
    if (h > 0) {
      const int32_t a = MemGetAttr(h);
      was = a >= 0 && (a & MEM_LOCKED);
      MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
    }
  }
  ~LockKeeper() {
    // A block that was locked before stays locked, so keepers can be nested on the same handle.
    if (h > 0 && !was) MemSetAttr(h, MEM_LOCKED, 0);
  }
};

void fallback_picture(ThingRecord& t) {
  int32_t k = GENTHING;
  if (fLowResAnims && thing_type_alias(GENTHING) != -1) k = thing_type_alias(GENTHING);
  load_thing_picture(&t.picture, k);
}

}  // namespace

void anim_flc_name(char* out, int32_t size, const char* stem, int32_t s, int32_t r) {
  std::snprintf(out, static_cast<size_t>(size), "%s%s\\%s%c%c.flc", THINGS_FOLDER, stem, stem, ANIM_SEQ_LETTERS[s],
                ANIM_ROT_LETTERS[r]);
}
void anim_pcx_name(char* out, int32_t size, const char* stem, int32_t s, int32_t r) {
  std::snprintf(out, static_cast<size_t>(size), "%sPCX\\%s%c%c.pcx", THINGS_FOLDER, stem, ANIM_SEQ_LETTERS[s],
                ANIM_ROT_LETTERS[r]);
}
void thing_picture_name(char* out, int32_t size, const char* stem) {
  std::snprintf(out, static_cast<size_t>(size), "%sPCX\\%s.pcx", THINGS_FOLDER, stem);
}

// Folds sequences together so that fewer files are needed: 4 uses 3, 1 uses 11, and 2 uses 3 while
// a battle is on. The result therefore changes with fBattleActive.
int32_t shared_sequence(int32_t s) {
  if (s == 4) return 3;
  if (s == 2 && fBattleActive) return 3;
  if (s == 1) return 11;
  return s;
}

int32_t resolve_thing_type(int32_t kind) {
  const int32_t a = thing_type_alias(kind);
  if (a != -1) return a;
  if (fBattleActive)
    for (const Pair& p : kBattleKindSubstitutes)
      if (p.from == kind) return p.to;
  return kind;
}

// Reads no file: the IDA resource is just a block with its slots at -1 and no sequence marked
// missing, filled later by load_anim_file.
MemHandle load_anim_index(const char*, int, int high_locked, int, int) {
  const MemHandle h = high_locked ? MemAllocHigh(kIndexBlockBytes) : MemAlloc(kIndexBlockBytes);
  if (h < 0) return -1;
  if (high_locked) MemSetAttr(h, MEM_LOCKED, MEM_LOCKED);
  auto* idx = static_cast<AnimIndex*>(MemDeref(h));
  if (!idx) return -1;
  for (int16_t& s : idx->slot) s = -1;
  dv::put_le16(reinterpret_cast<uint8_t*>(idx) + sizeof(AnimIndex), 0);
  MemSetAttr(h, MEM_CLASS_MASK, MEM_CLASS2);
  return h;
}

// The pictures are let go before the block that lists them. After fill_missing_rotations several
// slots may hold one handle, which is then released once for each of those slots.
void unload_anim_index(int slot, MemHandle h) {
  if (AnimIndex* idx = index_of(h)) {
    for (int16_t& s : idx->slot) {
      if (s > 0) {
        MemRelease(s);
        MemSetAttr(s, MEM_CLASS_MASK, 0);
      }
      s = -1;
    }
  }
  ResUnloadDefault(slot, h);
}

void install_ida_resource_type() {
  dv::game_res_loaders().ida = load_anim_index;
  dv::game_res_loaders().ida_unload = unload_anim_index;
  RegisterResExtention("IDA", load_anim_index, unload_anim_index, ResReleaseDefault, ResRelockDefault, ResNameHash);
}

// Sets -1 first, and that value stands at every early return, so callers need test nothing else.
// The picture is asked for in column order.
void load_thing_picture(int16_t* picture, int32_t kind) {
  *picture = -1;
  const char* stem = stem_for(kind, true);
  if (!*stem) stem = thing_type_name(kind);
  if (!*stem) return;
  char name[64];
  thing_picture_name(name, sizeof name, stem);
  const MemHandle h = GetResource(name, 0, 0, 1);
  if (h == -1 || h == 0) return;
  MemSetAttr(h, MEM_CLASS_MASK | MEM_PINNED, MEM_CLASS2 | MEM_PINNED);
  MemRelease(h);
  BitmapHeader* b = bitmap_of(h);
  if (!b) return;
  if (b->marker == 0) b->marker = static_cast<int16_t>(b->width / 2);
  *picture = h;
}

MemHandle new_anim_object(int32_t graphic_kind, int32_t kind) {
  const MemHandle h = MemAlloc(sizeof(AnimObject));
  if (h < 0) return -1;
  MemSetAttr(h, MEM_CLASS_MASK, MEM_CLASS2);
  AnimObject* o = obj_of(h);
  if (!o) return -1;
  o->frameOffset = 0;
  o->width = o->height = 0;
  // 9998 matches no slot, so NextAnimFrame cannot take a new object for one that already shows the
  // wanted picture.
  o->current = 9998;
  o->frame = 99;
  o->frameCount = 0;
  o->rotation = 0;
  o->frameBitmap = -1;
  o->graphicKind = static_cast<uint8_t>(graphic_kind);
  char name[32];
  std::snprintf(name, sizeof name, "%s.IDA", thing_type_name(kind));
  o->index = GetResource(name);
  return h;
}

void free_anim_object(MemHandle object) {
  AnimObject* o = obj_of(object);
  if (!o) return;
  // A PCX object shows the kind's own picture, which stays with the index.
  if (o->graphicKind == ANIM_FLC && o->frameBitmap > 0) MemFree(o->frameBitmap);
  MemFree(object);
}

// Mode 1 is used for FLC files and reports a failed load as -1; mode 2 asks for column order, as
// the PCX pictures need, and returns the object even then, leaving the failed handle in the slot.
// A slot whose data is still usable is not loaded again.
MemHandle load_anim_file(MemHandle object, int32_t slot, const char* name, int32_t mode) {
  AnimObject* o = obj_of(object);
  if (!o || slot < 0 || slot >= ANIM_SLOTS) return -1;
  AnimIndex* idx = o->index >= 1 ? index_of(o->index) : nullptr;
  if (!idx) return mode == 1 ? -1 : object;
  if (usable(idx->slot[slot])) return object;
  const MemHandle h = GetResource(name, 0, 0, mode == 2 ? 1 : 0);
  idx = index_of(o->index);  // loading may move blocks
  if (!idx) return -1;
  idx->slot[slot] = h;
  if (h > 0) {
    MemSetAttr(h, MEM_CLASS_MASK | MEM_PINNED, MEM_CLASS2 | MEM_PINNED);
    MemRelease(h);
    MemDeref(h);
  } else if (mode == 1) {
    return -1;
  }
  return object;
}

// The first rotation that exists is copied to rotation 0, then each gap takes its left neighbour:
// {-1, -1, 7, -1, 9} becomes {7, 7, 7, 7, 9}. With nothing loaded the row stays at -1.
void fill_missing_rotations(MemHandle object, int32_t s) {
  AnimObject* o = obj_of(object);
  if (!o || s < 0 || s >= ANIM_SEQUENCES) return;
  AnimIndex* idx = index_of(o->index);
  if (!idx) return;
  int16_t* r = &idx->slot[s * ANIM_ROTATIONS];
  for (int i = 0; i < ANIM_ROTATIONS; ++i)
    if (r[i] > 0) {
      r[0] = r[i];
      break;
    }
  for (int i = 1; i < ANIM_ROTATIONS; ++i)
    if (r[i] < 0) r[i] = r[i - 1];
}

namespace {
void register_flc(MemHandle object, const char* stem, int32_t s, int32_t r, int32_t slot) {
  char name[64];
  anim_flc_name(name, sizeof name, stem, s, r);
  load_anim_file(object, slot, name, 1);
}
int16_t slot_handle(MemHandle object, int32_t slot) {
  AnimObject* o = obj_of(object);
  AnimIndex* idx = o ? index_of(o->index) : nullptr;
  return idx && slot >= 0 && slot < ANIM_SLOTS ? idx->slot[slot] : -1;
}
void copy_slot(MemHandle object, int32_t from, int32_t to) {
  AnimObject* o = obj_of(object);
  AnimIndex* idx = o ? index_of(o->index) : nullptr;
  if (idx && idx->slot[from] > 0) idx->slot[to] = idx->slot[from];
}
}  // namespace

// Normally loads the one rotation asked for; if that fails the five are tried, gaps are filled and
// an empty sequence is marked. In ultra-low memory the shared sequence is loaded instead and its
// handles are copied to the slots of s, where NextAnimFrame looks.
MemHandle load_flc_sequence(MemHandle object, int32_t kind, int32_t s, int32_t r) {
  if (object == -1 || s < 0 || s > 12 || r < 0 || r >= ANIM_ROTATIONS) return object;
  const char* stem = thing_type_name(kind);
  if (!*stem) return object;
  if (!fUltraLowMemory) {
    if (sequence_known_missing(object, s)) return object;
    register_flc(object, stem, s, r, s * 5 + r);
    if (slot_handle(object, s * 5 + r) > 0) return object;
    for (int i = 0; i < ANIM_ROTATIONS; ++i) register_flc(object, stem, s, i, s * 5 + i);
    fill_missing_rotations(object, s);
    note_if_sequence_missing(object, s);
    return object;
  }
  const int32_t t = shared_sequence(s);
  if (r == 0 || r == 2 || r == 4) {
    register_flc(object, stem, t, r, t * 5 + r);
    if (t != s) copy_slot(object, t * 5 + r, s * 5 + r);
  } else {
    // For most sequences a request for rotation 1 or 3 loads 0, 2 and 4; filling then gives slot 1
    // the picture of 0 and slot 3 that of 2. For sequence 5, rotations 0 and 1 are loaded, and 2
    // to 4 take the picture of 1.
    const int32_t odd = t == 5 ? 1 : 2;
    const int32_t last = t == 5 ? 1 : 4;
    for (int32_t rot : {0, odd, last}) {
      register_flc(object, stem, t, rot, t * 5 + rot);
      if (t != s) copy_slot(object, t * 5 + rot, s * 5 + rot);
    }
    fill_missing_rotations(object, t);
    fill_missing_rotations(object, s);
  }
  return object;
}

// Same plan as the FLC loader without the low-memory sharing: try one rotation, then the five,
// fill the gaps, and mark the sequence if nothing came.
MemHandle load_pcx_sequence(MemHandle object, int32_t kind, int32_t s, int32_t r) {
  if (object == -1 || s < 0 || s > 12 || r < 0 || r >= ANIM_ROTATIONS) return object;
  if (sequence_known_missing(object, s)) return object;
  const char* stem = thing_type_name(kind);
  char name[64];
  anim_pcx_name(name, sizeof name, stem, s, r);
  load_anim_file(object, s * 5 + r, name, 2);
  if (slot_handle(object, s * 5 + r) == -1) {
    for (int i = 0; i < ANIM_ROTATIONS; ++i) {
      anim_pcx_name(name, sizeof name, stem, s, i);
      load_anim_file(object, s * 5 + i, name, 2);
    }
    fill_missing_rotations(object, s);
    note_if_sequence_missing(object, s);
  }
  return object;
}

// The slots keep their handles, so begin_anim_sequence can take the data up again with MemRelock.
void release_anim_sequence(MemHandle object, int32_t s) {
  AnimObject* o = obj_of(object);
  if (!o || s < 0 || s > 12) return;
  AnimIndex* idx = index_of(o->index);
  if (!idx) return;
  for (int i = 0; i < ANIM_ROTATIONS; ++i) {
    const int16_t h = idx->slot[s * 5 + i];
    if (h > 0) {
      MemRelease(h);
      MemSetAttr(h, MEM_CLASS_MASK, 0);
    }
  }
}

// Points the object at a loaded slot and decodes the first frame into the object's own bitmap.
// Returns 0, or -1 if the slot is empty, the header is unfit or no bitmap could be made.
int begin_anim_sequence(MemHandle object, int32_t slot) {
  AnimObject* o = obj_of(object);
  if (!o || o->index < 0 || slot < 0 || slot >= ANIM_SLOTS) return -1;
  const int16_t h = slot_handle(object, slot);
  if (h <= 0) return -1;
  MemRelock(h);
  MemSetAttr(h, MEM_CLASS_MASK, MEM_CLASS2);
  std::span<const uint8_t> flc = flc_of(h);
  if (flc.empty()) return -1;
  o = obj_of(object);
  o->frame = 0;
  o->current = static_cast<int16_t>(slot);
  // FLC header fields: frame count at byte 6, width at 8, height at 10, offset of the first frame
  // at 80. frameCount takes the low byte of the count; NextAnimFrame reads both bytes from the
  // data.
  const uint16_t w = dv::get_le16(flc.data() + 8), ht = dv::get_le16(flc.data() + 10);
  const uint32_t first = dv::get_le32(flc.data() + 80);
  o->frameCount = flc[6];
  if (first > static_cast<uint32_t>(kMaxFirstFrame) || w == 0 || ht == 0 || w > 0x7FFF || ht > 0x7FFF) return -1;
  o->width = static_cast<int16_t>(w);
  o->height = static_cast<int16_t>(ht);
  o->frameOffset = first;
  BitmapHeader* b = bitmap_of(o->frameBitmap);
  // A bitmap of the right size is reused and keeps its handle; one of another size would not fit
  // the decoded frame.
  if (b && (b->width != o->width || b->height != static_cast<uint16_t>(o->height))) {
    b->kind = KIND_NATURAL;
    MemFree(o->frameBitmap);
    o->frameBitmap = -1;
    b = nullptr;
  }
  if (!b) {
    const MemHandle nb = NewBitmap(w, ht, 0);
    o = obj_of(object);
    if (nb < 0) {
      o->frameBitmap = -1;
      return -1;
    }
    MemSetAttr(nb, MEM_CLASS_MASK, MEM_CLASS2);
    o->frameBitmap = nb;
  }
  // NewBitmap may have moved blocks, so the data and the object are looked up again before
  // decoding.
  flc = flc_of(h);
  o = obj_of(object);
  decode_into(*o, flc);
  read_frame_marker(o->frameBitmap);
  return 0;
}

// A PCX sequence is one picture, shown directly: frameBitmap is the slot's own handle and not a
// copy, which is why free_anim_object leaves it alone.
int begin_pcx_sequence(MemHandle object, int32_t slot) {
  AnimObject* o = obj_of(object);
  if (!o || o->index < 0 || slot < 0 || slot >= ANIM_SLOTS) return -1;
  const int16_t h = slot_handle(object, slot);
  if (h < 0) return -1;
  const BitmapHeader* b = bitmap_of(h);
  if (!b) return -1;
  o = obj_of(object);
  o->frame = 0;
  o->current = static_cast<int16_t>(slot);
  o->width = static_cast<int16_t>(b->height);
  o->height = b->width;
  o->frameOffset = 0;
  o->frameCount = 0;
  o->frameBitmap = h;
  return 0;
}

// Returns the bitmap holding the next frame, or -1 if the slot is not loaded or its data is unfit.
// Mode 0 holds the picture while the slot is unchanged, and f picks the frame when a held sequence
// is entered. The mode byte is written back after decoding.
MemHandle NextAnimFrame(MemHandle object, int32_t s, int32_t r, uint8_t* mode, int32_t f) {
  if (object == -1 || !obj_of(object) || s < 0 || s > 12 || r < 0 || r >= ANIM_ROTATIONS) return -1;
  LockKeeper keep_obj(object);
  const int32_t slot = s * 5 + r;
  AnimObject* o = obj_of(object);
  LockKeeper keep_idx(o->index > 0 ? o->index : -1);
  uint8_t m = mode ? *mode : 0;
  if (m == 0 && slot == o->current) return o->frameBitmap;
  int16_t h = slot_handle(object, slot);
  if (o->index <= 0 || h <= 0 || !usable(h)) return -1;
  // begin_anim_sequence sets frame to 0, so the old number is saved first. A figure that turns at
  // frame 6 goes on at frame 6 of the new rotation, or at 0 if that has six frames or fewer.
  int32_t target = o->frame;
  if (slot != o->current) {
    const int32_t playing = o->current >= 0 && o->current < ANIM_SLOTS ? o->current / 5 : -1;
    // A sequence that shares its data with the new one is not released, as the same files may be
    // needed again.
    if (playing >= 0 && shared_sequence(playing) != shared_sequence(s)) release_anim_sequence(object, playing);
    if (begin_anim_sequence(object, slot) != 0) return -1;
    h = slot_handle(object, slot);
    if (!usable(h)) return -1;
    if (m == 0 && f != -1) target = f;
    o = obj_of(object);
    std::span<const uint8_t> hdr = flc_of(h);
    const int32_t count = hdr.empty() ? 0 : dv::get_le16(hdr.data() + 6);
    if (target >= count) target = 0;
  } else {
    target = o->frame + 1;
    std::span<const uint8_t> hdr = flc_of(h);
    const int32_t count = hdr.empty() ? 0 : dv::get_le16(hdr.data() + 6);
    // At the end a single frame stays, a sequence without PLAY_REPEAT keeps its last frame, and a
    // repeating one rewinds. With 8 frames, frame 7 asks for 8: the first frame is decoded again,
    // and with PLAY_SKIP_FIRST or PLAY_STARTED playing goes straight on to frame 1.
    if (target >= count) {
      if (o->frame == 0) {
        target = 0;
      } else if (!(m & PLAY_REPEAT)) {
        return o->frameBitmap;
      } else {
        const uint32_t first = dv::get_le32(hdr.data() + 80);
        if (first > static_cast<uint32_t>(kMaxFirstFrame)) return -1;
        o->frameOffset = first;
        o->frame = 0;
        decode_into(*o, hdr);
        read_frame_marker(o->frameBitmap);
        o = obj_of(object);
        target = (m & (PLAY_SKIP_FIRST | PLAY_STARTED)) ? 1 : 0;
      }
    }
  }
  LockKeeper keep_flc(h);
  {
    std::span<const uint8_t> flc = flc_of(h);
    o = obj_of(object);
    // FLC frames hold changes against the one before, so a target is reached by decoding the
    // frames between: from 0 to 3 takes three passes.
    while (o->frame < target) {
      // The data ended (or holds a chunk that cannot be decoded) before the
      // frames the header promised: the header is corrected in memory.
      const uint32_t before = o->frameOffset;
      if (!flc.empty() && before < flc.size()) decode_into(*o, flc);
      if (flc.empty() || o->frameOffset == before) {
        if (!flc.empty()) {
          auto* w = const_cast<uint8_t*>(flc.data());
          // Bytes 6 and 7 are the count that later calls read, so playing this data ends here from
          // now on.
          w[6] = static_cast<uint8_t>(o->frame & 0xFF);
          w[7] = static_cast<uint8_t>(o->frame >> 8);
        }
        o->frameCount = o->frame;
        break;
      }
      ++o->frame;
    }
  }
  o = obj_of(object);
  // Keeps the top two bits and adds the frame number, one higher if PLAY_STARTED was set.
  m = static_cast<uint8_t>((m & 0xC0) + ((m & PLAY_STARTED) ? 1 : 0) + o->frame);
  if (mode) *mode = m;
  if (o->frameBitmap == -1) {
    DebugTrace("WARNING - iBuff is fERROR in NextAnimFrame\n");
    return -1;
  }
  return o->frameBitmap;
}

MemHandle NextPCXFrame(MemHandle object, int32_t s, int32_t r) {
  AnimObject* o = obj_of(object);
  if (!o || s < 0 || s > 12 || r < 0 || r >= ANIM_ROTATIONS) return -1;
  const int32_t slot = s * 5 + r;
  if (slot == o->current) return o->frameBitmap;
  if (o->index <= 0) return -1;
  const int16_t h = slot_handle(object, slot);
  if (h < 0 || MemIsBad(h)) return -1;
  o = obj_of(object);
  o->frameBitmap = h;
  return h;
}

// Chooses the graphic from the type table or by looking for files, then gives the thing an anim
// object or a still picture. When a still is missing or the kind is out of range, the GENTHING
// picture is used.
void load_obj_graphic(int32_t thing, int32_t kind, int32_t s, int32_t r, uint8_t flc_mode, uint8_t pcx_mode) {
  if (!dv::thing_slot_ok(thing)) return;
  ThingRecord& t = mythings[thing];
  t.kind = static_cast<int16_t>(kind);
  int graphic = -1;
  if (ttypes_row_count() == 0) {
    DebugTrace("WARNING - TTypes array not registered in load_obj_graphic\n");
  } else if (kind < 0 || kind >= ttypes_row_count()) {
    DebugTrace("ERROR - THINGS: thing type number greater than %ld: %ld\n", static_cast<long>(kind),
               static_cast<long>(ttypes_row_count()));
  } else {
    int32_t gk_kind = kind;
    if (fVeryLowResAnims) {
      const int32_t a = thing_type_alias(kind);
      gk_kind = resolve_thing_type(a != -1 ? a : kind);
    }
    const uint8_t* row = ttype_row(gk_kind);
    const int32_t gk = row ? row[12] >> KD_GRAPHIC_SHIFT : 0;
    if (gk == GRAPHIC_FLC || gk == GRAPHIC_STILL || gk == GRAPHIC_PCX) {
      graphic = gk;
    } else {
      // The table gives none of the three graphics, so the files decide: an S0 FLC wins over an S0
      // PCX, and a still is assumed if neither exists.
      const char* stem = stem_for(kind, true);
      DebugTrace("Type:%03ld - %s\n", static_cast<long>(kind), stem);
      char flc[64], pcx[64];
      std::snprintf(flc, sizeof flc, "%s%s\\%sS0.flc", THINGS_FOLDER, stem, stem);
      std::snprintf(pcx, sizeof pcx, "%sPCX\\%sS0.pcx", THINGS_FOLDER, stem);
      graphic = FileExists(flc) ? GRAPHIC_FLC : FileExists(pcx) ? GRAPHIC_PCX : GRAPHIC_STILL;
    }
  }
  if (graphic == GRAPHIC_FLC || graphic == GRAPHIC_PCX) {
    const uint8_t want = graphic == GRAPHIC_FLC ? ANIM_FLC : ANIM_PCX;
    const AnimObject* old = obj_of(t.anim);
    // An object made for the other format cannot be reused, because frameBitmap is owned by an FLC
    // object and borrowed by a PCX one.
    if (t.anim != -1 && (!old || old->graphicKind != want)) {
      free_anim_object(t.anim);
      t.anim = -1;
    }
    if (t.anim == -1) {
      t.anim = new_anim_object(want, t.kind);
    } else if (want == ANIM_FLC) {
      release_anim_sequence(t.anim, t.sequence());
    }
    if (t.anim == -1) {
      t.picture = -1;
      return;
    }
    if (want == ANIM_FLC) {
      load_flc_sequence(t.anim, t.kind, s, r);
      begin_anim_sequence(t.anim, s * 5 + r);
      // The first frame is now in the object's own bitmap, so the file data can be let go. The PCX
      // branch does not do this, since there the loaded picture itself is on show.
      release_anim_sequence(t.anim, s);
      t.playMode = flc_mode;
    } else {
      load_pcx_sequence(t.anim, t.kind, s, r);
      begin_pcx_sequence(t.anim, s * 5 + r);
      t.playMode = pcx_mode;
    }
    t.set_sequence(s);
    const AnimObject* o = obj_of(t.anim);
    t.picture = o ? o->frameBitmap : -1;
    if (t.picture == -1) return;
    set_sizes(thing, t.picture);
    return;
  }
  if (t.anim != -1) {
    free_anim_object(t.anim);
    t.anim = -1;
  }
  if (graphic == GRAPHIC_STILL) {
    load_thing_picture(&t.picture, kind);
    if (t.picture == -1) {
      DebugTrace("WARNING - %s (%ld) not found in load_obj_graphic, loading GENTHING\n", thing_type_name(kind),
                 static_cast<long>(kind));
      fallback_picture(t);
    }
  } else {
    fallback_picture(t);
  }
  if (t.picture == -1) return;
  set_sizes(thing, t.picture);
  MemRelease(t.picture);
}

// Decodes nothing: the old sequence is released and the new one noted, and NextAnimFrame switches
// when it is next called with the new sequence.
void start_anim(int32_t thing, int32_t s, uint8_t mode) {
  if (!dv::thing_slot_ok(thing)) return;
  ThingRecord& t = mythings[thing];
  if (t.linked() && t.anim != -1 && t.sequence() != s) release_anim_sequence(t.anim, t.sequence());
  t.set_sequence(s);
  t.playMode = mode;
  t.set_flag(TW_FROZEN | TW_FASTPLAY, false);
}

void start_anim_looped(int32_t thing, int32_t s) { start_anim(thing, s, PLAY_LOOPED); }
void start_anim_cycled(int32_t thing, int32_t s) { start_anim(thing, s, PLAY_CYCLED); }
void start_anim_once(int32_t thing, int32_t s) { start_anim(thing, s, PLAY_ONCE); }

// With mode 0 and no current slot, the next NextAnimFrame call begins the sequence anew, decodes
// up to the frame number stored here if its own f is -1, and later calls hold that picture. Frame
// 4 takes four passes after the first frame.
void freeze_thing_anim(int32_t thing, int32_t s, int32_t f) {
  if (!dv::thing_slot_ok(thing)) return;
  ThingRecord& t = mythings[thing];
  t.set_sequence(s);
  t.set_flag(TW_FROZEN, true);
  t.set_flag(TW_FASTPLAY, false);
  t.playMode = 0;
  if (AnimObject* o = obj_of(t.anim)) {
    o->current = -1;
    o->frame = static_cast<uint8_t>(f);
  }
}

// Keeps sequence and mode across the change and, for a thing with an anim object, the rotation and
// as far as possible the FLC frame number.
void change_thing_type(int32_t thing, int32_t new_kind) {
  if (!dv::thing_slot_ok(thing)) return;
  ThingRecord& t = mythings[thing];
  if (t.kind == new_kind) return;
  const uint8_t mode = t.playMode;
  const int32_t seq = t.sequence();
  if (t.anim != -1 && obj_of(t.anim)) {
    const MemHandle obj = t.anim;
    LockKeeper keep(obj);
    AnimObject* o = obj_of(obj);
    const int32_t rot = o->rotation, frame = o->frame;
    for (int i = 0; i < ANIM_SEQUENCES; ++i) release_anim_sequence(obj, i);
    char name[32];
    std::snprintf(name, sizeof name, "%s.IDA", thing_type_name(new_kind));
    const MemHandle idx = GetResource(name);
    o = obj_of(obj);
    // The index is swapped first, since load_obj_graphic keeps an object of the same format and
    // does not touch its index.
    o->index = idx;
    load_obj_graphic(thing, new_kind, seq, rot, mode, mode);
    // Still the same object, so it can be brought forward from frame 0: a thing that was at frame
    // 5 gets five more frames decoded, or fewer if the new sequence is shorter or decoding stops.
    if (t.anim == obj) {
      o = obj_of(obj);
      if (o && o->graphicKind == ANIM_FLC && o->index > 0) {
        const int16_t h = slot_handle(obj, seq * 5 + rot);
        if (h > 0) {
          std::span<const uint8_t> flc = flc_of(h);
          const int32_t count = flc.empty() ? 0 : dv::get_le16(flc.data() + 6);
          while (o->frame < frame && o->frame < count) {
            const uint32_t before = o->frameOffset;
            decode_into(*o, flc);
            if (o->frameOffset == before) break;
            ++o->frame;
          }
        }
      }
    }
    return;
  }
  if (t.picture == -1) return;
  MemRelease(t.picture);
  MemSetAttr(t.picture, MEM_CLASS_MASK, 0);
  t.picture = -1;
  // A still has no object to remember a rotation, so 0 is passed.
  load_obj_graphic(thing, new_kind, seq, 0, mode, mode);
}
