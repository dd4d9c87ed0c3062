// Whole sound files outside the driver: reading one into the PCM the driver
// would feed (tools, tests), and writing WAVE and native files with a DPCM
// encoder (the demo installation's sounds, tests).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound_channel.h"

struct DecodedSound {
  SoundChannel info;          // the format as recognised (compression as stored)
  std::vector<uint8_t> pcm;   // (compression + 1) x data size bytes of PCM
  std::string error;          // why the file cannot be played
};

// Reads the file through the file parsers, then its data, decoding DPCM.
[[nodiscard]] bool DecodeSoundFile(int fd, DecodedSound& out);
[[nodiscard]] bool DecodeSoundPath(const std::string& path, DecodedSound& out);
// The same through the memory parsers (needs the pool).
[[nodiscard]] bool DecodeSoundMemory(const uint8_t* data, size_t size, DecodedSound& out);

// A RIFF/WAVE PCM file. Extra chunks go between "fmt " and "data" (a
// "LIST" chunk of the given text when not empty); an odd data length gets
// its pad byte.
std::vector<uint8_t> MakeWaveFile(const std::vector<uint8_t>& pcm, int rate, int bits, int channels,
                                  const std::string& list_text = "");
// A native file of PCM samples, compressed with the given DPCM compression
// (0 none; 1 for 8-bit; 1 or 3 for 16-bit).
std::vector<uint8_t> MakeNativeFile(const std::vector<uint8_t>& pcm, int rate, int bits, int channels,
                                    int compression);
// DPCM codes for PCM: each code chosen as the delta that comes nearest the
// next sample without wrapping. Stereo 4-bit codes in left/right pairs.
std::vector<uint8_t> EncodeDpcm(const std::vector<uint8_t>& pcm, int bits, int channels, int compression);
