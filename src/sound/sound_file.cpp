/*
 * Turns a whole sound into PCM in memory, and builds WAVE files, native files and DPCM codes from
 * PCM. The descriptor, path and memory entry points have RecogniseSound fill the channel info,
 * then meet in finish, which sizes the output and expands the data. In the other direction,
 * EncodeDpcm follows the predictor a decoder would hold, and MakeNativeFile puts a header before
 * its codes.
 */
#include "sound/sound_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/bytes.h"
#include "platform/mem.h"
#include "sound/sound_formats.h"

namespace {

bool finish(DecodedSound& out, const uint8_t* data, size_t avail) {
  SoundChannel& c = out.info;
  // A size larger than the bytes present is cut to them, rounded down to a multiple of 4: 1000
  // claimed with 503 present gives 500. The total and the duration must be worked out after this
  // cut.
  if (c.data_size > avail) c.data_size = uint32_t(avail) & ~3u;
  const uint64_t total = uint64_t(c.compression + 1) * c.data_size;
  if (total > (256u << 20)) {
    out.error = "Sound too large";
    return false;
  }
  c.total_bytes = uint32_t(total);
  c.duration = SoundDurationMs(c.data_size, c.compression, c.rate, c.bits, c.channels);
  out.pcm.assign(total, 0);
  // The codes go at the end of the buffer so that they can be expanded in place from the front.
  // With 100 code bytes and compression 1 they fill bytes 100 to 199 of 200; uncompressed data
  // lands at offset 0 and is already the result.
  if (c.data_size) std::memcpy(out.pcm.data() + (total - c.data_size), data, c.data_size);
  if (c.compression) {
    // Silence is 0 for 16-bit and 128 for 8-bit samples; EncodeDpcm must start from the same
    // values.
    int32_t l = c.bits == 16 ? 0 : 128, r = l;
    DecodeDpcm(out.pcm.data(), c.data_size, c.compression, c.bits, c.channels, l, r);
  }
  return true;
}

}  // namespace

bool DecodeSoundFile(int fd, DecodedSound& out) {
  out = DecodedSound{};
  out.info.file = fd;
  out.info.file_data_pos = 0;
  const char* message = nullptr;
  if (!RecogniseSound(out.info, &message)) {
    out.error = message;
    return false;
  }
  std::vector<uint8_t> data(out.info.data_size);
  const int32_t got =
      data.empty() ? 0 : ReadWaveFileAt(fd, data.data(), int32_t(data.size()), out.info.data_offset);
  // A negative read result counts as 0 bytes, which leaves an empty sound and still returns true.
  return finish(out, data.data(), size_t(std::max(got, 0)));
}

bool DecodeSoundPath(const std::string& path, DecodedSound& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out = DecodedSound{};
    out.error = "Cannot open " + path;
    return false;
  }
  const bool ok = DecodeSoundFile(fd, out);
  ::close(fd);
  // The descriptor is closed and its number may be reused, so info must not keep it.
  out.info.file = -1;
  return ok;
}

bool DecodeSoundMemory(const uint8_t* data, size_t size, DecodedSound& out) {
  out = DecodedSound{};
  if (size == 0 || size > INT32_MAX / 2) {
    out.error = "Invalid audio file format";
    return false;
  }
  AllocSoundMemBlock(&out.info.data, int32_t(size));
  uint8_t* p = SoundMemBlockPointer(&out.info.data);
  if (!p) {
    out.error = "Out of memory";
    return false;
  }
  std::memcpy(p, data, size);
  const char* message = nullptr;
  bool ok = RecogniseSound(out.info, &message);
  if (!ok) {
    out.error = message;
  } else {
    // Held until finish has copied the data out, with the pointer fetched afresh under the lock.
    dv::PoolLock lock(dv::pool_mutex());
    p = SoundMemBlockPointer(&out.info.data);
    const size_t off = out.info.data_offset;
    ok = finish(out, p + off, off <= size ? size - off : 0);
  }
  FreeSoundMemBlock(&out.info.data);
  return ok;
}

std::vector<uint8_t> MakeWaveFile(const std::vector<uint8_t>& pcm, int rate, int bits, int channels,
                                  const std::string& list_text) {
  dv::ByteWriter w;
  const uint32_t n = uint32_t(pcm.size());
  std::vector<uint8_t> list;
  if (!list_text.empty()) {
    dv::ByteWriter l;
    l.bytes("INFOICMT", 8);
    // The length counts the closing zero but not the pad byte: a text of 4 characters gives 5,
    // then one pad.
    const uint32_t tl = uint32_t(list_text.size() + 1);
    l.u32(tl);
    l.bytes(list_text.data(), list_text.size());
    l.u8(0);
    if (tl & 1) l.u8(0);
    list = l.buffer();
  }
  const uint32_t list_chunk = list.empty() ? 0 : 8 + uint32_t(list.size()) + (list.size() & 1);
  w.bytes("RIFF", 4);
  // Counts everything after this field: 5 bytes of PCM without a list give 4 + 24 + 0 + 8 + 5 + 1
  // = 42, in a file of 50 bytes.
  w.u32(4 + 24 + list_chunk + 8 + n + (n & 1));
  w.bytes("WAVEfmt ", 8);
  w.u32(16);
  w.u16(1);
  w.u16(uint16_t(channels));
  w.u32(uint32_t(rate));
  w.u32(uint32_t(rate * bits / 8 * channels));
  w.u16(uint16_t(bits / 8 * channels));
  w.u16(uint16_t(bits));
  if (!list.empty()) {
    w.bytes("LIST", 4);
    w.u32(uint32_t(list.size()));
    w.bytes(list.data(), list.size());
    if (list.size() & 1) w.u8(0);
  }
  w.bytes("data", 4);
  w.u32(n);
  w.bytes(pcm.data(), pcm.size());
  if (n & 1) w.u8(0);
  return w.buffer();
}

namespace {

int16_t s16(const std::vector<uint8_t>& pcm, size_t i) { return int16_t(uint16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8))); }

// The 4-bit code whose delta brings pred nearest target without wrapping.
template <typename Table>
int best_nibble(int pred, int target, const Table& t, int lo, int hi) {
  int best = 0, err = INT_MAX;
  for (int code = 0; code < 16; ++code) {
    const int d = (code & 8) ? -t[code & 7] : t[code & 7];
    const int v = pred + d;
    if (v < lo || v > hi) continue;
    if (std::abs(target - v) < err) {
      err = std::abs(target - v);
      best = code;
    }
  }
  return best;
}

}  // namespace

// Codes each sample against the value decoded so far, not the true previous sample, so rounding
// errors do not pile up. 16-bit sound with compression 1 spends a byte on each sample; other
// combinations use 4-bit codes.
std::vector<uint8_t> EncodeDpcm(const std::vector<uint8_t>& pcm, int bits, int channels, int compression) {
  std::vector<uint8_t> out;
  if (bits == 16 && compression == 1) {
    const size_t n = pcm.size() / 2;
    int pred[2] = {0, 0};
    for (size_t i = 0; i < n; ++i) {
      int& p = pred[channels == 2 ? (i & 1) : 0];
      const int target = s16(pcm, i);
      int best = 0, err = INT_MAX;
      for (int code = 0; code < 256; ++code) {
        const int d = (code & 0x80) ? -kDpcmByte[code & 0x7F] : kDpcmByte[code & 0x7F];
        const int v = p + d;
        if (v < -32768 || v > 32767) continue;
        if (std::abs(target - v) < err) {
          err = std::abs(target - v);
          best = code;
        }
      }
      const int d = (best & 0x80) ? -kDpcmByte[best & 0x7F] : kDpcmByte[best & 0x7F];
      p += d;
      out.push_back(uint8_t(best));
    }
    return out;
  }
  // Two samples a code byte (per side for stereo, in left/right pairs).
  const bool b16 = bits == 16;
  const size_t frames = pcm.size() / size_t(bits / 8 * channels);
  const int lo = b16 ? -32768 : 0, hi = b16 ? 32767 : 255;
  auto sample = [&](size_t frame, int side) {
    const size_t i = frame * size_t(channels) + size_t(side);
    return b16 ? int(s16(pcm, i)) : int(pcm[i]);
  };
  int pred[2] = {b16 ? 0 : 128, b16 ? 0 : 128};
  // Each call moves that side's predictor, so the samples of one side must be coded in time order.
  auto code_for = [&](int side, int target) {
    const int c = b16 ? best_nibble(pred[side], target, kDpcmWideNibble, lo, hi)
                      : best_nibble(pred[side], target, kDpcmSmallNibble, lo, hi);
    const int d = b16 ? kDpcmWideNibble[c & 7] : kDpcmSmallNibble[c & 7];
    pred[side] += (c & 8) ? -d : d;
    return c;
  };
  // The earlier sample takes the high nibble (codes 3 then 10 give 0x3A); an odd last frame is
  // dropped.
  for (size_t f = 0; f + 1 < frames; f += 2) {
    if (channels == 2) {
      const int l0 = code_for(0, sample(f, 0)), r0 = code_for(1, sample(f, 1));
      const int l1 = code_for(0, sample(f + 1, 0)), r1 = code_for(1, sample(f + 1, 1));
      out.push_back(uint8_t(l0 << 4 | l1));
      out.push_back(uint8_t(r0 << 4 | r1));
    } else {
      const int a = code_for(0, sample(f, 0)), b = code_for(0, sample(f + 1, 0));
      out.push_back(uint8_t(a << 4 | b));
    }
  }
  (void)compression;
  return out;
}

std::vector<uint8_t> MakeNativeFile(const std::vector<uint8_t>& pcm, int rate, int bits, int channels,
                                    int compression) {
  std::vector<uint8_t> body = compression ? EncodeDpcm(pcm, bits, channels, compression) : pcm;
  // Cuts to a multiple of 4, so 10 code bytes become 8 and the last samples are lost.
  body.resize(body.size() & ~size_t(3));
  dv::ByteWriter w;
  w.u8(0x0D);
  // The header is 13 bytes long; this byte counts the 11 after the first two.
  w.u8(13 - 2);
  w.bytes("KRN", 4);
  w.u16(uint16_t(rate));
  // Compression 1, 16-bit, stereo gives 1 + 4 + 0x10 = 0x15.
  w.u8(uint8_t((compression & 3) | (bits == 16 ? 4 : 0) | (channels == 2 ? 0x10 : 0)));
  w.u32(uint32_t(body.size()));
  w.bytes(body.data(), body.size());
  return w.buffer();
}
