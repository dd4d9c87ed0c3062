/*
 * Works out a channel's sound format from its leading bytes and expands DPCM codes into PCM.
 * RecogniseSound tries the native parser, then the WAVE parser, then applies the limits common to
 * both. The parsers read through Source, which hides whether the bytes come from a pool block or
 * an open file, and they write the channel's fields only once their own checks have passed.
 * DecodeDpcm keeps its running sample values in the caller's variables, so the pieces of one sound
 * must be decoded in order with the same pair.
 */
#include "sound/sound_formats.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/mem.h"

// The low three bits of a 4-bit code pick the step and bit 3 makes it negative, so code 11 means
// minus 3 for 8-bit sound and minus 128 for 16-bit.
const int8_t kDpcmSmallNibble[8] = {0, 1, 2, 3, 6, 10, 15, 21};
const int16_t kDpcmWideNibble[8] = {0, 4, 16, 128, 256, 512, 1024, 2048};

namespace {

// Each range continues from the value the one before it ended on: code 33 gives 16 x 32 = 512 and
// code 34 gives 512 + 8 = 520.
constexpr std::array<int16_t, 128> make_byte_deltas() {
  std::array<int16_t, 128> t{};
  for (int i = 0; i < 128; ++i) {
    int v;
    if (i == 0)
      v = 0;
    else if (i == 1)
      v = 8;
    else if (i <= 33)
      v = 16 * (i - 1);
    else if (i <= 97)
      v = 512 + 8 * (i - 33);
    else if (i <= 113)
      v = 1024 + 64 * (i - 97);
    else if (i <= 121)
      v = 2048 + 256 * (i - 113);
    else if (i <= 125)
      v = 4096 + 1024 * (i - 121);
    else
      v = 8192 + 4096 * (i - 125);
    t[size_t(i)] = static_cast<int16_t>(v);
  }
  return t;
}
constexpr std::array<int16_t, 128> kByteDeltas = make_byte_deltas();
static_assert(kByteDeltas[5] == 64 && kByteDeltas[33] == 512 && kByteDeltas[97] == 1024 &&
              kByteDeltas[113] == 2048 && kByteDeltas[121] == 4096 && kByteDeltas[125] == 8192 &&
              kByteDeltas[126] == 12288 && kByteDeltas[127] == 16384);

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The bytes of a channel's source, read at offsets from its start.
struct Source {
  const uint8_t* mem = nullptr;
  int32_t fd = -1;
  uint64_t base = 0;  // the start in the file
  uint64_t size = 0;
  bool read(uint64_t pos, void* out, size_t n) const {
    // Comparing n with what remains, after pos is known to lie within size, avoids a sum that
    // could wrap.
    if (pos > size || n > size - pos) return false;
    if (mem) {
      std::memcpy(out, mem + pos, n);
      return true;
    }
    return ReadWaveFileAt(fd, out, int32_t(n), int64_t(base + pos)) == int32_t(n);
  }
};

// A block in use wins over the file. The pointer is a raw one into the pool, which is why the
// parsers take the pool lock before calling and hold it until they return.
bool open_source(const SoundChannel& ch, Source& s) {
  if (SoundMemBlockInUse(&ch.data)) {
    s.mem = SoundMemBlockPointer(&ch.data);
    s.size = uint64_t(std::max(0, SoundMemBlockSize(&ch.data)));
    return s.mem != nullptr;
  }
  if (ch.file < 0) return false;
  const int64_t len = SeekWaveFile(ch.file, 0, 2);
  if (len < 0 || uint64_t(len) < ch.file_data_pos) return false;
  s.fd = ch.file;
  s.base = ch.file_data_pos;
  s.size = uint64_t(len) - ch.file_data_pos;
  return true;
}

thread_local int32_t t_last_pred[2] = {0, 0};

}  // namespace

const int16_t kDpcmByte[128] = {
#define DV_B(i) kByteDeltas[i]
#define DV_B8(i) DV_B(i), DV_B(i + 1), DV_B(i + 2), DV_B(i + 3), DV_B(i + 4), DV_B(i + 5), DV_B(i + 6), DV_B(i + 7)
    DV_B8(0),  DV_B8(8),  DV_B8(16), DV_B8(24), DV_B8(32),  DV_B8(40),  DV_B8(48),  DV_B8(56),
    DV_B8(64), DV_B8(72), DV_B8(80), DV_B8(88), DV_B8(96), DV_B8(104), DV_B8(112), DV_B8(120)
#undef DV_B8
#undef DV_B
};

bool ParseNativeSound(SoundChannel& ch, SoundParseResult* why) {
  dv::PoolLock lock(dv::pool_mutex());
  Source s;
  if (!open_source(ch, s)) return false;
  uint8_t h[13];
  if (!s.read(0, h, sizeof h)) return false;
  if ((h[0] & 0x7F) != 13 || std::memcmp(h + 2, "KRN", 4) != 0) return false;
  const uint32_t header = uint32_t(h[1]) + 2;
  if (header < 13 || header > s.size) return false;
  const uint8_t flags = h[8];
  ch.rate = le16(h + 6);
  ch.compression = flags & 3;
  ch.bits = (flags & 4) ? 16 : 8;
  ch.channels = (flags & 0x10) ? 2 : 1;
  const uint64_t present = s.size - header;
  // A length beyond the source is cut to what is there, then rounded down to a multiple of four:
  // 10 bytes present give 8.
  ch.data_size = uint32_t(std::min<uint64_t>(le32(h + 9), present)) & ~3u;
  ch.data_offset = uint32_t(s.base + header);
  ch.format = SOUND_FORMAT_NATIVE;
  if (why) why->ok = true;
  return true;
}

bool ParseWaveSound(SoundChannel& ch, SoundParseResult* why) {
  dv::PoolLock lock(dv::pool_mutex());
  Source s;
  if (!open_source(ch, s)) return false;
  // p is the read position and r the bytes left after it. Both move by the same amount, so p + r
  // stays equal to the source size.
  uint64_t p = 0, r = s.size;
  bool riff = false, wave = false, fmt = false;
  int compression = 0, bits = 0, channels = 0;
  uint32_t rate = 0;
  uint16_t tag = 0;
  if (r <= 7) return false;
  while (r > 7) {
    uint8_t hd[8];
    if (!s.read(p, hd, 8)) return false;
    const uint32_t n = le32(hd + 4);
    if (std::memcmp(hd, "RIFF", 4) == 0) {
      riff = true;
      p += 8;
      r -= 8;
    } else if (std::memcmp(hd, "WAVE", 4) == 0) {
      wave = true;
      // WAVE carries no length of its own, so only its four letters are skipped; n holds bytes of
      // the next chunk here and is not used.
      p += 4;
      r -= 4;
      if (r < 8) return false;
    } else if (std::memcmp(hd, "fmt ", 4) == 0) {
      if (r - 8 < 16 || n < 16) return false;
      uint8_t f[16];
      if (!s.read(p + 8, f, 16)) return false;
      p += 24;
      r -= 24;
      tag = le16(f);
      uint64_t consumed = 16;
      compression = 0;
      if (tag == 2) {
        uint8_t x4[4];
        if (r < 4 || !s.read(p, x4, 4)) return false;
        const uint64_t x = le32(x4);
        if (x + 4 > r) return false;
        p += x + 4;
        r -= x + 4;
        consumed = x + 20;
        compression = 3;
      }
      channels = le16(f + 2);
      rate = le32(f + 4);
      bits = le16(f + 14);
      if (n < consumed) return false;
      // Skips what is left of the chunk plus the pad byte of an odd length: n = 18 with 16
      // consumed skips 2.
      const uint64_t skip = (n & 1) + (uint64_t(n) - consumed);
      if (skip > r) return false;
      p += skip;
      r -= skip;
      fmt = true;
    } else if (std::memcmp(hd, "data", 4) == 0) {
      if (!riff || !wave || !fmt) return false;
      if (compression != 0 || (tag != 1 && tag != 0xFFFE) || (bits != 8 && bits != 16)) {
        if (why) why->refusal = "Can't play compressed WAVE audio";
        return false;
      }
      ch.rate = int32_t(std::min<uint32_t>(rate, 0x7FFFFFFF));
      ch.bits = uint8_t(bits);
      // Clamped rather than narrowed, so bad values still fail in RecogniseSound: 257 channels
      // become 255, where a plain cast would give 1.
      ch.channels = uint8_t(std::min(channels, 255));
      ch.compression = 0;
      ch.data_offset = uint32_t(s.base + p + 8);
      ch.data_size = uint32_t(std::min<uint64_t>(n, r - 8)) & ~3u;
      ch.format = SOUND_FORMAT_WAVE;
      if (why) why->ok = true;
      return true;
    } else {
      if (!riff) return false;
      // Added in 64 bits, since an odd length of 0xFFFFFFFF plus its pad would wrap to 0 in 32.
      const uint64_t skip = (n & 1) + uint64_t(n);
      if (skip > r - 8) return false;
      p += 8 + skip;
      r -= 8 + skip;
    }
  }
  return false;
}

bool RecogniseSound(SoundChannel& ch, const char** message) {
  static const char kInvalid[] = "Invalid audio file format";
  SoundParseResult why;
  if (!ParseNativeSound(ch, &why) && !ParseWaveSound(ch, &why)) {
    *message = why.refusal ? why.refusal : kInvalid;
    return false;
  }
  // The two flag bits can also hold 2, which has no decoder, and 3 needs 16-bit samples.
  const bool comp_ok = ch.compression == 0 || (ch.compression == 1) || (ch.compression == 3 && ch.bits == 16);
  if (ch.rate < 1 || ch.rate > 176400 || (ch.channels != 1 && ch.channels != 2) || (ch.bits != 8 && ch.bits != 16) ||
      !comp_ok) {
    *message = "Unsupported audio format";
    return false;
  }
  return true;
}

void DecodeDpcm(uint8_t* buf, uint32_t n, int compression, int bits, int channels, int32_t& pred_l,
                int32_t& pred_r) {
  if (n == 0) return;
  // The codes sit at the end of the buffer and the output grows from its start. When the output
  // fills the buffer, the last samples land on the code bytes being read, so each loop copies its
  // codes out before it writes.
  const uint8_t* in = buf + size_t(compression) * n;
  if (bits == 16 && compression == 1) {
    int16_t pl = int16_t(pred_l), pr = int16_t(pred_r);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t c = in[i];
      const int d = (c & 0x80) ? -kByteDeltas[c & 0x7F] : kByteDeltas[c & 0x7F];
      // Sides alternate from left at the start of every call, so a stereo piece with an odd number
      // of codes would swap the sides of the next.
      int16_t& pred = (channels == 2 && (i & 1)) ? pr : pl;
      // The sum wraps at 16 bits: 32760 + 64 becomes -32712.
      pred = int16_t(uint16_t(pred + d));
      buf[2 * i] = uint8_t(uint16_t(pred));
      buf[2 * i + 1] = uint8_t(uint16_t(pred) >> 8);
    }
    pred_l = pl;
    pred_r = pr;
  } else if (bits == 16 && compression == 3) {
    int16_t pl = int16_t(pred_l), pr = int16_t(pred_r);
    auto step = [](int16_t& pred, int nib) {
      const int d = (nib & 8) ? -kDpcmWideNibble[nib & 7] : kDpcmWideNibble[nib & 7];
      pred = int16_t(uint16_t(pred + d));
      return pred;
    };
    auto put = [&](uint32_t at, int16_t v) {
      buf[at] = uint8_t(uint16_t(v));
      buf[at + 1] = uint8_t(uint16_t(v) >> 8);
    };
    if (channels == 2) {
      uint32_t i = 0;
      for (; i + 1 < n; i += 2) {
        const uint8_t a = in[i], b = in[i + 1];
        // The high nibble is the earlier sample. Both steps for one side change the same
        // predictor, so their order matters.
        const int16_t l0 = step(pl, a >> 4), r0 = step(pr, b >> 4), l1 = step(pl, a & 15), r1 = step(pr, b & 15);
        put(4 * i, l0);
        put(4 * i + 2, r0);
        put(4 * i + 4, l1);
        put(4 * i + 6, r1);
      }
      if (i < n) {  // an odd code byte left over: its two samples go left
        const uint8_t a = in[i];
        const int16_t l0 = step(pl, a >> 4), l1 = step(pl, a & 15);
        put(4 * i, l0);
        put(4 * i + 2, l1);
      }
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t a = in[i];
        const int16_t s0 = step(pl, a >> 4), s1 = step(pl, a & 15);
        put(4 * i, s0);
        put(4 * i + 2, s1);
      }
    }
    pred_l = pl;
    pred_r = pr;
  } else if (bits == 8 && (compression == 1 || compression == 3)) {
    uint8_t pl = uint8_t(pred_l), pr = uint8_t(pred_r);
    auto step = [](uint8_t& pred, int nib) {
      const int d = (nib & 8) ? -kDpcmSmallNibble[nib & 7] : kDpcmSmallNibble[nib & 7];
      pred = uint8_t(pred + d);
      return pred;
    };
    // Two samples a code byte whatever the compression value claims (only
    // compression 1 reaches here from a played sound).
    if (channels == 2) {
      uint32_t i = 0;
      for (; i + 1 < n; i += 2) {
        const uint8_t a = in[i], b = in[i + 1];
        const uint8_t l0 = step(pl, a >> 4), r0 = step(pr, b >> 4), l1 = step(pl, a & 15), r1 = step(pr, b & 15);
        buf[2 * i] = l0;
        buf[2 * i + 1] = r0;
        buf[2 * i + 2] = l1;
        buf[2 * i + 3] = r1;
      }
      if (i < n) {
        const uint8_t a = in[i];
        const uint8_t l0 = step(pl, a >> 4), l1 = step(pl, a & 15);
        buf[2 * i] = l0;
        buf[2 * i + 1] = l1;
      }
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t a = in[i];
        const uint8_t s0 = step(pl, a >> 4), s1 = step(pl, a & 15);
        buf[2 * i] = s0;
        buf[2 * i + 1] = s1;
      }
    }
    pred_l = pl;
    pred_r = pr;
  }
  // Kept per thread for LastPredictor; a call with n = 0 returns earlier and leaves the previous
  // pair.
  t_last_pred[0] = pred_l;
  t_last_pred[1] = pred_r;
}

int32_t LastPredictor(int which) { return t_last_pred[which ? 1 : 0]; }

int64_t SoundDurationMs(uint32_t size, int compression, int rate, int bits, int channels) {
  const int64_t per_s = int64_t(rate) * (bits / 8) * channels;
  if (per_s <= 0) return 0;
  // For 22050 code bytes of compression 1 at 22050 Hz, 16-bit mono: 2 x 22050 x 1000 / 44100 =
  // 1000 ms.
  return int64_t(compression + 1) * size * 1000 / per_s;
}
