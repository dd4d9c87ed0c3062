/*
 * Keeps panels and value panels, both numbered menus, open in two slot arrays, registers regions
 * for their items and paints them through shared helpers. A plain panel adds its regions to the
 * current region layer and is repainted when fRedrawPanels asks for it. A value panel carries a
 * number, pushes a region layer for itself and counts in cntModalMenus until it closes. The menu
 * table must be installed before either kind can open.
 */
#include "ui/panels.h"

#include "platform/app.h"
#include "platform/input.h"
#include "ui/menu.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "ui/text_log.h"
#include "ui/regions.h"

int fRedrawPanels = 0;
int32_t PanelSlots[MAX_PANELS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t ValuePanelSlots[MAX_VALUE_PANELS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t ValuePanelValues[MAX_VALUE_PANELS] = {};

namespace {
// The region layer each panel's regions were added to.
int32_t g_panel_layer[MAX_PANELS] = {};

// Packs the menu number above the low 16 bits of the item id: menu 3, item 5 gives 0x30005. The
// mask keeps a negative id from overwriting the menu part.
intptr_t id_word(int menu, const MenuItem& it) { return (static_cast<intptr_t>(menu) << 16) | (it.id & 0xFFFF); }

void add_item_regions(int menu) {
  MenuDesc* d = menu_desc(menu);
  if (!d || !d->items) return;
  const MenuItem& f = d->items[0];
  for (int i = 1; i < d->count; ++i) {
    const MenuItem& it = d->items[i];
    if (!it.handler) continue;
    add_region(f.x + it.x, f.y + it.y, it.width, it.height, it.key, it.handler, id_word(menu, it), it.data, it.id,
               it.tooltip);
  }
}

// Rebuilds the handler, id word and rectangle that add_item_regions passed, so these must still be
// what they were at opening, the frame's position included.
void remove_item_regions(int menu, int layer) {
  MenuDesc* d = menu_desc(menu);
  if (!d || !d->items) return;
  const MenuItem& f = d->items[0];
  for (int i = 1; i < d->count; ++i) {
    const MenuItem& it = d->items[i];
    if (!it.handler) continue;
    del_layer_region(layer, it.handler, id_word(menu, it), f.x + it.x, f.y + it.y, it.width, it.height);
  }
}

void draw_panel(int menu) {
  MenuDesc* d = menu_desc(menu);
  if (!d || !d->items || d->count < 1) return;
  const MenuItem& f = d->items[0];
  if (f.flags & MF_HIDDEN) return;
  for (int i = 0; i < d->count; ++i) {
    const MenuItem& it = d->items[i];
    // Item 0 is the frame and holds screen coordinates; the others are relative to it. With the
    // frame at 100,50, an item at 10,20 is drawn at 110,70.
    const int ox = i == 0 ? it.x : f.x + it.x;
    const int oy = i == 0 ? it.y : f.y + it.y;
    dv::draw_item_body(it, ox, oy, i == 0);
    const dv::textlog::ItemScope logged(f, it, i, ox, oy);
    if (it.text != -1 && !(it.flags & MF_NO_TEXT)) {
      if (const char* s = GetString(it.text)) {
        SetFont(item_font(it.flags));
        const int colour = (it.flags & MF_PRESSED) ? it.alt_colour : it.text_colour;
        if (it.flags & MF_TEXT_CORNER)
          PrintText(ox + 4, oy + 4, s, colour);
        else
          PrintTextCentred(ox + it.width / 2, oy + it.height / 2 + 1, s, colour);
      }
    }
  }
  const dv::textlog::PanelScope panel(*d);
  // Runs after the item loop, so whatever the frame's handler paints lands over the items.
  if (f.handler) f.handler(id_word(menu, f), f.data);
}

void draw_slots(const int32_t* slots, int count) {
  bool any = false;
  for (int s = 0; s < count; ++s) any = any || slots[s] != -1;
  if (!any) return;
  hide_cursor();
  for (int s = 0; s < count; ++s)
    if (slots[s] != -1) draw_panel(slots[s]);
  if (fViewLive) {
    for (int s = 0; s < count; ++s) {
      // A free slot's -1 is outside the table, so menu_desc gives null and the slot is skipped.
      MenuDesc* d = menu_desc(slots[s]);
      if (!d || !d->items || d->count < 1 || (d->items[0].flags & MF_HIDDEN)) continue;
      const MenuItem& f = d->items[0];
      present_rect(0, f.x, f.y, f.width, f.height, 0);
    }
  }
  show_cursor();
}
}  // namespace

void ResetPanels() {
  for (auto& s : PanelSlots) s = -1;
}

void OpenPanel(int menu) {
  if (!GetMenuTable() || !menu_desc(menu) || IsPanelOpen(menu)) return;
  for (int s = 0; s < MAX_PANELS; ++s) {
    if (PanelSlots[s] != -1) continue;
    PanelSlots[s] = menu;
    // Kept per slot because a value panel may push another layer before this panel closes, and
    // iRegionLayer would then name the wrong one.
    g_panel_layer[s] = iRegionLayer;
    add_item_regions(menu);
    fRedrawPanels = 1;
    return;
  }
}

void ClosePanel(int menu) {
  if (!GetMenuTable()) return;
  for (int s = 0; s < MAX_PANELS; ++s) {
    if (PanelSlots[s] != menu) continue;
    remove_item_regions(menu, g_panel_layer[s]);
    PanelSlots[s] = -1;
    break;
  }
  clear_keys();
}

int IsPanelOpen(int menu) {
  for (int s : PanelSlots)
    if (s == menu) return 1;
  return 0;
}

void RedrawPanels() {
  // While an animated menu counts on the saved screen, the request stays set and a later call does
  // the drawing.
  if (fRedrawPanels && cntSaveBkgnd < 1) {
    fRedrawPanels = 0;
    DrawPanels();
  }
}

void DrawPanels() { draw_slots(PanelSlots, MAX_PANELS); }

void RefreshPanels() {
  fRedrawPanels = 1;
  RedrawPanels();
  RefreshMenus();
}

void ResetValuePanels() {
  for (int s = 0; s < MAX_VALUE_PANELS; ++s) {
    if (ValuePanelSlots[s] != -1 && cntModalMenus > 0) --cntModalMenus;
    ValuePanelSlots[s] = -1;
  }
}

void OpenValuePanel(int menu, int32_t value) {
  if (!GetMenuTable() || !menu_desc(menu)) return;
  for (int s = 0; s < MAX_VALUE_PANELS; ++s) {
    if (ValuePanelSlots[s] != -1) continue;
    ValuePanelSlots[s] = menu;
    ValuePanelValues[s] = value;
    ++cntModalMenus;
    // Pushed before the items are added, so that their regions go into the new layer.
    push_region_layer();
    add_item_regions(menu);
    return;
  }
}

void CloseValuePanel(int menu) {
  if (!GetMenuTable()) return;
  for (int s = MAX_VALUE_PANELS - 1; s >= 0; --s) {
    if (ValuePanelSlots[s] != menu) continue;
    // Works on the current layer, so value panels must close in reverse order of opening, and the
    // pop has to come after this.
    remove_item_regions(menu, iRegionLayer);
    ValuePanelSlots[s] = -1;
    pop_region_layer();
    if (cntModalMenus > 0) --cntModalMenus;
    clear_keys();
    return;
  }
}

int IsValuePanelOpen(int menu) {
  for (int s : ValuePanelSlots)
    if (s == menu) return 1;
  return 0;
}

// Searches from the highest slot, as CloseValuePanel does: with menu 7 in slots 0 and 1 holding 10
// and 20, this gives 20, and 10 after one close. A result of -1 means not open, unless -1 was the
// value stored.
int32_t GetValuePanelValue(int menu) {
  for (int s = MAX_VALUE_PANELS - 1; s >= 0; --s)
    if (ValuePanelSlots[s] == menu) return ValuePanelValues[s];
  return -1;
}

void DrawValuePanels() { draw_slots(ValuePanelSlots, MAX_VALUE_PANELS); }
