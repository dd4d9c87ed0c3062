#include "ui/menu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/timers.h"
#include "ui/panels.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "ui/text_log.h"
#include "ui/ui_hooks.h"
#include "platform/services/domain_screen.h"
#include "platform/services/scenes.h"

int16_t cntModalMenus = 0;
int fMenuClosed = 0;
int fGamePaused = 0;
int fWorldFrozen = 0;
int32_t OpenMenuSlots[MAX_OPEN_MENUS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
MenuSlotState MenuSlots[MAX_OPEN_MENUS];
int16_t cntSaveBkgnd = 0;

namespace {
MenuDesc* g_table = nullptr;
int g_table_count = 0;
std::vector<int32_t> g_closing;                                                // closing mark per menu number
MemHandle g_saved[MAX_OPEN_MENUS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // under each slot's frame

// What lay under the frame of a menu without a close animation when it
// opened. When it closes over another menu that stays open (the main panel
// under the new-game menu), nothing repaints the screen under the two: the
// pixels go back, and the menus still open are drawn over them again.
struct Under {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<uint8_t> pixels;
};
Under g_under[MAX_OPEN_MENUS];

void keep_under(int slot, const MenuItem& f) {
  Under& u = g_under[slot];
  u.pixels.clear();
  if (f.flags & MF_HIDDEN) return;
  // A box frame's outline and shade reach past its rectangle, as far as a
  // zoomed box's saved background and a row more.
  const int x0 = std::max(0, f.x - 1), y0 = std::max(0, f.y - 1);
  const int x1 = std::min(SCREEN_W, f.x + f.width + 2), y1 = std::min(SCREEN_H, f.y + f.height + 2);
  if (x1 <= x0 || y1 <= y0) return;
  u = {x0, y0, x1 - x0, y1 - y0, {}};
  u.pixels.resize(static_cast<size_t>(u.w) * u.h);
  for (int y = 0; y < u.h; ++y)
    std::memcpy(u.pixels.data() + static_cast<size_t>(y) * u.w, BackBuffer + (y0 + y) * SCREEN_W + x0, u.w);
}

void put_under(const Under& u) {
  if (u.pixels.empty()) return;
  hide_cursor();
  for (int y = 0; y < u.h; ++y)
    std::memcpy(BackBuffer + (u.y + y) * SCREEN_W + u.x, u.pixels.data() + static_cast<size_t>(y) * u.w, u.w);
  show_cursor();
}
MemHandle g_screen_save = -1;  // the whole screen under animated picture menus
uint32_t g_pool = 0;           // the pool the handles belong to

// Frees a saved copy (a copy from an earlier pool is only forgotten).
void drop(MemHandle& h) {
  if (h >= 0 && g_pool == dv::mem_generation()) MemFree(h);
  h = -1;
}
MemHandle grab(int x, int y, int w, int h) {
  g_pool = dv::mem_generation();
  return GrabScreenRect(x, y, w, h);
}
const BitmapHeader* bits(MemHandle h) { return h >= 0 ? static_cast<const BitmapHeader*>(MemDeref(h)) : nullptr; }
bool g_in_close_step = false;  // the close step is freeing its slot

int slot_of(int menu) {
  for (int s = 0; s < MAX_OPEN_MENUS; ++s)
    if (OpenMenuSlots[s] == menu) return s;
  return -1;
}

const MenuItem* frame_of(int menu) {
  MenuDesc* d = menu_desc(menu);
  return d && d->items && d->count > 0 ? &d->items[0] : nullptr;
}
uint32_t frame_flags(int menu) {
  const MenuItem* f = frame_of(menu);
  return f ? f->flags : 0;
}

// The animation a frame carries, when its kind can show it: 1 zoom, 2 card
// flip, 3 scroll, 0 none.
int frame_animation(int menu) {
  const MenuItem* f = frame_of(menu);
  if (!f) return 0;
  if ((f->flags & MF_ZOOM) && f->kind >= ITEM_SHADED_BOX && f->kind <= ITEM_PICTURE) return 1;
  if ((f->flags & MF_CARD_FLIP) && f->kind == ITEM_PICTURE) return 2;
  if ((f->flags & MF_SCROLL) && f->kind == ITEM_PICTURE) return 3;
  return 0;
}

void arm(MenuSlotState& st, int anim) {
  st.zoom = anim == 1;
  st.flip = anim == 2;
  st.scroll = anim == 3;
}

// The game as it stood before the first of the pausing menus open now
// opened: the last of them to go gives it back, in whatever order they
// close.
struct PauseBefore {
  int32_t view = 0, pause = 0, holds = 0;
};
PauseBefore g_pause_before;

bool pause_held() {
  for (const MenuSlotState& st : MenuSlots)
    if (st.pausing) return true;
  return false;
}

void take_pause(int slot) {
  if (!pause_held()) {
    g_pause_before.view = fViewLive;
    g_pause_before.pause = fGamePaused;
    // The scene stands still under it: no phase handler, mover or step of
    // the viewer until the last pausing menu closes.
    g_pause_before.holds = scenes().HoldScene(3);
  }
  MenuSlots[slot].pausing = 1;
  fWorldFrozen = 1;
  fViewLive = 0;
  fGamePaused = 1;
}

void give_back_pause(int slot) {
  if (!MenuSlots[slot].pausing) return;
  MenuSlots[slot].pausing = 0;
  if (pause_held()) return;
  fWorldFrozen = 0;
  fViewLive = g_pause_before.view;
  fGamePaused = g_pause_before.pause;
  scenes().HoldScene(g_pause_before.holds);
}

void put_screen_back() {
  const BitmapHeader* saved = bits(g_screen_save);
  if (!saved) {
    drop(g_screen_save);
    return;
  }
  // Every pixel comes back, the last column and row included.
  hide_cursor();
  const int w = std::min<int>(saved->width, SCREEN_W), h = std::min<int>(saved->height, SCREEN_H);
  for (int y = 0; y < h; ++y)
    std::memcpy(BackBuffer + static_cast<size_t>(y) * SCREEN_W,
                bitmap_pixels(saved) + static_cast<size_t>(y) * saved->width, static_cast<size_t>(w));
  show_cursor();
  present_frame();
  drop(g_screen_save);
}

// Everything a closed slot gives back: its saved background, its share of
// the background-save count (and the whole screen once the count falls below
// 1), the pause flags and the closing mark.
void release_slot(int slot, int menu, bool animated) {
  drop(g_saved[slot]);
  MenuSlotState& st = MenuSlots[slot];
  arm(st, 0);
  if (st.counted) {
    st.counted = 0;
    if (cntSaveBkgnd > 0) --cntSaveBkgnd;
    if (cntSaveBkgnd < 1) put_screen_back();
  }
  if (animated) {
    fRedrawPanels = 1;
    domain_screen().SetDomainRedraw();
  }
  give_back_pause(slot);
  if (menu >= 0 && menu < static_cast<int>(g_closing.size())) g_closing[menu] = 0;
}

void clamp_start(MenuSlotState& st) {
  if (st.start_x >= iLogicalWidth) st.start_x = iLogicalWidth - 1;
  if (st.start_x < 0) st.start_x = 0;
  if (st.start_y >= iLogicalHeight) st.start_y = iLogicalHeight - 1;
  if (st.start_y < 0) st.start_y = 0;
}

void compute_span(MenuSlotState& st, int x, int y, int w, int h) {
  if (st.start_x < x) {
    st.span_x = st.start_x;
    st.span_w = x + w - st.start_x;
  } else {
    st.span_x = x;
    st.span_w = st.start_x < x + w ? w : st.start_x - x;
  }
  if (st.start_y < y) {
    st.span_y = st.start_y;
    st.span_h = y + h - st.start_y;
  } else {
    st.span_y = y;
    st.span_h = st.start_y < y + h ? h : st.start_y - y;
  }
}

// The close step frees the slot through a second CloseMenu, then gives back
// what the slot held.
void finish_close(int slot, int menu, bool animated) {
  g_in_close_step = true;
  CloseMenu(menu);
  g_in_close_step = false;
  release_slot(slot, menu, animated);
}

// The armed animation of the slot's frame; true when the drawing of the menu
// ends here (the menu has closed).
bool frame_step(int slot, int menu, const MenuItem& f) {
  MenuSlotState& st = MenuSlots[slot];
  const bool closing = MenuClosingMark(menu) == 1;
  if (!st.zoom && !st.scroll && !st.flip) {
    if (closing) {  // nothing armed can run the close: finish it here
      finish_close(slot, menu, false);
      return true;
    }
    return false;
  }
  const int x = f.x, y = f.y, w = f.width, h = f.height;
  if (st.zoom && f.kind >= ITEM_SHADED_BOX && f.kind <= ITEM_BOX4) {
    if (closing) {
      if (f.kind == ITEM_SHADED_BOX)
        zoom_close_shaded_box(x, y, w, h, f.colour, g_saved[slot]);
      else
        zoom_close_box(x, y, w, h, f.colour, g_saved[slot]);
      finish_close(slot, menu, false);
      return true;
    }
    drop(g_saved[slot]);
    // The whole box as draw_bevel_box draws it, its last row y + h + 1
    // included (zoom_close_box puts back as much).
    g_saved[slot] = grab(x - 1, y - 1, w + 3, h + 3);
    if (f.kind == ITEM_SHADED_BOX)
      zoom_open_shaded_box(x, y, w, h, f.colour, g_saved[slot]);
    else
      zoom_open_box(x, y, w, h, f.colour, g_saved[slot]);
    st.zoom = 0;
    return false;
  }
  // Picture frames.
  const MemHandle pic = GetResource(f.picture, 1);
  const BitmapHeader* bmp = pic >= 0 ? static_cast<const BitmapHeader*>(MemDeref(pic)) : nullptr;
  if (!bmp) {
    // Without its picture the frame shows no animation: an opening goes on
    // plainly, its animation left armed for a later drawing that finds the
    // picture; a closing ends at once, or the slot would stay taken.
    if (pic >= 0) MemRelease(pic);
    if (closing) {
      finish_close(slot, menu, false);
      return true;
    }
    return false;
  }
  if (closing) {
    const BitmapHeader* saved = bits(g_saved[slot]);
    if (st.zoom) {
      if (g_screen_save >= 0 && g_saved[slot] >= 0)
        ZoomBitmapOut(x, y, bmp, 0, 0, w, h, saved, st.start_x, st.start_y, st.span_x, st.span_y, st.span_w, st.span_h);
    } else if (st.flip) {
      if (ui_hooks().card_flip_out)
        ui_hooks().card_flip_out(x, y, bmp, 0, 0, w, h, g_screen_save < 0 ? nullptr : saved, st.start_x, st.start_y,
                                 st.span_x, st.span_y, st.span_w, st.span_h);
    }
    MemRelease(pic);
    finish_close(slot, menu, true);
    return true;
  }
  clamp_start(st);
  compute_span(st, x, y, w, h);
  if (st.zoom) {
    if (menu != 30) {
      if (g_screen_save < 0) {
        g_screen_save = grab(0, 0, SCREEN_W, SCREEN_H);
        shade_rect(0, 0, SCREEN_W, SCREEN_H, 13);
      }
      ++cntSaveBkgnd;
      st.counted = 1;
    }
    drop(g_saved[slot]);
    g_saved[slot] = grab(st.span_x, st.span_y, st.span_w, st.span_h);
    ZoomBitmapIn(x, y, bmp, 0, 0, w, h, bits(g_saved[slot]), st.start_x, st.start_y, st.span_x, st.span_y, st.span_w,
                 st.span_h);
  } else {
    st.span_w += 1;
    st.span_h += 1;
    if (g_screen_save < 0) g_screen_save = grab(0, 0, SCREEN_W, SCREEN_H);
    ++cntSaveBkgnd;
    st.counted = 1;
    drop(g_saved[slot]);
    g_saved[slot] = grab(st.span_x, st.span_y, st.span_w, st.span_h);
    UiHooks::PictureAnim anim = st.scroll ? ui_hooks().unroll_scroll : ui_hooks().card_flip_in;
    if (anim)
      anim(x, y, bmp, 0, 0, w, h, bits(g_saved[slot]), st.start_x, st.start_y, st.span_x, st.span_y, st.span_w,
           st.span_h);
  }
  arm(st, 0);
  MemRelease(pic);
  return false;
}

void draw_item_text(const MenuItem& it, int ox, int oy) {
  if (it.text == -1 || (it.flags & MF_NO_TEXT)) return;
  const char* s = GetString(it.text);
  if (!s) return;
  SetFont(item_font(it.flags));
  const int colour = (it.flags & MF_PRESSED) ? it.alt_colour : it.text_colour;
  if (it.flags & MF_TEXT_CORNER)
    PrintTextArgs(ox, oy, colour, s);
  else
    PrintTextCentred(ox + it.width / 2, oy + it.height / 2 + 1, s, colour);
}

void draw_picture(const char* name, int x, int y, int w, int h, bool opaque) {
  if (!name) return;
  const MemHandle pic = GetResource(name, 1);
  if (pic < 0) return;
  if (const auto* bmp = static_cast<const BitmapHeader*>(MemDeref(pic))) {
    if (opaque)
      BlitOpaque(x, y, bmp, 0, 0, w, h);
    else
      BlitSprite(x, y, bmp, 0, 0, w, h);
  }
  MemRelease(pic);
}
}  // namespace

namespace dv {
// Draws one item the way menus and panels share (box, picture or pressed
// look), without its text.
void draw_item_body(const MenuItem& it, int ox, int oy, bool opaque_picture) {
  if (it.flags & MF_PRESSED) {
    draw_picture(it.alt_picture, ox, oy, it.width, it.height, false);
    return;
  }
  switch (it.kind) {
    case ITEM_SHADED_BOX: draw_shaded_box(ox, oy, it.width, it.height, it.colour); break;
    case ITEM_BOX:
    case ITEM_BOX3:
    case ITEM_BOX4: draw_bevel_box(ox, oy, it.width, it.height, it.colour); break;
    case ITEM_PICTURE: draw_picture(it.picture, ox, oy, it.width, it.height, opaque_picture); break;
    default: break;
  }
}
}  // namespace dv

int item_font(uint32_t flags) {
  static const int fonts[7] = {0, 1, 2, 4, 5, 6, 7};
  for (int b = 0; b < 7; ++b)
    if (flags & (0x01000000u << b)) return fonts[b];
  return 3;
}

MenuItem PictureButton(int id, int text, const char* up, const char* down, int x, int y, int w, int h, int key,
                       RegionHandler handler, intptr_t data, PictureButtonStyle style) {
  return MenuItem{.id = id,
                  .kind = ITEM_PICTURE,
                  .flags = style.flags,
                  .text = text,
                  .text_colour = style.text_colour,
                  .picture = up,
                  .alt_colour = style.alt_colour,
                  .alt_picture = down,
                  .x = x,
                  .y = y,
                  .width = w,
                  .height = h,
                  .key = key,
                  .handler = handler,
                  .data = data,
                  .tooltip = -1};
}

MenuItem CornerCaption(int id, int text, int colour, int x, int y, int w, int h) {
  return MenuItem{.id = id,
                  .kind = ITEM_TEXT,
                  .flags = MF_TEXT_CORNER,
                  .text = text,
                  .text_colour = colour,
                  .alt_colour = colour,
                  .x = x,
                  .y = y,
                  .width = w,
                  .height = h,
                  .tooltip = -1};
}

MenuDesc* menu_desc(int menu) {
  if (!g_table || menu < 0 || menu >= g_table_count) return nullptr;
  return &g_table[menu];
}

void SetMenuTable(MenuDesc* table, int count) {
  g_table = table;
  g_table_count = table ? count : 0;
  g_closing.assign(g_table_count > 0 ? g_table_count : 0, 0);
  for (int s = 0; s < MAX_OPEN_MENUS; ++s) {
    arm(MenuSlots[s], 0);
    drop(g_saved[s]);
  }
}
MenuDesc* GetMenuTable() { return g_table; }
int GetMenuTableCount() { return g_table_count; }

void ResetMenus() {
  // Every open menu is forgotten; what they held is given back so that the
  // background-save count, the modal count and the pause flags stay true.
  for (int s = MAX_OPEN_MENUS - 1; s >= 0; --s) {
    const int n = OpenMenuSlots[s];
    // A slot left to its close step may still hold the pause.
    give_back_pause(s);
    if (n == -1) continue;
    if (!(frame_flags(n) & MF_NONMODAL) && MenuClosingMark(n) == 0 && cntModalMenus > 0) --cntModalMenus;
  }
  for (int s = 0; s < MAX_OPEN_MENUS; ++s) {
    OpenMenuSlots[s] = -1;
    MenuSlots[s] = MenuSlotState{};
    drop(g_saved[s]);
    g_under[s].pixels.clear();
  }
  for (auto& m : g_closing) m = 0;
  cntSaveBkgnd = 0;
  drop(g_screen_save);
}

int HaveScreenSave() { return g_screen_save >= 0 ? 1 : 0; }
void DropScreenSave() { drop(g_screen_save); }
int MenuSlotHasBackground(int slot) { return slot >= 0 && slot < MAX_OPEN_MENUS && g_saved[slot] >= 0 ? 1 : 0; }
int MenuClosingMark(int menu) { return menu >= 0 && menu < static_cast<int>(g_closing.size()) ? g_closing[menu] : 0; }

int AllocMenuSlot(int menu) {
  if (slot_of(menu) >= 0) return -1;
  // The menus are drawn in slot order: a menu opened takes the first free
  // slot above every open one, so that it is drawn over them (a slot freed
  // below a panel that stays open would put it under that panel); only
  // when none is free there does it take a lower one.
  int s = -1;
  for (int i = MAX_OPEN_MENUS - 1; i >= 0 && OpenMenuSlots[i] == -1; --i) s = i;
  if (s < 0) s = slot_of(-1);
  if (s < 0) return -1;
  OpenMenuSlots[s] = menu;
  MenuSlotState& st = MenuSlots[s];
  give_back_pause(s);
  st = MenuSlotState{};
  drop(g_saved[s]);
  if (!fUltraLowMemory) {
    arm(st, frame_animation(menu));
    if (st.zoom || st.flip || st.scroll) {
      st.start_x = iNotedMouseX;
      st.start_y = iNotedMouseY;
    }
  }
  if (frame_flags(menu) & MF_PAUSE) take_pause(s);
  return s;
}

void FreeMenuSlot(int menu) {
  const int s = slot_of(menu);
  if (s < 0) return;
  if (g_in_close_step) {  // the close step gives back the rest
    OpenMenuSlots[s] = -1;
    return;
  }
  const int anim = fUltraLowMemory ? 0 : frame_animation(menu);
  if (MenuClosingMark(menu) == 0 && anim) {
    arm(MenuSlots[s], anim);
    g_closing[menu] = 1;
    return;
  }
  // Freed without (or before) its close animation.
  OpenMenuSlots[s] = -1;
  release_slot(s, menu, MenuClosingMark(menu) == 1);
}

int OpenMenu(int menu) {
  if (!g_table) return 0;
  MenuDesc* d = menu_desc(menu);
  if (!d) return -1;
  const int slot = AllocMenuSlot(menu);
  if (slot < 0) return -1;
  // A key pressed before the menu opened does not answer it.
  clear_keys();
  iLastChar = 0;
  const uint32_t flags = frame_flags(menu);
  if (!fUltraLowMemory && (flags & MF_ZOOM)) ui_play_sound(8030, 0, -2);
  if (!(flags & MF_NONMODAL)) {
    ++cntModalMenus;
    push_region_layer();
    if (!(flags & MF_NO_FKEYS) && ui_hooks().register_function_keys) ui_hooks().register_function_keys();
    fMenuClosed = 0;
  }
  g_under[slot].pixels.clear();
  if (d->items && d->count > 0 && !(flags & MF_NONMODAL) && (fUltraLowMemory || !frame_animation(menu)))
    keep_under(slot, d->items[0]);
  if (d->items) {
    const MenuItem& f = d->items[0];
    for (int i = 1; i < d->count; ++i) {
      const MenuItem& it = d->items[i];
      if (!it.handler) continue;
      add_region(f.x + it.x, f.y + it.y, it.width, it.height, it.key, it.handler,
                 (static_cast<intptr_t>(menu) << 16) | (it.id & 0xFFFF), it.data, it.id, it.tooltip);
    }
  }
  return slot;
}

void CloseMenu(int menu) {
  if (!g_table || slot_of(menu) < 0) return;
  const int was_closing = MenuClosingMark(menu);
  const uint32_t flags = frame_flags(menu);
  if (!was_closing && !g_in_close_step) {
    if (fUltraLowMemory)
      fRedrawPanels = 1;
    else if (flags & MF_ZOOM)
      ui_play_sound(8040, 0, -2);
  }
  Under under;
  std::swap(under, g_under[slot_of(menu)]);
  FreeMenuSlot(menu);
  if (was_closing) return;
  if (!(flags & MF_NONMODAL)) {
    if (cntModalMenus > 0) --cntModalMenus;
    fMenuClosed = 1;
    pop_region_layer();
    if (cntModalMenus > 0) put_under(under);
  }
  clear_keys();
}

int IsMenuOpen(int menu) { return slot_of(menu) >= 0 ? 1 : 0; }

void DrawMenu(int slot) {
  if (slot < 0 || slot >= MAX_OPEN_MENUS) return;
  const int n = OpenMenuSlots[slot];
  MenuDesc* d = menu_desc(n);
  if (!d || !d->items || d->count < 1) return;
  const MenuItem& f = d->items[0];
  if (f.flags & MF_HIDDEN) {
    // A hidden frame draws nothing, but a close waiting for it ends now.
    if (MenuClosingMark(n) == 1) finish_close(slot, n, false);
    return;
  }
  hide_cursor();
  for (int i = 0; i < d->count; ++i) {
    service_timers();
    if (i == 0 && frame_step(slot, n, f)) {
      show_cursor();
      return;
    }
    const MenuItem& it = d->items[i];
    const int ox = i == 0 ? it.x : f.x + it.x;
    const int oy = i == 0 ? it.y : f.y + it.y;
    if (it.flags & MF_HIDDEN) break;
    dv::draw_item_body(it, ox, oy, false);
    const dv::textlog::ItemScope logged(f, it, i, ox, oy);
    draw_item_text(it, ox, oy);
  }
  const dv::textlog::PanelScope panel(*d);
  if (f.handler) f.handler((static_cast<intptr_t>(n) << 16) | (f.id & 0xFFFF), f.data);
  if (fViewLive && OpenMenuSlots[slot] == n && !(f.flags & MF_HIDDEN)) present_rect(0, f.x, f.y, f.width, f.height, 0);
  show_cursor();
}

void RefreshMenus() {
  for (int s = 0; s < MAX_OPEN_MENUS; ++s)
    if (OpenMenuSlots[s] != -1) DrawMenu(s);
}

void DrawMenus() {
  if (!g_table) return;
  RefreshMenus();
}

// ---- stock handlers ----
intptr_t OpenMenuHandler(intptr_t, intptr_t data2) {
  OpenMenu(static_cast<int>(data2));
  return 0;
}

intptr_t CloseMenuHandler(intptr_t, intptr_t data2) {
  CloseMenu(static_cast<int>(data2));
  RefreshMenus();
  return 0;
}

void FlashMenuButton(int menu, int id) {
  for (int on = 1; on >= 0; --on) {
    SetItemPressed(menu, id, on);
    fRedrawPanels = 1;
    RedrawPanels();
    RefreshMenus();
    present_frame();
    wait_ticks(4);
  }
}

intptr_t FlashCloseHandler(intptr_t data1, intptr_t data2) {
  FlashMenuButton(static_cast<int>(data1 >> 16), static_cast<int>(data1 & 0xFFFF));
  CloseMenu(static_cast<int>(data2));
  RefreshMenus();
  domain_screen().ResumeRoundClock();
  return 0;
}

intptr_t ToggleHandler(intptr_t, intptr_t data2) {
  int* p = reinterpret_cast<int*>(data2);
  if (!p) return 0;
  *p = *p ? 0 : 1;
  return *p;
}

intptr_t QuitGameHandler(intptr_t, intptr_t) {
  quit_game();
  return 0;
}

// ---- item accessors ----
MenuItem* find_item(int menu, int id) {
  MenuDesc* d = menu_desc(menu);
  if (!d || !d->items) return nullptr;
  for (int i = 0; i < d->count; ++i)
    if (d->items[i].id == id) return &d->items[i];
  return nullptr;
}

int SetItemData(int menu, int id, intptr_t data) {
  MenuDesc* d = menu_desc(menu);
  if (id == -1 && d && d->items) {
    for (int i = 0; i < d->count; ++i) d->items[i].data = data;
    return 0;
  }
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->data = data;
  return 0;
}
intptr_t GetItemData(int menu, int id) {
  const MenuItem* it = find_item(menu, id);
  return it ? it->data : -1;
}
intptr_t FetchItemData(int menu, int id) { return GetItemData(menu, id); }
RegionHandler GetItemHandler(int menu, int id) {
  const MenuItem* it = find_item(menu, id);
  return it ? it->handler : nullptr;
}
int SetItemHandler(int menu, int id, RegionHandler handler, intptr_t data, int key) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->handler = handler;
  it->data = data;
  it->key = key;
  return 0;
}
int SetItemHandlerLive(int menu, int id, RegionHandler handler, intptr_t data, int key) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  const RegionHandler old_handler = it->handler;
  const int old_key = it->key;
  it->handler = handler;
  it->data = data;
  it->key = key;
  int x = 0, y = 0;
  GetItemPos(menu, id, &x, &y);
  set_region_handler(old_handler, old_key, x, y, handler, key, (static_cast<intptr_t>(menu) << 16) | (id & 0xFFFF),
                     data, REGION_SCOPE_ALL);
  return 0;
}
int SetItemText(int menu, int id, int text, int colour) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->text = text;
  if (colour != 0x7FFFFFFF) it->text_colour = colour;
  return 0;
}
int SetItemTooltip(int menu, int id, int text) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->tooltip = text;
  return 0;
}
int SetItemTooltipLive(int menu, int id, int text) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->tooltip = text;
  int x = 0, y = 0;
  GetItemPos(menu, id, &x, &y);
  set_region_tooltip(it->handler, it->key, x, y, text, REGION_SCOPE_ALL);
  return 0;
}
int SetItemTextColour(int menu, int id, int colour) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->text_colour = colour;
  return 0;
}
int SetItemPos(int menu, int id, int x, int y) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  if (!(it->flags & MF_FREE_POS)) {
    if (x + it->width > iLogicalWidth) x = iLogicalWidth - it->width;
    if (y + it->height > iLogicalHeight) y = iLogicalHeight - it->height;
    if (x < 0 || y < 0) return -1;
  }
  it->x = x;
  it->y = y;
  return 0;
}
int SetItemSize(int menu, int id, int width, int height) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->width = width;
  it->height = height;
  return 0;
}
int SetItemPicture(int menu, int id, const char* name) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->picture = name;
  return 0;
}
int SetItemAltPicture(int menu, int id, const char* name) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->alt_picture = name;
  return 0;
}
int SetItemPressed(int menu, int id, int on) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  if (on)
    it->flags |= MF_PRESSED;
  else
    it->flags &= ~MF_PRESSED;
  return 0;
}
int IsItemPressed(int menu, int id) {
  const MenuItem* it = find_item(menu, id);
  return it && (it->flags & MF_PRESSED) ? 2 : 0;
}
int GetItemPos(int menu, int id, int* x, int* y) {
  const MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  const MenuItem& f = menu_desc(menu)->items[0];
  int ax = it->x, ay = it->y;
  if (it != &f) {
    ax += f.x;
    ay += f.y;
  }
  if (x) *x = ax;
  if (y) *y = ay;
  return 0;
}
int GetItemSize(int menu, int id, int* width, int* height) {
  const MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  if (width) *width = it->width;
  if (height) *height = it->height;
  return 0;
}
int64_t GetItemFlags(int menu, int id) {
  const MenuItem* it = find_item(menu, id);
  return it ? static_cast<int64_t>(it->flags) : -1;
}
int64_t SetItemFlags(int menu, int id, uint32_t bits) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->flags |= bits;
  return it->flags;
}
int64_t ClearItemFlags(int menu, int id, uint32_t bits) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->flags &= ~bits;
  return it->flags;
}
int SetItemKind(int menu, int id, int kind) {
  MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  it->kind = static_cast<uint8_t>(kind);
  return it->kind;
}
int GetItemText(int menu, int id, const char** text) {
  const MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  if (text) *text = it->text == -1 ? nullptr : GetString(it->text);
  return 0;
}
int GetItemTextColour(int menu, int id, int* colour) {
  const MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  if (colour) *colour = it->text_colour;
  return 0;
}
int GetItemAltColour(int menu, int id, int* colour) {
  const MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  if (colour) *colour = it->alt_colour;
  return 0;
}
int GetItemPicture(int menu, int id, const char** name) {
  const MenuItem* it = find_item(menu, id);
  if (!it) return -1;
  if (name) *name = it->picture;
  return 0;
}

namespace dv {
void reset_ui_state() {
  del_all_regions();
  ResetMenus();
  ResetPanels();
  ResetValuePanels();
  SetMenuTable(nullptr, 0);
  cntModalMenus = 0;
  cntSaveBkgnd = 0;
  fMenuClosed = 0;
  fGamePaused = 0;
  fWorldFrozen = 0;
  fRedrawPanels = 0;
  iNotedMouseX = iNotedMouseY = 0;
  g_in_close_step = false;
  ui_hooks() = UiHooks{};
}
}  // namespace dv

void OpenYesCancelQuestion(int menu, RegionHandler paint, RegionHandler answer, int colour, QuestionTexts texts) {
  SetItemHandler(menu, 0, paint, 0, 0);
  SetItemText(menu, QUESTION_TEXT, texts.question, 1);
  SetItemText(menu, QUESTION_YES, texts.yes, colour);
  SetItemHandler(menu, QUESTION_YES, answer, ANSWER_YES, 'Y');
  SetItemText(menu, QUESTION_CANCEL, texts.cancel, colour);
  SetItemHandler(menu, QUESTION_CANCEL, answer, ANSWER_CANCEL, 'C');
  OpenMenu(menu);
}

int PrintItemCaption(int menu, int id, const char* text, ItemShare left, ItemShare top, ItemShare width) {
  // GetItemPos gives the place on the screen (it adds the frame's).
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(menu, id, &x, &y) != 0) return -1;
  GetItemSize(menu, id, &w, &h);
  PrintTextF(x + w * left.num / left.den, y + h * top.num / top.den, 1, "^F03^W%03d%s", w * width.num / width.den,
             text);
  return 0;
}

bool ScreenStaysOpen(int menu, int* redraws) {
  if (IsPanelOpen(menu)) {
    // A panel is drawn when asked: again after a menu over it has closed.
    if (fMenuClosed) {
      fMenuClosed = 0;
      fRedrawPanels = 1;
    }
    if (*redraws > 0 && --*redraws == 0) fRedrawPanels = 1;
    return true;
  }
  *redraws = 2;
  return false;
}
