// FLC movies and animations on screen.
//
// PlayFlcMovie plays a movie file full screen, frame by frame as it streams
// from the file (opened through the file cache, so a movie may lie on the
// CD), paced by the game clock and driven by a cue list of sounds and pauses;
// a key or a click aborts it. FlcAnimation keeps a whole FLC resource in
// memory (a loose file or an entry of a RES archive) and draws one frame of
// it wherever a screen asks (the advisors' portraits).
//
// Frames are shown with whatever palette is current: the files' palette
// chunks are skipped.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/flc.h"
#include "platform/mem.h"

// A cue: at a frame (0 is the first frame shown) a sound id (0 or more) is
// played, or the picture is held |value| ticks (below 0).
struct FlcCue {
  int32_t frame;
  int32_t value;
};
static_assert(sizeof(FlcCue) == 8);

constexpr int MAX_FLC_CUES = 100;

// The cue list. The count is where AddFlcCue appends and, while a movie
// plays, how far the movie has read.
extern FlcCue FlcCues[MAX_FLC_CUES];
extern int32_t iFlcCueCount;
// Ticks each movie frame lasts; the caller sets it before playing.
extern int32_t FlcFrameTicks;

// All cues become {-1, -1}; the count 0.
void ClearFlcCues();
// Appends a cue; cues must come in frame order. Cues beyond the 100th are
// ignored.
void AddFlcCue(int32_t frame, int32_t value);

// Plays the movie. 0 when a key or a click aborted it, 1 otherwise (also
// when the file is missing or unreadable, or the program is quitting). hold
// is how many seconds the last frame stays after the end.
int PlayFlcMovie(const char* name, int32_t hold);

class FlcAnimation {
 public:
  FlcAnimation() = default;
  FlcAnimation(const FlcAnimation&) = delete;
  FlcAnimation& operator=(const FlcAnimation&) = delete;

  // 0, or -1 (null name, or a name of 128 characters or more), -2 (no memory
  // for the state), -3 (the file cannot be loaded or is no FLC), -4 (no
  // memory for the frame bitmap).
  int Open(const char* name, int x, int y);
  void Close();
  // Decodes forward to frame n (ignored when not open, n < 0 or n at or past
  // the frame count). Here and below, a frame that cannot be decoded
  // closes the animation.
  void SetFrame(int n);
  // Advances the frame number, wrapping after the last frame (whose first
  // frame is then decoded at once); returns it, or -1 when not open (or
  // closed by a first frame that cannot be decoded).
  int NextFrame();
  // Draws the current frame at (x, y); -1 for x or y means the position
  // given to Open.
  void Draw(int x, int y);

  bool is_open() const { return open_; }
  const char* name() const { return name_; }
  // The frame last decoded, -1 for none.
  int decoded_frame() const { return decoded_; }
  int frame_count() const { return frameCount_; }
  // The frame bitmap (width x height pixels).
  std::span<const uint8_t> pixels() const { return bitmap_; }

 private:
  void restart();
  bool decode_next(std::span<const uint8_t> flc);
  // A frame that cannot be decoded (a damaged file) ends the animation: it
  // is closed, with a line in the log, rather than left stuck on its last
  // good frame and tried again at every draw.
  void stop_damaged();
  // Decodes forward from the state's place until the wanted frame is noted.
  void decode_to(int want, bool service);

  char name_[128] = "";
  int16_t decoded_ = -1;
  int16_t x_ = 0, y_ = 0;
  MemHandle res_ = -1;  // the FLC resource: the whole file
  std::vector<uint8_t> bitmap_;
  FlcDecodeState state_;
  uint32_t firstFrame_ = 0;
  uint8_t frameNumber_ = 0;
  uint8_t frameCount_ = 0;
  bool open_ = false;
};

namespace dv {
// Where movies come from: a file of the installation or the CD, opened
// through the file cache (closed with CachedFclose).
FILE* open_movie_file(const char* name);
// Draws an 8-bit bitmap into the back buffer as the sprite blit does:
// colour 0 is left out, and the picture is cut one column and one row short
// of the screen's right and bottom edges.
void draw_flc_bitmap(int x, int y, const uint8_t* pixels, int width, int height);
}  // namespace dv
