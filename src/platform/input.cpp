#include "platform/input.h"

#include <cstdio>
#include <cstring>

#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/resfile.h"

uint8_t KeyTable[256];
int fKeyEvent = 0;
int iLastChar = 0;
int iMouseButton = 0;
int fMouseClick = 0;
int iMouseX = 0, iMouseY = 0;
CursorSprite GameCursor;

namespace {
// The characters typed behind iLastChar, oldest first: a line typed at
// speed loses none of them (more than a screen line of them may wait).
constexpr int TYPED_QUEUE = 64;
int g_typed[TYPED_QUEUE];
int g_typed_first = 0, g_typed_count = 0;
}  // namespace

void type_char(int c) {
  if (c == 0) return;
  if (iLastChar == 0 && g_typed_count == 0) {
    iLastChar = c;
    return;
  }
  if (g_typed_count == TYPED_QUEUE) return;  // a full queue keeps the oldest
  g_typed[(g_typed_first + g_typed_count++) % TYPED_QUEUE] = c;
}

void advance_typed_chars() {
  if (iLastChar != 0 || g_typed_count == 0) return;
  iLastChar = g_typed[g_typed_first];
  g_typed_first = (g_typed_first + 1) % TYPED_QUEUE;
  --g_typed_count;
}

void forget_typed_chars() {
  iLastChar = 0;
  g_typed_first = g_typed_count = 0;
}

namespace dv {
void reset_input_state() {
  std::memset(KeyTable, 0, sizeof KeyTable);
  fKeyEvent = iLastChar = iMouseButton = fMouseClick = iMouseX = iMouseY = 0;
  forget_typed_chars();
  GameCursor = CursorSprite{};
}
}  // namespace dv

int get_key_press(int vk) {
  uint8_t& k = KeyTable[vk & 0xFF];
  int presses = k & 0x3F;
  k = static_cast<uint8_t>(k & ~0x3F);
  return presses;
}

int is_key_down(int vk) { return KeyTable[vk & 0xFF] & 0x40; }

void clear_keys() {
  clear_key_presses();
  forget_typed_chars();
}

void forget_keys() {
  std::memset(KeyTable, 0, sizeof KeyTable);
  fKeyEvent = 0;
  forget_typed_chars();
}

void clear_key_presses() {
  pump_all_messages();
  std::memset(KeyTable, 0, sizeof KeyTable);
  fKeyEvent = 0;
}

void client_to_logical(int cx, int cy, int cw, int ch, int lw, int lh, int& x, int& y) {
  x = cx * lw / cw;
  y = cy * lh / ch;
}

void poll_mouse() {
  host::Backend& b = host::backend();
  int cw, ch;
  b.client_size(cw, ch);
  if (cw <= 0 || ch <= 0) return;
  int cx, cy;
  b.mouse_position(cx, cy);
  client_to_logical(cx, cy, cw, ch, iLogicalWidth, iLogicalHeight, iMouseX, iMouseY);
  int buttons = b.mouse_buttons();
  iMouseButton = (buttons & 2) ? 2 : (buttons & 1) ? 1 : 0;
}

void poll_mouse_buttons() {
  int buttons = host::backend().mouse_buttons();
  if (buttons & 2)
    iMouseButton = 2;
  else if (buttons & 1)
    iMouseButton = 1;
}

bool mouse_in_rect(int x, int y, int w, int h) {
  return x < iMouseX && iMouseX < x + w && y < iMouseY && iMouseY < y + h;
}

// ---- the cursor ----

namespace {

// The 256 colours that end a file (a PCX picture's own palette: the byte 12
// and 256 RGB triples after the picture; a palette file's after its 8-byte
// head). False when the file is missing, too short or, for a picture, holds
// no palette.
bool read_file_colours(const char* path, bool picture, host::Rgb* out) {
  FILE* f = CachedFopen(path, "rb");
  if (!f) return false;
  uint8_t rgb[1 + 768];
  const size_t head = picture ? PCX_HEADER_SIZE : 8;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = size >= static_cast<long>(head + 768 + (picture ? 1 : 0));
  if (ok && picture)
    ok = std::fseek(f, size - 769, SEEK_SET) == 0 && std::fread(rgb, 1, 769, f) == 769 && rgb[0] == 12;
  else if (ok)
    ok = std::fseek(f, 8, SEEK_SET) == 0 && std::fread(rgb + 1, 1, 768, f) == 768;
  CachedFclose(f);
  if (!ok) return false;
  for (int i = 0; i < 256; ++i) out[i] = {rgb[1 + i * 3], rgb[2 + i * 3], rgb[3 + i * 3]};
  return true;
}

// The cursor's own colours: those its picture file carries, else the
// game's own palette "graphics\default.col" (a picture inside an archive),
// else the palette shown now (an installation without that file).
void take_cursor_colours(const char* path, ResHandle h) {
  host::Rgb* out = GameCursor.colours;
  if (dv::res_slot(h & 0x3FFF).file == 0 && read_file_colours(path, true, out)) return;
  if (read_file_colours("graphics\\default.col", false, out)) return;
  std::memcpy(out, shown_palette(), sizeof GameCursor.colours);
}

}  // namespace

void set_game_cursor() {
  host::Backend& b = host::backend();
  if (GameCursor.picture.size() < BITMAP_HEADER_SIZE) return;
  if (b.cursor_name() == GameCursor.name) return;
  BitmapHeader h = read_bitmap_header(GameCursor.picture.data());
  // The cursor's colours are its own, not the palette of the moment: a
  // cursor chosen during a fade or under a scene's palette looks as always.
  b.set_cursor_image(GameCursor.name, GameCursor.picture.data() + BITMAP_HEADER_SIZE, h.width, h.height,
                     GameCursor.colours);
}

void init_mouse(const char* name) {
  std::snprintf(GameCursor.name, sizeof GameCursor.name, "%s", name);
  char path[64];
  std::snprintf(path, sizeof path, "graphics\\%s.pcx", GameCursor.name);
  ResHandle h = GetResource(path, 0, 0, 0);
  const auto* p = h >= 0 ? static_cast<const uint8_t*>(MemDeref(h)) : nullptr;
  const int32_t size = p ? MemSize(h) : 0;
  size_t need = 0;
  if (p && size >= int32_t(BITMAP_HEADER_SIZE)) {
    BitmapHeader bh = read_bitmap_header(p);
    if (bh.width > 0) need = BITMAP_HEADER_SIZE + size_t(bh.width) * bh.height;
  }
  if (!p || need == 0 || need > size_t(size)) {
    // A file that is there but cannot serve is named with its reason, as
    // the other pictures are.
    if (const char* why = picture_fault(path)) fatal_error("Unable to load picture %s: %s", path, why);
    if (p) fatal_error("Unable to load picture %s: its picture is %s", path, need == 0 ? "empty" : "cut short");
    if (ResourceExists(path) == 0) fatal_error("Unable to load picture %s: its archive entry cannot be read", path);
    fatal_error("init_mouse: file %s not found", name);
  }
  // The cursor keeps its own copy (at most a few hundred bytes); the resource
  // may be purged.
  GameCursor.picture.assign(p, p + need);
  take_cursor_colours(path, h);
  GameCursor.resource = h;
  MemRelease(h);
  set_game_cursor();
}

bool cursor_picture_available(const char* name) {
  char path[64];
  std::snprintf(path, sizeof path, "graphics\\%s.pcx", name);
  return ResourceExists(path) == 0 || dv::game_file_exists(path);
}

void draw_cursor() {
  CursorSprite& c = GameCursor;
  if (!c.enabled) return;
  poll_mouse();
  if (iDisplayMode != 1 || !fFullRes) return;
  if (c.picture.size() < BITMAP_HEADER_SIZE) return;
  BitmapHeader h = read_bitmap_header(c.picture.data());
  if (h.width <= 0 || c.picture.size() < BITMAP_HEADER_SIZE + size_t(h.width) * h.height) return;
  const int w = h.width, ht = h.height;
  const uint8_t* px = c.picture.data() + BITMAP_HEADER_SIZE;
  c.save_under.assign(size_t(w) * ht, 0);
  c.saved.assign(size_t(w) * ht, 0);
  c.saved_w = w;
  c.saved_h = ht;
  c.saved_x = iMouseX;
  c.saved_y = iMouseY;
  for (int row = 0; row < ht; ++row) {
    int y = iMouseY + row;
    if (y < 0 || y >= iLogicalHeight) continue;
    for (int col = 0; col < w; ++col) {
      int x = iMouseX + col;
      uint8_t a = px[row * w + col];
      if (a == 0 || x < 0 || x >= iLogicalWidth) continue;
      uint8_t& screen = BackBuffer[y * SCREEN_W + x];
      c.save_under[row * w + col] = screen;
      c.saved[row * w + col] = 1;
      // The cursor tints what lies under it.
      screen = BlendTable ? BlendTable[a * 256 + screen] : a;
    }
  }
}

void hide_cursor() {
  CursorSprite& c = GameCursor;
  if (!c.enabled || c.hidden) return;
  c.hidden = 1;
  // Every pixel saved goes back where it was taken, whatever its colour.
  for (int row = 0; row < c.saved_h; ++row)
    for (int col = 0; col < c.saved_w; ++col) {
      size_t i = size_t(row) * c.saved_w + col;
      if (!c.saved[i]) continue;
      BackBuffer[(c.saved_y + row) * SCREEN_W + c.saved_x + col] = c.save_under[i];
    }
  c.save_under.clear();
  c.saved.clear();
  c.saved_w = c.saved_h = 0;
}

void show_cursor() {
  if (!GameCursor.hidden) return;
  draw_cursor();
  GameCursor.hidden = 0;
}

void redraw_cursor() {
  draw_cursor();
  GameCursor.hidden = 0;
}

void update_cursor() {
  pump_mouse_moves();
  set_game_cursor();
  if (!GameCursor.service) {
    draw_cursor();
    return;
  }
  hide_cursor();
  if (GameCursor.hidden) {
    draw_cursor();
    GameCursor.hidden = 0;
  }
}
