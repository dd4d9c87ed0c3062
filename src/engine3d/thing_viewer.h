// The thing-animation viewer: a developer's screen (menu 28) that plays the
// FLC animations of the thing kinds, kind by kind, sequence by sequence and
// direction by direction, once or looped at an adjustable pace, or through
// every direction and sequence of a kind by itself.
#pragma once
#include <cstdint>

#include "platform/mem.h"

constexpr int MENU_THING_VIEWER = 28;
constexpr int32_t VIEWER_FIRST_KIND = 15;
constexpr int32_t VIEWER_LAST_KIND = 689;
constexpr int32_t VIEWER_PREV_WRAP_KIND = 149;
constexpr const char* ViewerDirectionLetters = "03579753";

struct ThingViewerState {
  int32_t kind;
  int32_t sequence;   // 0..12
  int32_t direction;  // 0..7
  MemHandle anim;
  char fileName[80];
  uint8_t playMode;  // 32 once, 224 looped
  int32_t autoRun;
  int32_t frameDue;
  uint16_t interval;  // ticks between frames
  uint32_t lastTick;
  int32_t prevDirection;
  int32_t atEnd;  // the sequence played to its end (mode once)
};
extern ThingViewerState thingViewer;

// Opens nothing: sets the viewer up and fills menu 28's items; the caller
// opens menu 28.
void InitThingAnimViewer();
// Paint hook of menu 28 (and a frame of the viewer).
intptr_t PaintThingAnimViewer(intptr_t id_word, intptr_t data);
// The buttons.
intptr_t ViewerPrevKind(intptr_t, intptr_t);
intptr_t ViewerNextKind(intptr_t, intptr_t);
intptr_t ViewerPrevSequence(intptr_t, intptr_t);
intptr_t ViewerNextSequence(intptr_t, intptr_t);
intptr_t ViewerPrevDirection(intptr_t, intptr_t);
intptr_t ViewerNextDirection(intptr_t, intptr_t);
intptr_t ViewerPlayLooped(intptr_t, intptr_t);
intptr_t ViewerPlayOnce(intptr_t, intptr_t);
intptr_t ViewerPlayAll(intptr_t, intptr_t);
intptr_t ViewerFaster(intptr_t, intptr_t);
intptr_t ViewerSlower(intptr_t, intptr_t);
intptr_t CloseThingAnimViewer(intptr_t, intptr_t);

// The rotation a direction shows (5, 6, 7 show 3, 2, 1 mirrored).
int32_t viewer_rotation(int32_t direction);
// The file of a kind, sequence and direction.
void viewer_file_name(char* out, int32_t size, int32_t kind, int32_t sequence, int32_t direction);
// One frame step of the viewer's animation; true at the end of a sequence
// played once.
bool ViewerAnimStep();
// The shown FLC's height and width scaled by the frame's scale kind (5 =
// one pixel per map unit), {0, 0} without a frame.
void ViewerFrameSize(int32_t* height, int32_t* width);
