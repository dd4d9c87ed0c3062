#include "ui/regions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "ui/panels.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "ui/ui_hooks.h"
#include "platform/services/sound.h"

Region Regions[MAX_REGIONS];
TooltipSlot Tooltips[MAX_TOOLTIPS] = {};
int32_t RegionLayerStart[MAX_REGION_LAYERS];
int32_t iRegionLayer = 0;
int32_t iRegionTop = 0;
Region* pRegionCurrent = nullptr;
namespace {
const Region* s_dispatching = nullptr;
}
int32_t iTooltipSlot = -1;
uint32_t tTooltipRest = 0;
uint32_t tTooltipShown = 0;
int32_t iNotedMouseX = 0, iNotedMouseY = 0;

UiHooks& ui_hooks() {
  static UiHooks h;
  return h;
}

void ui_play_sound(int32_t id, int32_t range, int32_t volume) { sound().play(id, range, volume); }

namespace {
// Tooltip box on screen: its rectangle, for presenting.
struct TooltipInit {
  TooltipInit() {
    for (auto& t : Tooltips) t = {-1, 0};
  }
} g_tooltip_init;

void free_region(int i) {
  Region& r = Regions[i];
  if (r.tooltip >= 0 && r.tooltip < MAX_TOOLTIPS) Tooltips[r.tooltip] = {-1, 0};
  r = Region{};
  r.tooltip = -1;
}

int scope_start(int scope) { return scope == REGION_SCOPE_ALL ? 0 : RegionLayerStart[iRegionLayer]; }

bool inside(const Region& r, int px, int py) {
  return r.x < px && px < r.x + r.width && r.y < py && py < r.y + r.height;
}

// The box on screen: drawn over each presented frame while it is up (so that
// the screens repainting under it do not wipe it), never kept in the back
// buffer, and shown only while its region is there in the live layer: a
// question or menu opened over it takes it down at once, and a region taken
// away (its screen replaced) hides it until the next pass takes it down.
struct TooltipBox {
  bool up = false;
  bool drawn = false;
  int layer = 0;
  int tooltip = -1;  // the tooltip slot it shows
  int x = 0, y = 0, w = 0, h = 0;
  char text[600] = {};
  // What the box covers while it is drawn: (w + 1) x (h + 1) pixels.
  uint8_t under[(SCREEN_W + 1) * 12] = {};
};
TooltipBox g_box;
// The button fired last, while the pointer stays on it: its press, and
// whatever takes its place, is drawn over any box.
struct PressedArea {
  bool on = false;
  int x = 0, y = 0, w = 0, h = 0;
};
PressedArea g_pressed;

void box_area(int& x0, int& y0, int& x1, int& y1) {
  x0 = std::max(0, g_box.x);
  y0 = std::max(0, g_box.y);
  x1 = std::min(SCREEN_W, g_box.x + g_box.w + 1);
  y1 = std::min(SCREEN_H, g_box.y + g_box.h + 1);
}

// Whether the region the box came up for is still there with its tooltip.
bool box_region_there() {
  if (g_box.tooltip < 0 || g_box.tooltip >= MAX_TOOLTIPS) return false;
  const int region = Tooltips[g_box.tooltip].region;
  return region >= 0 && region < MAX_REGIONS && Regions[region].state == REGION_ACTIVE &&
         Regions[region].tooltip == g_box.tooltip;
}

void put_tooltip_box() {
  if (!g_box.up || g_box.layer != iRegionLayer || !box_region_there()) return;
  int x0, y0, x1, y1;
  box_area(x0, y0, x1, y1);
  if (x1 <= x0 || y1 <= y0) return;
  const bool cursor = GameCursor.enabled && !GameCursor.hidden;
  if (cursor) hide_cursor();
  // A frame may be shown in the middle of a paint: its font, clip box and
  // pen stay as they were.
  const int font = current_font();
  const ClipBoxRect clip = ClipBox;
  const int end_x = dv::text_end_x(), end_y = dv::text_end_y();
  reset_clip_box();
  const int span = x1 - x0;
  for (int y = y0; y < y1; ++y) std::memcpy(g_box.under + (y - y0) * span, BackBuffer + y * SCREEN_W + x0, span);
  fill_rect(static_cast<int16_t>(g_box.x), static_cast<int16_t>(g_box.y), static_cast<int16_t>(g_box.w),
            static_cast<int16_t>(g_box.h), 223);
  draw_rect(static_cast<int16_t>(g_box.x), static_cast<int16_t>(g_box.y), static_cast<int16_t>(g_box.w),
            static_cast<int16_t>(g_box.h), 215);
  PrintTextF(g_box.x + 2, g_box.y + 2, 128, "%s", g_box.text);
  if (g_pressed.on) {
    const int cx0 = std::max(x0, g_pressed.x), cx1 = std::min(x1, g_pressed.x + g_pressed.w);
    for (int y = std::max(y0, g_pressed.y); y < std::min(y1, g_pressed.y + g_pressed.h) && cx0 < cx1; ++y)
      std::memcpy(BackBuffer + y * SCREEN_W + cx0, g_box.under + (y - y0) * span + (cx0 - x0), cx1 - cx0);
  }
  g_box.drawn = true;
  SetFont(font);
  set_clip_box(clip.left, clip.top, clip.right, clip.bottom);
  dv::set_text_end(end_x, end_y);
  if (cursor) show_cursor();
}

void lift_tooltip_box() {
  if (!g_box.drawn) return;
  g_box.drawn = false;
  int x0, y0, x1, y1;
  box_area(x0, y0, x1, y1);
  const bool cursor = GameCursor.enabled && !GameCursor.hidden;
  if (cursor) hide_cursor();
  const int span = x1 - x0;
  for (int y = y0; y < y1; ++y) std::memcpy(BackBuffer + y * SCREEN_W + x0, g_box.under + (y - y0) * span, span);
  if (cursor) show_cursor();
}

// Shows the window's pixels of the box's place again (with or without the
// box): a frame of a live 3D view presents only the view.
void present_box_area() {
  if (!fViewLive) return;
  present_rect(0, g_box.x, g_box.y, g_box.w + 1, g_box.h + 1, 0);
}

void take_tooltip_down() {
  if (g_box.up) {
    g_box.up = false;
    present_box_area();
  }
  tTooltipShown = 0;
}

void draw_tooltip(const Region& r, int text_id) {
  const char* s = GetString(text_id);
  std::snprintf(g_box.text, sizeof g_box.text, "^F00%s", s ? s : "");
  if (std::strcmp(g_box.text, "^F00") == 0) return;
  const int w = std::min(TextWidth(g_box.text) + 4, SCREEN_W);
  const int h = 10;
  int x = r.x + 8, y = r.y + 8;
  if (x + w > 635) x = r.x + r.width - w - 8;
  if (y + h > 475) y = r.y + r.height - 18;
  g_box.x = std::max(0, x);
  g_box.y = std::max(0, y);
  g_box.w = w;
  g_box.h = h;
  g_box.layer = iRegionLayer;
  g_box.tooltip = r.tooltip;
  g_box.up = true;
  set_present_overlay({put_tooltip_box, lift_tooltip_box});
  present_box_area();
}
}  // namespace

void note_region_pointer() {
  iNotedMouseX = iMouseX;
  iNotedMouseY = iMouseY;
}

void add_tooltip(int region, int text) {
  if (text == -1) return;
  for (int t = 0; t < MAX_TOOLTIPS; ++t) {
    if (Tooltips[t].region == -1) {
      Tooltips[t] = {region, text};
      Regions[region].tooltip = t;
      return;
    }
  }
  fatal_error("Exceded max regions adding tooltip");
}

int add_region(int x, int y, int width, int height, int key, RegionHandler handler, intptr_t data1, intptr_t data2,
               int item_id, int tooltip_text) {
  if (!handler) fatal_error("Bad function in add_region");
  int slot = -1;
  for (int i = RegionLayerStart[iRegionLayer]; i < MAX_REGIONS; ++i) {
    if (Regions[i].state == REGION_FREE) {
      slot = i;
      break;
    }
  }
  if (slot < 0) fatal_error("Exceded max regions creating region");
  if (slot > iRegionTop) iRegionTop = slot;
  Region& r = Regions[slot];
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  r.key = key;
  r.handler = handler;
  r.data1 = data1;
  r.data2 = data2;
  r.item_id = item_id;
  r.state = REGION_ACTIVE;
  r.tooltip = -1;
  add_tooltip(slot, tooltip_text);
  return slot;
}

void bind_key(int key, RegionHandler handler, intptr_t data1, intptr_t data2) {
  add_region(0, 0, 0, 0, key, handler, data1, data2, 0, -1);
}

void unbind_key(int key, RegionBinding* out) {
  RegionBinding b;
  for (int i = RegionLayerStart[iRegionLayer]; i <= iRegionTop && i < MAX_REGIONS; ++i) {
    Region& r = Regions[i];
    if (r.state != REGION_FREE && r.key == key) {
      b = {r.data1, r.data2, r.handler};
      free_region(i);
      break;
    }
  }
  if (out) *out = b;
}

void rebind_key(int key, RegionHandler handler, intptr_t data1, intptr_t data2, RegionBinding* out) {
  if (!handler) {
    unbind_key(key, out);
    return;
  }
  for (int i = RegionLayerStart[iRegionLayer]; i <= iRegionTop && i < MAX_REGIONS; ++i) {
    Region& r = Regions[i];
    if (r.state != REGION_FREE && r.key == key) {
      if (out) *out = {r.data1, r.data2, r.handler};
      r.handler = handler;
      r.data1 = data1;
      r.data2 = data2;
      return;
    }
  }
  bind_key(key, handler, data1, data2);
  if (out) *out = {};
}

void del_regions(RegionHandler handler, int key) {
  const int start = RegionLayerStart[iRegionLayer];
  if (handler)
    for (int i = start; i <= iRegionTop && i < MAX_REGIONS; ++i)
      if (Regions[i].state != REGION_FREE && Regions[i].handler == handler) free_region(i);
  if (key)
    for (int i = start; i <= iRegionTop && i < MAX_REGIONS; ++i)
      if (Regions[i].state != REGION_FREE && Regions[i].key == key) free_region(i);
}

void del_all_regions() {
  for (int i = 0; i < MAX_REGIONS; ++i) {
    Regions[i] = Region{};
    Regions[i].tooltip = -1;
  }
  for (auto& t : Tooltips) t = {-1, 0};
  for (auto& s : RegionLayerStart) s = 0;
  iRegionLayer = 0;
  iRegionTop = 0;
  pRegionCurrent = nullptr;
  take_tooltip_down();
  g_pressed.on = false;
  iTooltipSlot = -1;
  tTooltipRest = 0;
}

void push_region_layer() {
  // The new layer is a screen over the box's: the box goes at once, even
  // where the layer's own loop runs no tooltip pass before it is popped.
  take_tooltip_down();
  if (iRegionLayer >= MAX_REGION_LAYERS - 1) return;
  // The new layer starts right above the highest slot in use; with no slot
  // in use at all it starts at slot 0, so that the later pop stays balanced.
  int top = iRegionTop;
  while (top >= 0 && Regions[top].state == REGION_FREE) --top;
  iRegionTop = top + 1;
  ++iRegionLayer;
  RegionLayerStart[iRegionLayer] = iRegionTop;
}

void pop_region_layer() {
  if (iRegionLayer == 0) return;
  const int start = RegionLayerStart[iRegionLayer];
  for (int i = start; i <= iRegionTop && i < MAX_REGIONS; ++i)
    if (Regions[i].state != REGION_FREE) free_region(i);
  iRegionTop = start - 1;
  if (iRegionTop < 0) iRegionTop = 0;
  RegionLayerStart[iRegionLayer] = 0;
  --iRegionLayer;
}

void enable_regions(int item_id, int on) {
  for (int i = RegionLayerStart[iRegionLayer]; i <= iRegionTop && i < MAX_REGIONS; ++i)
    if (Regions[i].state != REGION_FREE && Regions[i].item_id == item_id)
      Regions[i].state = on ? REGION_ACTIVE : REGION_DISABLED;
}

int regions_enabled(int item_id) {
  for (int i = RegionLayerStart[iRegionLayer]; i <= iRegionTop && i < MAX_REGIONS; ++i)
    if (Regions[i].state != REGION_FREE && Regions[i].item_id == item_id) return Regions[i].state == REGION_ACTIVE;
  return -1;
}

int count_regions() {
  int n = 0;
  for (const Region& r : Regions) n += r.state != REGION_FREE;
  return n;
}

void outline_regions() {
  for (int i = RegionLayerStart[iRegionLayer]; i <= iRegionTop && i < MAX_REGIONS; ++i) {
    const Region& r = Regions[i];
    if (r.state == REGION_FREE) continue;
    draw_rect(r.x, r.y, r.width, r.height, r.state == REGION_ACTIVE ? 127 : 79);
  }
}

int set_region_tooltip(RegionHandler handler, int key, int x, int y, int text, int scope) {
  int changed = 0;
  auto retext = [&](int i) {
    Region& r = Regions[i];
    if (r.tooltip >= 0) Tooltips[r.tooltip] = {-1, 0};
    r.tooltip = -1;
    add_tooltip(i, text);
    changed = 1;
  };
  const int start = scope_start(scope);
  for (int i = start; i <= iRegionTop && i < MAX_REGIONS; ++i) {
    const Region& r = Regions[i];
    if (r.state != REGION_FREE && handler && r.handler == handler && r.x == x && r.y == y) retext(i);
  }
  for (int i = start; i <= iRegionTop && i < MAX_REGIONS; ++i) {
    const Region& r = Regions[i];
    if (r.state != REGION_FREE && key && r.key == key && r.x == x && r.y == y) retext(i);
  }
  return changed;
}

int set_region_handler(RegionHandler old_handler, int old_key, int x, int y, RegionHandler new_handler, int new_key,
                       intptr_t new_data1, intptr_t new_data2, int scope) {
  int changed = 0;
  auto rebind = [&](Region& r) {
    r.key = new_key;
    r.data1 = new_data1;
    r.data2 = new_data2;
    if (new_handler) r.handler = new_handler;
    changed = 1;
  };
  const int start = scope_start(scope);
  // Both searches look at the regions as they were: a region changed by the
  // first is not found again by its new key.
  bool hit[MAX_REGIONS] = {};
  for (int i = start; i <= iRegionTop && i < MAX_REGIONS; ++i) {
    const Region& r = Regions[i];
    if (r.state == REGION_FREE || r.x != x || r.y != y) continue;
    if ((old_handler && r.handler == old_handler) || (old_key && r.key == old_key)) hit[i] = true;
  }
  for (int i = start; i <= iRegionTop && i < MAX_REGIONS; ++i)
    if (hit[i]) rebind(Regions[i]);
  return changed;
}

int del_region_at(RegionHandler handler, int x, int y, int width, int height, int scope) {
  int matched = 0;
  for (int i = scope_start(scope); i <= iRegionTop && i < MAX_REGIONS; ++i) {
    const Region& r = Regions[i];
    if (r.state != REGION_FREE && r.handler == handler && r.x == x && r.y == y && r.width == width &&
        r.height == height) {
      free_region(i);
      matched = 1;
    }
  }
  return matched;
}

int del_layer_region(int layer, RegionHandler handler, intptr_t data1, int x, int y, int width, int height) {
  if (layer < 0 || layer > iRegionLayer) return 0;
  const int first = RegionLayerStart[layer];
  const int last = layer < iRegionLayer ? RegionLayerStart[layer + 1] - 1 : iRegionTop;
  int matched = 0;
  for (int i = first; i <= last && i < MAX_REGIONS; ++i) {
    const Region& r = Regions[i];
    if (r.state != REGION_FREE && r.handler == handler && r.data1 == data1 && r.x == x && r.y == y &&
        r.width == width && r.height == height) {
      free_region(i);
      matched = 1;
    }
  }
  return matched;
}

// The position of the region whose handler is running; 0 outside a dispatch
// (a handler called directly has no button to show pressed).
int16_t get_region_x() { return s_dispatching ? static_cast<int16_t>(s_dispatching->x) : 0; }
int16_t get_region_y() { return s_dispatching ? static_cast<int16_t>(s_dispatching->y) : 0; }

int dispatch_regions() {
  const int start = RegionLayerStart[iRegionLayer];
  for (int i = iRegionTop; i >= start && i >= 0; --i) {
    Region& r = Regions[i];
    pRegionCurrent = &r;
    if (r.state != REGION_ACTIVE) continue;
    const bool by_key = r.key != 0 && get_key_press(r.key) != 0;
    const bool fire = by_key || (fMouseClick && inside(r, iMouseX, iMouseY));
    if (fire) {
      // The box stays as it stands; the pressed button (and whatever takes
      // its place) is drawn over it, and over a box that comes up on it.
      if (r.width > 0 && r.height > 0) g_pressed = {true, r.x, r.y, r.width, r.height};
      ui_play_sound(8010, 0, -2);
      const intptr_t d1 = r.data1, d2 = r.data2;
      s_dispatching = &r;
      r.handler(d1, d2);
      s_dispatching = nullptr;
      return 1;
    }
  }
  return 0;
}

void cover_tooltip() { take_tooltip_down(); }

void update_tooltip() {
  // A layer pushed over the box's (a question, a menu) or its own popped:
  // the box goes with its layer.
  if (tTooltipShown != 0 && g_box.layer != iRegionLayer) {
    take_tooltip_down();
    iTooltipSlot = -1;
  }
  if (g_pressed.on && !(g_pressed.x < iMouseX && iMouseX < g_pressed.x + g_pressed.w && g_pressed.y < iMouseY &&
                        iMouseY < g_pressed.y + g_pressed.h))
    g_pressed.on = false;
  const int start = RegionLayerStart[iRegionLayer];
  bool present = false;
  for (int i = start; i <= iRegionTop && i < MAX_REGIONS; ++i)
    if (Regions[i].state != REGION_FREE && Regions[i].tooltip >= 0) present = true;
  bool hovered = false;
  for (int i = iRegionTop; i >= start && i >= 0; --i) {
    Region& r = Regions[i];
    pRegionCurrent = &r;
    if (r.state != REGION_ACTIVE) continue;
    const uint32_t now = get_ticks();
    if (tTooltipShown != 0 && now > tTooltipShown + 50) {
      take_tooltip_down();
      present = false;
      hovered = true;
    }
    if (!present || r.tooltip < 0) continue;
    if (!inside(r, iMouseX, iMouseY)) continue;
    hovered = true;
    if (r.tooltip == iTooltipSlot) continue;
    if (tTooltipShown != 0) {
      take_tooltip_down();
      iTooltipSlot = -1;
      tTooltipRest = 0;
      return;
    }
    if (tTooltipRest == 0) {
      tTooltipRest = now;
    } else if (now > tTooltipRest + 1) {
      draw_tooltip(r, Tooltips[r.tooltip].text);
      iTooltipSlot = r.tooltip;
      tTooltipShown = now ? now : 1;
    }
  }
  if (!hovered) {
    if (tTooltipShown != 0) take_tooltip_down();
    tTooltipRest = 1;
    iTooltipSlot = -1;
  }
}
