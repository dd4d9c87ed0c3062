// The engine's output layer over the host's audio device: the device in the
// primary format, and one SoundBuffer per channel holding either a whole
// sound (static) or a shorter ring kept filled from a source in memory.
// Volumes and pans become hundredths of a decibel through two curves.
#pragma once
#include <cstdint>

#include "sound/sound_host.h"

namespace host {
class AudioDevice;
}

// Device.
int OpenSoundDevice(void* window);
int SetPrimaryFormat(int rate, int bits, int channels);
void CloseSoundDevice();
bool SoundDeviceOpen();
// The device's clock (ms); 0 without a device.
uint32_t SoundDeviceTime();
host::AudioDevice* sound_device();
// Uses this device instead of the machine's (tests, benchmarks); null goes
// back to the machine's.
void set_sound_device(host::AudioDevice* device);

// The values the curves send: percent 0..100 (0 sends -10000) and pans
// 0..100 (50 the centre), divided by volDirectSound (1..1000).
int32_t SoundVolumeValue(int32_t percent, int32_t vol_divisor);
int32_t SoundPanValue(int32_t pan, int32_t vol_divisor);

class SoundBuffer {
 public:
  ~SoundBuffer();
  uint32_t buffer_bytes = 0;
  uint32_t bytes_per_second = 0;
  uint32_t source_size = 0;
  uint32_t read_offset = 0;
  uint32_t remaining = 0;
  uint32_t written = 0;
  uint32_t ring_write = 0;
  int bits = 16, rate = 22050, channels = 2;
  int32_t loop = 0, playing = 0, paused = 0, primed = 0, created = 0, is_static = 0;
  uint8_t silence = 0;
  uint32_t start_time = 0, adjusted_start = 0, pause_time = 0, end_time = 0;
  bool end_set = false;
  // The source: a block and the offset of the samples in it.
  const SoundMemBlock* source = nullptr;
  uint32_t source_start = 0;
  int id = 0;  // the device's buffer
  host::AudioDevice* device = nullptr;
};

int OpenSoundBuffer(SoundBuffer* b, uint32_t length, const SoundMemBlock* source, uint32_t source_start,
                    uint32_t source_size, int bits, int rate, int channels);
int PlaySoundBuffer(SoundBuffer* b);
int IsSoundBufferPlaying(SoundBuffer* b);
uint32_t SoundBufferReadOffset(const SoundBuffer* b);
void StopSoundBuffer(SoundBuffer* b);
void PauseSoundBuffer(SoundBuffer* b);
void ResumeSoundBuffer(SoundBuffer* b);
void SetSoundBufferVolume(SoundBuffer* b, int32_t percent, int32_t vol_divisor);
void SetSoundBufferPan(SoundBuffer* b, int32_t pan, int32_t vol_divisor);
void SetSoundBufferLoop(SoundBuffer* b, int32_t flag);
void RefillSoundBuffer(SoundBuffer* b);
