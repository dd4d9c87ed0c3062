// The game's handle on the sound engine: 37 operations in table order, each
// forwarding its arguments unchanged to the current SoundDriver and
// returning its result. CreateSoundEngine and DestroySoundEngine make and
// unmake the pair; the front end keeps the handle.
//
// Beside it: sound_formats.h reads the native and WAVE files and decodes DPCM;
// sound_host.h is all the engine takes from the platform (the wave folders and
// "wave.res", the file cache, pool blocks); sound_timer.h runs the update on
// the audio device's timer; sound_buffer.h is the output layer over
// host::AudioDevice.
#pragma once
#include <cstdint>

class SoundDriver;

class SoundEngineApi {
 public:
  virtual ~SoundEngineApi() = default;
  virtual int32_t Service();                                                               // 0
  virtual int32_t IsInitialized();                                                         // 1
  virtual int32_t StreamLimit(int32_t n);                                                  // 2
  virtual int32_t PlayVariant(int32_t a, int32_t loop, int32_t volume, int32_t tag);       // 3
  virtual int32_t Play(int32_t key, int32_t loop, int32_t volume, int32_t tag, int32_t start_paused);  // 4
  virtual void StopAll();                                                                  // 5
  virtual void Stop(int32_t key, int32_t tag);                                             // 6
  virtual void SetLoop(int32_t key, int32_t loop, int32_t tag);                            // 7
  virtual void PauseAll();                                                                 // 8
  virtual int32_t Pause(int32_t key, int32_t tag);                                         // 9
  virtual void ResumeAll();                                                                // 10
  virtual int32_t Resume(int32_t key, int32_t tag);                                        // 11
  virtual int32_t GetTimeAll(int32_t* time);                                               // 12
  virtual int32_t GetTime(int32_t key, int32_t* time, int32_t tag);                        // 13
  virtual int32_t SetRate(int32_t rate);                                                   // 14
  virtual void Slot15() {}                                                                 // 15
  virtual int32_t GetRate();                                                               // 16
  virtual int32_t SetBits(int32_t bits);                                                   // 17
  virtual void Slot18() {}                                                                 // 18
  virtual int32_t GetBits();                                                               // 19
  virtual int32_t SetChannels(int32_t n);                                                  // 20
  virtual void Slot21() {}                                                                 // 21
  virtual int32_t GetChannels();                                                           // 22
  virtual int32_t GetOptionA();                                                            // 23
  virtual void SetOptionA(int32_t value);                                                  // 24
  virtual void SetDefaultUserValue(int32_t value);                                         // 25
  virtual void SetUserValue(int32_t key, int32_t value, int32_t tag);                      // 26
  virtual int32_t GetMasterVolume();                                                       // 27
  virtual int32_t GetVolume(int32_t key, int32_t* volume, int32_t tag);                    // 28
  virtual void SetMasterVolume(int32_t volume);                                            // 29
  virtual void SetVolume(int32_t key, int32_t volume, int32_t tag);                        // 30
  virtual int32_t FadeVolume(int32_t key, int32_t target, int32_t a, int32_t b, int32_t stop_after,
                             int32_t tag);                                                 // 31
  virtual int32_t Slot32() { return 0; }                                                   // 32
  virtual void SetPan(int32_t key, int32_t pan, int32_t tag);                              // 33
  virtual void ResetPan(int32_t key, int32_t tag);                                         // 34
  virtual int32_t GetOptionB();                                                            // 35
  virtual void SetOptionB(int32_t value);                                                  // 36
};

// Makes the engine and its driver (Open runs Init); 1, or 0 when nothing
// could be made. The output device opens with the first play.
int32_t CreateSoundEngine();
// Closes the driver (every sound stops, the update timer ends, the device
// closes) and forgets the engine.
void DestroySoundEngine();
// Operation 12, its answer dropped.
void PollSoundTime();

// The front end's handle (null while no engine exists) and the driver every
// operation forwards to.
SoundEngineApi* sound_engine();
SoundDriver* current_sound_driver();
// Makes a driver the current one without an engine (tests); returns the
// previous one.
SoundDriver* set_current_sound_driver(SoundDriver* driver);
