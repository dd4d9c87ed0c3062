/*
 * Turns the frame chunks of an FLC animation into pixels, each frame drawn over the one before.
 * decode_flc_frame checks the extent of the next chunk, moves frameOffset past it and hands it to
 * decode_flc_chunk, which walks the sub-chunks and passes the three known types to their decoders.
 * Those decoders ask writable which rows they may touch and clip their writes to them. A delta
 * holds only changes, so frames must be decoded in file order into the same bitmap.
 */
#include "platform/flc.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace {

// The part of the frame bitmap that may be written: whole rows only.
struct Target {
  uint8_t* pixels = nullptr;
  size_t width = 0;
  size_t rows = 0;
};

// The row count is the smaller of the height and what the span holds: 320 wide and 200 high with
// 32100 bytes gives 100 rows, and the last 100 bytes stay untouched. A zero width is refused
// before the division.
bool writable(const FlcDecodeState& s, Target& t) {
  t.width = s.width;
  if (t.width == 0 || s.frameBitmap.data() == nullptr) return false;
  t.rows = std::min<size_t>(s.height, s.frameBitmap.size() / t.width);
  t.pixels = s.frameBitmap.data();
  return t.rows > 0;
}

// Writes n bytes of the repeated little-endian word (lo, hi).
void fill_words(uint8_t* dst, size_t n, uint8_t lo, uint8_t hi) {
  if (lo == hi) {
    std::memset(dst, lo, n);
    return;
  }
  const uint8_t pair[2] = {lo, hi};
  size_t i = 0;
  for (; i + 2 <= n; i += 2) std::memcpy(dst + i, pair, 2);
  // An odd n ends on half a word, as when a run is clipped at the edge of an odd-width row; the
  // low byte fills that last pixel.
  if (i < n) dst[i] = lo;
}

}  // namespace

bool parse_flc_header(std::span<const uint8_t> bytes, FlcHeader& out) {
  if (bytes.size() < FLC_HEADER_SIZE) return false;
  dv::ByteReader r(bytes.data(), FLC_HEADER_SIZE);
  out.fileSize = r.u32();
  out.magic = r.u16();
  out.frames = r.u16();
  out.width = r.u16();
  out.height = r.u16();
  out.depth = r.u16();
  r.skip(2);  // flags
  out.speed = r.u32();
  // The speed ends at byte 20; the frame offsets sit at byte 80.
  r.seek(80);
  out.firstFrame = r.u32();
  out.secondFrame = r.u32();
  return r.ok();
}

void flc_copy(std::span<const uint8_t> data, FlcDecodeState& state) {
  Target t;
  if (!writable(state, t)) return;
  std::memcpy(t.pixels, data.data(), std::min(data.size(), t.rows * t.width));
}

void flc_byte_run(std::span<const uint8_t> data, FlcDecodeState& state) {
  Target t;
  if (!writable(state, t)) return;
  const uint8_t* p = data.data();
  const uint8_t* const end = p + data.size();
  const size_t w = t.width;
  for (size_t row = 0; row < t.rows; ++row) {
    if (p == end) return;
    ++p;  // the row's packet count: the row ends by its width instead
    uint8_t* line = t.pixels + row * w;
    size_t x = 0;
    while (x < w) {
      if (p == end) return;
      const int c = static_cast<int8_t>(*p++);
      if (c > 0) {
        if (p == end) return;
        const uint8_t v = *p++;
        std::memset(line + x, v, std::min<size_t>(c, w - x));
        x += c;
      } else if (c < 0) {
        const size_t n = static_cast<size_t>(-c);
        // There are two limits: take is what the data still holds, and the copy is also cut to the
        // room left in the row. p moves by take, so bytes past the row's edge are consumed and the
        // next row starts on its own packets.
        const size_t take = std::min<size_t>(n, end - p);
        std::memcpy(line + x, p, std::min(take, w - x));
        p += take;
        if (take < n) return;
        x += n;
      }
    }
  }
}

void flc_word_delta(std::span<const uint8_t> data, FlcDecodeState& state) {
  Target t;
  if (!writable(state, t)) return;
  const uint8_t* p = data.data();
  const uint8_t* const end = p + data.size();
  auto left = [&] { return static_cast<size_t>(end - p); };
  const size_t w = t.width;

  if (left() < 2) return;
  unsigned lines = dv::get_le16(p);
  p += 2;
  uint64_t row = 0;  // may run past the bitmap; such rows are read, not written
  while (lines > 0) {
    if (left() < 2) return;
    const uint16_t op = dv::get_le16(p);
    p += 2;
    // For example, 0xFFFE skips two rows. Skips and last-pixel opcodes do not lower lines, which
    // counts only rows with packets; the loop still ends because each opcode uses up two bytes.
    if ((op & 0xC000) == 0xC000) {  // skip rows: the opcode is minus the count
      row += 0x10000u - op;
      continue;
    }
    if ((op & 0xC000) == 0x8000) {  // the last pixel of the row; its packets follow
      if (row < t.rows) t.pixels[row * w + w - 1] = static_cast<uint8_t>(op);
      continue;
    }
    uint8_t* line = row < t.rows ? t.pixels + row * w : nullptr;
    size_t x = 0;
    for (unsigned k = 0; k < op; ++k) {
      if (left() < 2) return;
      x += p[0];
      const int n = static_cast<int8_t>(p[1]);
      p += 2;
      if (n > 0) {
        const size_t bytes = 2 * static_cast<size_t>(n);
        const size_t take = std::min(bytes, left());
        if (line && x < w) std::memcpy(line + x, p, std::min(take, w - x));
        p += take;
        if (take < bytes) return;
        x += bytes;
      } else if (n < 0) {
        if (left() < 2) return;
        const uint8_t lo = p[0], hi = p[1];
        p += 2;
        const size_t bytes = 2 * static_cast<size_t>(-n);
        if (line && x < w) fill_words(line + x, std::min(bytes, w - x), lo, hi);
        x += bytes;
      }
    }
    ++row;
    --lines;
  }
}

void decode_flc_chunk(FlcDecodeState& state, std::span<const uint8_t> chunk) {
  if (chunk.size() < FLC_FRAME_HEADER_SIZE) return;
  const unsigned count = dv::get_le16(chunk.data() + 6);
  size_t pos = FLC_FRAME_HEADER_SIZE;
  for (unsigned i = 0; i < count; ++i) {
    const size_t room = chunk.size() - pos;
    if (room < FLC_SUBCHUNK_HEADER_SIZE) return;
    const uint32_t size = dv::get_le32(chunk.data() + pos);
    // The size includes the sub-chunk's own header. Keeping it between 6 and room stops the
    // subtraction below from wrapping and keeps pos within the chunk for the next pass.
    if (size < FLC_SUBCHUNK_HEADER_SIZE || size > room) return;
    const uint16_t type = dv::get_le16(chunk.data() + pos + 4);
    auto data = chunk.subspan(pos + FLC_SUBCHUNK_HEADER_SIZE, size - FLC_SUBCHUNK_HEADER_SIZE);
    switch (type) {
      case FLC_WORD_DELTA: flc_word_delta(data, state); break;
      case FLC_BYTE_RUN: flc_byte_run(data, state); break;
      case FLC_COPY: flc_copy(data, state); break;
      default: break;
    }
    pos += size;
  }
}

int decode_flc_frame(FlcDecodeState& state, std::span<const uint8_t> flc) {
  const size_t off = state.frameOffset;
  if (off > flc.size() || flc.size() - off < 4) return -1;
  const int32_t size = static_cast<int32_t>(dv::get_le32(flc.data() + off));
  // The size was read as signed, so 0x80000000 and above is negative here and falls to the lower
  // check, before the cast to size_t.
  if (size > FLC_MAX_FRAME_SIZE) return -1;
  // A size under the frame header would step back into the data or onto
  // the same header again: a damaged file, refused.
  if (size < static_cast<int32_t>(FLC_FRAME_HEADER_SIZE)) return -1;
  if (static_cast<size_t>(size) > flc.size() - off) return -1;
  // Moved before decoding, so a frame whose sub-chunks break off half-way still counts as done and
  // the next call starts on the following chunk.
  state.frameOffset += static_cast<uint32_t>(size);
  if (size > static_cast<int32_t>(FLC_FRAME_HEADER_SIZE)) decode_flc_chunk(state, flc.subspan(off, size));
  return 0;
}
