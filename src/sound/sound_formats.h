// Sound files: the engine's own format ("KRN", optionally DPCM-compressed)
// and RIFF/WAVE PCM, from a block in memory or an open file, and the DPCM
// decoder.
//
// Native file (little-endian): format byte (low 7 bits 13), header length
// minus 2, "KRN\0", rate (uint16), flags (bits 0-1 compression 0/1/3, bit 2
// 16-bit, bit 4 stereo), data size (uint32), the samples from the header
// length on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sound/sound_channel.h"

// The three delta tables.
extern const int8_t kDpcmSmallNibble[8];
extern const int16_t kDpcmWideNibble[8];
extern const int16_t kDpcmByte[128];

// Why a parse refused: the message reported for the sound.
struct SoundParseResult {
  bool ok = false;
  const char* refusal = nullptr;  // set when the data was recognised but cannot be played
};

// Fills the channel's format from its source: the block `data` when it is in
// use, else the open file from file_data_pos on. Sizes are cut to the bytes
// present.
[[nodiscard]] bool ParseNativeSound(SoundChannel& ch, SoundParseResult* why = nullptr);
[[nodiscard]] bool ParseWaveSound(SoundChannel& ch, SoundParseResult* why = nullptr);
// Both in order, then the checks every format shares (rate 1..176400, one
// or two channels, 8 or 16 bits, compression the decoder has); the reason
// in *message when refused.
bool RecogniseSound(SoundChannel& ch, const char** message);

// Decodes n code bytes lying at buffer + compression x n into PCM written
// from buffer on (in place). Predictors are updated.
void DecodeDpcm(uint8_t* buffer, uint32_t n, int compression, int bits, int channels, int32_t& pred_l,
                int32_t& pred_r);
// The final left (0) or right (1) predictor of this thread's last decode.
int32_t LastPredictor(int which);

// Duration in ms of (compression + 1) x size bytes (0 for a bad format).
int64_t SoundDurationMs(uint32_t size, int compression, int rate, int bits, int channels);
