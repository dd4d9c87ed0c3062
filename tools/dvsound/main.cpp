// dvsound: the sound engine from the command line.
//
//   dvsound info FILE               the format as the engine recognises it
//   dvsound decode FILE OUT.wav     the PCM the engine feeds, as a WAVE file
//   dvsound play FILE|N [--out OUT.wav]
//   dvsound levels FILE.wav...      how loud a recorded mix is, and where
//                                   it is silent
//
// play runs the sound through the whole engine: on the machine's audio
// device (no window needed), or with --out on the headless device, whose
// mix goes to OUT.wav. A number is looked up as the game does, in the
// installation in the current folder ("wave.res", then the wave folders).
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "host/audio.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/resfile.h"
#include "shell/app.h"
#include "sound/sound_driver.h"
#include "sound/sound_engine.h"
#include "sound/sound_file.h"
#include "sound/sound_host.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: dvsound info FILE\n"
               "       dvsound decode FILE OUT.wav\n"
               "       dvsound play FILE|N [--out OUT.wav]\n"
               "       dvsound levels FILE.wav...\n");
  return 2;
}

const char* compression_name(int c) { return c == 0 ? "none" : c == 1 ? "DPCM (1)" : "DPCM 4-bit (3)"; }

int info(const char* path) {
  DecodedSound s;
  if (!DecodeSoundPath(path, s)) {
    std::fprintf(stderr, "%s: %s\n", path, s.error.c_str());
    return 1;
  }
  const SoundChannel& c = s.info;
  std::printf("%s: %s, %d Hz, %d-bit, %s, compression %s\n", path, c.format == SOUND_FORMAT_NATIVE ? "native" : "WAVE",
              c.rate, c.bits, c.channels == 2 ? "stereo" : "mono", compression_name(c.compression));
  std::printf("data: %u bytes at %u; %u bytes of PCM; %lld ms\n", c.data_size, c.data_offset, c.total_bytes,
              static_cast<long long>(c.duration));
  return 0;
}

int decode(const char* path, const char* out) {
  DecodedSound s;
  if (!DecodeSoundPath(path, s)) {
    std::fprintf(stderr, "%s: %s\n", path, s.error.c_str());
    return 1;
  }
  const auto wav = MakeWaveFile(s.pcm, s.info.rate, s.info.bits, s.info.channels);
  FILE* f = std::fopen(out, "wb");
  if (!f || std::fwrite(wav.data(), 1, wav.size(), f) != wav.size()) {
    std::fprintf(stderr, "cannot write %s\n", out);
    if (f) std::fclose(f);
    return 1;
  }
  std::fclose(f);
  return 0;
}

bool is_number(const char* s) {
  if (!*s) return false;
  for (const char* p = s; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Why the sound engine refuses a sound its decoder reads: what the output
// cannot take.
std::string refusal(const DecodedSound& s) {
  if (s.pcm.empty()) return "it holds no samples";
  if (s.info.rate < 100 || s.info.rate > 192000)
    return "its rate of " + std::to_string(s.info.rate) + " Hz is outside the 100 to 192000 Hz the output takes";
  return "the sound engine has no room for it";
}

// Why sound n cannot be played: not found, its file damaged, or refused.
std::string sound_fault(int32_t n) {
  DecodedSound s;
  bool read = false;
  if (const int32_t h = LoadWaveResource(n)) {
    read = DecodeSoundMemory(static_cast<const uint8_t*>(MemDeref(h)), size_t(MemSize(h)), s);
  } else {
    const int32_t fd = OpenWaveFile(n);
    if (fd < 0) return "not found: not in wave.res, and no file " + WaveFileName(n, true);
    read = DecodeSoundFile(fd, s);
    CloseWaveFile(fd);
  }
  return read ? refusal(s) : s.error;
}

int play(const char* what, const char* out) {
  int32_t key;
  std::string temp;
  DecodedSound s;
  if (is_number(what)) {
    key = std::atoi(what);
    dv::set_install_dir(".");
  } else {
    // A file the engine cannot read is named with the reason, before any
    // installation is made for it.
    if (!DecodeSoundPath(what, s)) {
      std::fprintf(stderr, "%s: %s\n", what, s.error.c_str());
      return 1;
    }
    // A loose file plays as sound 1 of a scratch installation.
    char tmpl[] = "/tmp/dvsound.XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    temp = tmpl;
    std::error_code ec;
    std::filesystem::create_directories(temp + "/wave00", ec);
    std::filesystem::copy_file(what, temp + "/wave00/1.WAV", ec);
    if (ec) {
      std::fprintf(stderr, "cannot read %s\n", what);
      return 1;
    }
    dv::set_install_dir(temp);
    key = 1;
  }
  host::select_backend(true);
  if (out) {
    // An output file that cannot be made is told before anything plays.
    if (!host::headless()->audio()->record_to(out)) {
      std::fprintf(stderr, "%s\n", host::headless()->audio()->recording_error().c_str());
      if (!temp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
      }
      return 1;
    }
  } else {
    host::use_machine_audio(true);
  }
  MemInit(4098, 3072, 14000, 0);
  InitFileCache();
  if (temp.empty() && dv::game_file_exists("dvsetup.cfg")) read_setup_file();
  OpenResFile("wave.res");
  int rc = 0;
  if (!CreateSoundEngine()) {
    std::fprintf(stderr, "no sound engine\n");
    rc = 1;
  } else {
    SoundEngineApi* e = sound_engine();
    const int32_t result = e->Play(key, 0, 127, 0, 0);
    if (result == 0) {
      if (temp.empty())
        std::fprintf(stderr, "sound %d cannot be played: %s\n", key, sound_fault(key).c_str());
      else
        std::fprintf(stderr, "%s cannot be played: %s\n", what, refusal(s).c_str());
      rc = 1;
    } else {
      std::printf("sound %d: %d sixtieths of a second\n", key, result);
      // Until the driver lets the sound go (at most its length and a
      // few seconds more).
      const int64_t limit_ms = int64_t(result) * 50 / 3 + 5000;
      for (int64_t t = 0; e->Service() > 0 && t < limit_ms;) {
        if (out) {
          host::backend().idle();
          t += 55;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          t += 20;
        }
      }
    }
    DestroySoundEngine();
  }
  if (out) {
    // A little silence after the end, then the file.
    for (int i = 0; i < 4; ++i) host::backend().idle();
    if (!host::headless()->audio()->stop_recording()) {
      std::fprintf(stderr, "%s\n", host::headless()->audio()->recording_error().c_str());
      rc = 1;
    }
  }
  if (!temp.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
  }
  return rc;
}

// The loudness of a recorded mix (a 16-bit WAVE, as DV_AUDIO writes it),
// over windows of 50 ms: a window is active when its RMS is above -50 dBFS
// (something a player hears), silent below -60 dBFS. Prints the RMS over
// the active windows, the loudest sample, the samples at full scale (the
// mix clipped there) and every silence longer than 5 seconds.
int levels(const char* path) {
  DecodedSound s;
  if (!DecodeSoundPath(path, s) || s.info.bits != 16) {
    std::fprintf(stderr, "%s: %s\n", path, s.error.empty() ? "not a 16-bit WAVE file" : s.error.c_str());
    return 1;
  }
  const size_t channels = size_t(s.info.channels), count = s.pcm.size() / 2;
  const size_t window = size_t(s.info.rate) / 20 * channels;
  if (window == 0) {
    std::fprintf(stderr, "%s: a rate of %d Hz is too low to measure\n", path, int(s.info.rate));
    return 1;
  }
  auto sample = [&](size_t i) { return int16_t(uint16_t(s.pcm[2 * i] | s.pcm[2 * i + 1] << 8)); };
  auto db = [](double power) { return power > 0 ? 10 * std::log10(power / (32768.0 * 32768.0)) : -200.0; };
  double active_power = 0;
  size_t active = 0, clipped = 0, silent_run = 0;
  int peak = 0;
  std::string silences;
  const double seconds_per_window = double(window / channels) / s.info.rate;
  auto end_silence = [&](size_t at_window) {
    if (double(silent_run) * seconds_per_window > 5.0) {
      char line[96];
      std::snprintf(line, sizeof line, "  silence from %.1f s for %.1f s\n",
                    double(at_window - silent_run) * seconds_per_window, double(silent_run) * seconds_per_window);
      silences += line;
    }
    silent_run = 0;
  };
  size_t w = 0;
  for (size_t at = 0; at + window <= count; at += window, ++w) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) {
      const int v = sample(i);
      sum += double(v) * v;
      peak = std::max(peak, std::abs(v));
      clipped += v == 32767 || v == -32768;
    }
    const double power = sum / double(window);
    if (db(power) > -50) {
      active_power += sum;
      active += window;
    }
    if (db(power) < -60)
      ++silent_run;
    else
      end_silence(w);
  }
  end_silence(w);
  std::printf("%s: %.1f s, active %.1f s, RMS over the active parts %.1f dBFS, peak %.1f dBFS, %zu clipped samples\n",
              path, double(count / channels) / s.info.rate, double(active / channels) / s.info.rate,
              active ? db(active_power / double(active)) : -200.0, db(double(peak) * peak), clipped);
  std::fputs(silences.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string cmd = argv[1];
  if (cmd == "info" && argc == 3) return info(argv[2]);
  if (cmd == "decode" && argc == 4) return decode(argv[2], argv[3]);
  if (cmd == "levels") {
    int rc = 0;
    for (int i = 2; i < argc; ++i) rc |= levels(argv[i]);
    return rc;
  }
  if (cmd == "play") {
    const char* out = nullptr;
    if (argc == 5 && std::strcmp(argv[3], "--out") == 0)
      out = argv[4];
    else if (argc != 3)
      return usage();
    return play(argv[2], out);
  }
  return usage();
}
