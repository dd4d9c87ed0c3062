#include "platform/display.h"

#include <cstring>

uint8_t BackBuffer[SCREEN_W * SCREEN_H];
host::Rgb Palette[256];

void present_frame() { host::backend().present(BackBuffer); }

void apply_palette() {
  Palette[0] = {0, 0, 0};
  Palette[255] = {255, 255, 255};
  host::backend().set_palette(Palette, 0, 256);
}

void fill_back_buffer(uint8_t colour) { std::memset(BackBuffer, colour, sizeof BackBuffer); }

void release_display() {}
