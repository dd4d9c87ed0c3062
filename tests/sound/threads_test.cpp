// The engine with a real timer thread and a thread pulling the mix, against
// plays, volumes, pans, fades and stops from the main thread (run under
// ThreadSanitizer by test.sh).
#include <atomic>
#include <chrono>
#include <thread>

#include "host/audio.h"
#include "sound/sound_driver.h"
#include "sound/sound_timer.h"
#include "sound_fixture.h"

namespace {

class SoundThreads : public soundtest::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    device = host::make_silent_audio_device();
    set_sound_device(device.get());
    set_timer_device(device.get());
  }
  void TearDown() override {
    DestroySoundEngine();  // ends the timer thread
    set_timer_device(nullptr);
    set_sound_device(nullptr);
    device.reset();
    SoundFixture::TearDown();
  }
  std::unique_ptr<host::AudioDevice> device;
};

TEST_F(SoundThreads, TimerAndMixThreadsAgainstMainThreadOperations) {
  // Short sounds, a long looping one streamed from its file, a compressed one.
  std::vector<uint8_t> tone;
  for (int i = 0; i < 22050; ++i) tone.push_back(uint8_t(128 + (i % 50) - 25));
  put("wave00/1.WAV", MakeWaveFile(tone, 22050, 8, 1));
  put("wave00/2.WAV", MakeNativeFile(soundtest::pcm16(soundtest::ramp16(30000)), 22050, 16, 1, 1));
  put("waveloop/50001.WAV",
      MakeWaveFile(std::vector<uint8_t>(22050 * 4 * 6, 0x11), 22050, 16, 2));  // six seconds: streams
  ASSERT_EQ(CreateSoundEngine(), 1);
  SoundEngineApi* e = sound_engine();
  std::atomic<bool> stop{false};
  std::atomic<long> mixed{0};
  std::thread mixer([&] {
    int16_t buf[2 * 256];
    while (!stop) {
      device->mix(buf, 256);
      mixed += 256;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ASSERT_GT(e->Play(50001, 1, 100, 3, 0), 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
  int round = 0;
  while (std::chrono::steady_clock::now() < until) {
    e->Play(1, 0, 90, 0, 0);
    e->Play(2, round % 2, 127, 0, 0);
    e->SetVolume(1, round % 127, 0);
    e->SetPan(2, round % 100, 0);
    e->SetMasterVolume(100 + round % 27);
    if (round % 3 == 0) e->FadeVolume(50001, 20, 1, 2, 0, 0);
    if (round % 4 == 0) e->Stop(1, 0);
    if (round % 7 == 0) e->StopAll(), e->Play(50001, 1, 100, 3, 0);
    e->Service();
    int32_t t;
    e->GetTimeAll(&t);
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    ++round;
  }
  EXPECT_TRUE(timer_service_state().running);
  // The mixer has pulled at least once (a loaded machine may not have run
  // it yet) before it stops.
  while (mixed.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  stop = true;
  mixer.join();
  EXPECT_GT(mixed.load(), 0);
  DestroySoundEngine();
  EXPECT_FALSE(timer_service_state().running);
}

}  // namespace
