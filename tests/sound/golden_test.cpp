// A few seconds of the demo's sounds through the engine on the headless
// device, against a WAVE file listened to when it was made. DV_UPDATE_GOLDENS=1
// writes it again.
#include <cstdlib>
#include <functional>

#include "platform/paths.h"
#include "sound_fixture.h"

namespace {

class Golden : public soundtest::SoundFixture {};

TEST_F(Golden, ScriptOfPlaysVolumesPansFadeAndStops) {
  dv::set_install_dir(testkit::demo_dir());
  ASSERT_EQ(OpenResFile("wave.res"), 0);
  ASSERT_EQ(CreateSoundEngine(), 1);
  SoundEngineApi* e = sound_engine();
  std::vector<int16_t> mix;
  audio().capture(&mix);
  struct Step {
    uint32_t at_ms;
    std::function<void()> act;
  };
  const std::vector<Step> script = {
      {0, [&] { e->Play(50010, 1, 70, 0, 0); }},    // the wind, looping, streamed
      {100, [&] { e->Play(8020, 0, 127, 0, 0); }},  // a bell from wave.res
      {700, [&] { e->SetPan(8030, 15, 0); }},       // the horn's pan before it starts
      {700, [&] { e->Play(8030, 0, 110, 0, 0); }},
      {1100, [&] { e->Play(125, 0, 127, 0, 0); }},  // a clash, 8-bit 11025 Hz
      {1300, [&] { e->SetVolume(50010, 40, 0); }},
      {1500, [&] { e->Play(30100, 0, 100, 0, 0); }},  // a horn from the language folder
      {1600, [&] { e->SetPan(30100, 85, 0); }},
      {2000, [&] { e->Play(126, 0, 127, 0, 0); }},
      {2300, [&] { e->FadeVolume(50010, 0, 6, 5, 1, 0); }},  // the wind dies in 500 ms
      {3000, [&] { e->Stop(30100, 0); }},
      {3300, [&] { e->StopAll(); }},
  };
  uint32_t now = 0;
  for (const Step& s : script) {
    if (s.at_ms > now) {
      hb().advance_ms(s.at_ms - now);
      now = s.at_ms;
    }
    s.act();
    e->Service();
  }
  hb().advance_ms(3500 - now);
  audio().capture(nullptr);
  const auto wav = MakeWaveFile(soundtest::pcm16(mix), 22050, 16, 2);
  const std::string golden = testkit::source_dir() + "/tests/sound/data/mix_golden.wav";
  if (const char* u = std::getenv("DV_UPDATE_GOLDENS"); u && *u == '1') {
    testkit::write_file(golden, wav);
    GTEST_SKIP() << "golden written: " << golden;
  }
  const auto want = testkit::read_file(golden);
  ASSERT_EQ(want.size(), wav.size());
  size_t differ = 0;
  for (size_t i = 0; i < want.size(); ++i) differ += want[i] != wav[i];
  EXPECT_EQ(differ, 0u);
}

}  // namespace
