// The machine's audio device as the sound engine sees it: an output in one
// primary format, sound buffers in formats of their own (a whole sound, or a
// ring the engine keeps filling), one mixer shared by both backends, and a
// periodic timer on which the engine runs its update.
//
// Buffers play like the sound buffers of a hardware mixer: a play cursor
// that moves through the buffer (wrapping when the buffer loops), a write
// cursor just ahead of it (the bytes between them are already on their way
// to the output; never equal to the play cursor), volume and pan in
// hundredths of a decibel (0 full, -10000 silent; a negative pan lowers the
// right side, a positive one the left).
//
// Two devices: SDL's audio subsystem (a callback thread pulls the mix and a
// timer thread runs the periodic callback), and the headless one, which
// mixes on the backend's virtual clock from the run's tick 0 and fires due
// timers in order as the clock moves, without threads. DV_AUDIO=none leaves
// the machine without a device; DV_AUDIO=FILE.wav (headless) writes the
// run's whole mix to FILE.wav at exit.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

constexpr int kAudioMaxBuffers = 32;
constexpr int32_t kAudioVolumeMin = -10000;  // silence, hundredths of a decibel

// Gain (Q16, 65536 = unity) of an attenuation in hundredths of a decibel
// (0 .. -10000; -10000 is silence). Positive values count as 0.
int32_t audio_gain_q16(int32_t hundredths_db);

// One buffer's state (the device keeps kAudioMaxBuffers of them; the mixer
// works on them under the device lock).
struct AudioBuffer {
  bool used = false;
  bool playing = false;
  bool looping = false;
  int bits = 16, channels = 2, rate = 22050;
  uint32_t frame_bytes = 4;
  std::vector<uint8_t> data;
  uint64_t pos_q16 = 0;  // play position in frames, 16 fractional bits
  int32_t volume = 0, pan = 0;
  int32_t gain_l = 65536, gain_r = 65536;  // Q16, from volume and pan
  bool locked = false;
};

// Mixes every playing buffer into `frames` stereo 16-bit frames at
// out_rate: fixed-point resampling (linear between neighbouring frames),
// 8-bit and mono sources, integer gains, saturation. Buffers that do not
// loop stop at their end. Allocates nothing. acc must hold 2 x frames.
void mix_buffers(AudioBuffer* buffers, int count, int out_rate, int16_t* out, int frames, int32_t* acc);

class AudioDevice {
 public:
  virtual ~AudioDevice();
  virtual const char* name() const = 0;

  // ---- device ----
  // Opens the output in the primary format (the engine asks for 22050 Hz,
  // 16-bit, stereo). False when the machine has no usable device.
  bool open(int rate, int bits, int channels);
  void close();
  bool is_open();
  // The device's clock in milliseconds (wraps like a 32-bit tick count).
  virtual uint32_t now_ms() = 0;

  // ---- buffers (ids 1..kAudioMaxBuffers; 0 = failure) ----
  int create_buffer(uint32_t bytes, int bits, int rate, int channels);
  void destroy_buffer(int id);
  // Up to two regions of the buffer (the second when the range wraps round
  // its end); the output waits until unlock_buffer ends the write (every
  // successful lock needs its unlock). False for a bad id or range.
  bool lock_buffer(int id, uint32_t offset, uint32_t length, uint8_t** p1, uint32_t* n1, uint8_t** p2, uint32_t* n2);
  void unlock_buffer(int id);
  bool play_buffer(int id, bool loop);
  void stop_buffer(int id);
  bool buffer_playing(int id);
  bool set_buffer_position(int id, uint32_t byte_offset);
  // The play cursor and the write cursor, in bytes.
  bool buffer_cursors(int id, uint32_t* play, uint32_t* write);
  bool set_buffer_volume(int id, int32_t hundredths_db);
  bool set_buffer_pan(int id, int32_t hundredths_db);
  int32_t buffer_volume(int id);
  int32_t buffer_pan(int id);

  // ---- periodic timer ----
  // The timer's smallest and largest periods in milliseconds.
  void timer_caps(uint32_t* min_period, uint32_t* max_period) {
    *min_period = 1;
    *max_period = 1000000;
  }
  // Starts the one periodic timer (fn runs every period ms); 0 on failure.
  // Stopping waits for a callback in progress, so it must not be called
  // while holding a lock the callback takes.
  virtual int start_timer(uint32_t period_ms, void (*fn)()) = 0;
  virtual void stop_timer(int id) = 0;

  // Mixes frames of the output (the pull of the device); public for the
  // headless clock and the benchmarks.
  void mix(int16_t* out, int frames);
  int out_rate() const { return rate_; }

 protected:
  [[nodiscard]] virtual bool open_output() = 0;  // called with the lock held
  virtual void close_output() = 0;
  std::recursive_mutex mutex_;
  bool open_ = false;
  int rate_ = 22050, bits_ = 16, channels_ = 2;

 private:
  AudioBuffer* find(int id);
  std::array<AudioBuffer, kAudioMaxBuffers> buffers_;
  static constexpr int kMixChunk = 1024;
  std::array<int32_t, 2 * kMixChunk> acc_{};
};

// A device on the machine's clock whose periodic timer is a thread of its
// own: it sleeps to each due time and runs the callback holding no lock of
// ours. Stopping joins the thread.
class ThreadTimerDevice : public AudioDevice {
 public:
  ~ThreadTimerDevice() override;
  uint32_t now_ms() override;
  int start_timer(uint32_t period_ms, void (*fn)()) override;
  void stop_timer(int id) override;

 private:
  struct Timer;
  Timer* timer_ = nullptr;
  int timer_id_ = 0;
};

// A device that mixes nothing out (its output is pulled by whoever calls
// mix) with a real timer thread: tests of the threads.
std::unique_ptr<AudioDevice> make_silent_audio_device();

// The device the sound engine uses: null with DV_AUDIO=none; the headless
// one under the headless backend; SDL's otherwise (also without a window,
// when asked with use_machine_audio).
AudioDevice* audio_device();
// Takes SDL's audio device whatever the backend (a tool playing sounds on a
// machine without a display).
void use_machine_audio(bool on);
// Closes the device and forgets it (a backend change, tests).
void reset_audio_device();

// A WAVE writer for the headless mix: 16-bit stereo, header fixed at close.
class WaveFileSink {
 public:
  ~WaveFileSink() { close(); }
  // False, with error(), when the file cannot be made.
  bool open(const std::string& path, int rate);
  void write(const int16_t* frames, int count);
  // Finishes the file; false, with error(), when any part of it could not
  // be written (the file is then incomplete). True when none was open.
  bool close();
  bool is_open() const { return f_ != nullptr; }
  // What went wrong last, with the file's name.
  const std::string& error() const { return error_; }

 private:
  void fail(const char* what);
  std::FILE* f_ = nullptr;
  std::string path_;
  std::string error_;
  bool failed_ = false;
  uint32_t bytes_ = 0;
  int rate_ = 22050;
};

}  // namespace host
