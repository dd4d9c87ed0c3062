// The headless audio device: DV_AUDIO=FILE.wav keeps the whole run's mix,
// across a close and a reopen of the device.
#include <cstdlib>

#include "host/audio.h"
#include "host/headless/headless.h"
#include "testkit/testkit.h"

namespace {

TEST(HeadlessAudioFile, WholeRunIsWrittenAcrossCloseAndReopen) {
  char tmpl[] = "/tmp/dvaudio.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string file = std::string(tmpl) + "/run.wav";
  ::setenv("DV_AUDIO", file.c_str(), 1);
  host::select_backend(true);
  ::unsetenv("DV_AUDIO");
  host::HeadlessBackend& hb = *host::headless();
  host::AudioDevice* dev = host::audio_device();
  ASSERT_EQ(dev, hb.audio());
  hb.advance_ms(100);  // silence before the device opens
  ASSERT_TRUE(dev->open(22050, 16, 2));
  auto play_tone = [&] {
    const int id = dev->create_buffer(400, 16, 22050, 1);
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    ASSERT_TRUE(dev->lock_buffer(id, 0, 400, &p1, &n1, &p2, &n2));
    for (uint32_t i = 0; i < n1; i += 2) {
      p1[i] = 0x00;
      p1[i + 1] = 0x10;  // 4096
    }
    dev->unlock_buffer(id);
    ASSERT_TRUE(dev->play_buffer(id, true));
  };
  play_tone();
  hb.advance_ms(200);
  dev->close();  // the sound restart: closed, then opened again
  hb.advance_ms(100);
  ASSERT_TRUE(dev->open(22050, 16, 2));
  play_tone();
  hb.advance_ms(100);
  host::select_backend(true);  // the run ends: the file is written
  const auto wav = testkit::read_file(file);
  ASSERT_EQ(wav.size(), 44u + 4u * (22050u * 500 / 1000));
  auto frame = [&](size_t i) { return int16_t(wav[44 + 4 * i] | wav[44 + 4 * i + 1] << 8); };
  EXPECT_EQ(frame(22050 * 50 / 1000), 0);      // before the open
  EXPECT_EQ(frame(22050 * 150 / 1000), 4096);  // the tone
  EXPECT_EQ(frame(22050 * 350 / 1000), 0);     // closed
  EXPECT_EQ(frame(22050 * 450 / 1000), 4096);  // reopened
  if (testkit::run("command -v soxi >/dev/null") == 0) {
    std::string out;
    EXPECT_EQ(testkit::run("soxi -D " + file, &out), 0);
    EXPECT_EQ(out.substr(0, 3), "0.5");
  }
  testkit::run("rm -rf " + std::string(tmpl));
}

// A recording whose file cannot be made, or whose writes fail, says so:
// the run is told, not a missing or cut file taken for a good one.
TEST(HeadlessAudioFile, AFileThatCannotBeWrittenIsTold) {
  host::select_backend(true);
  host::HeadlessAudio& audio = *host::headless()->audio();
  EXPECT_FALSE(audio.record_to("/tmp/dvaudio_no_such_dir/run.wav"));
  EXPECT_EQ(audio.recording_error(), "cannot write /tmp/dvaudio_no_such_dir/run.wav: No such file or directory");
  EXPECT_TRUE(audio.stop_recording());  // nothing was open
  ASSERT_TRUE(audio.record_to("/dev/full"));
  host::headless()->advance_ms(500);
  EXPECT_FALSE(audio.stop_recording());
  EXPECT_EQ(audio.recording_error().rfind("cannot ", 0), 0u) << audio.recording_error();
  EXPECT_NE(audio.recording_error().find("/dev/full: No space left on device"), std::string::npos);
}

}  // namespace
