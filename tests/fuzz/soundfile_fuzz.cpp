// libFuzzer target: sound files of any shape through both parsers (from a
// pool block and from a file), the decoder, and a short play through the
// engine on the headless device (in memory or streamed from the file). The
// two parsers must agree; nothing may read outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_common.h"
#include "sound/sound_engine.h"
#include "sound/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  static const bool folder = dv::make_game_dirs("wave00\\x");
  (void)folder;
  DecodedSound mem, file;
  const bool m = DecodeSoundMemory(data, size, mem);
  fuzz::write("wave00\\1.WAV", data, size);
  const bool f = DecodeSoundPath(dv::game_path("wave00\\1.WAV"), file);
  if (m != f) std::abort();
  if (m && (mem.info.data_size != file.info.data_size || mem.info.data_offset != file.info.data_offset ||
            mem.pcm != file.pcm))
    std::abort();
  if (f && size < 400000) {
    static bool engine = false;
    if (!engine) engine = CreateSoundEngine() != 0;
    SoundEngineApi* e = sound_engine();
    if (e && e->Play(1, size & 1, 127, 0, 0) > 0) {
      host::headless()->advance_ms(300);
      e->Service();
      e->StopAll();
    }
  }
  CloseCachedFiles();
  return 0;
}
