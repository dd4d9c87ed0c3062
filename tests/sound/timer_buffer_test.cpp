// The timer service on the stepped clock, the output layer's curves and
// buffers, the mixer, and the host adapter's folders and blocks.
#include <cstring>

#include "host/audio.h"
#include "platform/app.h"
#include "sound/sound_buffer.h"
#include "sound/sound_timer.h"
#include "sound_fixture.h"

namespace {

using soundtest::SoundFixture;

std::vector<uint32_t> g_calls_a, g_calls_b;
void client_a() { g_calls_a.push_back(host::headless()->tick_count()); }
void client_b() { g_calls_b.push_back(host::headless()->tick_count()); }
void client_n() {}
int g_filled[8];
template <int N>
void filler() {
  ++g_filled[N];
}

class Timer : public SoundFixture {
 protected:
  void TearDown() override {
    for (auto fn : {&client_a, &client_b, &client_n}) RemoveTimerClient(fn);
    SoundFixture::TearDown();
  }
};

TEST_F(Timer, AnIntervalOf100RunsEvery90Milliseconds) {
  g_calls_a.clear();
  ASSERT_EQ(AddTimerClient(&client_a, 100), 1);
  EXPECT_EQ(timer_service_state().resolution, 10u);  // the device's 1 ms, raised to 10
  EXPECT_EQ(timer_service_state().period, 90u);
  hb().advance_ms(905);
  ASSERT_EQ(g_calls_a.size(), 10u);
  for (size_t i = 1; i < g_calls_a.size(); ++i) EXPECT_EQ(g_calls_a[i] - g_calls_a[i - 1], 90u);
}

TEST_F(Timer, RegistrationRules) {
  ASSERT_EQ(AddTimerClient(&client_a, 100), 1);
  EXPECT_EQ(AddTimerClient(&client_a, 300), 1);  // once, with its first interval
  int slots = 0;
  for (int i = 0; i < kTimerClients; ++i)
    if (timer_client(i).active && timer_client(i).callback == &client_a) {
      ++slots;
      EXPECT_EQ(timer_client(i).interval, 90);
    }
  EXPECT_EQ(slots, 1);
  // Fill the other seven slots with distinct callbacks, then a ninth fails.
  void (*const fill[])() = {&filler<1>, &filler<2>, &filler<3>, &filler<4>, &filler<5>, &filler<6>, &filler<7>};
  for (auto fn : fill) EXPECT_EQ(AddTimerClient(fn, 500), 1);
  EXPECT_EQ(AddTimerClient(&client_b, 100), 0);
  for (auto fn : fill) RemoveTimerClient(fn);
  // Removing the last client stops the timer; adding one starts it again.
  RemoveTimerClient(&client_a);
  EXPECT_FALSE(timer_service_state().running);
  g_calls_b.clear();
  hb().advance_ms(500);
  EXPECT_TRUE(g_calls_b.empty());
  EXPECT_EQ(AddTimerClient(&client_b, 200), 1);
  EXPECT_TRUE(timer_service_state().running);
  EXPECT_EQ(timer_service_state().period, 190u);
  hb().advance_ms(400);
  EXPECT_EQ(g_calls_b.size(), 2u);
}

TEST(Curves, VolumeAndPanValues) {
  struct V {
    int32_t percent, divisor, want;
  };
  for (const V& v : {V{50, 1, -1386}, V{50, 2, -693}, V{100, 1, 0}, V{1, 1, -9210}, V{0, 1, -10000},
                     V{150, 1, 0}, V{25, 1000, -2}})
    EXPECT_EQ(SoundVolumeValue(v.percent, v.divisor), v.want) << v.percent << " / " << v.divisor;
  struct P {
    int32_t pan, want;
  };
  for (const P& p : {P{25, -1386}, P{75, 1386}, P{0, -10000}, P{100, 10000}, P{50, 0}, P{101, 0}})
    EXPECT_EQ(SoundPanValue(p.pan, 1), p.want) << p.pan;
}

TEST(Mixer, GainsPanAndSaturation) {
  EXPECT_EQ(host::audio_gain_q16(0), 65536);
  EXPECT_EQ(host::audio_gain_q16(-10000), 0);
  EXPECT_NEAR(host::audio_gain_q16(-600), 32846, 2);  // -6 dB
  EXPECT_NEAR(host::audio_gain_q16(-1386), 13289, 2);  // 65536 x 10^(-13.86 / 20)
  // Two full-scale sources saturate; a panned one loses the other side.
  host::AudioBuffer b[2];
  for (auto& x : b) {
    x.used = x.playing = true;
    x.looping = true;
    x.bits = 16;
    x.channels = 1;
    x.rate = 22050;
    x.frame_bytes = 2;
    x.data = {0xFF, 0x7F, 0xFF, 0x7F};  // 32767, 32767
  }
  int16_t out[8];
  int32_t acc[8];
  host::mix_buffers(b, 2, 22050, out, 4, acc);
  EXPECT_EQ(out[0], 32767);
  b[1].playing = false;
  b[0].gain_r = 0;  // the right side off
  host::mix_buffers(b, 2, 22050, out, 4, acc);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], 0);
  // 8-bit at half the rate: each sample twice, the second between it and
  // the next.
  host::AudioBuffer c;
  c.used = c.playing = true;
  c.bits = 8;
  c.channels = 1;
  c.rate = 11025;
  c.frame_bytes = 1;
  c.data = {128 + 64, 128, 128 - 64};
  host::mix_buffers(&c, 1, 22050, out, 4, acc);
  EXPECT_EQ(out[0], 64 << 8);
  EXPECT_EQ(out[2], 32 << 8);
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[6], -(32 << 8));
}

class Buffers : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    ASSERT_EQ(OpenSoundDevice(nullptr), 1);
    ASSERT_EQ(SetPrimaryFormat(22050, 16, 2), 1);
    AllocSoundMemBlock(&src, 44100);  // one second, 8-bit mono 44100 Hz
    std::memset(SoundMemBlockPointer(&src), 0x90, 44100);
  }
  void TearDown() override {
    FreeSoundMemBlock(&src);
    CloseSoundDevice();
    SoundFixture::TearDown();
  }
  SoundMemBlock src;
};

TEST_F(Buffers, StaticBuffersLoopOnOrEnd20msAfterTheirLength) {
  SoundBuffer once, looping;
  ASSERT_EQ(OpenSoundBuffer(&once, 0, &src, 0, 44100, 8, 44100, 1), 1);
  ASSERT_EQ(OpenSoundBuffer(&looping, 0, &src, 0, 44100, 8, 44100, 1), 1);
  SetSoundBufferLoop(&looping, 1);
  const uint32_t t0 = hb().tick_count();
  PlaySoundBuffer(&once);
  PlaySoundBuffer(&looping);
  EXPECT_EQ(once.end_time - t0, 1020u);
  hb().advance_ms(1019);
  EXPECT_EQ(IsSoundBufferPlaying(&once), 1);
  hb().advance_ms(2);
  EXPECT_EQ(IsSoundBufferPlaying(&once), 0);
  hb().advance_ms(3000);
  EXPECT_EQ(IsSoundBufferPlaying(&looping), 1);
  EXPECT_EQ(looping.written, 44100u);  // no refills
  // Pausing and resuming moves the end time too.
  SoundBuffer again;
  ASSERT_EQ(OpenSoundBuffer(&again, 0, &src, 0, 44100, 8, 44100, 1), 1);
  PlaySoundBuffer(&again);
  const uint32_t end = again.end_time;
  PauseSoundBuffer(&again);
  hb().advance_ms(500);
  ResumeSoundBuffer(&again);
  EXPECT_EQ(again.end_time, end + 500);
}

TEST_F(Buffers, CursorsNeverMeetAndRingsRefillBehindThePlayCursor) {
  SoundBuffer ring;
  ASSERT_EQ(OpenSoundBuffer(&ring, 8820, &src, 0, 44100, 8, 44100, 1), 1);  // 200 ms ring
  EXPECT_EQ(ring.read_offset, 8820u);
  PlaySoundBuffer(&ring);
  for (int i = 0; i < 20; ++i) {
    hb().advance_ms(37);
    uint32_t p, w;
    ASSERT_TRUE(audio().buffer_cursors(ring.id, &p, &w));
    EXPECT_NE(p, w);
    RefillSoundBuffer(&ring);
  }
  // 740 ms played: the source has gone on that far and a ring ahead.
  EXPECT_GT(ring.read_offset, 44100u * 740 / 1000);
  EXPECT_LE(ring.read_offset, 44100u * 740 / 1000 + 8820 + 100);
}

// A refill writes up to the play cursor and no further: the source stays
// one ring ahead of what has been played, also when the write cursor has
// wrapped round the end and the play cursor has not moved since the last
// refill (an output that stalled); such a refill finds the ring full.
TEST_F(Buffers, ARingFullToThePlayCursorTakesNothingMore) {
  SoundBuffer ring;
  ASSERT_EQ(OpenSoundBuffer(&ring, 8820, &src, 0, 44100, 8, 44100, 1), 1);  // 200 ms ring
  PlaySoundBuffer(&ring);
  auto one_ring_ahead = [&](uint32_t laps, const char* when) {
    uint32_t p, w;
    ASSERT_TRUE(audio().buffer_cursors(ring.id, &p, &w));
    EXPECT_EQ(ring.read_offset, laps * 8820 + p + 8820) << when << " p " << p << " w " << w;
  };
  hb().advance_ms(100);
  RefillSoundBuffer(&ring);
  one_ring_ahead(0, "100 ms");
  hb().advance_ms(95);  // the play cursor in the ring's last 10 ms
  uint32_t p, w;
  ASSERT_TRUE(audio().buffer_cursors(ring.id, &p, &w));
  ASSERT_GE(p, w);  // the write cursor has wrapped
  RefillSoundBuffer(&ring);
  one_ring_ahead(0, "195 ms");
  RefillSoundBuffer(&ring);  // nothing played since
  RefillSoundBuffer(&ring);
  one_ring_ahead(0, "195 ms, again");
  hb().advance_ms(20);  // round the end
  RefillSoundBuffer(&ring);
  one_ring_ahead(1, "215 ms");
}

TEST_F(SoundFixture, WaveFoldersByNumber) {
  std::strcpy(szDataPrefix, "german\\");
  struct F {
    int32_t n;
    bool file;
    const char* want;
  };
  for (const F& f : {F{0, false, "wave00\\0.WAV"}, F{9999, false, "wave00\\9999.WAV"},
                     F{10000, false, "wave10\\10000.WAV"}, F{20000, false, "wave20\\20000.WAV"},
                     F{38399, false, "german\\wave30\\38399.WAV"}, F{38400, false, "german\\wave384\\38400.WAV"},
                     F{49999, false, "german\\wave384\\49999.WAV"}, F{50000, false, "waveloop\\50000.WAV"},
                     F{499, false, "wave00\\499.WAV"}, F{499, true, "499.wav"}})
    EXPECT_EQ(WaveFileName(f.n, f.file), f.want) << f.n;
  std::strcpy(szDataPrefix, ".\\");
}

TEST_F(SoundFixture, ResizingABlockKeepsItsContent) {
  SoundMemBlock b;
  AllocSoundMemBlock(&b, 100);
  for (int i = 0; i < 100; ++i) SoundMemBlockPointer(&b)[i] = uint8_t(i);
  ResizeSoundMemBlock(&b, 300);
  ASSERT_EQ(SoundMemBlockSize(&b), 300);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(SoundMemBlockPointer(&b)[i], i);
  EXPECT_NE(MemGetAttr(MemHandle(b.handle)) & MEM_LOCKED, 0);
  FreeSoundMemBlock(&b);
  EXPECT_EQ(SoundMemBlockInUse(&b), 0);
  EXPECT_EQ(SoundMemBlockPointer(&b), nullptr);
  EXPECT_EQ(dv::mem_check(), "");
  EXPECT_EQ(SoundClock(nullptr), 1);
  EXPECT_EQ(GetSoundConfig(nullptr, "volDirectSound", 0, 1), 1);
}

}  // namespace
