// A scratch installation with the pool, the file cache and the headless
// audio device, for the sound engine's tests.
#pragma once
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "sound/sound_buffer.h"
#include "sound/sound_engine.h"
#include "sound/sound_file.h"
#include "sound/sound_host.h"
#include "testkit/testkit.h"

namespace soundtest {

class SoundFixture : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    MemInit(4098, 3072, 14000, 0);
    InitFileCache();
    ResetSoundFormatErrors();
  }
  void TearDown() override {
    DestroySoundEngine();
    set_sound_device(nullptr);
    CloseCachedFiles();
    MemShutdown();
    TempInstall::TearDown();
  }
  // Writes a file of the installation (name with '/').
  void put(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) testkit::run("mkdir -p '" + dir_ + "/" + name.substr(0, slash) + "'");
    testkit::write_file(path(name), bytes);
  }
  host::HeadlessAudio& audio() { return *hb().audio(); }
};

// 16-bit samples as bytes.
inline std::vector<uint8_t> pcm16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> v;
  for (int16_t x : s) {
    v.push_back(uint8_t(uint16_t(x)));
    v.push_back(uint8_t(uint16_t(x) >> 8));
  }
  return v;
}

// A deterministic ramp of n 16-bit samples (distinct values, easy to find).
inline std::vector<int16_t> ramp16(size_t n, int step = 7) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = int16_t(int((i * size_t(step)) % 60000) - 30000);
  return v;
}

}  // namespace soundtest
