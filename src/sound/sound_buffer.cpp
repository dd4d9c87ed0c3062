/*
 * Plays sounds through buffers of the host's audio device. OpenSoundBuffer has to succeed before
 * the other calls act on a buffer: it creates the device buffer and fills it from the source
 * block. A static buffer holds the whole sound; a ring must be topped up by regular
 * RefillSoundBuffer calls, which copy through write_region and fill_part. The source cursor
 * (read_offset, remaining) and ring_write carry the position between those calls, and ends are
 * judged by the device's clock.
 */
#include "sound/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/audio.h"
#include "platform/mem.h"

namespace {
host::AudioDevice* g_override = nullptr;
bool g_open = false;

// The signed difference keeps the order right when the millisecond clock wraps: now 0x10 is after
// t 0xFFFFFFF0, the difference being 32.
bool after(uint32_t now, uint32_t t) { return int32_t(now - t) > 0; }

int32_t curve(int32_t v, int32_t divisor) {
  if (v <= 0) return -10000;
  if (divisor < 1) divisor = 1;
  // Full volume gives 0 and 50 gives 2000 x ln 0.5 = -1386; a divisor of 2 halves that to -693, so
  // larger divisors flatten the curve.
  return static_cast<int32_t>(2000.0 * std::log(v * 0.01) / divisor);
}

// Copies the source into one locked part of the buffer (see WriteRegion).
void fill_part(SoundBuffer* b, uint8_t* dst, uint32_t len) {
  const uint8_t* src = SoundMemBlockPointer(b->source);
  uint32_t at = 0;
  while (at < len) {
    if (b->remaining == 0 || !src) {
      // Without the source_size test an empty looping source would spin here for ever.
      if (b->loop && src && b->source_size > 0) {
        b->read_offset = 0;
        b->remaining = b->source_size;
        continue;
      }
      std::memset(dst + at, b->silence, len - at);
      b->remaining = 0;
      break;
    }
    const uint32_t n = std::min(len - at, b->remaining);
    std::memcpy(dst + at, src + b->source_start + b->read_offset, n);
    at += n;
    b->read_offset += n;
    b->remaining -= n;
    b->written += n;
  }
}

void write_region(SoundBuffer* b, uint32_t offset, uint32_t length) {
  if (length == 0) return;
  dv::PoolLock lock(dv::pool_mutex());
  uint8_t *p1, *p2;
  uint32_t n1, n2;
  if (!b->device->lock_buffer(b->id, offset, length, &p1, &n1, &p2, &n2)) return;
  fill_part(b, p1, n1);
  // Callers set ring_write to offset first; it then follows the copy, so filling a 1000-byte ring
  // from 0 brings it back to 0.
  b->ring_write = (b->ring_write + n1) % b->buffer_bytes;
  if (p2 && n2) {
    fill_part(b, p2, n2);
    b->ring_write = (b->ring_write + n2) % b->buffer_bytes;
  }
  b->device->unlock_buffer(b->id);
}

void prime(SoundBuffer* b) {
  // Play clears primed, so the first play uses the data loaded at opening and a later one rewinds
  // and fills again.
  if (b->primed) return;
  if (!b->playing) b->device->set_buffer_position(b->id, 0);
  b->read_offset = 0;
  b->remaining = b->source_size;
  if (!b->playing) {
    b->ring_write = 0;
    write_region(b, 0, b->buffer_bytes);
  }
  b->primed = 1;
}

uint32_t ms_of(const SoundBuffer* b, uint64_t bytes) {
  // 88200 bytes of 16-bit stereo at 22050 Hz: 88200 x 8000 / 705600 = 1000 ms.
  const uint64_t per = uint64_t(b->channels) * b->bits * b->rate;
  return per ? uint32_t(bytes * 8000 / per) : 0;
}

}  // namespace

host::AudioDevice* sound_device() { return g_override ? g_override : host::audio_device(); }
void set_sound_device(host::AudioDevice* d) {
  g_override = d;
  g_open = false;
}

int OpenSoundDevice(void*) {
  g_open = sound_device() != nullptr;
  return g_open ? 1 : 0;
}

int SetPrimaryFormat(int rate, int bits, int channels) {
  host::AudioDevice* d = sound_device();
  if (!g_open || !d) return 0;
  if (!d->open(rate, bits, channels)) {
    g_open = false;
    return 0;
  }
  return 1;
}

void CloseSoundDevice() {
  if (host::AudioDevice* d = sound_device()) d->close();
  g_open = false;
}

bool SoundDeviceOpen() {
  host::AudioDevice* d = sound_device();
  return g_open && d && d->is_open();
}

uint32_t SoundDeviceTime() {
  host::AudioDevice* d = sound_device();
  return d ? d->now_ms() : 0;
}

int32_t SoundVolumeValue(int32_t percent, int32_t divisor) {
  percent = std::min(percent, 100);
  if (percent <= 0) return -10000;
  return curve(percent, divisor);
}

// Pan 25 gives curve(50) = -1386 with a divisor of 1, pan 75 gives the same with a plus sign, and
// 50 gives 0.
int32_t SoundPanValue(int32_t pan, int32_t divisor) {
  if (pan < 50) {
    const int32_t v = std::min(2 * pan, 100);
    return v <= 0 ? -10000 : curve(v, divisor);
  }
  const int32_t v = std::min<int32_t>(uint16_t(2 * (100 - pan)), 100);
  return v == 0 ? 10000 : -curve(v, divisor);
}

SoundBuffer::~SoundBuffer() {
  if (created && device) {
    if (playing) device->stop_buffer(id);
    device->destroy_buffer(id);
  }
}

int OpenSoundBuffer(SoundBuffer* b, uint32_t length, const SoundMemBlock* source, uint32_t source_start,
                    uint32_t source_size, int bits, int rate, int channels) {
  host::AudioDevice* d = sound_device();
  if (!d || !SoundDeviceOpen()) return 0;
  b->is_static = length == 0;
  b->buffer_bytes = length == 0 ? source_size : length;
  b->bits = bits;
  b->rate = rate;
  b->channels = channels;
  b->bytes_per_second = uint32_t(rate) * uint32_t(bits / 8 * channels);
  // The block's address is kept, so the caller's SoundMemBlock must stay in place while the buffer
  // is in use.
  b->source = source;
  b->source_start = source_start;
  b->source_size = source_size;
  b->silence = bits == 8 ? 128 : 0;
  b->id = d->create_buffer(b->buffer_bytes, bits, rate, channels);
  if (!b->id) return 0;
  b->device = d;
  b->created = 1;
  b->primed = 0;
  prime(b);
  return 1;
}

int PlaySoundBuffer(SoundBuffer* b) {
  if (!b->created) return 0;
  if (b->playing) StopSoundBuffer(b);
  prime(b);
  if (!b->device->play_buffer(b->id, !b->is_static || b->loop)) return 0;
  const uint32_t now = b->device->now_ms();
  b->start_time = b->adjusted_start = now;
  b->end_set = false;
  if (b->is_static && !b->loop) {
    // A sound of 1000 ms is taken as over 1020 ms after its start.
    b->end_time = now + ms_of(b, b->source_size) + 20;
    b->end_set = true;
  }
  b->playing = 1;
  b->paused = 0;
  b->primed = 0;
  return 1;
}

// A one-shot static buffer is judged by the clock, without changing its state; a paused buffer
// counts as playing.
int IsSoundBufferPlaying(SoundBuffer* b) {
  if (!b->created) return 0;
  if (b->is_static && !b->loop && b->playing && b->end_set && after(b->device->now_ms(), b->end_time)) return 0;
  return b->playing || b->paused;
}

uint32_t SoundBufferReadOffset(const SoundBuffer* b) { return b->created ? b->read_offset : 0; }

void StopSoundBuffer(SoundBuffer* b) {
  if (!b->created || !b->playing) return;
  b->playing = 0;
  b->device->stop_buffer(b->id);
}

void PauseSoundBuffer(SoundBuffer* b) {
  if (!b->created) return;
  b->paused = 1;
  b->playing = 0;
  b->pause_time = b->device->now_ms();
  b->device->stop_buffer(b->id);
}

void ResumeSoundBuffer(SoundBuffer* b) {
  if (!b->created) return;
  b->device->play_buffer(b->id, !b->is_static || b->loop);
  const uint32_t paused_for = b->paused ? b->device->now_ms() - b->pause_time : 0;
  // The times move on by the length of the pause, so the end still falls after the samples left to
  // play.
  b->start_time += paused_for;
  b->adjusted_start += paused_for;
  if (b->end_set) b->end_time += paused_for;
  b->playing = 1;
  b->paused = 0;
}

void SetSoundBufferVolume(SoundBuffer* b, int32_t percent, int32_t divisor) {
  if (!b->created) return;
  b->device->set_buffer_volume(b->id, SoundVolumeValue(percent, divisor));
}

void SetSoundBufferPan(SoundBuffer* b, int32_t pan, int32_t divisor) {
  if (!b->created) return;
  b->device->set_buffer_pan(b->id, SoundPanValue(pan, divisor));
}

void SetSoundBufferLoop(SoundBuffer* b, int32_t flag) {
  if (b->created) b->loop = flag;
}

void RefillSoundBuffer(SoundBuffer* b) {
  if (!b->created || !b->playing || b->is_static) return;
  const uint32_t now = b->device->now_ms();
  if (b->remaining == 0 && b->end_set && after(now, b->end_time)) {
    b->playing = 0;
    b->device->stop_buffer(b->id);
    return;
  }
  uint32_t P, W;
  if (!b->device->buffer_cursors(b->id, &P, &W)) return;
  const uint32_t C = b->ring_write, size = b->buffer_bytes;
  uint32_t from, length;
  // Finds the stretch from the last write up to the play cursor P, keeping off P to W, which the
  // device may be about to play. With size 1000, P 100, W 200 and C 600, it writes 500 bytes from
  // 600, wrapping round to 100. If C has fallen between P and W, writing restarts at W.
  if (P < W) {
    if (C <= P) {
      from = C;
      length = P - C;
    } else if (C <= W) {
      from = W;
      length = size - W + P;
    } else {
      from = C;
      length = size - C + P;
    }
  } else {
    // C at the play cursor: the last refill wrote up to it and nothing has
    // been played since, so the ring is full (as when P < W).
    if (C == P) return;
    if (W < C && C < P) {
      from = C;
      length = P - C;
    } else {
      from = W;
      length = P - W;
    }
  }
  if (length == 0) return;
  if (!b->loop && b->remaining > 0 && length >= b->remaining) {
    // The source runs out in this refill, so length - remaining bytes at the end of the ring are
    // silence. For 16-bit stereo at 22050 Hz with size 88200, length 44100 and remaining 22050,
    // 66150 bytes are left to hear: 750 ms, plus 20. This comes before write_region, which uses up
    // remaining.
    b->end_time = now + ms_of(b, uint64_t(size) - (length - b->remaining)) + 20;
    b->end_set = true;
  }
  b->ring_write = from;
  write_region(b, from, length);
}
