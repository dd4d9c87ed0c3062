// Screen regions: every clickable rectangle and every hot key is a region of
// one table of 500 slots, stacked in up to 15 layers of which only the top
// (live) layer receives input. Once a frame dispatch_regions fires at most
// one region and update_tooltip shows a help box for the region under the
// resting pointer.
#pragma once
#include <cstdint>

constexpr int MAX_REGIONS = 500;
constexpr int MAX_TOOLTIPS = 500;
constexpr int MAX_REGION_LAYERS = 15;
// Scope of the setters that search: every layer; any other value searches the
// live layer only.
constexpr int REGION_SCOPE_ALL = 6;
constexpr int REGION_SCOPE_LIVE = 0;

// The one callback type of the user interface. Data words are wide enough to
// carry a pointer.
using RegionHandler = intptr_t (*)(intptr_t data1, intptr_t data2);

enum RegionState : int32_t { REGION_FREE = 0, REGION_DISABLED = 1, REGION_ACTIVE = 2 };

struct Region {
  int32_t state;
  int32_t x, y, width, height;
  int32_t key;
  intptr_t data1, data2;
  RegionHandler handler;
  int32_t item_id;
  int32_t tooltip;  // tooltip slot or -1
};

struct TooltipSlot {
  int32_t region;  // -1 free
  int32_t text;
};

struct RegionBinding {
  intptr_t data1 = 0, data2 = 0;
  RegionHandler handler = nullptr;
};

extern Region Regions[MAX_REGIONS];
extern TooltipSlot Tooltips[MAX_TOOLTIPS];
extern int32_t RegionLayerStart[MAX_REGION_LAYERS];
extern int32_t iRegionLayer;
extern int32_t iRegionTop;
extern Region* pRegionCurrent;
extern int32_t iTooltipSlot;
extern uint32_t tTooltipRest;
extern uint32_t tTooltipShown;
// The pointer position the frame tick noted at the start of the frame.
extern int32_t iNotedMouseX, iNotedMouseY;

int add_region(int x, int y, int width, int height, int key, RegionHandler handler, intptr_t data1, intptr_t data2,
               int item_id, int tooltip_text);
void add_tooltip(int region, int text);
void bind_key(int key, RegionHandler handler, intptr_t data1, intptr_t data2);
void rebind_key(int key, RegionHandler handler, intptr_t data1, intptr_t data2, RegionBinding* out);
void unbind_key(int key, RegionBinding* out);
void del_regions(RegionHandler handler, int key);
void del_all_regions();
void push_region_layer();
void pop_region_layer();
void enable_regions(int item_id, int on);
// Whether the current layer's regions of the item are on (1) or off (0); -1
// when the layer has none.
int regions_enabled(int item_id);
int count_regions();
void outline_regions();
int set_region_tooltip(RegionHandler handler, int key, int x, int y, int text, int scope);
int set_region_handler(RegionHandler old_handler, int old_key, int x, int y, RegionHandler new_handler, int new_key,
                       intptr_t new_data1, intptr_t new_data2, int scope);
int del_region_at(RegionHandler handler, int x, int y, int width, int height, int scope);
// Frees the regions of one layer (0..iRegionLayer) with this handler, first
// data word and rectangle; 1 when one matched.
int del_layer_region(int layer, RegionHandler handler, intptr_t data1, int x, int y, int width, int height);
int16_t get_region_x();
int16_t get_region_y();
int dispatch_regions();
void update_tooltip();
// A screen drawn over the whole of the one the tooltip box came up on (a
// show, a movie) covers the box: it goes at once and, as after its time,
// comes back only once the pointer has left its region.
void cover_tooltip();
// Copies the pointer position into the region state (start of a frame).
void note_region_pointer();
