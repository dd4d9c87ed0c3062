// SDL's audio device: its audio subsystem alone (no window needed). SDL's
// callback thread pulls the mix under the device's lock and never takes
// another; the periodic timer is a thread of its own.
#include <cstdio>
#include <memory>

#include "host/audio.h"
#include "host/host.h"
// Last: it gives SDL's names to the table of the library opened at run time.
#include "host/sdl/sdl_api.h"

namespace host {

namespace {

class SdlAudio final : public ThreadTimerDevice {
 public:
  ~SdlAudio() override { close(); }
  const char* name() const override { return "sdl"; }

 protected:
  bool open_output() override {
    if (!load_sdl_api()) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "No audio: %s\n", SDL_GetError());
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudio::pull;
    want.userdata = this;
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev_ == 0) {
      std::fprintf(stderr, "No audio device: %s\n", SDL_GetError());
      return false;
    }
    SDL_PauseAudioDevice(dev_, 0);
    return true;
  }
  void close_output() override {
    if (dev_) SDL_CloseAudioDevice(dev_);
    dev_ = 0;
  }

 private:
  static void pull(void* self, Uint8* stream, int len) {
    static_cast<SdlAudio*>(self)->mix(reinterpret_cast<int16_t*>(stream), len / 4);
  }
  SDL_AudioDeviceID dev_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> make_sdl_audio_device() { return std::make_unique<SdlAudio>(); }

}  // namespace host
