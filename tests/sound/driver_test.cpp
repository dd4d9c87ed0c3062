// The driver through the engine on the headless device: channels, the play
// path, volumes, pans, fades, streaming and ends, all on the stepped clock.
#include <cstring>

#include "platform/bytes.h"
#include "platform/paths.h"
#include "platform/reswriter.h"
#include "sound/sound_driver.h"
#include "sound/sound_formats.h"
#include "sound_fixture.h"

namespace {

using soundtest::pcm16;
using soundtest::ramp16;

class Driver : public soundtest::SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    ASSERT_EQ(CreateSoundEngine(), 1);
    e = sound_engine();
    d = current_sound_driver();
  }
  // n ms of the stepped clock (the timer's updates run on the way).
  void run_ms(uint32_t ms) { hb().advance_ms(ms); }
  // A plain 16-bit mono sound of n samples at rate as sound number key.
  std::vector<int16_t> put_ramp(int key, size_t n, int rate = 22050) {
    auto s = ramp16(n);
    put("wave00/" + std::to_string(key) + ".WAV", MakeNativeFile(pcm16(s), rate, 16, 1, 0));
    return s;
  }
  SoundEngineApi* e = nullptr;
  SoundDriver* d = nullptr;
};

TEST_F(Driver, OneSoundAtFullVolumeComesOutAsItsSamplesOnBothSides) {
  const auto s = put_ramp(5, 6000);
  std::vector<int16_t> mix;
  audio().capture(&mix);
  ASSERT_GT(e->Play(5, 0, 127, 0, 0), 0);
  run_ms(600);
  audio().capture(nullptr);
  ASSERT_GE(mix.size(), 2 * s.size() + 200);
  for (size_t i = 0; i < s.size(); ++i) {
    ASSERT_EQ(mix[2 * i], s[i]) << i;
    ASSERT_EQ(mix[2 * i + 1], s[i]) << i;
  }
  for (size_t i = s.size(); i < s.size() + 100; ++i) ASSERT_EQ(mix[2 * i], 0) << i;
}

TEST_F(Driver, PlayResultIsTheLengthInSixtiethsPlusOne) {
  put_ramp(6, 22050);  // one second
  EXPECT_EQ(e->Play(6, 0, 127, 0, 0), 1000 * 3 / 50 + 1);
  int32_t t = -5;
  EXPECT_EQ(e->GetTimeAll(&t), 1);
  EXPECT_EQ(t, 0);  // the play-time clock stands still
  EXPECT_EQ(e->Play(999, 0, 127, 0, 0), 0);  // no such sound
}

TEST_F(Driver, NinthPlayIsRefusedUntilOneEnds) {
  put_ramp(10, 2205);  // 100 ms
  for (int k = 11; k <= 17; ++k) put_ramp(k, 22050 * 3);
  EXPECT_GT(e->Play(10, 0, 127, 0, 0), 0);
  for (int k = 11; k <= 17; ++k) EXPECT_GT(e->Play(k, 0, 127, 0, 0), 0) << k;
  EXPECT_EQ(d->channel_count(), 8);
  EXPECT_EQ(e->Play(11, 0, 127, 0, 0), 0);
  run_ms(300);  // sound 10 ends
  EXPECT_EQ(e->Service(), 7);
  EXPECT_GT(e->Play(11, 0, 127, 0, 0), 0);
  EXPECT_EQ(d->channel_count(), 8);
}

TEST_F(Driver, PlayOfAPausedSoundResumesItWithItsFirstResult) {
  put_ramp(20, 22050 * 2);
  const int32_t first = e->Play(20, 0, 127, 0, 0);
  EXPECT_EQ(e->Pause(20, 0), 1);
  EXPECT_EQ(e->Play(20, 0, 127, 0, 0), first);
  EXPECT_EQ(d->channel_count(), 1);
  EXPECT_EQ(d->channel(0).paused, 0);
  // Not paused: a second copy starts.
  EXPECT_EQ(e->Play(20, 0, 127, 0, 0), first);
  EXPECT_EQ(d->channel_count(), 2);
}

TEST_F(Driver, ASoundStartedPausedWaitsForResume) {
  const auto s = put_ramp(21, 4000);
  std::vector<int16_t> mix;
  audio().capture(&mix);
  EXPECT_GT(e->Play(21, 0, 127, 0, 1), 0);
  run_ms(200);
  for (int16_t v : mix) ASSERT_EQ(v, 0);
  mix.clear();
  EXPECT_EQ(e->Resume(21, 0), 1);
  run_ms(300);
  audio().capture(nullptr);
  ASSERT_GE(mix.size(), 2 * s.size());
  EXPECT_EQ(mix[0], s[0]);
  EXPECT_EQ(mix[2 * 3999], s[3999]);
}

TEST_F(Driver, ATagStopsAnotherKeysSoundCarryingIt) {
  put_ramp(30, 44100);
  put_ramp(31, 44100);
  e->Play(30, 0, 127, 5, 0);
  e->Play(31, 0, 127, 9, 0);
  EXPECT_EQ(d->channel_count(), 2);
  e->Play(31, 0, 127, 5, 0);  // tag 5 belongs to sound 30: it stops
  ASSERT_EQ(d->channel_count(), 2);
  EXPECT_EQ(d->channel(0).key, 31);
  EXPECT_EQ(d->channel(1).key, 31);
  EXPECT_EQ(d->channel(1).tag, 5);
}

TEST_F(Driver, PendingPanGoesToTheNextStartOfThatSoundOnly) {
  put_ramp(40, 44100);
  put_ramp(41, 44100);
  e->SetPan(40, 20, 0);
  e->Play(40, 0, 127, 0, 0);
  EXPECT_EQ(d->channel(0).pan, 20);
  e->SetPan(41, 70, 0);
  e->Play(40, 0, 127, 0, 0);  // another start between: the pan is dropped
  e->Play(41, 0, 127, 0, 0);
  EXPECT_EQ(d->channel(2).pan, -1);
  EXPECT_EQ(SoundDriver::pending_pan(), -1);
}

TEST_F(Driver, VolumesAndPansReachTheDeviceInHundredthsOfADecibel) {
  put_ramp(50, 44100);
  e->Play(50, 0, 127, 0, 0);
  const int id = d->channel(0).buffer->id;
  EXPECT_EQ(audio().buffer_volume(id), 0);
  EXPECT_EQ(audio().buffer_pan(id), 0);
  e->SetVolume(50, 64, 0);  // 127 x 64 x 100 / 16129 = 50 %
  EXPECT_EQ(audio().buffer_volume(id), -1386);
  e->SetMasterVolume(127 / 2 + 1);  // 64 x 64 x 100 / 16129 = 25 %
  EXPECT_EQ(audio().buffer_volume(id), -2772);
  e->SetPan(50, 25, 0);
  EXPECT_EQ(audio().buffer_pan(id), -1386);
  e->SetPan(50, 150, 0);
  EXPECT_EQ(d->channel(0).pan, 100);
  EXPECT_EQ(audio().buffer_pan(id), 10000);
  e->ResetPan(50, 0);
  EXPECT_EQ(d->channel(0).pan, -1);
  EXPECT_EQ(audio().buffer_pan(id), 0);
}

TEST_F(Driver, FadesEndAtTheTargetOrStopTheSound) {
  put_ramp(60, 22050 * 5);
  put_ramp(61, 22050 * 5);
  e->Play(60, 0, 127, 0, 0);
  e->Play(61, 0, 127, 0, 0);
  EXPECT_EQ(e->FadeVolume(60, 27, 6, 10, 1, 0), 1);  // 1000 ms, then stop
  EXPECT_EQ(e->FadeVolume(61, 27, 6, 10, 0, 0), 1);  // 1000 ms, then stay
  EXPECT_EQ(e->FadeVolume(62, 27, 6, 10, 0, 0), 0);
  run_ms(500);
  int32_t v = 0;
  ASSERT_EQ(e->GetVolume(61, &v, 0), 1);
  EXPECT_GT(v, 27);
  EXPECT_LT(v, 127);
  run_ms(700);
  EXPECT_EQ(e->Service(), 1);
  ASSERT_EQ(e->GetVolume(61, &v, 0), 1);
  EXPECT_EQ(v, 27);
  EXPECT_EQ(e->GetVolume(60, &v, 0), 0);
}

TEST_F(Driver, StoppingTheMiddleChannelMovesTheLaterOnesDown) {
  for (int k = 70; k < 73; ++k) put_ramp(k, 44100);
  for (int k = 70; k < 73; ++k) e->Play(k, 0, 127, 0, 0);
  d->StopChannel(1);
  ASSERT_EQ(d->channel_count(), 2);
  EXPECT_EQ(d->channel(0).key, 70);
  EXPECT_EQ(d->channel(1).key, 72);
  EXPECT_TRUE(d->channel(1).buffer != nullptr);
}

// 16-bit mono at 11025 Hz: output ring 22048 bytes, decode ring 44100, read
// buffer 65532.
TEST_F(Driver, StreamingSizesFollowTheSoundsLength) {
  struct Case {
    uint32_t bytes;
    bool ring, output_ring, from_file;
    uint32_t out_ring;
  };
  const Case cases[] = {{200000, true, true, true, 33072}, {30000, false, true, false, 22048},
                        {20000, false, false, false, 22048}};
  int key = 80;
  for (const Case& c : cases) {
    std::vector<uint8_t> pcm(c.bytes, 0x10);
    put("wave00/" + std::to_string(key) + ".WAV", MakeWaveFile(pcm, 11025, 16, 1));
    ASSERT_GT(e->Play(key, 0, 127, 0, 0), 0) << c.bytes;
    const SoundChannel& ch = d->channel(d->channel_count() - 1);
    EXPECT_EQ(ch.ring_size, 44100u);
    EXPECT_EQ(ch.read_buf_size, 65532u);
    EXPECT_EQ(ch.out_ring_size, c.out_ring) << c.bytes;
    EXPECT_EQ(SoundMemBlockInUse(&ch.ring) != 0, c.ring) << c.bytes;
    EXPECT_EQ(ch.output_is_ring != 0, c.output_ring) << c.bytes;
    EXPECT_EQ(ch.file >= 0, c.from_file) << c.bytes;
    EXPECT_EQ(ch.buffer->buffer_bytes, c.output_ring ? c.out_ring : c.bytes) << c.bytes;
    ++key;
  }
  EXPECT_EQ(d->CountUnloaded(), 1);  // the stream has no data block
}

// A looping compressed sound streamed from its file: what comes out is its
// decoded samples over and over, the predictors starting afresh at each wrap.
TEST_F(Driver, LoopingCompressedStreamRepeatsItsDecodedSamples) {
  std::vector<int16_t> s;
  for (int i = 0; i < 100000; ++i) s.push_back(int16_t(((i * 53) % 4000 - 2000) * 6));
  const auto file = MakeNativeFile(pcm16(s), 22050, 16, 1, 1);
  put("waveloop/50100.WAV", file);
  DecodedSound dec;
  ASSERT_TRUE(DecodeSoundPath(path("waveloop/50100.WAV"), dec));
  const size_t n = dec.pcm.size() / 2;
  std::vector<int16_t> mix;
  audio().capture(&mix);
  ASSERT_GT(e->Play(50100, 1, 127, 0, 0), 0);
  ASSERT_TRUE(SoundMemBlockInUse(&d->channel(0).ring));
  ASSERT_GE(d->channel(0).file, 0);
  run_ms(11000);  // about two and a half times round
  audio().capture(nullptr);
  ASSERT_GT(mix.size() / 2, 2 * n + 1000);
  for (size_t i = 0; i < mix.size() / 2; ++i) {
    const int16_t want = int16_t(dec.pcm[2 * (i % n)] | dec.pcm[2 * (i % n) + 1] << 8);
    ASSERT_EQ(mix[2 * i], want) << "frame " << i;
  }
}

// A stream that does not loop ends about 3.5 s (2000 ms of decode ring and
// 1500 ms of output ring) after its last bytes went into the ring.
TEST_F(Driver, StreamEndsAfterItsRingsRunDry) {
  std::vector<uint8_t> pcm(22050 * 2 * 2 * 5, 0x22);  // five seconds, 16-bit stereo
  put("waveloop/50200.WAV", MakeWaveFile(pcm, 22050, 16, 2));
  ASSERT_GT(e->Play(50200, 0, 127, 0, 0), 0);
  uint32_t fed_at = 0;
  for (int t = 0; t < 12000 && e->Service() > 0; t += 10) {
    if (!fed_at && d->channel(0).fed >= d->channel(0).data_size) {
      fed_at = hb().tick_count();
      // Set by the update that fed them, at most one step before.
      EXPECT_GE(d->channel(0).end_time - fed_at, 3490u);
      EXPECT_LE(d->channel(0).end_time - fed_at, 3500u);
    }
    run_ms(10);
  }
  ASSERT_NE(fed_at, 0u);
  EXPECT_EQ(e->Service(), 0);
  const uint32_t ended = hb().tick_count();
  EXPECT_GE(ended - fed_at, 3490u);
  EXPECT_LE(ended - fed_at, 3600u);
}

// A compressed sound in "wave.res" too long to decode once streams through
// the decode ring from its block in memory: what comes out is its data
// decoded, never its header. The tone is sox's.
TEST_F(Driver, LongCompressedResourceStreamsFromItsData) {
  if (testkit::run("command -v sox >/dev/null") != 0) GTEST_SKIP() << "no sox";
  const std::string raw = path("tone.raw");
  std::string out;
  ASSERT_EQ(
      testkit::run("sox -n -r 22050 -b 16 -c 1 -e signed-integer -t raw '" + raw + "' synth 5 sine 300-1800 vol 0.4",
                   &out),
      0)
      << out;
  const std::vector<uint8_t> tone = testkit::read_file(raw);
  ASSERT_EQ(tone.size(), 22050u * 5 * 2);
  const auto file = MakeNativeFile(tone, 22050, 16, 1, 1);
  std::vector<uint8_t> archive;
  dv::ResWriteEntry entry;
  entry.name = "71.WAV";
  entry.data = file;
  entry.pack = dv::ResWriteEntry::Pack::Stored;
  ASSERT_TRUE(dv::build_res_archive({entry}, archive));
  put("RESFILES/wave.res", archive);
  ASSERT_EQ(OpenResFile("wave.res"), 0);
  DecodedSound dec;
  ASSERT_TRUE(DecodeSoundMemory(file.data(), file.size(), dec));
  const size_t n = dec.pcm.size() / 2;
  ASSERT_GT(n, 100000u);

  std::vector<int16_t> mix;
  audio().capture(&mix);
  ASSERT_GT(e->Play(71, 0, 127, 0, 0), 0);
  const SoundChannel& ch = d->channel(0);
  ASSERT_TRUE(SoundMemBlockInUse(&ch.ring));  // streamed, not decoded once
  ASSERT_LT(ch.file, 0);
  ASSERT_EQ(ch.compression, 1);
  run_ms(5200);
  audio().capture(nullptr);
  ASSERT_GE(mix.size() / 2, n);
  double err = 0;
  for (size_t i = 0; i < n; ++i) {
    const int16_t want = int16_t(dec.pcm[2 * i] | dec.pcm[2 * i + 1] << 8);
    ASSERT_EQ(mix[2 * i], want) << "frame " << i;
    err += std::abs(int(mix[2 * i]) - int(int16_t(tone[2 * i] | tone[2 * i + 1] << 8)));
  }
  // And that is the tone, within what the 2:1 codes keep of it.
  EXPECT_LT(err / double(n), 200.0);
}

TEST_F(Driver, ASharedResourceIsFreedByItsLastChannel) {
  dv::set_install_dir(testkit::demo_dir());
  ASSERT_EQ(OpenResFile("wave.res"), 0);
  ASSERT_GT(e->Play(8020, 0, 127, 0, 0), 0);
  ASSERT_GT(e->Play(8020, 0, 127, 0, 0), 0);
  const int32_t h = d->channel(0).data.handle;
  ASSERT_NE(h, 0);
  EXPECT_EQ(d->channel(1).data.handle, h);
  EXPECT_NE(MemGetAttr(MemHandle(h)) & MEM_LOCKED, 0);
  d->StopChannel(0);
  EXPECT_NE(MemGetAttr(MemHandle(h)) & MEM_LOCKED, 0);  // still played
  EXPECT_NE(MemDeref(MemHandle(h)), nullptr);
  d->StopChannel(0);
  EXPECT_EQ(MemGetAttr(MemHandle(h)) & MEM_LOCKED, 0);
  EXPECT_EQ(dv::mem_check(), "");
}

TEST_F(Driver, EveryDemoSoundPlaysFromItsPlace) {
  dv::set_install_dir(testkit::demo_dir());
  ASSERT_EQ(OpenResFile("wave.res"), 0);
  for (int n : {8010, 8020, 8030, 8070, 125, 126, 127, 50010, 30100, 38400, 38410}) {
    EXPECT_GT(e->Play(n, 0, 127, 0, 0), 0) << n;
    run_ms(100);
    e->StopAll();
  }
  EXPECT_EQ(dv::mem_check(), "");
}

// A sound named by identity (number and four bytes, key 0) is a channel of
// its own: the by-identity operations find it by all five, the by-key ones
// never do, and the same number by key is another sound.
TEST_F(Driver, SoundsNamedByIdentityAreFoundByTheirNumberAndBytesOnly) {
  put_ramp(60, 44100);
  const int32_t first = d->PlayByIdentity(60, 1, 2, 3, 4, 0, 100, 0);
  ASSERT_EQ(first, 2000 * 3 / 50 + 1);
  ASSERT_EQ(d->channel_count(), 1);
  EXPECT_EQ(d->channel(0).key, 0);
  EXPECT_EQ(d->channel(0).number, 60);
  EXPECT_EQ(d->channel(0).ident[3], 4);
  EXPECT_GT(d->PlayByIdentity(60, 1, 2, 3, 9, 0, 127, 0), 0);  // other bytes: another sound
  EXPECT_GT(e->Play(60, 0, 127, 0, 0), 0);                     // by key: another sound
  ASSERT_EQ(d->channel_count(), 3);

  int32_t v = -1;
  EXPECT_EQ(d->GetVolumeByIdentity(60, 1, 2, 3, 4, &v), 1);
  EXPECT_EQ(v, 100);
  d->SetVolumeByIdentity(60, 1, 2, 3, 4, 40);
  d->SetPanByIdentity(60, 1, 2, 3, 4, 120);
  d->SetUserValueByIdentity(60, 1, 2, 3, 4, 77);
  d->SetLoopByIdentity(60, 1, 2, 3, 4, 1);
  EXPECT_EQ(d->channel(0).volume, 40);
  EXPECT_EQ(d->channel(0).pan, 100);
  EXPECT_EQ(d->channel(0).user, 77);
  EXPECT_EQ(d->channel(0).loop, 1);
  EXPECT_EQ(d->channel(1).volume, 127);
  EXPECT_EQ(d->channel(1).pan, -1);
  int32_t t = -5;
  EXPECT_EQ(d->GetTimeByIdentity(60, 1, 2, 3, 4, &t), 1);
  EXPECT_EQ(t, 0);
  d->ResetPanByIdentity(60, 1, 2, 3, 4);
  EXPECT_EQ(d->channel(0).pan, -1);
  // By key, the identity's channel is not there.
  e->SetVolume(60, 10, 0);
  EXPECT_EQ(d->channel(0).volume, 40);
  EXPECT_EQ(d->channel(2).volume, 10);
  // Not found: nothing changes, and the answers say so.
  EXPECT_EQ(d->GetVolumeByIdentity(60, 1, 2, 3, 5, &v), 0);
  EXPECT_EQ(d->PauseByIdentity(61, 1, 2, 3, 4), 0);
  EXPECT_EQ(d->FadeVolumeByIdentity(60, 4, 3, 2, 1, 0, 1, 1, 0), 0);

  // Paused, a play of the same identity resumes it with its first result.
  EXPECT_EQ(d->PauseByIdentity(60, 1, 2, 3, 4), 1);
  EXPECT_NE(d->channel(0).paused, 0);
  EXPECT_EQ(d->PlayByIdentity(60, 1, 2, 3, 4, 0, 127, 0), first);
  EXPECT_EQ(d->channel(0).paused, 0);
  EXPECT_EQ(d->channel_count(), 3);
  EXPECT_EQ(d->PauseByIdentity(60, 1, 2, 3, 4), 1);
  EXPECT_EQ(d->ResumeByIdentity(60, 1, 2, 3, 4), 1);

  // A fade with stop ends it; a stop by identity takes only its channel.
  EXPECT_EQ(d->FadeVolumeByIdentity(60, 1, 2, 3, 9, 0, 1, 6, 1), 1);  // 100 ms
  run_ms(300);
  EXPECT_EQ(e->Service(), 2);
  d->StopByIdentity(60, 1, 2, 3, 4);
  ASSERT_EQ(d->channel_count(), 1);
  EXPECT_EQ(d->channel(0).key, 60);
  EXPECT_EQ(d->PlayByIdentity(62, 1, 2, 3, 4, 0, 127, 0), 0);  // no such sound
}

TEST_F(Driver, UnplayableDataIsRefusedWithOneMessagePerSound) {
  put("wave00/90.WAV", std::vector<uint8_t>(200, 0x41));
  testing::internal::CaptureStderr();
  EXPECT_EQ(e->Play(90, 0, 127, 0, 0), 0);
  EXPECT_EQ(e->Play(90, 0, 127, 0, 0), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Invalid audio file format: 90\n");
  // A compressed WAVE: its own message, once too.
  dv::ByteWriter w;
  w.bytes("RIFF\0\0\0\0WAVEfmt ", 16);
  w.u32(20);
  w.u16(2);
  w.u16(1);
  w.u32(11025);
  w.u32(5512);
  w.u16(1);
  w.u16(4);
  w.u32(0);
  w.bytes("data\x08\0\0\0\0\0\0\0\0\0\0\0", 16);
  put("wave00/91.WAV", w.buffer());
  testing::internal::CaptureStderr();
  EXPECT_EQ(e->Play(91, 0, 127, 0, 0), 0);
  EXPECT_EQ(e->Play(91, 0, 127, 0, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't play compressed WAVE audio (sound 91)\n");
  EXPECT_EQ(d->channel_count(), 0);
}

TEST_F(Driver, DestroyAndCreateGiveAWorkingEngineThatOpensTheDeviceAgain) {
  put_ramp(95, 22050);
  ASSERT_GT(e->Play(95, 0, 127, 0, 0), 0);
  EXPECT_TRUE(audio().is_open());
  DestroySoundEngine();
  EXPECT_FALSE(audio().is_open());
  EXPECT_EQ(sound_engine(), nullptr);
  ASSERT_EQ(CreateSoundEngine(), 1);
  EXPECT_FALSE(audio().is_open());
  std::vector<int16_t> mix;
  audio().capture(&mix);
  ASSERT_GT(sound_engine()->Play(95, 0, 127, 0, 0), 0);
  EXPECT_TRUE(audio().is_open());
  hb().advance_ms(100);
  audio().capture(nullptr);
  ASSERT_FALSE(mix.empty());
  EXPECT_EQ(mix[2], ramp16(3)[1]);
}

}  // namespace
