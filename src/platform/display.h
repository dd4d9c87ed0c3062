// The 8-bit back buffer, the palette and presentation.
#pragma once
#include <cstdint>

#include "host/host.h"

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

// The drawing target of every screen (pitch 640).
extern uint8_t BackBuffer[SCREEN_W * SCREEN_H];
// The current palette; entry 0 is black and entry 255 white.
extern host::Rgb Palette[256];

// Shows the back buffer.
void present_frame();
// Gives the palette to the screen.
void apply_palette();
// Fills the back buffer with one colour.
void fill_back_buffer(uint8_t colour);
// Releases what the display holds (before a fatal error's box).
void release_display();
