/*
 * Mixes up to kAudioMaxBuffers sound buffers into stereo 16-bit output, writes such output to a
 * WAVE file, runs a periodic timer thread and picks the device in use. An output pulls frames
 * through AudioDevice::mix, which hands them chunk by chunk to mix_buffers; that adds the playing
 * buffers into a 32-bit sum and clamps it at the end. The methods taking a buffer id work on the
 * same buffers, so one recursive mutex guards both sides. open must come before create_buffer, and
 * close clears the buffers, so ids do not outlive it.
 */
#include "host/audio.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/headless/headless.h"
#include "host/host.h"

namespace host {

namespace {

// 10^(-dB/20) in Q16 for whole decibels 0..100, and 10^(-h/2000) for the
// hundredths 0..99 between them.
constexpr int32_t kGainDb[101] = {
    65536, 58409, 52057, 46396, 41350, 36854, 32846, 29274, 26090, 23253, 20724, 18471, 16462, 14672, 13076,
    11654, 10387, 9257,  8250,  7353,  6554,  5841,  5206,  4640,  4135,  3685,  3285,  2927,  2609,  2325,
    2072,  1847,  1646,  1467,  1308,  1165,  1039,  926,   825,   735,   655,   584,   521,   464,   414,
    369,   328,   293,   261,   233,   207,   185,   165,   147,   131,   117,   104,   93,    83,    74,
    66,    58,    52,    46,    41,    37,    33,    29,    26,    23,    21,    18,    16,    15,    13,
    12,    10,    9,     8,     7,     7,     6,     5,     5,     4,     4,     3,     3,     3,     2,
    2,     2,     2,     1,     1,     1,     1,     1,     1,     1,     1};
constexpr int32_t kGainHundredths[100] = {
    65536, 65461, 65385, 65310, 65235, 65160, 65085, 65010, 64935, 64860, 64786, 64711, 64637, 64562, 64488,
    64414, 64340, 64266, 64192, 64118, 64044, 63971, 63897, 63823, 63750, 63677, 63603, 63530, 63457, 63384,
    63311, 63238, 63165, 63093, 63020, 62948, 62875, 62803, 62731, 62658, 62586, 62514, 62442, 62371, 62299,
    62227, 62156, 62084, 62013, 61941, 61870, 61799, 61728, 61657, 61586, 61515, 61444, 61373, 61303, 61232,
    61162, 61091, 61021, 60951, 60881, 60811, 60741, 60671, 60601, 60531, 60462, 60392, 60323, 60253, 60184,
    60115, 60045, 59976, 59907, 59838, 59770, 59701, 59632, 59563, 59495, 59426, 59358, 59290, 59222, 59153,
    59085, 59017, 58949, 58882, 58814, 58746, 58679, 58611, 58544, 58476};

// One frame of a source as two signed 16-bit values.
template <int Bits, int Channels>
inline void fetch(const uint8_t* d, uint32_t frame, int32_t& l, int32_t& r) {
  // Unsigned 8-bit samples are centred on 128 and scaled to the 16-bit range: 0 becomes -32768,
  // 255 becomes 32512. Mono feeds both sides.
  if constexpr (Bits == 8) {
    const uint8_t* p = d + frame * Channels;
    l = (int32_t(p[0]) - 128) << 8;
    r = Channels == 2 ? (int32_t(p[1]) - 128) << 8 : l;
  } else {
    // Samples are put together from little-endian bytes, so neither the host's byte order nor
    // alignment matters; bytes FF FF give -1.
    const uint8_t* p = d + frame * 2 * Channels;
    l = int16_t(uint16_t(p[0] | (p[1] << 8)));
    r = Channels == 2 ? int16_t(uint16_t(p[2] | (p[3] << 8))) : l;
  }
}

template <int Bits, int Channels>
void mix_one(AudioBuffer& b, int out_rate, int frames, int32_t* acc) {
  // A buffer shorter than one frame stops here, which keeps the modulo by end below from dividing
  // by zero.
  const uint32_t n = static_cast<uint32_t>(b.data.size() / b.frame_bytes);
  if (n == 0) {
    b.playing = false;
    return;
  }
  const uint8_t* d = b.data.data();
  const uint64_t end = uint64_t(n) << 16;
  // Source frames per output frame in Q16: 22050 Hz into 44100 Hz gives 32768, half a frame.
  const uint64_t step = (uint64_t(uint32_t(b.rate)) << 16) / uint32_t(out_rate);
  const int64_t gl = b.gain_l, gr = b.gain_r;
  uint64_t pos = b.pos_q16;
  for (int i = 0; i < frames; ++i) {
    if (pos >= end) {
      if (!b.looping) {
        b.playing = false;
        break;
      }
      // Modulo, not one subtraction, as a single step can pass the end of a very short loop more
      // than once.
      pos %= end;
    }
    const uint32_t idx = uint32_t(pos >> 16);
    const int32_t frac = int32_t(pos & 0xFFFF);
    // The last frame blends into frame 0 when looping, so the seam is smooth; otherwise it blends
    // with itself instead of reading past the data.
    const uint32_t nxt = idx + 1 < n ? idx + 1 : (b.looping ? 0 : idx);
    int32_t l0, r0, l1, r1;
    fetch<Bits, Channels>(d, idx, l0, r0);
    fetch<Bits, Channels>(d, nxt, l1, r1);
    // With l0 = 0, l1 = 1000 and frac = 32768 this gives 500. The product needs 64 bits, since a
    // difference can reach 65535.
    const int32_t l = l0 + int32_t((int64_t(l1 - l0) * frac) >> 16);
    const int32_t r = r0 + int32_t((int64_t(r1 - r0) * frac) >> 16);
    acc[2 * i] += int32_t((l * gl) >> 16);
    acc[2 * i + 1] += int32_t((r * gr) >> 16);
    pos += step;
  }
  // Settled now and not at the next mix, so buffer_playing and buffer_cursors see the end at once.
  // A finished buffer keeps its position at or past the end, which play_buffer takes as the sign
  // to rewind.
  if (pos >= end) {
    if (b.looping)
      pos %= end;
    else
      b.playing = false;
  }
  b.pos_q16 = pos;
}

// Must run after a change of volume or pan, as the mixer reads only the products. Volume -600 with
// pan 600 gives gain_l 32846 * 32846 >> 16 = 16462, while gain_r stays 32846.
void update_gains(AudioBuffer& b) {
  const int32_t g = audio_gain_q16(b.volume);
  const int32_t pl = b.pan > 0 ? audio_gain_q16(-b.pan) : 65536;
  const int32_t pr = b.pan < 0 ? audio_gain_q16(b.pan) : 65536;
  b.gain_l = int32_t((int64_t(g) * pl) >> 16);
  b.gain_r = int32_t((int64_t(g) * pr) >> 16);
}

}  // namespace

int32_t audio_gain_q16(int32_t h) {
  if (h >= 0) return 65536;
  // Catches everything from the minimum down, so a / 100 stays within 0..99 and silence is a true
  // 0, not the table's last 1.
  if (h <= kAudioVolumeMin) return 0;
  const int32_t a = -h;
  // -650 splits into 6 dB and 50 hundredths: 32846 * 61870 in Q16, rounded by the added half,
  // gives 31009.
  return int32_t((int64_t(kGainDb[a / 100]) * kGainHundredths[a % 100] + 32768) >> 16);
}

void mix_buffers(AudioBuffer* buffers, int count, int out_rate, int16_t* out, int frames, int32_t* acc) {
  std::fill(acc, acc + 2 * frames, 0);
  for (int k = 0; k < count; ++k) {
    AudioBuffer& b = buffers[k];
    if (!b.used || !b.playing || b.locked) continue;
    if (b.bits == 8)
      b.channels == 2 ? mix_one<8, 2>(b, out_rate, frames, acc) : mix_one<8, 1>(b, out_rate, frames, acc);
    else
      b.channels == 2 ? mix_one<16, 2>(b, out_rate, frames, acc) : mix_one<16, 1>(b, out_rate, frames, acc);
  }
  // Clamped only after the buffers are summed: 30000 + 10000 - 15000 comes out as 25000, where
  // clamping on the way would give 17767.
  for (int i = 0; i < 2 * frames; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

// Does not close the output: close_output is pure virtual here and the derived part is already
// gone, so a derived device calls close in its own destructor, as SilentAudio does.
AudioDevice::~AudioDevice() = default;

bool AudioDevice::open(int rate, int bits, int channels) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A second open keeps the first format and reports success, whatever it asks for.
  if (open_) return true;
  if (rate <= 0 || rate > 192000 || (bits != 8 && bits != 16) || channels < 1 || channels > 2) return false;
  // Set before open_output so that it can read the format; open_ follows only on success.
  rate_ = rate;
  bits_ = bits;
  channels_ = channels;
  if (!open_output()) return false;
  open_ = true;
  return true;
}

void AudioDevice::close() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!open_) return;
    open_ = false;
    for (auto& b : buffers_) b = AudioBuffer{};
  }
  // Outside the lock: closing waits for the output's thread, which takes it.
  close_output();
}

bool AudioDevice::is_open() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return open_;
}

// Call with the lock held; the pointer is good only while the slot stays in use. Ids are the slot
// index plus 1, which leaves 0 free to mean failure.
AudioBuffer* AudioDevice::find(int id) {
  if (id < 1 || id > kAudioMaxBuffers) return nullptr;
  AudioBuffer& b = buffers_[id - 1];
  return b.used ? &b : nullptr;
}

int AudioDevice::create_buffer(uint32_t bytes, int bits, int rate, int channels) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!open_ || (bits != 8 && bits != 16) || (channels != 1 && channels != 2) || rate < 100 || rate > 192000)
    return 0;
  const uint32_t fb = uint32_t(bits / 8 * channels);
  // Rounds down to whole frames: 1003 bytes of 16-bit stereo become 1000. The mixer and the
  // cursors count on this.
  bytes -= bytes % fb;
  if (bytes == 0 || bytes > (64u << 20)) return 0;
  for (int i = 0; i < kAudioMaxBuffers; ++i) {
    AudioBuffer& b = buffers_[i];
    if (b.used) continue;
    // Wipes what the slot's last user left. Slots are reused, so an id kept after destroy_buffer
    // may later name another sound.
    b = AudioBuffer{};
    b.used = true;
    b.bits = bits;
    b.channels = channels;
    b.rate = rate;
    b.frame_bytes = fb;
    // Silence is 128 in unsigned 8-bit data and 0 in 16-bit data.
    b.data.assign(bytes, bits == 8 ? 128 : 0);
    update_gains(b);
    return i + 1;
  }
  return 0;
}

void AudioDevice::destroy_buffer(int id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (AudioBuffer* b = find(id)) *b = AudioBuffer{};
}

bool AudioDevice::lock_buffer(int id, uint32_t offset, uint32_t length, uint8_t** p1, uint32_t* n1, uint8_t** p2,
                              uint32_t* n2) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  const uint32_t size = b ? uint32_t(b->data.size()) : 0;
  // On failure the outputs stay untouched and no lock is kept. With size 1000, offset 900 and
  // length 300, the first region is 100 bytes at 900 and the second 200 bytes at the start.
  if (!b || offset >= size || length > size || length == 0) return false;
  *p1 = b->data.data() + offset;
  *n1 = std::min(length, size - offset);
  *p2 = length > *n1 ? b->data.data() : nullptr;
  *n2 = length - *n1;
  // The device stays locked until unlock_buffer: the output does not read
  // the bytes while they are written.
  mutex_.lock();
  return true;
}

// Gives back the extra lock taken by lock_buffer, so it must run on the same thread, once for each
// successful lock and never after a failed one.
void AudioDevice::unlock_buffer(int id) { mutex_.unlock(); }

bool AudioDevice::play_buffer(int id, bool loop) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  if (!b) return false;
  b->looping = loop;
  // A stopped buffer goes on from where it was; only one that has run to its end starts over.
  if ((b->pos_q16 >> 16) >= b->data.size() / b->frame_bytes) b->pos_q16 = 0;
  b->playing = true;
  return true;
}

void AudioDevice::stop_buffer(int id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (AudioBuffer* b = find(id)) b->playing = false;
}

bool AudioDevice::buffer_playing(int id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  return b && b->playing;
}

bool AudioDevice::set_buffer_position(int id, uint32_t off) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  if (!b || off >= b->data.size()) return false;
  // Rounds down to a frame start and drops the fraction: byte 1003 with 4-byte frames is frame
  // 250.
  b->pos_q16 = uint64_t(off / b->frame_bytes) << 16;
  return true;
}

bool AudioDevice::buffer_cursors(int id, uint32_t* play, uint32_t* write) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  if (!b) return false;
  const uint32_t size = uint32_t(b->data.size());
  uint32_t p = uint32_t(b->pos_q16 >> 16) * b->frame_bytes;
  // A sound that has ended holds a position at or past its end; its last frame is reported, so the
  // cursor stays inside the data.
  if (p >= size) p = b->looping ? p % size : size - b->frame_bytes;
  // The bytes the output takes next (about 10 ms) are already spoken for.
  uint32_t lead = std::max<uint32_t>(1, uint32_t(b->rate) / 100) * b->frame_bytes;
  // Keeps the write cursor from lapping the play cursor in a short buffer. At 22050 Hz with 4-byte
  // frames the lead is 880 bytes; a 400-byte buffer cuts it to 396.
  lead = std::min(lead, size > b->frame_bytes ? size - b->frame_bytes : 0);
  if (lead == 0) lead = b->frame_bytes;
  *play = p;
  *write = (p + lead) % size;
  return true;
}

bool AudioDevice::set_buffer_volume(int id, int32_t v) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  if (!b) return false;
  // Clamped at 0, so a buffer can be lowered but not amplified; buffer_volume reads back the
  // clamped value.
  b->volume = std::clamp(v, kAudioVolumeMin, 0);
  update_gains(*b);
  return true;
}

bool AudioDevice::set_buffer_pan(int id, int32_t v) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  if (!b) return false;
  b->pan = std::clamp(v, -10000, 10000);
  update_gains(*b);
  return true;
}

int32_t AudioDevice::buffer_volume(int id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  return b ? b->volume : 0;
}

int32_t AudioDevice::buffer_pan(int id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  AudioBuffer* b = find(id);
  return b ? b->pan : 0;
}

void AudioDevice::mix(int16_t* out, int frames) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  while (frames > 0) {
    // Bounded by what acc_ holds, so no request needs an allocation: 2500 frames go as 1024, 1024
    // and 452.
    const int n = std::min(frames, kMixChunk);
    if (open_)
      mix_buffers(buffers_.data(), kAudioMaxBuffers, rate_, out, n, acc_.data());
    else
      std::fill(out, out + 2 * n, int16_t(0));
    out += 2 * n;
    frames -= n;
  }
}

// ---- the WAVE sink ----

namespace {
// Writes the low byte first on any host, as WAVE wants.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void wave_header(uint8_t* h, int rate, uint32_t bytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
  // samples.
  put32(h + 4, 36 + bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  // Format 1 is plain PCM; then come 2 channels, the bytes per second, 4 bytes per frame and 16
  // bits per sample.
  put16(h + 20, 1);
  put16(h + 22, 2);
  put32(h + 24, uint32_t(rate));
  put32(h + 28, uint32_t(rate) * 4);
  put16(h + 32, 4);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, bytes);
}
}  // namespace

// Reads errno, so call it straight after the call that failed.
void WaveFileSink::fail(const char* what) {
  if (failed_) return;  // the first fault is the one told
  failed_ = true;
  error_ = std::string(what) + " " + path_ + ": " + std::strerror(errno);
}

bool WaveFileSink::open(const std::string& path, int rate) {
  // Comes first because finishing an earlier file still needs its rate_, bytes_ and path_.
  close();
  path_ = path;
  error_.clear();
  failed_ = false;
  f_ = std::fopen(path.c_str(), "wb");
  if (!f_) {
    fail("cannot write");
    return false;
  }
  rate_ = rate;
  bytes_ = 0;
  uint8_t h[44];
  // Holds the place with a length of 0 until close knows the real one. If this write fails, open
  // still returns true and close reports it.
  wave_header(h, rate_, 0);
  if (std::fwrite(h, 1, sizeof h, f_) != sizeof h) fail("cannot write");
  return true;
}

void WaveFileSink::write(const int16_t* frames, int count) {
  if (!f_ || count <= 0) return;
  uint8_t buf[4096];
  size_t k = 0;
  for (int i = 0; i < 2 * count; ++i) {
    put16(buf + k, uint16_t(frames[i]));
    k += 2;
    // k grows by 2 and the buffer size is even, so it is hit exactly and never overrun; one fill
    // holds 1024 frames.
    if (k == sizeof buf) {
      if (std::fwrite(buf, 1, k, f_) != k) fail("cannot write");
      k = 0;
    }
  }
  // With nothing left over k is 0, and writing 0 bytes counts as success.
  if (std::fwrite(buf, 1, k, f_) != k) fail("cannot write");
  bytes_ += uint32_t(count) * 4;
}

bool WaveFileSink::close() {
  if (!f_) return true;
  uint8_t h[44];
  wave_header(h, rate_, bytes_);
  if (std::fseek(f_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, f_) != sizeof h) fail("cannot finish");
  // fclose flushes what stdio still holds, so a full disk may show only here.
  if (std::fclose(f_) != 0) fail("cannot finish");
  f_ = nullptr;
  return !failed_;
}

// ---- the timer thread ----

struct ThreadTimerDevice::Timer {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable cv;
  // Guarded by mutex while the thread runs.
  bool stop = false;
};

ThreadTimerDevice::~ThreadTimerDevice() {
  // The thread uses the Timer through a bare pointer, so it must be joined before the delete.
  stop_timer(timer_id_);
  delete timer_;
}

uint32_t ThreadTimerDevice::now_ms() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int ThreadTimerDevice::start_timer(uint32_t period_ms, void (*fn)()) {
  if (!fn || period_ms == 0) return 0;
  // There is one timer: the old thread is joined first, so two callbacks never overlap and stop
  // can be reset without the mutex.
  stop_timer(timer_id_);
  if (!timer_) timer_ = new Timer;
  Timer* t = timer_;
  t->stop = false;
  // A fresh id makes stop_timer ignore ids from earlier timers.
  ++timer_id_;
  t->thread = std::thread([t, period_ms, fn] {
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(period_ms);
    std::unique_lock<std::mutex> l(t->mutex);
    for (;;) {
      // True means stop was set, false that the due time came; the predicate absorbs spurious
      // wakeups.
      if (t->cv.wait_until(l, next, [t] { return t->stop; })) return;
      // Run unlocked so that stop_timer can set stop meanwhile; the next wait tests it before
      // sleeping.
      l.unlock();
      fn();
      l.lock();
      // Counted from the due time, not from the callback's end, so a 10 ms period with a 3 ms
      // callback stays at 10, 20, 30.
      next += std::chrono::milliseconds(period_ms);
      const auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;  // a late callback does not bunch the next ones
    }
  });
  return timer_id_;
}

void ThreadTimerDevice::stop_timer(int id) {
  // A second stop does nothing, as the thread is no longer joinable. Do not call this from the
  // callback: a thread cannot join itself.
  if (!timer_ || id != timer_id_ || !timer_->thread.joinable()) return;
  {
    // Setting the flag under the mutex keeps the thread from missing the wakeup between its test
    // and its sleep.
    std::lock_guard<std::mutex> l(timer_->mutex);
    timer_->stop = true;
  }
  timer_->cv.notify_all();
  timer_->thread.join();
}

namespace {
class SilentAudio final : public ThreadTimerDevice {
 public:
  ~SilentAudio() override { close(); }
  const char* name() const override { return "silent"; }

 protected:
  bool open_output() override { return true; }
  void close_output() override {}
};
}  // namespace

std::unique_ptr<AudioDevice> make_silent_audio_device() { return std::make_unique<SilentAudio>(); }

// ---- the device in use ----

std::unique_ptr<AudioDevice> make_sdl_audio_device();

namespace {
std::unique_ptr<AudioDevice> g_machine;
bool g_force_machine = false;

bool audio_disabled() {
  // Looked up at each call, so a change of the variable counts from the next audio_device call.
  const char* s = std::getenv("DV_AUDIO");
  return s && std::strcmp(s, "none") == 0;
}
}  // namespace

AudioDevice* audio_device() {
  if (audio_disabled()) return nullptr;
  if (!g_force_machine && is_headless()) {
    // When headless() gives null, control falls through to the machine's device.
    if (HeadlessBackend* h = headless()) return h->audio();
  }
  // Made on first use and kept; opening it is left to the caller.
  if (!g_machine) g_machine = make_sdl_audio_device();
  return g_machine.get();
}

void use_machine_audio(bool on) { g_force_machine = on; }

void reset_audio_device() {
  // Pointers handed out by audio_device for this device dangle after this. The headless device and
  // the use_machine_audio setting are left alone.
  if (g_machine) g_machine->close();
  g_machine.reset();
}

}  // namespace host
