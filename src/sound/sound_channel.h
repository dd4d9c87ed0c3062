// One playing sound of the driver: what it is, where its samples come from,
// how they are decoded and streamed, and its output buffer's state.
#pragma once
#include <cstdint>

#include "sound/sound_host.h"

class SoundBuffer;

enum : uint8_t { SOUND_FORMAT_WAVE = 12, SOUND_FORMAT_NATIVE = 13 };

struct SoundChannel {
  // Identity: by key (the game's sound number, number -1) or by identity.
  int32_t key = 0;
  int16_t number = -1;
  uint8_t ident[4] = {0, 0, 0, 0};
  int32_t tag = 0;
  // Format.
  uint8_t bits = 0;
  uint8_t channels = 0;
  int32_t rate = 0;
  int32_t compression = 0;  // 0 none, 1 or 3 DPCM
  uint8_t format = 0;       // SOUND_FORMAT_*
  uint32_t data_size = 0;   // bytes in the source, a multiple of 4
  uint32_t data_offset = 0;  // the data's start in its block or file (past the header)
  uint32_t total_bytes = 0;  // (compression + 1) x data size
  int64_t duration = 0;      // ms
  // Source: a block in memory, or an open file.
  SoundMemBlock data;
  int32_t file = -1;
  int32_t owns_file = 0;
  uint32_t file_data_pos = 0;    // the data's start in the file
  uint32_t file_bytes_read = 0;  // data bytes read from the file so far
  SoundMemBlock read_buf;
  uint32_t read_buf_size = 0;
  uint32_t read_pos = 0;
  // Decoding and the decode ring.
  int32_t pred_l = 0, pred_r = 0;
  SoundMemBlock ring;
  uint32_t ring_size = 0;
  uint32_t ring_write = 0;
  int32_t ring_primed = 0;
  uint32_t fed = 0;  // source bytes fed into the ring
  uint32_t out_ring_size = 0;
  int32_t output_is_ring = 0;
  SoundMemBlock* play_source = nullptr;  // &data or &ring
  uint32_t play_offset = 0;              // where the output reads from in the play source
  // Playback.
  SoundBuffer* buffer = nullptr;
  int32_t playing = 0;
  int32_t done = 0;
  int32_t paused = 0;  // 0, or the play-time clock when paused
  int32_t start_time = 0;
  uint32_t end_time = 0;  // device ms, valid when end_set
  bool end_set = false;
  int32_t loop = 0;
  int32_t volume = 127;
  int32_t pan = -1;
  int32_t user = 0;
  int32_t fade_target = 0, fade_start_volume = 0;
  uint32_t fade_start = 0;  // device ms, valid when fading
  bool fading = false;
  int32_t fade_ms = 0;
  int32_t fade_stop = 0;
  int32_t play_result = 0;
  int32_t started_paused = 0;
};
