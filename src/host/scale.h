// Showing the 640 x 480 8-bit frame in a window or on a screen of any size:
// the largest picture of the frame's aspect that fits, centred, each pixel
// looked up in a 32-bit colour table. Whole-number scales copy pixels and
// rows; other sizes take the nearest source pixel.
#pragma once
#include <cstdint>

namespace host {

// Where the picture lies in a target of w x h pixels (0 x 0 when it is empty).
struct FrameFit {
  int x = 0, y = 0, w = 0, h = 0;
  int whole = 0;  // the whole-number scale when w and h are 640 and 480 times it, else 0
};
FrameFit fit_frame(int target_w, int target_h);

// A target pixel (tx, ty) as a frame position, clamped to the frame.
void target_to_frame(const FrameFit& fit, int tx, int ty, int& fx, int& fy);

// Writes frame rows [row0, row1) (each pitch 640) through lut into a 32-bit
// target (pitch in bytes) at the fit's place: every target row those frame
// rows cover.
void scale_rows_32(const uint8_t* frame, const uint32_t* lut, uint8_t* target, int target_pitch, const FrameFit& fit,
                   int row0, int row1);

// The target rows [y0, y1) that frame rows [row0, row1) cover.
void target_rows(const FrameFit& fit, int row0, int row1, int& y0, int& y1);

}  // namespace host
