// FLC frame decoding (the Animator Pro 0xAF12 animation format).
//
// Thing animations, movies and animated portraits are FLC files. A decoder
// state names the next frame chunk and an 8-bit frame bitmap; decoding one
// frame chunk applies its sub-chunks to that bitmap. Only the sub-chunks the
// game's files use are decoded: word delta (7), byte run (15) and copy (16).
// Every other sub-chunk, the palette chunks among them, is skipped: frames
// are shown with the game's own palette.
//
// Nothing in an FLC file is trusted. Sizes and counts are checked against the
// bytes that exist, and no write ever leaves the frame bitmap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Sizes of the file's records.
constexpr size_t FLC_HEADER_SIZE = 128;
constexpr size_t FLC_FRAME_HEADER_SIZE = 16;
constexpr size_t FLC_SUBCHUNK_HEADER_SIZE = 6;

// The largest frame chunk decode_flc_frame accepts.
constexpr int32_t FLC_MAX_FRAME_SIZE = 100000;

constexpr uint16_t FLC_MAGIC = 0xAF12;
constexpr uint16_t FLC_FRAME_TYPE = 0xF1FA;

// Sub-chunk types.
enum : uint16_t {
  FLC_COLOR_256 = 4,  // palette, 8-bit components (skipped)
  FLC_WORD_DELTA = 7,
  FLC_COLOR_64 = 11,  // palette, 6-bit components (skipped)
  FLC_BYTE_RUN = 15,
  FLC_COPY = 16,
};

// The decoding state: the leading fields of an animation object.
struct FlcDecodeState {
  // Offset of the next frame chunk from the start of the FLC data.
  uint32_t frameOffset = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  // The frame bitmap's pixels: height rows of width bytes. Rows that do not
  // fit in the span are never written.
  std::span<uint8_t> frameBitmap;
};

// The fields of the 128-byte file header that the players use.
struct FlcHeader {
  uint32_t fileSize = 0;
  uint16_t magic = 0;
  uint16_t frames = 0;  // frame count
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t depth = 0;
  uint32_t speed = 0;       // milliseconds a frame
  uint32_t firstFrame = 0;  // file offset of the first frame chunk
  uint32_t secondFrame = 0;
};

// Reads the file header; false when fewer than 128 bytes are given.
[[nodiscard]] bool parse_flc_header(std::span<const uint8_t> bytes, FlcHeader& out);

// Decodes the frame chunk at state.frameOffset of the FLC data into the
// frame bitmap and moves frameOffset past it. Returns 0, or -1 with nothing
// changed when the chunk cannot be decoded: its size is above 100000, below
// the 16-byte frame header, or the chunk does not lie inside the data. A
// chunk of exactly 16 bytes is an empty frame: the picture stays.
int decode_flc_frame(FlcDecodeState& state, std::span<const uint8_t> flc);

// Applies the sub-chunks of one frame chunk (header included; the chunk's
// extent is the span, whatever its size field says) to the frame bitmap.
// A sub-chunk whose size is below its 6-byte header or reaches past the
// chunk ends the frame: it and the sub-chunks after it are skipped.
void decode_flc_chunk(FlcDecodeState& state, std::span<const uint8_t> chunk);

// One sub-chunk's data (after its 6-byte header) applied to the frame bitmap.
void flc_byte_run(std::span<const uint8_t> data, FlcDecodeState& state);
void flc_copy(std::span<const uint8_t> data, FlcDecodeState& state);
void flc_word_delta(std::span<const uint8_t> data, FlcDecodeState& state);
