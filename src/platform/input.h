// Key table and mouse state as the window messages leave them.
#pragma once
#include <cstdint>

// Per virtual key: untaken presses in bits 0-5, held 0x40, down since the
// last key-up 0x80.
extern uint8_t KeyTable[256];
// Set by any key message.
extern int fKeyEvent;
// The last typed character.
extern int iLastChar;
// 1 left, 2 right, 0 none: the last button pressed.
extern int iMouseButton;
// A click not yet consumed by a region.
extern int fMouseClick;
extern int iMouseX, iMouseY;

void clear_keys();
