/*
 * Opens the host's CD device on the configured folder, turning the host's success code 0 into 1
 * and passing errors through.
 */
#include "platform/cdaudio.h"

#include "host/host.h"
#include "platform/paths.h"

uint32_t uCdAudioDevice = 0;

int open_cd_audio() {
  const std::string& folder = dv::cd_dir();
  if (folder.empty()) return host::kCdNoDevice;
  int r = host::backend().open_cd_audio(folder);
  if (r != 0) return r;
  uCdAudioDevice = 1;
  return 1;
}

bool cd_audio_present() { return open_cd_audio() == 1; }
