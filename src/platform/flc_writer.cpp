/*
 * Encodes 8-bit pictures as FLC sub-chunks and gathers them into a complete file. add_frame picks
 * an encoder, puts a palette in front if given one, and passes the sub-chunks to add_chunks, which
 * adds the headers and appends the frame to body_. finish then sets the file header before the
 * collected frames. last_ holds the picture most recently given to add_frame and is the base of
 * the next word delta, so frames must be added in playing order.
 */
#include "platform/flc_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/flc.h"
#include "platform/bytes.h"

namespace dv {

namespace {

// Length of the run of equal bytes at p[0], at most limit.
size_t byte_run_length(const uint8_t* p, size_t n, size_t limit) {
  // Starts at 1 without looking at n, so the caller must have at least one byte left.
  size_t r = 1;
  while (r < n && r < limit && p[r] == p[0]) ++r;
  return r;
}

bool word_equal(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1]; }

void check_picture(std::span<const uint8_t> pixels, int width, int height) {
  // The cast comes before the product, so the size is worked out in size_t, not int. Surplus
  // pixels are accepted.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height)
    throw std::invalid_argument("FLC picture smaller than its size");
}

}  // namespace

// Each row's packets are built aside because their number is written in front of them. A positive
// count repeats one byte and a negative one announces literals: the row 5 5 5 5 7 8 becomes 4, 5,
// -2, 7, 8.
std::vector<uint8_t> flc_encode_byte_run(std::span<const uint8_t> pixels, int width, int height) {
  check_picture(pixels, width, height);
  ByteWriter out;
  std::vector<uint8_t> row_packets;
  const size_t w = width;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels.data() + y * w;
    row_packets.clear();
    int packets = 0;
    size_t x = 0;
    while (x < w) {
      // 127 is the largest positive count a signed byte holds, so a longer run continues in
      // another packet. Literals may reach 128, since -128 fits as well.
      size_t run = byte_run_length(row + x, w - x, 127);
      if (run >= 3) {
        row_packets.push_back(static_cast<uint8_t>(run));
        row_packets.push_back(row[x]);
        x += run;
      } else {
        // Literal bytes up to the next run of three or more.
        size_t start = x;
        while (x < w && x - start < 128 && byte_run_length(row + x, w - x, 3) < 3) ++x;
        if (x == start) x = std::min(w, start + 1);  // cannot happen; keeps the loop moving
        size_t n = x - start;
        row_packets.push_back(static_cast<uint8_t>(-static_cast<int>(n)));
        row_packets.insert(row_packets.end(), row + start, row + x);
      }
      ++packets;
    }
    // A busy row can have more packets than a byte can count; flc_byte_run ignores this number and
    // ends the row by its width.
    out.u8(static_cast<uint8_t>(std::min(packets, 255)));
    out.bytes(row_packets.data(), row_packets.size());
  }
  return std::move(out.buffer());
}

// Unchanged rows pile up in skip until a changed row needs them; those at the bottom are never
// written. A changed row's opcodes must come in this order: row skips, last pixel, packet count.
// In flc_word_delta only the last of these moves on to the next row once its packets are read.
std::vector<uint8_t> flc_encode_word_delta(std::span<const uint8_t> prev, std::span<const uint8_t> cur, int width,
                                           int height) {
  check_picture(prev, width, height);
  check_picture(cur, width, height);
  const size_t w = width;
  const size_t words = w / 2;
  ByteWriter out;
  out.u16(0);  // line count, patched at the end
  unsigned lines = 0;
  int skip = 0;
  std::vector<uint8_t> packets;
  for (int y = 0; y < height; ++y) {
    const uint8_t* a = prev.data() + y * w;
    const uint8_t* b = cur.data() + y * w;
    if (std::memcmp(a, b, w) == 0) {
      ++skip;
      continue;
    }
    while (skip > 0) {
      // -16384 is 0xC000, the lowest word with both top bits set, so longer skips are split: 20000
      // rows become 16384 and 3616.
      int n = std::min(skip, 16384);
      out.u16(static_cast<uint16_t>(-n));
      skip -= n;
    }
    // The row's last pixel goes through the last-byte opcode when it is not
    // part of a word: always in odd-width rows, and in even-width rows when
    // it is the only change of the last word.
    size_t row_words = words;
    if (w & 1) {
      if (a[w - 1] != b[w - 1]) out.u16(static_cast<uint16_t>(0x8000 | b[w - 1]));
    } else if (a[w - 2] == b[w - 2] && a[w - 1] != b[w - 1]) {
      out.u16(static_cast<uint16_t>(0x8000 | b[w - 1]));
      // The last word is already dealt with. If nothing else in the row changed, a packet count of
      // 0 still follows, which moves the decoder to the next row.
      --row_words;
    }

    packets.clear();
    unsigned count = 0;
    size_t pos = 0;  // byte position reached in the row
    size_t i = 0;    // word index
    while (i < row_words) {
      if (word_equal(a + 2 * i, b + 2 * i)) {
        ++i;
        continue;
      }
      // pos is where the decoder's column stands after the previous packet. A gap of 600 becomes
      // two empty packets of 254 and a skip of 92 in the packet that carries data.
      size_t gap = 2 * i - pos;
      while (gap > 254) {  // a column skip is one byte: long gaps take empty packets
        packets.push_back(254);
        packets.push_back(0);
        ++count;
        gap -= 254;
        pos += 254;
      }
      // A run of equal words, or literal words up to the next such run or
      // unchanged word.
      size_t run = 1;
      while (i + run < row_words && run < 128 && word_equal(b + 2 * i, b + 2 * (i + run))) ++run;
      packets.push_back(static_cast<uint8_t>(gap));
      // The run was matched within cur alone, so it may take in unchanged words, which simply get
      // the same value again.
      if (run >= 2) {
        packets.push_back(static_cast<uint8_t>(-static_cast<int>(run)));
        packets.push_back(b[2 * i]);
        packets.push_back(b[2 * i + 1]);
        i += run;
      } else {
        size_t start = i;
        ++i;
        // Literals stop at 127 words, the largest positive count, and before two equal words,
        // which the next pass writes as a run.
        while (i < row_words && i - start < 127 && !word_equal(a + 2 * i, b + 2 * i) &&
               !(i + 1 < row_words && word_equal(b + 2 * i, b + 2 * (i + 1))))
          ++i;
        packets.push_back(static_cast<uint8_t>(i - start));
        packets.insert(packets.end(), b + 2 * start, b + 2 * i);
      }
      pos = 2 * i;
      ++count;
    }
    // A larger count would spill into the top two bits, which tell the opcodes apart.
    if (count >= 0x4000) throw std::invalid_argument("FLC row too wide for a word delta");
    out.u16(static_cast<uint16_t>(count));
    out.bytes(packets.data(), packets.size());
    ++lines;
  }
  // add_frame relies on this empty result to leave the picture sub-chunk out.
  if (lines == 0) return {};
  out.patch_u16(0, static_cast<uint16_t>(lines));
  return std::move(out.buffer());
}

std::vector<uint8_t> flc_encode_copy(std::span<const uint8_t> pixels, int width, int height) {
  check_picture(pixels, width, height);
  return std::vector<uint8_t>(pixels.begin(), pixels.begin() + static_cast<size_t>(width) * height);
}

std::vector<uint8_t> flc_encode_palette(const host::Rgb* colours, uint16_t type) {
  ByteWriter out;
  out.u16(1);  // one packet
  out.u8(0);   // skip no colours
  out.u8(0);   // 0 stands for all 256
  // Type 11 drops the two low bits, so 255 becomes 63.
  const int shift = type == FLC_COLOR_64 ? 2 : 0;
  for (int i = 0; i < 256; ++i) {
    out.u8(static_cast<uint8_t>(colours[i].r >> shift));
    out.u8(static_cast<uint8_t>(colours[i].g >> shift));
    out.u8(static_cast<uint8_t>(colours[i].b >> shift));
  }
  return std::move(out.buffer());
}

FlcWriter::FlcWriter(int width, int height, uint32_t speed_ms) : width_(width), height_(height), speed_(speed_ms) {
  // finish stores both sizes in 16-bit header fields.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) throw std::invalid_argument("FLC size");
}

// last_ is left alone here, so a later word delta is still made against the last picture given to
// add_frame, not against what these sub-chunks draw.
void FlcWriter::add_chunks(const std::vector<FlcSubchunk>& subs) {
  ByteWriter c;
  c.u32(0);  // size, patched below
  c.u16(FLC_FRAME_TYPE);
  c.u16(static_cast<uint16_t>(subs.size()));
  c.zeros(8);
  for (const auto& s : subs) {
    c.u32(static_cast<uint32_t>(FLC_SUBCHUNK_HEADER_SIZE + s.data.size()));
    c.u16(s.type);
    c.bytes(s.data.data(), s.data.size());
  }
  c.patch_u32(0, static_cast<uint32_t>(c.size()));
  // Taken before the insert, while body_ still ends where this frame begins: 128 for the first
  // frame, and 144 for the second if the first was an empty 16-byte one.
  frame_offsets_.push_back(FLC_HEADER_SIZE + body_.size());
  body_.insert(body_.end(), c.buffer().begin(), c.buffer().end());
}

void FlcWriter::add_frame(std::span<const uint8_t> pixels, FlcEncoding encoding, const host::Rgb* palette,
                          uint16_t palette_type) {
  check_picture(pixels, width_, height_);
  std::span<const uint8_t> pic = pixels.first(static_cast<size_t>(width_) * height_);
  std::vector<FlcSubchunk> subs;
  if (palette) subs.push_back({palette_type, flc_encode_palette(palette, palette_type)});

  FlcSubchunk picture{0, {}};
  switch (encoding) {
    case FlcEncoding::ByteRun: picture = {FLC_BYTE_RUN, flc_encode_byte_run(pic, width_, height_)}; break;
    case FlcEncoding::Copy: picture = {FLC_COPY, flc_encode_copy(pic, width_, height_)}; break;
    case FlcEncoding::WordDelta: {
      // Without a previous picture the delta is made against all zeros, so it gives the right
      // picture only on a bitmap cleared to 0.
      std::vector<uint8_t> black(pic.size(), 0);
      picture = {FLC_WORD_DELTA, flc_encode_word_delta(have_last_ ? last_ : black, pic, width_, height_)};
      break;
    }
    case FlcEncoding::Smallest: {
      if (have_last_) {
        picture = {FLC_WORD_DELTA, flc_encode_word_delta(last_, pic, width_, height_)};
        if (picture.data.empty()) break;  // nothing changed
      }
      auto run = flc_encode_byte_run(pic, width_, height_);
      // A first frame has no delta, so the byte run is taken whatever its size. The strict
      // comparisons keep the earlier choice on a tie.
      if (picture.data.empty() || run.size() < picture.data.size()) picture = {FLC_BYTE_RUN, std::move(run)};
      if (pic.size() < picture.data.size()) picture = {FLC_COPY, flc_encode_copy(pic, width_, height_)};
      break;
    }
  }
  if (!picture.data.empty()) subs.push_back(std::move(picture));
  add_chunks(subs);
  last_.assign(pic.begin(), pic.end());
  have_last_ = true;
}

std::vector<uint8_t> FlcWriter::finish() const {
  ByteWriter h;
  h.u32(static_cast<uint32_t>(FLC_HEADER_SIZE + body_.size()));
  h.u16(FLC_MAGIC);
  h.u16(static_cast<uint16_t>(frame_offsets_.size()));
  h.u16(static_cast<uint16_t>(width_));
  h.u16(static_cast<uint16_t>(height_));
  h.u16(8);  // bits a pixel
  h.u16(3);  // flags: written completely
  h.u32(speed_);
  h.zeros(80 - h.size());
  h.u32(static_cast<uint32_t>(FLC_HEADER_SIZE));
  // With fewer than two frames this field repeats the first frame's offset, 128.
  h.u32(static_cast<uint32_t>(frame_offsets_.size() > 1 ? frame_offsets_[1] : FLC_HEADER_SIZE));
  h.zeros(FLC_HEADER_SIZE - h.size());
  std::vector<uint8_t> file = std::move(h.buffer());
  file.insert(file.end(), body_.begin(), body_.end());
  return file;
}

}  // namespace dv
