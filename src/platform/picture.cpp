#include "platform/picture.h"

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/display.h"
#include "platform/log.h"

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
size_t huge_extent(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
}  // namespace

void* picture_alloc_large(size_t bytes) {
  // Whole, aligned 2-MiB extents that the kernel may back with huge pages:
  // a handful of faults instead of one for every 4-KiB page.
  const size_t extent = huge_extent(bytes);
  if (extent < bytes || extent > SIZE_MAX - kHugePage) return nullptr;
  void* raw = ::mmap(nullptr, extent + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const size_t tail = start + extent + kHugePage - (aligned + extent);
  if (tail) ::munmap(reinterpret_cast<void*>(aligned + extent), tail);
  void* p = reinterpret_cast<void*>(aligned);
  ::madvise(p, extent, MADV_HUGEPAGE);  // a hint: without huge pages the memory is the same
  return p;
}

void picture_free_large(void* p, size_t bytes) {
  if (p) ::munmap(p, huge_extent(bytes));
}

BitmapHeader read_bitmap_header(const uint8_t* p) {
  BitmapHeader h;
  h.width = static_cast<int16_t>(dv::get_le16(p));
  h.height = dv::get_le16(p + 2);
  h.kind = static_cast<int16_t>(dv::get_le16(p + 4));
  h.marker = static_cast<int16_t>(dv::get_le16(p + 6));
  h.tag = static_cast<int16_t>(dv::get_le16(p + 8));
  return h;
}

void write_bitmap_header(uint8_t* p, const BitmapHeader& h) {
  dv::put_le16(p, static_cast<uint16_t>(h.width));
  dv::put_le16(p + 2, h.height);
  dv::put_le16(p + 4, static_cast<uint16_t>(h.kind));
  dv::put_le16(p + 6, static_cast<uint16_t>(h.marker));
  dv::put_le16(p + 8, static_cast<uint16_t>(h.tag));
}

int pcx_read_header(std::span<const uint8_t> file, PcxInfo& info) {
  if (file.size() < PCX_HEADER_SIZE) return PICTURE_BAD;
  const uint8_t* p = file.data();
  int xmin = dv::get_le16(p + 4), ymin = dv::get_le16(p + 6);
  int xmax = dv::get_le16(p + 8), ymax = dv::get_le16(p + 10);
  int bpl = dv::get_le16(p + 66);
  if (xmax < xmin || ymax < ymin) return PICTURE_BAD;
  info.width = xmax - xmin + 1;
  info.height = ymax - ymin + 1;
  info.bytes_per_line = bpl;
  if (bpl < info.width) return PICTURE_BAD;
  if (bpl > PICTURE_MAX_SIDE || info.height > PICTURE_MAX_SIDE ||
      static_cast<size_t>(bpl) * static_cast<size_t>(info.height) > PICTURE_MAX_BYTES)
    return PICTURE_OVERSIZE;
  return PICTURE_OK;
}

bool pcx_fits_archive(const PcxInfo& info) { return info.width <= PCX_MAX_WIDTH && info.height <= PCX_MAX_HEIGHT; }

std::string pcx_fault(std::span<const uint8_t> file) {
  const std::string size = "the file of " + std::to_string(file.size()) + " bytes";
  if (file.size() < PCX_HEADER_SIZE)
    return size + " is shorter than a PCX header (" + std::to_string(PCX_HEADER_SIZE) + " bytes)";
  const uint8_t* p = file.data();
  const int xmin = dv::get_le16(p + 4), ymin = dv::get_le16(p + 6);
  const int xmax = dv::get_le16(p + 8), ymax = dv::get_le16(p + 10);
  const int bpl = dv::get_le16(p + 66);
  if (xmax < xmin || ymax < ymin)
    return "its header gives no picture (x " + std::to_string(xmin) + ".." + std::to_string(xmax) + ", y " +
           std::to_string(ymin) + ".." + std::to_string(ymax) + ")";
  const int width = xmax - xmin + 1, height = ymax - ymin + 1;
  if (bpl < width)
    return "its rows of " + std::to_string(bpl) + " bytes are narrower than its width of " + std::to_string(width);
  if (bpl > PICTURE_MAX_SIDE || height > PICTURE_MAX_SIDE)
    return "its header makes it rows of " + std::to_string(bpl) + " bytes by " + std::to_string(height) +
           ", beyond the limit of " + std::to_string(PICTURE_MAX_SIDE) + " a side";
  if (static_cast<size_t>(bpl) * static_cast<size_t>(height) > PICTURE_MAX_BYTES)
    return "its header makes it rows of " + std::to_string(bpl) + " bytes by " + std::to_string(height) +
           ", more than the " + std::to_string(PICTURE_MAX_BYTES) + " bytes memory can hold";
  return size + " ends before its " + std::to_string(width) + " x " + std::to_string(height) + " picture is full";
}

namespace {

// Decodes codes from in[i] into dst[o] while at least 64 bytes are left
// before `end` and a code's second byte is inside the data: there a run (at
// most 63 bytes) cannot pass `end`, so nothing is checked, and a run is
// written as four 16-byte stores whatever its length (no branch on it; the
// bytes past the run are written over by what follows). The caller decodes
// what is left with its checks.
void decode_runs_unchecked(const uint8_t* in, size_t n, size_t& i_at, uint8_t* dst, size_t& o_at, size_t end) {
  // The positions in locals: the pixel stores may alias any memory, so the
  // compiler would otherwise load and store them again for every code.
  size_t i = i_at, o = o_at;
  while (o + 64 <= end && i + 1 < n) {
    const uint8_t b = in[i];
    if (b < 192) {
      dst[o++] = b;
      ++i;
      continue;
    }
    const size_t run = b & 0x3F;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi8(static_cast<char>(in[i + 1]));
    auto* q = reinterpret_cast<__m128i*>(dst + o);
    _mm_storeu_si128(q, v);
    _mm_storeu_si128(q + 1, v);
    _mm_storeu_si128(q + 2, v);
    _mm_storeu_si128(q + 3, v);
#else
    const uint64_t word = in[i + 1] * 0x0101010101010101ull;
    for (size_t k = 0; k < 64; k += 8) std::memcpy(dst + o + k, &word, 8);
#endif
    i += 2;
    o += run;
  }
  i_at = i;
  o_at = o;
}

// Rows of `bpl` bytes (`height` of them) into columns: byte (x, y) of the
// rows goes to dst[x * height + y]. Blocks of 8 x 8 bytes are turned in SSE2
// registers (the fonts' strips, narrow and long, are read this way), the
// edges byte by byte.
void transpose_to_columns(const uint8_t* rows, size_t bpl, size_t height, uint8_t* dst) {
  size_t y0 = 0;
  for (; y0 + 8 <= height; y0 += 8) {
    const uint8_t* r = rows + y0 * bpl;
    size_t x0 = 0;
    for (; x0 + 8 <= bpl; x0 += 8) {
      auto row = [&](size_t k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + k * bpl + x0)); };
      const __m128i t0 = _mm_unpacklo_epi8(row(0), row(1)), t1 = _mm_unpacklo_epi8(row(2), row(3));
      const __m128i t2 = _mm_unpacklo_epi8(row(4), row(5)), t3 = _mm_unpacklo_epi8(row(6), row(7));
      const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
      const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
      const __m128i v[4] = {_mm_unpacklo_epi32(u0, u2), _mm_unpackhi_epi32(u0, u2), _mm_unpacklo_epi32(u1, u3),
                            _mm_unpackhi_epi32(u1, u3)};
      for (size_t k = 0; k < 4; ++k) {
        uint8_t* c = dst + (x0 + 2 * k) * height + y0;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c), v[k]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(c + height), _mm_unpackhi_epi64(v[k], v[k]));
      }
    }
    for (; x0 < bpl; ++x0)
      for (size_t y = y0; y < y0 + 8; ++y) dst[x0 * height + y] = rows[y * bpl + x0];
  }
  for (size_t x = 0; x < bpl; ++x)
    for (size_t y = y0; y < height; ++y) dst[x * height + y] = rows[y * bpl + x];
}

}  // namespace

int pcx_decode(std::span<const uint8_t> packed, const PcxInfo& info, bool columns, uint8_t* dst) {
  const size_t bpl = static_cast<size_t>(info.bytes_per_line);
  const size_t height = static_cast<size_t>(info.height);
  const size_t width = static_cast<size_t>(info.width);
  const size_t total = bpl * height;
  const uint8_t* in = packed.data();
  const size_t n = packed.size();
  size_t i = 0;

  if (!columns) {
    size_t o = 0;
    // Away from both ends a run (at most 63 bytes) cannot pass the picture's
    // end nor a pair the data's, so neither is checked there.
    decode_runs_unchecked(in, n, i, dst, o, total);
    while (o < total) {
      if (i >= n) return PICTURE_BAD;
      uint8_t b = in[i++];
      if (b >= 192) {
        if (i >= n) return PICTURE_BAD;
        uint8_t v = in[i++];
        size_t run = b & 0x3F;
        if (run > total - o) run = total - o;
        if (run <= 16 && total - o >= 16) {
          // Short runs (most of them) as two word stores: the bytes past
          // the run are written over by what follows, and never past the
          // picture's end.
          const uint64_t word = v * 0x0101010101010101ull;
          std::memcpy(dst + o, &word, 8);
          std::memcpy(dst + o + 8, &word, 8);
        } else {
          std::memset(dst + o, v, run);
        }
        o += run;
      } else {
        dst[o++] = b;
      }
    }
    if (width < bpl)
      for (size_t y = 0; y < height; ++y) std::memset(dst + y * bpl + width, 0, bpl - width);
    return PICTURE_OK;
  }

  // Column order: pixel (x, y) at x * height + y; pad columns hold 0. The
  // stream is decoded in rows (runs may cross from one row into the next)
  // into a scratch copy, which is then turned into columns.
  thread_local std::vector<uint8_t> scratch;
  std::vector<uint8_t> large;
  std::vector<uint8_t>& rows = total > (size_t{1} << 20) ? large : scratch;
  if (rows.size() < total) rows.resize(total);
  const int r = pcx_decode(packed, info, false, rows.data());
  if (r != PICTURE_OK) return r;
  transpose_to_columns(rows.data(), bpl, height, dst);
  return PICTURE_OK;
}

namespace {
// By a code's first byte: the pixels it gives and the bytes it takes.
constexpr auto kCodePixels = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = static_cast<uint8_t>(b >= 192 ? b & 0x3F : 1);
  return t;
}();
constexpr auto kCodeBytes = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = static_cast<uint8_t>(b >= 192 ? 2 : 1);
  return t;
}();

#if defined(__SSE2__)
// Each byte's pixels as a code (a literal 1, a count b & 63), from the
// bytes and the mask of those of 192 or more: b - 191 for those, else 0; at
// least 1; less 1 for those.
inline __m128i code_pixels(__m128i v, __m128i high) {
  return _mm_add_epi8(_mm_max_epu8(_mm_subs_epu8(v, _mm_set1_epi8(static_cast<char>(191))), _mm_set1_epi8(1)), high);
}

// m holds a mask's first byte in lanes 0-7 and its second in lanes 8-15:
// 0xFF in lane k when bit k % 8 of its byte is set.
inline __m128i lanes_of(__m128i m) {
  const __m128i bit = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm_cmpeq_epi8(_mm_and_si128(m, bit), bit);
}

// The pixels of the codes that start in the 64 bytes at p, the first of
// which starts a code; carry is set when the last byte starts a run whose
// value is the byte after them. A byte of 192 or more is a run's count, or
// a run's value when the byte before it is a run's count: in a stretch of
// such bytes that follows any other byte (or starts the block) counts and
// values alternate from its first byte, and every other byte is a literal
// or a value. So the codes are found from bit masks, without stepping from
// one code to the next.
size_t block_pixels(const uint8_t* p, unsigned& carry) {
  const __m128i top = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  const __m128i h0 = _mm_cmpeq_epi8(_mm_and_si128(v0, top), top);
  const __m128i h1 = _mm_cmpeq_epi8(_mm_and_si128(v1, top), top);
  const __m128i h2 = _mm_cmpeq_epi8(_mm_and_si128(v2, top), top);
  const __m128i h3 = _mm_cmpeq_epi8(_mm_and_si128(v3, top), top);
  auto bits = [](__m128i x) { return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(x))); };
  const uint64_t h = bits(h0) | bits(h1) << 16 | bits(h2) << 32 | bits(h3) << 48;
  constexpr uint64_t kEven = 0x5555555555555555ull;
  const uint64_t first = h & ~(h << 1);                        // where each stretch begins
  const uint64_t even_stretches = h & ~(h + (first & kEven));  // the stretches begun at an even byte
  const uint64_t counts = h & ~(even_stretches ^ kEven);       // run counts: even bytes there, odd ones elsewhere
  carry = static_cast<unsigned>(counts >> 63);
  // The values' lanes, from the mask of the bytes after the counts.
  const __m128i m = _mm_cvtsi64_si128(static_cast<long long>(counts << 1));
  const __m128i m8 = _mm_unpacklo_epi8(m, m);
  const __m128i m16lo = _mm_unpacklo_epi16(m8, m8), m16hi = _mm_unpackhi_epi16(m8, m8);
  const __m128i t0 = _mm_andnot_si128(lanes_of(_mm_unpacklo_epi32(m16lo, m16lo)), code_pixels(v0, h0));
  const __m128i t1 = _mm_andnot_si128(lanes_of(_mm_unpackhi_epi32(m16lo, m16lo)), code_pixels(v1, h1));
  const __m128i t2 = _mm_andnot_si128(lanes_of(_mm_unpacklo_epi32(m16hi, m16hi)), code_pixels(v2, h2));
  const __m128i t3 = _mm_andnot_si128(lanes_of(_mm_unpackhi_epi32(m16hi, m16hi)), code_pixels(v3, h3));
  // At most 63 a lane: two lanes' sum fits a byte.
  const __m128i zero = _mm_setzero_si128();
  const __m128i sum =
      _mm_add_epi64(_mm_sad_epu8(_mm_add_epi8(t0, t1), zero), _mm_sad_epu8(_mm_add_epi8(t2, t3), zero));
  return static_cast<size_t>(_mm_cvtsi128_si64(sum)) +
         static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
}
#endif
}  // namespace

int PcxRowBands::open(PictureBytes file) {
  file_.clear();
  starts_.clear();
  info_ = PcxInfo{};
  PcxInfo info;
  const int r = pcx_read_header(file, info);
  if (r != PICTURE_OK) return r;
  const size_t bpl = static_cast<size_t>(info.bytes_per_line);
  const size_t total = bpl * static_cast<size_t>(info.height);
  const size_t band_bytes = bpl * kBandRows;
  const uint8_t* in = file.data() + PCX_HEADER_SIZE;
  const size_t n = file.size() - PCX_HEADER_SIZE;
  std::vector<Start> starts;
  starts.reserve((static_cast<size_t>(info.height) + kBandRows - 1) / kBandRows);
  size_t i = 0, o = 0;
  size_t next = 0;  // the first pixel of the next band
  while (o < total) {
    // A code ends at most 63 pixels on: short of the next band's first pixel
    // (and away from the data's end) only the lengths are added up.
    const size_t limit = std::min(next, total);
    const size_t quiet = limit >= 64 ? limit - 64 : 0;
#if defined(__SSE2__)
    // Whole blocks of 64 bytes while their codes end short of the next
    // band's first pixel and the picture's end (a block holds at most
    // 32 runs of 63 pixels).
    while (o < quiet && i + 64 < n) {
      unsigned carry = 0;
      const size_t px = block_pixels(in + i, carry);
      if (o + px >= limit) break;
      o += px;
      i += 64 + carry;
    }
#endif
    // Four codes at a time (at most 8 bytes and 252 pixels), then one.
    while (o + 3 * 63 < quiet && i + 8 < n) {
      o += kCodePixels[in[i]];
      i += kCodeBytes[in[i]];
      o += kCodePixels[in[i]];
      i += kCodeBytes[in[i]];
      o += kCodePixels[in[i]];
      i += kCodeBytes[in[i]];
      o += kCodePixels[in[i]];
      i += kCodeBytes[in[i]];
    }
    while (o < quiet && i + 1 < n) {
      o += kCodePixels[in[i]];
      i += kCodeBytes[in[i]];
    }
    if (i >= n) return PICTURE_BAD;
    const uint8_t b = in[i];
    size_t len = 1, step = 1;
    if (b >= 192) {
      if (i + 1 >= n) return PICTURE_BAD;
      len = b & 0x3F;
      step = 2;
    }
    while (next < total && o + len > next) {
      starts.push_back({i, o});
      next += band_bytes;
    }
    o += len;
    i += step;
  }
  info_ = info;
  starts_ = std::move(starts);
  file_ = std::move(file);
  return PICTURE_OK;
}

void PcxRowBands::decode(int band, uint8_t* pixels) const {
  if (band < 0 || band >= bands()) return;
  const size_t bpl = static_cast<size_t>(info_.bytes_per_line);
  const size_t width = static_cast<size_t>(info_.width);
  const size_t total = bpl * static_cast<size_t>(info_.height);
  const size_t from = static_cast<size_t>(band) * kBandRows * bpl;
  const size_t to = std::min(total, from + kBandRows * bpl);
  const uint8_t* in = file_.data() + PCX_HEADER_SIZE;
  const size_t n = file_.size() - PCX_HEADER_SIZE;
  size_t i = starts_[static_cast<size_t>(band)].in, o = starts_[static_cast<size_t>(band)].out;
  // The codes met here were all checked whole when the file was taken; the
  // first may start before the band and the last run on past it: both are cut.
  auto code = [&] {
    const uint8_t b = in[i];
    size_t len = 1;
    uint8_t v = b;
    if (b >= 192) {
      len = b & 0x3F;
      v = in[i + 1];
      i += 2;
    } else {
      ++i;
    }
    const size_t s = std::max(o, from), e = std::min(o + len, to);
    if (s < e) std::memset(pixels + s, v, e - s);
    o += len;
  };
  while (o < from && i < n) code();
  // Inside the band, as pcx_decode does it: a run's word stores never reach
  // past the band's end.
  decode_runs_unchecked(in, n, i, pixels, o, to);
  while (o < to && i < n) code();
  if (width < bpl)
    for (size_t row = from; row < to; row += bpl) std::memset(pixels + row + width, 0, bpl - width);
}

int16_t read_bitmap_marker(uint8_t* first, size_t step, int count, int16_t& marker) {
  static const int16_t kinds[9] = {1, 2, 3, 10, 20, 3, 6, 12, 24};
  for (int i = 0; i < count; ++i) {
    uint8_t& px = first[static_cast<size_t>(i) * step];
    if (px < 247) continue;
    int16_t kind = kinds[px - 247];
    marker = static_cast<int16_t>(i);
    // The marker pixel takes its neighbour's colour (the next one along the
    // scan; at the end of the scan the one before).
    if (i + 1 < count)
      px = first[static_cast<size_t>(i + 1) * step];
    else if (i > 0)
      px = first[static_cast<size_t>(i - 1) * step];
    else
      px = 0;
    return kind;
  }
  marker = 0;
  return KIND_NATURAL;
}

PictureScaling current_picture_scaling() {
  return PictureScaling{fHalfSizeBitmaps != 0, fQuarterSizeBitmaps != 0, BlendTable};
}

void transpose_bitmap(std::vector<uint8_t>& bmp) {
  if (bmp.size() < BITMAP_HEADER_SIZE) return;
  BitmapHeader h = read_bitmap_header(bmp.data());
  if (h.width <= 0) return;
  const size_t w = static_cast<size_t>(h.width), ht = h.height;
  if (bmp.size() < BITMAP_HEADER_SIZE + w * ht) return;
  std::vector<uint8_t> px(w * ht);
  const uint8_t* src = bmp.data() + BITMAP_HEADER_SIZE;
  for (size_t y = 0; y < ht; ++y)
    for (size_t x = 0; x < w; ++x) px[x * ht + y] = src[y * w + x];
  std::memcpy(bmp.data() + BITMAP_HEADER_SIZE, px.data(), px.size());
  h.width = static_cast<int16_t>(ht);
  h.height = static_cast<uint16_t>(w);
  write_bitmap_header(bmp.data(), h);
}

namespace {

// Sets kind and marker and shrinks in place; the bitmap's new size in bytes
// (its size unchanged when there is nothing to do).
size_t finish_bitmap_bytes(uint8_t* bmp, size_t size, bool plain, bool columns, const PictureScaling& scaling) {
  if (size < BITMAP_HEADER_SIZE) return size;
  BitmapHeader h = read_bitmap_header(bmp);
  if (h.width <= 0) return size;
  size_t w = static_cast<size_t>(h.width), ht = h.height;
  if (size < BITMAP_HEADER_SIZE + w * ht) return size;
  uint8_t* px = bmp + BITMAP_HEADER_SIZE;

  int16_t kind = KIND_NATURAL, marker = 0;
  if (!plain && w * ht > 0) {
    // The picture's first row: along the row, or across the columns of a
    // column-order picture.
    if (columns)
      kind = read_bitmap_marker(px, w, static_cast<int>(ht), marker);
    else
      kind = read_bitmap_marker(px, 1, static_cast<int>(w), marker);
  }

  int factor = 1;
  if (kind >= 6 && scaling.quarter && kind % 4 == 0)
    factor = 4;
  else if (kind > 5 && scaling.half && kind % 2 == 0)
    factor = 2;
  const size_t nw = w / factor, nh = ht / factor;
  if (factor > 1 && nw > 0 && nh > 0) {
    const uint8_t* blend = scaling.blend;
    auto mix = [blend](uint8_t a, uint8_t b) -> uint8_t { return blend ? blend[a * 256 + b] : a; };
    const size_t far = factor == 4 ? 2 : 1;  // the second sample of a cell, across and down
    for (size_t y = 0; y < nh; ++y) {
      const uint8_t* r0 = px + (y * factor) * w;
      const uint8_t* r1 = px + (y * factor + far) * w;
      uint8_t* out = px + y * nw;  // never ahead of the rows still to be read
      for (size_t x = 0; x < nw; ++x) {
        size_t sx = x * factor;
        out[x] = mix(mix(r0[sx], r0[sx + far]), mix(r1[sx], r1[sx + far]));
      }
    }
    w = nw;
    ht = nh;
    kind = static_cast<int16_t>(kind / factor);
    // The anchor moves with the pixels.
    marker = static_cast<int16_t>(marker / factor);
    size = BITMAP_HEADER_SIZE + w * ht;
  }
  write_bitmap_header(bmp, {static_cast<int16_t>(w), static_cast<uint16_t>(ht), kind, marker, BITMAP_TAG});
  return size;
}

template <typename Bytes>
void finish_bitmap_in(Bytes& bmp, bool plain, bool columns, const PictureScaling& scaling) {
  bmp.resize(finish_bitmap_bytes(bmp.data(), bmp.size(), plain, columns, scaling));
}

template <typename Bytes>
int pcx_to_bitmap_in(std::span<const uint8_t> file, bool plain, bool columns, const PictureScaling& scaling,
                     Bytes& out) {
  PcxInfo info;
  int r = pcx_read_header(file, info);
  if (r != PICTURE_OK) return r;
  const size_t decoded = static_cast<size_t>(info.bytes_per_line) * info.height;
  // The decoder writes every byte, the pad columns included.
  out.clear();
  out.resize(BITMAP_HEADER_SIZE + decoded);
  r = pcx_decode(file.subspan(PCX_HEADER_SIZE), info, columns, out.data() + BITMAP_HEADER_SIZE);
  if (r != PICTURE_OK) {
    out.clear();
    return r;
  }
  BitmapHeader h{};
  if (columns) {
    h.width = static_cast<int16_t>(info.height);
    h.height = static_cast<uint16_t>(info.bytes_per_line);
  } else {
    h.width = static_cast<int16_t>(info.bytes_per_line);
    h.height = static_cast<uint16_t>(info.height);
  }
  h.kind = KIND_NATURAL;
  h.tag = BITMAP_TAG;
  write_bitmap_header(out.data(), h);
  finish_bitmap_in(out, plain, columns, scaling);
  return PICTURE_OK;
}

}  // namespace

void finish_bitmap(std::vector<uint8_t>& bmp, bool plain, bool columns, const PictureScaling& scaling) {
  finish_bitmap_in(bmp, plain, columns, scaling);
}
void finish_bitmap(PictureBytes& bmp, bool plain, bool columns, const PictureScaling& scaling) {
  finish_bitmap_in(bmp, plain, columns, scaling);
}

int pcx_to_bitmap(std::span<const uint8_t> file, bool plain, bool columns, const PictureScaling& scaling,
                  std::vector<uint8_t>& out) {
  return pcx_to_bitmap_in(file, plain, columns, scaling, out);
}
int pcx_to_bitmap(std::span<const uint8_t> file, bool plain, bool columns, const PictureScaling& scaling,
                  PictureBytes& out) {
  return pcx_to_bitmap_in(file, plain, columns, scaling, out);
}

int picture_resource_to_bitmap(std::span<const uint8_t> data, uint8_t bitmap_flags, bool plain, bool columns,
                               const PictureScaling& scaling, std::vector<uint8_t>& out) {
  if (bitmap_flags & BMF_NATIVE) {
    if (data.size() < BITMAP_HEADER_SIZE) return PICTURE_BAD;
    BitmapHeader h = read_bitmap_header(data.data());
    if (h.width <= 0 || h.height == 0) return PICTURE_BAD;
    const size_t need = BITMAP_HEADER_SIZE + static_cast<size_t>(h.width) * h.height;
    if (data.size() < need) return PICTURE_BAD;
    out.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(need));
    if (((bitmap_flags & BMF_COLUMNS) != 0) != columns) transpose_bitmap(out);
    finish_bitmap(out, plain, columns, scaling);
    return PICTURE_OK;
  }
  PcxInfo info;
  int r = pcx_read_header(data, info);
  if (r == PICTURE_OVERSIZE || (r == PICTURE_OK && !pcx_fits_archive(info)))
    fatal_error("Resfile failed to decompress properly!\n");
  if (r != PICTURE_OK) return r;
  return pcx_to_bitmap(data, plain, columns, scaling, out);
}
