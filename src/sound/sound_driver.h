// The sound engine proper: up to eight playing sounds in channels, each
// opened through the host adapter, recognised, played from memory or
// streamed through a decode ring, and given an output buffer; a periodic
// update keeps ends, fades and rings in step. Reached through
// SoundEngineApi (sound_engine.h).
//
// Every operation takes the driver lock (recursive); the play path starts a
// new channel outside it. The update runs on the timer thread and on the
// main thread (Service), under the lock, guarded by an atomic busy flag.
//
// SDL's callback thread takes only the device's lock; the timer is removed
// outside the driver lock and joined before DestroySoundEngine returns.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "sound/sound_channel.h"

constexpr int kSoundMaxChannels = 8;

class SoundDriver {
 public:
  SoundDriver();
  // The operations in table order (slot numbers in the comments).
  virtual ~SoundDriver();                                                               // 0
  virtual int32_t ResumeChannel(int32_t index);                                         // 1
  virtual int32_t PauseChannel(int32_t index);                                          // 2
  virtual void StopChannel(int32_t index);                                              // 3
  virtual void Shutdown();                                                              // 4
  virtual int32_t Init();                                                               // 5
  virtual void Slot6() {}                                                               // 6
  virtual void Slot7() {}                                                               // 7
  virtual void Slot8() {}                                                               // 8
  virtual int32_t Open();                                                               // 9
  virtual void Close();                                                                 // 10
  virtual int32_t IsInitialized();                                                      // 11
  virtual int32_t StreamLimit(int32_t n);                                               // 12
  virtual int32_t Service();                                                            // 13
  virtual int32_t PlayVariant(int32_t a, int32_t loop, int32_t volume, int32_t tag);    // 14
  virtual int32_t PlayVariant2(int32_t n, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t loop,
                               int32_t volume);                                         // 15
  virtual int32_t Play(int32_t key, int32_t loop, int32_t volume, int32_t tag, int32_t start_paused);  // 16
  virtual int32_t PlayByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t loop,
                                 int32_t volume, int32_t start_paused);                 // 17
  virtual void StopAll();                                                               // 18
  virtual void Stop(int32_t key, int32_t tag);                                          // 19
  virtual void StopByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);  // 20
  virtual void SetLoop(int32_t key, int32_t loop, int32_t tag);                         // 21
  virtual void SetLoopByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                 int32_t loop);                                         // 22
  virtual void PauseAll();                                                              // 23
  virtual int32_t Pause(int32_t key, int32_t tag);                                      // 24
  virtual int32_t PauseByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);  // 25
  virtual void ResumeAll();                                                             // 26
  virtual int32_t Resume(int32_t key, int32_t tag);                                     // 27
  virtual int32_t ResumeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);  // 28
  virtual int32_t GetTimeAll(int32_t* time);                                            // 29
  virtual int32_t GetTime(int32_t key, int32_t* time, int32_t tag);                     // 30
  virtual int32_t GetTimeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                    int32_t* time);                                     // 31
  virtual int32_t SetRate(int32_t rate);                                                // 32
  virtual void Slot33() {}                                                              // 33
  virtual int32_t GetRate();                                                            // 34
  virtual int32_t SetBits(int32_t bits);                                                // 35
  virtual void Slot36() {}                                                              // 36
  virtual int32_t GetBits();                                                            // 37
  virtual int32_t SetChannels(int32_t n);                                               // 38
  virtual void Slot39() {}                                                              // 39
  virtual int32_t GetChannels();                                                        // 40
  virtual int32_t GetOptionA();                                                         // 41
  virtual void SetOptionA(int32_t value);                                               // 42
  virtual int32_t GetOptionB();                                                         // 43
  virtual void SetOptionB(int32_t value);                                               // 44
  virtual void SetDefaultUserValue(int32_t value);                                      // 45
  virtual void SetUserValue(int32_t key, int32_t value, int32_t tag);                   // 46
  virtual void SetUserValueByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                      int32_t value);                                   // 47
  virtual int32_t GetMasterVolume();                                                    // 48
  virtual int32_t GetVolume(int32_t key, int32_t* volume, int32_t tag);                 // 49
  virtual int32_t GetVolumeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                      int32_t* volume);                                 // 50
  virtual void SetMasterVolume(int32_t volume);                                         // 51
  virtual void SetVolume(int32_t key, int32_t volume, int32_t tag);                     // 52
  virtual void SetVolumeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                   int32_t volume);                                     // 53
  virtual int32_t FadeVolume(int32_t key, int32_t target, int32_t a, int32_t b, int32_t stop_after,
                             int32_t tag);                                              // 54
  virtual int32_t FadeVolumeByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                       int32_t target, int32_t a, int32_t b, int32_t stop_after);  // 55
  virtual int32_t Slot56() { return 0; }                                                // 56
  virtual void SetPan(int32_t key, int32_t pan, int32_t tag);                           // 57
  virtual void SetPanByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                int32_t pan);                                           // 58
  virtual void ResetPan(int32_t key, int32_t tag);                                      // 59
  virtual void ResetPanByIdentity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);  // 60
  virtual int32_t CountUnloaded();                                                      // 61
  virtual void Slot62() {}                                                              // 62
  virtual void Suspend();                                                               // 63
  virtual void ResumeOnActivate();                                                      // 64

  // The periodic update (the timer client).
  void Update();

  // ---- state for the tests and tools ----
  int32_t channel_count() const { return count_; }
  const SoundChannel& channel(int index) const { return storage_[size_t(order_[size_t(index)])]; }
  int32_t vol_divisor() const { return vol_divisor_; }
  int32_t option_b_lock = 0;
  static int16_t pending_pan_key();
  static int32_t pending_pan();

 protected:
  // Recording drivers of the tests construct without touching the output.
  struct NoState {};
  explicit SoundDriver(NoState) {}

 private:
  SoundChannel& ch(int index) { return storage_[size_t(order_[size_t(index)])]; }
  void purge();
  int find_key(int32_t key, int32_t tag);
  // The channel of a sound named by identity (number and four bytes, key
  // 0), after a purge; -1 when none plays.
  int find_identity(int16_t number, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);
  void release(SoundChannel& c);
  // The play path of both kinds of name: key (number -1) or identity (key
  // 0); the source is looked up by the key, or by the identity's number.
  int32_t play_channel(int32_t key, int16_t number, const uint8_t ident[4], int32_t loop, int32_t volume, int32_t tag,
                       int32_t start_paused);
  bool start_channel(int index, int32_t key, int16_t number, const uint8_t ident[4], int32_t loop, int32_t tag);
  void apply_volume_pan(SoundChannel& c);
  void send_volume(SoundChannel& c);
  void start_output(SoundChannel& c);
  void ring_fill(SoundChannel& c, uint32_t o, uint32_t n);
  void produce(SoundChannel& c, uint8_t* dst, uint32_t n);
  void take_source(SoundChannel& c, uint8_t* dst, uint32_t n);
  void refill_ring(SoundChannel& c, uint32_t now);
  uint32_t ms_of(const SoundChannel& c, uint64_t bytes) const;
  uint32_t fill_unit(const SoundChannel& c) const;

  std::array<SoundChannel, kSoundMaxChannels + 1> storage_{};
  std::array<int, kSoundMaxChannels + 1> order_{};
  int32_t count_ = 0;
  int32_t rate_ = 22050, bits_ = 16, channels_ = 2;
  int32_t master_ = 127;
  int32_t vmd_sync_ = 0, vol_divisor_ = 1;
  int32_t option_a_ = 1, option_b_ = 0;
  int32_t default_user_ = 0;
  int32_t stream_limit_ = 0;
  int32_t initialised_ = 0;
  int32_t pause_flag_ = 0;
  uint32_t last_play_ = 0;
  std::atomic<int32_t> update_busy_{0};
  std::recursive_mutex lock_;
  int32_t own_files_[2] = {-1, -1};
  bool timer_added_ = false;
};

// The driver the timer's update runs (set by Init).
SoundDriver* current_update_driver();
