/*
 * Runs the playing sounds as a list of channels, live at indices 0 to count_ - 1. A start goes
 * from Play or PlayByIdentity through play_channel to start_channel, which loads the source,
 * decodes or rings it and opens a SoundBuffer. Update, called back by the timer, then moves
 * samples on through the decode ring to the output, runs fades and marks finished channels done;
 * purge frees those on a later call. The recursive lock_ guards the list and lets the methods call
 * one another. A looked-up index holds good only under that lock, since stopping a channel shifts
 * the later ones.
 */
#include "sound/sound_driver.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/app.h"
#include "platform/mem.h"
#include "sound/sound_buffer.h"
#include "sound/sound_formats.h"
#include "sound/sound_timer.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The timer callback takes no argument, so it finds its driver here; Init sets it and the
// destructor clears it.
std::atomic<SoundDriver*> g_update_driver{nullptr};
// A pan asked for a sound not yet started: taken by the next start of that
// number, dropped by any start.
std::atomic<int32_t> g_pending_pan_key{0};
std::atomic<int32_t> g_pending_pan{-1};

void update_callback() {
  if (SoundDriver* d = g_update_driver.load()) d->Update();
}

bool past(uint32_t now, uint32_t t) { return int32_t(now - t) > 0; }

// Bytes per second of a sound's rate class: up to 11025 Hz counts as 11025,
// to 22050 as 22050, and so on by doubling (to 176400).
uint32_t class_bytes_per_second(const SoundChannel& c) {
  // 16-bit stereo at 22050 Hz: 4 bytes a frame x 2 x 11025 = 88200; 16000 Hz falls in the same
  // class and gives the same.
  const uint32_t f = uint32_t(c.bits / 8) * c.channels;
  uint32_t factor = 1;
  while (factor < 16 && uint32_t(c.rate) > 11025u * factor) factor *= 2;
  return f * factor * 11025;
}

uint32_t bytes_for_ms(const SoundChannel& c, uint32_t ms, uint32_t unit) {
  const uint64_t b = uint64_t(ms) * class_bytes_per_second(c) / 1000;
  // The mask rounds down and needs unit to be a power of two: 1000 ms of 8-bit mono at 11025 Hz
  // gives 11025, cut to 11024.
  return uint32_t(b) & ~(unit - 1);
}

constexpr uint32_t kOutputRingMs = 1000, kDecodeRingMs = 2000, kReadBufferBytes = 65535;

}  // namespace

SoundDriver* current_update_driver() { return g_update_driver.load(); }
int16_t SoundDriver::pending_pan_key() { return int16_t(g_pending_pan_key.load()); }
int32_t SoundDriver::pending_pan() { return g_pending_pan.load(); }

SoundDriver::SoundDriver() {
  for (int i = 0; i <= kSoundMaxChannels; ++i) order_[size_t(i)] = i;
}

SoundDriver::~SoundDriver() {
  Shutdown();
  SoundDriver* self = this;
  g_update_driver.compare_exchange_strong(self, nullptr);
}

uint32_t SoundDriver::fill_unit(const SoundChannel& c) const {
  // Stereo 4-bit codes come in left/right pairs: a fill must hold whole
  // pairs, which 16-bit output makes 8 bytes.
  return (c.compression == 3 && c.bits == 16 && c.channels == 2) ? 8 : 4;
}

// Times bytes at the class rate, as bytes_for_ms does, so a ring's size turns back into nearly its
// planned length whatever the sound's real rate.
uint32_t SoundDriver::ms_of(const SoundChannel& c, uint64_t bytes) const {
  const uint32_t per = class_bytes_per_second(c);
  return per ? uint32_t(bytes * 1000 / per) : 0;
}

// ---- purge and release ----

void SoundDriver::purge() {
  Lock l(lock_);
  // Searches again from the start after a stop, because StopChannel moves the later indices down.
  for (;;) {
    int found = -1;
    for (int i = 0; i < count_; ++i)
      if (ch(i).done) {
        found = i;
        break;
      }
    if (found < 0) return;
    StopChannel(found);
  }
}

// Finished channels are purged first so that they cannot match. Tag 0 matches any tag, and the
// first match wins.
int SoundDriver::find_key(int32_t key, int32_t tag) {
  purge();
  for (int i = 0; i < count_; ++i) {
    const SoundChannel& c = ch(i);
    if (c.key == key && c.number == -1 && (tag == 0 || c.tag == tag)) return i;
  }
  return -1;
}

int SoundDriver::find_identity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  purge();
  for (int i = 0; i < count_; ++i) {
    const SoundChannel& c = ch(i);
    if (c.key == 0 && c.number == number && c.ident[0] == b1 && c.ident[1] == b2 && c.ident[2] == b3 &&
        c.ident[3] == b4)
      return i;
  }
  return -1;
}

void SoundDriver::release(SoundChannel& c) {
  // The buffer goes first, since it reads from the ring and data blocks freed below.
  if (c.buffer) {
    StopSoundBuffer(c.buffer);
    delete c.buffer;
    c.buffer = nullptr;
  }
  FreeSoundMemBlock(&c.ring);
  if (c.file < 0) {
    bool shared = false;
    for (int i = 0; i < count_; ++i) {
      const SoundChannel& o = ch(i);
      // A resource block can serve several channels. While another live one has the same handle,
      // this channel just forgets it and the last holder frees it.
      if (&o != &c && c.data.handle != 0 && o.data.handle == c.data.handle) shared = true;
    }
    if (shared)
      c.data = SoundMemBlock{};
    else
      FreeSoundMemBlock(&c.data);
  } else {
    FreeSoundMemBlock(&c.read_buf);
    FreeSoundMemBlock(&c.data);
    if (c.owns_file) CloseWaveFile(c.file);
    c.file = -1;
  }
  c.playing = 0;
}

// ---- slots 0-13 ----

int32_t SoundDriver::ResumeChannel(int32_t index) {
  Lock l(lock_);
  if (index == -1) {
    purge();
    for (int i = 0; i < count_; ++i) ResumeChannel(i);
    return 1;
  }
  if (index < 0 || index >= count_) return 0;
  SoundChannel& c = ch(index);
  if (!c.paused) return 0;
  // Counts the pause out of the play time: paused at 5000 and resumed at 5300 moves start_time on
  // by 300.
  c.start_time += SoundClock(nullptr) - c.paused;
  c.paused = 0;
  // A sound started paused has not been played yet, so its output begins here instead of being
  // resumed.
  if (c.started_paused) {
    c.started_paused = 0;
    start_output(c);
  } else if (c.buffer) {
    ResumeSoundBuffer(c.buffer);
    c.playing = 1;
  }
  return 1;
}

int32_t SoundDriver::PauseChannel(int32_t index) {
  Lock l(lock_);
  if (index == -1) {
    purge();
    for (int i = 0; i < count_; ++i) PauseChannel(i);
    return 1;
  }
  if (index == -3) {
    purge();
    pause_flag_ = 1;
    return 1;
  }
  if (index < 0 || index >= count_) return 0;
  SoundChannel& c = ch(index);
  if (c.paused) return 0;
  c.paused = SoundClock(nullptr);
  if (c.buffer) PauseSoundBuffer(c.buffer);
  c.playing = 0;
  return 1;
}

// Index -1 releases every channel, -2 does nothing, and an index outside the live range is
// ignored.
void SoundDriver::StopChannel(int32_t index) {
  Lock l(lock_);
  if (index == -2 || count_ == 0) return;
  if (index == -1) {
    for (int i = 0; i < count_; ++i) release(ch(i));
    count_ = 0;
    return;
  }
  if (index < 0 || index >= count_) return;
  release(ch(index));
  // Just the order entries move: stopping 1 in 0 1 2 3 leaves 0 2 3 and puts slot 1 at the end.
  // The channels stay where they are, because their buffers hold the addresses of their data and
  // ring blocks.
  const int slot = order_[size_t(index)];
  for (int i = index; i < kSoundMaxChannels; ++i) order_[size_t(i)] = order_[size_t(i + 1)];
  order_[kSoundMaxChannels] = slot;
  --count_;
}

void SoundDriver::Shutdown() {
  bool remove_timer = false;
  {
    Lock l(lock_);
    // A second call returns here, so the destructor may follow Close.
    if (!initialised_) return;
    StopChannel(-1);
    for (int32_t& f : own_files_)
      if (f != -1) {
        CloseWaveFile(f);
        f = -1;
      }
    remove_timer = timer_added_;
    timer_added_ = false;
    initialised_ = 0;
  }
  // The timer is removed outside the lock: its thread may be waiting for it.
  if (remove_timer) RemoveTimerClient(&update_callback);
  if (SoundDeviceOpen()) CloseSoundDevice();
}

int32_t SoundDriver::Init() {
  Lock l(lock_);
  vmd_sync_ = GetSoundConfig(nullptr, "vmdSync", 0, 0);
  vol_divisor_ = std::clamp(GetSoundConfig(nullptr, "volDirectSound", 0, 1), 1, 1000);
  // The format is just noted; start_channel hands it to the device when a sound has to open it.
  channels_ = 2;
  bits_ = 16;
  rate_ = 22050;
  g_update_driver = this;
  initialised_ = 1;
  return 1;
}

int32_t SoundDriver::Open() { return Init(); }
void SoundDriver::Close() { Shutdown(); }
int32_t SoundDriver::IsInitialized() {
  Lock l(lock_);
  return initialised_;
}

int32_t SoundDriver::StreamLimit(int32_t n) {
  Lock l(lock_);
  if (n > 0) stream_limit_ = n;
  return stream_limit_;
}

int32_t SoundDriver::Service() {
  TimerDispatch();
  Lock l(lock_);
  purge();
  return count_;
}

// ---- the play path ----

int32_t SoundDriver::PlayVariant(int32_t, int32_t loop, int32_t volume, int32_t) {
  return PlayByIdentity(0, 0, 0, 0, 0, loop, volume, 1);
}

// Key 0 makes Play record the time and return 0, whatever the arguments.
int32_t SoundDriver::PlayVariant2(int32_t, uint8_t, uint8_t, uint8_t, uint8_t, int32_t loop, int32_t volume) {
  return Play(0, loop, volume, 0, 1);
}

// play_channel takes number -1 as the mark of a keyed sound, so identities need another number.
int32_t SoundDriver::PlayByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t loop,
                                    int32_t volume, int32_t start_paused) {
  const uint8_t ident[4] = {b1, b2, b3, b4};
  return play_channel(0, number, ident, loop, volume, 0, start_paused);
}

int32_t SoundDriver::Play(int32_t key, int32_t loop, int32_t volume, int32_t tag, int32_t start_paused) {
  {
    Lock l(lock_);
    if (key == 0) {
      last_play_ = SoundDeviceTime();
      return 0;  // key 0 names no sound
    }
  }
  const uint8_t none[4] = {0, 0, 0, 0};
  return play_channel(key, -1, none, loop, volume, tag, start_paused);
}

// Returns the play length, or 0 on failure. A paused match is resumed and keeps its old settings;
// a match already playing does not stop a further channel from starting. The slot at count_ is
// filled before count_ rises, so Update and the searches do not see a half-built sound.
int32_t SoundDriver::play_channel(int32_t key, int16_t number, const uint8_t ident[4], int32_t loop, int32_t volume,
                                  int32_t tag, int32_t start_paused) {
  const bool by_key = number == -1;
  int index;
  {
    Lock l(lock_);
    last_play_ = SoundDeviceTime();
    if (by_key && tag != 0) {
      purge();
      // Other keyed sounds with this tag give way. The index stays put after a stop, as the next
      // channel has moved down to it.
      for (int i = 0; i < count_;) {
        const SoundChannel& c = ch(i);
        if (c.tag == tag && c.key != key && c.number == -1)
          StopChannel(i);
        else
          ++i;
      }
    }
    const int found = by_key ? find_key(key, tag) : find_identity(number, ident[0], ident[1], ident[2], ident[3]);
    if (found >= 0 && ch(found).paused) {
      ResumeChannel(found);
      return ch(found).play_result;
    }
    if (count_ >= kSoundMaxChannels) return 0;
    purge();
    index = count_;
  }
  if (!start_channel(index, key, number, ident, loop, tag)) return 0;
  Lock l(lock_);
  SoundChannel& c = ch(index);
  ++count_;
  // Converts ms to sixtieths of a second and adds 1, so that even a very short sound gives a
  // nonzero result: 1000 ms gives 61.
  c.play_result = int32_t(std::min<int64_t>(c.duration * 3 / 50 + 1, INT32_MAX));
  c.volume = volume > 127 ? 127 : std::max(volume, 0);
  // Set before apply_volume_pan, which starts the output of a channel that is not paused.
  if (start_paused) {
    c.started_paused = 1;
    c.paused = SoundClock(nullptr);
  }
  apply_volume_pan(c);
  return c.play_result;
}

// Sets the channel up in steps that build on one another: source, format, sizes, optional decoding
// in place, decode ring, output buffer. A failure on the way releases what was acquired so far and
// resets the slot.
bool SoundDriver::start_channel(int index, int32_t key, int16_t number, const uint8_t ident[4], int32_t loop,
                                int32_t tag) {
  SoundChannel& c = ch(index);
  c = SoundChannel{};
  c.key = key;
  c.number = number;
  for (int k = 0; k < 4; ++k) c.ident[k] = ident[k];
  c.tag = tag;
  c.loop = loop;
  c.pan = -1;
  c.user = default_user_;
  {
    const int32_t pk = g_pending_pan_key.load(), pp = g_pending_pan.load();
    if (pp != -1 && int16_t(pk) == int16_t(key)) c.pan = pp;
    g_pending_pan = -1;
  }
  auto fail = [&] {
    release(c);
    c = SoundChannel{};
    return false;
  };
  // The source: a resource of the wave archive, else a loose file.
  const int32_t source = number == -1 ? key : number;
  if (const int32_t h = LoadWaveResource(source)) {
    AssignSoundMemBlock(&c.data, h);
    if (c.data.size <= 0) return fail();
  } else {
    c.file = OpenWaveFile(source);
    if (c.file < 0) return fail();
    c.owns_file = 1;
    c.file_data_pos = 0;
  }
  const char* message = nullptr;
  if (!RecogniseSound(c, &message)) {
    SoundFormatError(source, message);
    return fail();
  }
  // The decoded size: 1000 bytes become 2000 with compression 1 and 4000 with 3.
  c.total_bytes = uint32_t(std::min<uint64_t>(uint64_t(c.compression + 1) * c.data_size, 0xFFFFFFF0u));
  if (c.data_size == 0) return fail();
  c.duration = SoundDurationMs(c.data_size, c.compression, c.rate, c.bits, c.channels);
  c.pred_l = c.pred_r = c.bits == 16 ? 0 : 128;

  const uint32_t unit = fill_unit(c);
  c.out_ring_size = bytes_for_ms(c, kOutputRingMs, unit);
  c.ring_size = bytes_for_ms(c, kDecodeRingMs, unit);
  c.read_buf_size = std::max<uint32_t>(kReadBufferBytes & ~3u, c.ring_size);

  // A file read whole when it is short or the stream limit says so.
  if (c.file >= 0) {
    // With a stream limit of 4, indices 0 to 2 may stream and those from 3 on are read whole.
    const bool whole = (stream_limit_ > 0 && index + 1 >= stream_limit_) || c.data_size <= c.read_buf_size ||
                       uint64_t(c.read_buf_size) + c.ring_size >= c.total_bytes;
    if (whole) {
      AllocSoundMemBlock(&c.data, int32_t(c.data_size));
      uint8_t* p = SoundMemBlockPointer(&c.data);
      if (!p || ReadWaveFileAt(c.file, p, int32_t(c.data_size), c.data_offset) != int32_t(c.data_size)) return fail();
      // The block holds the samples without the file's header, so they start at 0 and the file is
      // no longer needed.
      c.data_offset = 0;
      if (c.owns_file) CloseWaveFile(c.file);
      c.file = -1;
      c.owns_file = 0;
    }
  }
  // A short compressed sound in memory is decoded once, in place.
  if (c.file < 0 && c.compression != 0 && uint64_t(c.total_bytes) <= uint64_t(c.data_size) + c.ring_size) {
    // Reached when decoding adds no more than a decode ring's worth of bytes. With a ring of
    // 176400, 100000 bytes at compression 1 grow to 200000 and are decoded here; at compression 3
    // they would make 400000 and go through the ring.
    const uint64_t need = uint64_t(c.data_offset) + c.total_bytes;
    if (need > 0x7FFFFFFF) return fail();
    bool shared = false;
    {
      Lock l(lock_);
      for (int i = 0; i < count_; ++i)
        if (ch(i).data.handle == c.data.handle) shared = true;
    }
    SoundMemBlock bigger;
    AllocSoundMemBlock(&bigger, int32_t(need));
    if (!bigger.handle) return fail();
    {
      dv::PoolLock pl(dv::pool_mutex());
      const uint8_t* from = SoundMemBlockPointer(&c.data);
      uint8_t* to = SoundMemBlockPointer(&bigger);
      std::memcpy(to, from, c.data_offset);
      // The codes go to the end of the space so that decoding forwards does not overwrite codes
      // still to be read. With offset 44 and 1000 bytes growing to 2000, the codes sit at 1044 to
      // 2043 and samples are written from 44.
      std::memcpy(to + c.data_offset + c.total_bytes - c.data_size, from + c.data_offset, c.data_size);
    }
    // A resource another channel plays from stays with it.
    if (shared)
      c.data = SoundMemBlock{};
    else
      FreeSoundMemBlock(&c.data);
    c.data = bigger;
    {
      dv::PoolLock pl(dv::pool_mutex());
      uint8_t* p = SoundMemBlockPointer(&c.data);
      DecodeDpcm(p + c.data_offset, c.data_size, c.compression, c.bits, c.channels, c.pred_l, c.pred_r);
      // Brings the header in line with the decoded data: the low two bits of byte 8 are cleared
      // and bytes 9 to 12 take the new size, low byte first, so 2000 is stored as D0 07 00 00.
      // These bytes must lie before the samples, hence the offset test.
      if (c.format == SOUND_FORMAT_NATIVE && c.data_offset >= 13) {
        p[8] = uint8_t(p[8] & ~3);
        const uint32_t n = c.total_bytes;
        for (int k = 0; k < 4; ++k) p[9 + k] = uint8_t(n >> (8 * k));
      }
    }
    c.compression = 0;
    c.data_size = c.total_bytes;
    c.pred_l = c.pred_r = c.bits == 16 ? 0 : 128;
  }
  c.play_offset = c.data_offset;
  if (c.file >= 0) {
    AllocSoundMemBlock(&c.read_buf, int32_t(c.read_buf_size));
    if (!c.read_buf.handle) return fail();
    c.file_data_pos = c.data_offset;
    // A read position at the end means an empty buffer, so the first take_source reads from the
    // file.
    c.read_pos = c.read_buf_size;
    c.file_bytes_read = 0;
    c.out_ring_size += (c.out_ring_size >> 1) & ~(unit - 1);
  }
  const bool ring = c.compression != 0 || c.file >= 0;
  if (!ring) {
    c.play_source = &c.data;
  } else {
    AllocSoundMemBlock(&c.ring, int32_t(c.ring_size));
    if (!c.ring.handle || c.ring_size == 0) return fail();
    c.play_source = &c.ring;
    c.play_offset = 0;
    // Filled before the buffer is opened, because OpenSoundBuffer copies its first samples from
    // the ring.
    ring_fill(c, 0, c.ring_size);
    c.ring_primed = 1;
  }
  // The output device opens with the first sound.
  if (!SoundDeviceOpen()) {
    if (!OpenSoundDevice(nullptr) || !SetPrimaryFormat(rate_, bits_, channels_)) return fail();
  }
  if (!timer_added_) timer_added_ = AddTimerClient(&update_callback, 100) != 0;
  c.buffer = new SoundBuffer;
  int ok;
  if (!ring) {
    SetSoundBufferLoop(c.buffer, 0);
    // Written directly, as SetSoundBufferLoop ignores a buffer that is not created yet.
    c.buffer->loop = loop;
    // Length 0 asks for a static buffer; 16-bit stereo at 22050 Hz gets one up to 88200 bytes.
    const uint32_t length = c.out_ring_size >= c.data_size ? 0 : c.out_ring_size;
    c.output_is_ring = length != 0;
    ok = OpenSoundBuffer(c.buffer, length, &c.data, c.play_offset, c.data_size, c.bits, c.rate, c.channels);
  } else {
    // The buffer circles the decode ring even for a one-shot sound; its end comes from the
    // channel's end_time, set in refill_ring.
    c.buffer->loop = 1;
    c.output_is_ring = 1;
    ok = OpenSoundBuffer(c.buffer, c.out_ring_size, &c.ring, 0, c.ring_size, c.bits, c.rate, c.channels);
  }
  if (!ok) return fail();
  return true;
}

void SoundDriver::send_volume(SoundChannel& c) {
  // Volumes run from 0 to 127 and 16129 is 127 x 127, which gives a percentage: master 127 and
  // volume 64 come to 50.
  if (c.buffer) SetSoundBufferVolume(c.buffer, master_ * c.volume * 100 / 16129, vol_divisor_);
}

void SoundDriver::apply_volume_pan(SoundChannel& c) {
  if (SoundMemBlockInUse(&c.ring) && !c.ring_primed) {
    ring_fill(c, 0, c.ring_size);
    c.ring_primed = 1;
  }
  send_volume(c);
  if (c.buffer) SetSoundBufferPan(c.buffer, c.pan == -1 ? 50 : std::min(c.pan, 100), vol_divisor_);
  if (!c.paused) start_output(c);
}

void SoundDriver::start_output(SoundChannel& c) {
  if (!c.buffer) return;
  PlaySoundBuffer(c.buffer);
  c.playing = 1;
  c.start_time = SoundClock(nullptr);
}

// ---- the decode ring ----

void SoundDriver::take_source(SoundChannel& c, uint8_t* dst, uint32_t n) {
  // n may not exceed data_size - fed for a source in memory; ring_fill limits it.
  if (c.file < 0) {
    // The data's own start in its block: the play offset of a ringed sound
    // is the ring's (0), and the block begins with the sound's header.
    const uint8_t* p = SoundMemBlockPointer(&c.data);
    if (p) std::memcpy(dst, p + c.data_offset + c.fed, n);
    c.fed += n;
    return;
  }
  uint8_t* rb = SoundMemBlockPointer(&c.read_buf);
  uint32_t at = 0;
  while (at < n) {
    if (c.read_pos >= c.read_buf_size || !rb) {
      const uint32_t want = std::min(c.read_buf_size, c.data_size - c.file_bytes_read);
      const int32_t got =
          rb && want ? ReadWaveFileAt(c.file, rb, int32_t(want), int64_t(c.file_data_pos) + c.file_bytes_read) : 0;
      if (got <= 0) {  // the file shrank: the rest is silence
        std::memset(dst + at, c.bits == 8 ? 128 : 0, n - at);
        break;
      }
      c.file_bytes_read += uint32_t(got);
      // A short buffer keeps its bytes at the end, so read_pos counts up to
      // the size as always.
      if (uint32_t(got) < c.read_buf_size) std::memmove(rb + c.read_buf_size - uint32_t(got), rb, uint32_t(got));
      c.read_pos = c.read_buf_size - uint32_t(got);
    }
    const uint32_t k = std::min(n - at, c.read_buf_size - c.read_pos);
    std::memcpy(dst + at, rb + c.read_pos, k);
    c.read_pos += k;
    at += k;
  }
  // Advances by n even when the file ended early, so ring_fill still reaches the end of the
  // source.
  c.fed += n;
}

void SoundDriver::produce(SoundChannel& c, uint8_t* dst, uint32_t m) {
  if (c.compression == 0) {
    take_source(c, dst, m);
    return;
  }
  // The codes are read into the tail of the space and decoded forwards in place. For m 4000 and
  // compression 3, 1000 codes go to dst + 3000.
  const uint32_t codes = m / uint32_t(c.compression + 1);
  take_source(c, dst + m - codes, codes);
  DecodeDpcm(dst, codes, c.compression, c.bits, c.channels, c.pred_l, c.pred_r);
}

// o + n may not pass the ring's size; refill_ring splits a wrapping fill in two.
void SoundDriver::ring_fill(SoundChannel& c, uint32_t o, uint32_t n) {
  if (n == 0) return;
  dv::PoolLock pl(dv::pool_mutex());
  uint8_t* ring = SoundMemBlockPointer(&c.ring);
  if (!ring) return;
  const uint8_t silence = c.bits == 8 ? 128 : 0;
  uint32_t at = o;
  uint32_t left = n;
  while (left > 0) {
    const uint64_t r = uint64_t(c.compression + 1) * (c.data_size - c.fed);
    if (r == 0) {
      std::memset(ring + at, silence, left);
      break;
    }
    const uint32_t m = uint32_t(std::min<uint64_t>(left, r));
    produce(c, ring + at, m);
    at += m;
    left -= m;
    if (left > 0) {
      if (c.loop) {
        // The source ran out in mid-fill: reading starts over, the read buffer counts as empty and
        // the predictors restart as at the sound's first byte.
        c.fed = 0;
        c.read_pos = c.read_buf_size;
        c.file_bytes_read = 0;
        c.pred_l = c.pred_r = c.bits == 16 ? 0 : 128;
      } else {
        std::memset(ring + at, silence, left);
        c.fed = c.data_size;
        break;
      }
    }
  }
  // Left unwrapped: a fill up to the end leaves the ring's size here, which refill_ring expects
  // for a full ring.
  c.ring_write = o + n;
}

void SoundDriver::refill_ring(SoundChannel& c, uint32_t now) {
  const uint32_t pos = SoundBufferReadOffset(c.buffer);
  uint32_t w = c.ring_write;
  const uint32_t size = c.ring_size;
  // Bytes the output has already taken, which can be overwritten. With size 1000, w 800 and pos
  // 300 that is 200 + 300 = 500, filled as 800 to 999 and then 0 to 299.
  uint32_t free;
  if (pos == 0 && w == size)
    free = size;
  else if (pos < w)
    free = size - w + pos;
  else
    free = pos - w;
  free &= ~(fill_unit(c) - 1);
  if (free != 0) {
    if (w + free >= size) {
      const uint32_t first = size - w;
      ring_fill(c, w, first);
      ring_fill(c, 0, free - first);
      // The second fill was empty and left ring_write at the ring's size, so it is wrapped here.
      if (free == first) c.ring_write = 0;
    } else {
      ring_fill(c, w, free);
    }
  }
  if (c.fed >= c.data_size && !c.loop && !c.end_set) {
    // Samples already queued still have to play: a 2000 ms decode ring and a 1000 ms output ring
    // put the end at now + 3000.
    c.end_time = now + ms_of(c, c.ring_size) + ms_of(c, c.out_ring_size);
    c.end_set = true;
  }
}

void SoundDriver::Update() {
  int32_t expected = 0;
  // A call that overlaps another, or comes from inside it on the same thread, returns at once; the
  // recursive lock_ alone would let the latter through.
  if (!update_busy_.compare_exchange_strong(expected, 1)) return;
  {
    Lock l(lock_);
    const uint32_t now = SoundDeviceTime();
    for (int i = 0; i < count_; ++i) {
      SoundChannel& c = ch(i);
      if (!c.playing) continue;
      // The channel is marked, not freed, so the indices stay fixed during these loops; purge
      // frees it later.
      auto finish = [&] {
        c.done = 1;
        c.playing = 0;
        if (c.buffer) StopSoundBuffer(c.buffer);
      };
      if (!c.buffer || !IsSoundBufferPlaying(c.buffer)) {
        finish();
      } else if (c.end_set && past(now, c.end_time)) {
        finish();
      } else if (c.fading) {
        const int64_t elapsed = int64_t(uint32_t(now - c.fade_start));
        if (elapsed > c.fade_ms) {
          c.fading = false;
          if (c.fade_stop) {
            finish();
          } else {
            c.volume = c.fade_target;
            send_volume(c);
          }
        } else {
          // A straight line between the two volumes: 100 to 0 over 1000 ms gives 250 x -100 / 1000
          // + 100 = 75 after 250 ms.
          c.volume = int32_t(elapsed * (c.fade_target - c.fade_start_volume) / std::max(c.fade_ms, 1)) +
                     c.fade_start_volume;
          send_volume(c);
        }
      }
    }
    // The outputs take from the decode rings first, so the loop after this one can refill the
    // space they have just freed.
    for (int i = 0; i < count_; ++i) {
      SoundChannel& c = ch(i);
      if (c.playing && c.output_is_ring && c.buffer) RefillSoundBuffer(c.buffer);
    }
    for (int i = 0; i < count_; ++i) {
      SoundChannel& c = ch(i);
      if (c.playing && SoundMemBlockInUse(&c.ring) && c.buffer) refill_ring(c, now);
    }
  }
  update_busy_ = 0;
}

// ---- slots 18-64 ----

void SoundDriver::StopAll() {
  Lock l(lock_);
  StopChannel(-1);
}

void SoundDriver::Stop(int32_t key, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i >= 0) StopChannel(i);
}

void SoundDriver::StopByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i >= 0) StopChannel(i);
}

namespace {
// For a ringed sound the flag is read by ring_fill when the source runs out in mid-fill.
void set_channel_loop(SoundChannel& c, int32_t loop) {
  c.loop = loop;
  // The output loops with the sound unless it is a ring (which always does).
  if (c.buffer && !SoundMemBlockInUse(&c.ring)) SetSoundBufferLoop(c.buffer, loop);
}
}  // namespace

void SoundDriver::SetLoop(int32_t key, int32_t loop, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i >= 0) set_channel_loop(ch(i), loop);
}

void SoundDriver::SetLoopByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t loop) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i >= 0) set_channel_loop(ch(i), loop);
}

void SoundDriver::PauseAll() { PauseChannel(-1); }

int32_t SoundDriver::Pause(int32_t key, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  return i < 0 ? 0 : PauseChannel(i);
}

int32_t SoundDriver::PauseByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  return i < 0 ? 0 : PauseChannel(i);
}

void SoundDriver::ResumeAll() { ResumeChannel(-1); }

int32_t SoundDriver::Resume(int32_t key, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  return i < 0 ? 0 : ResumeChannel(i);
}

int32_t SoundDriver::ResumeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  return i < 0 ? 0 : ResumeChannel(i);
}

namespace {
int32_t play_time(const SoundChannel& c) {
  const int32_t now = c.paused ? c.paused : SoundClock(nullptr);
  // The clamp keeps the time from 0 to 65534, so -1 stays free to mean no sound in GetTimeAll.
  return std::clamp(now - c.start_time, 0, 65534);
}
}  // namespace

int32_t SoundDriver::GetTimeAll(int32_t* time) {
  Lock l(lock_);
  if (count_ == 0) {
    *time = -1;
    return 0;
  }
  int32_t best = 0;
  for (int i = 0; i < count_; ++i) best = std::max(best, play_time(ch(i)));
  *time = best;
  return 1;
}

int32_t SoundDriver::GetTime(int32_t key, int32_t* time, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i < 0) return 0;
  *time = play_time(ch(i));
  return *time >= 0 ? 1 : 0;
}

int32_t SoundDriver::GetTimeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t* time) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i < 0) return 0;
  *time = play_time(ch(i));
  return *time >= 0 ? 1 : 0;
}

// Rate, bits and channels set here reach the device when start_channel next opens it; a device
// already open keeps its format.
int32_t SoundDriver::SetRate(int32_t rate) {
  Lock l(lock_);
  return rate_ = rate;
}
int32_t SoundDriver::GetRate() {
  Lock l(lock_);
  return rate_;
}
int32_t SoundDriver::SetBits(int32_t bits) {
  Lock l(lock_);
  return bits_ = bits;
}
int32_t SoundDriver::GetBits() {
  Lock l(lock_);
  return bits_;
}
int32_t SoundDriver::SetChannels(int32_t n) {
  Lock l(lock_);
  return channels_ = n;
}
int32_t SoundDriver::GetChannels() {
  Lock l(lock_);
  return channels_;
}
int32_t SoundDriver::GetOptionA() {
  Lock l(lock_);
  return option_a_;
}
void SoundDriver::SetOptionA(int32_t v) {
  Lock l(lock_);
  option_a_ = v;
}
int32_t SoundDriver::GetOptionB() {
  Lock l(lock_);
  return option_b_;
}
void SoundDriver::SetOptionB(int32_t v) {
  Lock l(lock_);
  // A nonzero option_b_lock holds option_b_ at its present value.
  if (option_b_lock == 0) option_b_ = v;
}
// Copied into channels as they start; those already playing keep theirs.
void SoundDriver::SetDefaultUserValue(int32_t v) {
  Lock l(lock_);
  default_user_ = v;
}

void SoundDriver::SetUserValue(int32_t key, int32_t value, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i >= 0) ch(i).user = value;
}

void SoundDriver::SetUserValueByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                         int32_t value) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i >= 0) ch(i).user = value;
}

int32_t SoundDriver::GetMasterVolume() {
  Lock l(lock_);
  return master_;
}

int32_t SoundDriver::GetVolume(int32_t key, int32_t* volume, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i < 0) return 0;
  *volume = ch(i).volume;
  return 1;
}

int32_t SoundDriver::GetVolumeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                         int32_t* volume) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i < 0) return 0;
  *volume = ch(i).volume;
  return 1;
}

void SoundDriver::SetMasterVolume(int32_t v) {
  Lock l(lock_);
  master_ = v > 126 ? 127 : std::max(v, 0);
  purge();
  for (int i = 0; i < count_; ++i) send_volume(ch(i));
}

void SoundDriver::SetVolume(int32_t key, int32_t v, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i < 0) return;
  // A fade in progress is not ended by this: the next Update of a playing channel writes the
  // fade's value over it.
  ch(i).volume = v > 126 ? 127 : std::max(v, 0);
  send_volume(ch(i));
}

void SoundDriver::SetVolumeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t v) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i < 0) return;
  ch(i).volume = v > 126 ? 127 : std::max(v, 0);
  send_volume(ch(i));
}

namespace {
// Fades from the present volume, so a fade begun during another carries on from where that one is.
// The time is a x b sixtieths of a second: 1 x 60 x 50 / 3 = 1000 ms; a product of 0 or less gives
// 0 ms.
void start_fade(SoundChannel& c, int32_t target, int32_t a, int32_t b, int32_t stop_after) {
  c.fade_target = std::clamp(target, 0, 127);
  c.fade_start_volume = c.volume;
  c.fade_start = SoundDeviceTime();
  c.fading = true;
  c.fade_ms = int32_t(std::clamp<int64_t>(int64_t(a) * b * 50 / 3, 0, INT32_MAX));
  c.fade_stop = stop_after;
}
}  // namespace

int32_t SoundDriver::FadeVolume(int32_t key, int32_t target, int32_t a, int32_t b, int32_t stop_after, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i < 0) return 0;
  start_fade(ch(i), target, a, b, stop_after);
  return 1;
}

int32_t SoundDriver::FadeVolumeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                          int32_t target, int32_t a, int32_t b, int32_t stop_after) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i < 0) return 0;
  start_fade(ch(i), target, a, b, stop_after);
  return 1;
}

void SoundDriver::SetPan(int32_t key, int32_t pan, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i < 0) {
    g_pending_pan_key = int32_t(uint16_t(key));
    g_pending_pan = pan;
    return;
  }
  SoundChannel& c = ch(i);
  c.pan = pan > 99 ? 100 : pan;
  // -1 stands for no pan of its own and is sent as the centre, 50.
  if (c.buffer) SetSoundBufferPan(c.buffer, c.pan == -1 ? 50 : c.pan, vol_divisor_);
}

// Does nothing when no such identity is playing; a pan is held for a later start only for keys.
void SoundDriver::SetPanByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t pan) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i < 0) return;
  SoundChannel& c = ch(i);
  c.pan = pan > 99 ? 100 : pan;
  if (c.buffer) SetSoundBufferPan(c.buffer, c.pan == -1 ? 50 : c.pan, vol_divisor_);
}

void SoundDriver::ResetPan(int32_t key, int32_t tag) {
  Lock l(lock_);
  const int i = find_key(key, tag);
  if (i < 0) return;
  ch(i).pan = -1;
  if (ch(i).buffer) SetSoundBufferPan(ch(i).buffer, 50, vol_divisor_);
}

void SoundDriver::ResetPanByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  Lock l(lock_);
  const int i = find_identity(number, b1, b2, b3, b4);
  if (i < 0) return;
  ch(i).pan = -1;
  if (ch(i).buffer) SetSoundBufferPan(ch(i).buffer, 50, vol_divisor_);
}

int32_t SoundDriver::CountUnloaded() {
  Lock l(lock_);
  int32_t n = 0;
  for (int i = 0; i < count_; ++i)
    if (!SoundMemBlockInUse(&ch(i).data)) ++n;
  return n;
}

void SoundDriver::Suspend() {
  {
    Lock l(lock_);
    if (!SoundDeviceOpen()) return;
    PauseChannel(-1);
  }
  // Removed after the lock is let go, as in Shutdown; the device stays open.
  if (timer_added_) {
    timer_added_ = false;
    RemoveTimerClient(&update_callback);
  }
}

void SoundDriver::ResumeOnActivate() {
  if (!fAppActive || !SoundDeviceOpen()) return;
  // The timer is back before the channels resume. ResumeChannel(-1) also resumes those that were
  // paused one by one.
  if (!timer_added_) timer_added_ = AddTimerClient(&update_callback, 100) != 0;
  ResumeChannel(-1);
}
