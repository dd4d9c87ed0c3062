// The automap: an overhead line map of the level drawn over the 3D view, in
// a window over the view's lower right quarter or over the whole view. It
// shows the lines the renderer has drawn (or all of them), the things the
// map detectors reveal, the scene's avatars through an overlay, the camera,
// the viewer and the quest item. M cycles it hidden / window / full screen,
// the numeric keypad's + and - zoom it; in click-teleport mode a click on
// the full-screen map moves the viewer there.
#pragma once
#include <cstdint>

// Flag bits of the automap state.
enum : uint32_t {
  AM_SHOWN = 0x01,
  AM_FULL = 0x02,
  AM_CAMERA_MARKER = 0x10,
  AM_VIEWER_MARKER = 0x20,
  AM_ALL_LINES = 0x40,
  AM_CLICK_TELEPORT = 0x80,
};

constexpr int32_t AUTOMAP_MIN_SCALE = 2;
constexpr int32_t AUTOMAP_MAX_SCALE = 50;

// Line flags the automap reads.
enum : int32_t {
  ML_BLOCKING = 0x01,
  ML_TWO_SIDED = 0x04,
  ML_SECRET = 0x20,
  ML_NEVER_SHOWN = 0x80,
  ML_SEEN = 0x100,
  ML_HIDDEN_SECRET = 0x200,
};

// Palette colours of the map.
enum : int32_t {
  AMC_WALL = 30,
  AMC_STEP = 79,
  AMC_HIGHLIGHT = 127,
  AMC_LABEL = 175,
  AMC_VIEWER_WINDOW = 197,
};

// Text ids of the map's labels.
enum : int32_t { TXT_MAP_VIEWER = 311, TXT_MAP_QUEST_ITEM = 1333, TXT_MAP_QUEST_GUARDIAN = 1334 };

using AutomapOverlay = void (*)();

struct AutomapState {
  int32_t left, top, right, bottom;
  int32_t originX, originY;
  int32_t centreX, centreY;
  int32_t width, height;
  int32_t scale;
  uint8_t regionState;
  int32_t objectsRange;
  int32_t thingsRange;
  int32_t secretLines;
  int32_t specials;
  int32_t undeadRange;
  int32_t magicRange;
  int32_t questMarker;
  uint32_t flags;
  int32_t savedFull, savedShown;
  int32_t questThing;
  int32_t guardianShown;
  int32_t savedScale;
  int32_t viewSteps;
  AutomapOverlay overlay;
};
extern AutomapState Automap;

// The hot keys and item effects.
int32_t cycle_automap(int32_t mode);
void set_full_automap(int32_t mode);
void toggle_map_detect_things(int32_t range);
void toggle_map_detect_objects(int32_t range);
void toggle_map_detect_undead(int32_t range);
void toggle_map_detect_magic(int32_t range);
void toggle_map_detect_secret_lines(int32_t value);
void toggle_map_detect_specials(int32_t value);
void set_map_quest_marker(int32_t value);
int32_t toggle_map_all_lines(int32_t mode);
AutomapOverlay set_automap_overlay_callback(AutomapOverlay callback);
void zoom_automap(int32_t step);
void set_automap_scale(int32_t scale);
int32_t get_automap_scale();
int32_t get_automap_origin_x();
int32_t get_automap_origin_y();
void set_automap_origin(int32_t x, int32_t y);
int automap_shown();
// The display's resolution switch: the scale halves going to full
// resolution and doubles going to half.
void automap_resolution_changed(int full);

// Drawing (render_view calls draw_automap with the window rectangle).
void draw_automap(int32_t x, int32_t y, int32_t width, int32_t height);
void draw_map_line(int32_t line);
void draw_map_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void draw_map_marker(int32_t x, int32_t y, int32_t angle, int32_t colour, int32_t shape, int32_t size);
void draw_map_avatar(int32_t thing, int32_t avatar, int32_t colour, int32_t flag);
void fit_automap(int32_t mode);
void update_automap_region();
void clear_line_hiding();
// The map point under a screen point.
void automap_screen_to_map(int32_t sx, int32_t sy, int32_t* mx, int32_t* my);
intptr_t automap_click(intptr_t data1, intptr_t data2);

// The colour the map gives a line this frame (0: not drawn).
int32_t map_line_colour(int32_t line);

namespace dv {
// The automap's start state (tests).
void reset_automap();
}  // namespace dv
