// Writing FLC animations (the Animator Pro 0xAF12 format) from 8-bit
// pictures: the demo installation's movies and animations and the tests'
// fixtures are made with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/host.h"

namespace dv {

// Sub-chunk payloads (without their 6-byte header).
// Byte run: a whole picture, row by row.
std::vector<uint8_t> flc_encode_byte_run(std::span<const uint8_t> pixels, int width, int height);
// Word delta: the changes from prev to cur, with row skips, and the last
// pixel of odd-width rows through the last-byte opcode. Empty when nothing
// changed.
std::vector<uint8_t> flc_encode_word_delta(std::span<const uint8_t> prev, std::span<const uint8_t> cur, int width,
                                           int height);
// Copy: the picture as it is.
std::vector<uint8_t> flc_encode_copy(std::span<const uint8_t> pixels, int width, int height);
// A palette of 256 colours: type 4 with 8-bit components, type 11 with
// 6-bit ones.
std::vector<uint8_t> flc_encode_palette(const host::Rgb* colours, uint16_t type);

struct FlcSubchunk {
  uint16_t type;
  std::vector<uint8_t> data;
};

// How add_frame encodes a picture.
enum class FlcEncoding {
  Smallest,  // word delta against the previous picture, byte run or copy, whichever is smallest
  ByteRun,
  WordDelta,
  Copy,
};

class FlcWriter {
 public:
  FlcWriter(int width, int height, uint32_t speed_ms = 70);

  // Appends a frame of width x height pixels. A palette, when given, goes in
  // front of the picture as a palette sub-chunk of the given type. A frame
  // that changes nothing is written as an empty frame chunk (16 bytes).
  void add_frame(std::span<const uint8_t> pixels, FlcEncoding encoding = FlcEncoding::Smallest,
                 const host::Rgb* palette = nullptr, uint16_t palette_type = 4);
  // Appends a frame chunk made of exactly these sub-chunks.
  void add_chunks(const std::vector<FlcSubchunk>& subs);

  int frame_count() const { return static_cast<int>(frame_offsets_.size()); }
  // File offsets of the frame chunks written so far.
  const std::vector<size_t>& frame_offsets() const { return frame_offsets_; }
  // The file: the 128-byte header (frame count = the frames added) and the
  // frame chunks, the first at offset 128.
  std::vector<uint8_t> finish() const;

 private:
  int width_, height_;
  uint32_t speed_;
  std::vector<uint8_t> body_;  // frame chunks
  std::vector<size_t> frame_offsets_;
  std::vector<uint8_t> last_;  // the previous picture
  bool have_last_ = false;
};

}  // namespace dv
