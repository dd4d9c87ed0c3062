// What the sound engine takes from the rest of the program: where a sound
// number's data lies (a resource of "wave.res" or a loose file in the folder
// the number's range chooses), its file operations, memory blocks of the
// pool, configuration, its clock and its error report.
#pragma once
#include <cstdint>
#include <string>

// A block of the memory pool the engine holds: a MemHandle, a ResHandle
// (bit 0x4000) or 0 when empty; blocks the engine allocates stay locked.
struct SoundMemBlock {
  int32_t handle = 0;
  int32_t size = 0;
};

// The game name of a sound number's file in its wave folder ("wave00\12.WAV",
// the language folder's "wave30\..." and "wave384\..."); for_file applies
// the rule that 499 is the scene music copy "499.wav".
std::string WaveFileName(int32_t n, bool for_file);

// Sound lookup.
int32_t LoadWaveResource(int32_t n);  // a locked ResHandle, or 0
int32_t OpenWaveFile(int32_t n);      // a descriptor, or -1

// File callbacks (descriptors of OpenWaveFile). ReadWaveFileAt reads at an
// absolute offset without moving the file position (streaming from the
// update's thread).
void CloseWaveFile(int32_t handle);
int64_t SeekWaveFile(int32_t handle, int64_t offset, int origin);
int32_t ReadWaveFile(int32_t handle, void* buffer, int32_t count);
int32_t ReadWaveFileAt(int32_t handle, void* buffer, int32_t count, int64_t offset);

// Memory callbacks.
void InitSoundMemBlock(SoundMemBlock* b);
void AllocSoundMemBlock(SoundMemBlock* b, int32_t size);
void ResizeSoundMemBlock(SoundMemBlock* b, int32_t size);
void FreeSoundMemBlock(SoundMemBlock* b);
int32_t AssignSoundMemBlock(SoundMemBlock* b, int32_t handle);
// Reads count bytes of the file (at its position) into the block at offset;
// the bytes read, or -1 when the range lies outside the block.
int32_t ReadIntoSoundMemBlock(SoundMemBlock* b, int32_t file, int32_t offset, int32_t count);
uint8_t* SoundMemBlockPointer(const SoundMemBlock* b);
int32_t SoundMemBlockSize(const SoundMemBlock* b);
int32_t SoundMemBlockInUse(const SoundMemBlock* b);
void LockSoundMemBlock(SoundMemBlock* b, int flag);

// Configuration: no store, the default holds.
int32_t GetSoundConfig(void* context, const char* key, int32_t unused, int32_t dflt);
// The play-time clock: a constant, so every play time reads 0.
int32_t SoundClock(void* context);
// A sound that cannot be played: the message on standard error, once per
// sound number; the game goes on without the sound.
void SoundFormatError(int32_t key, const char* message);
// Forgets which numbers were reported (tests).
void ResetSoundFormatErrors();
