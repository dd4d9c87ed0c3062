// A temporary installation folder and a small pool for the fuzz targets.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/host.h"
#include "host/headless/headless.h"
#include "platform/filecache.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"

namespace fuzz {

// The scratch folder goes when the run ends (a crash leaves it for a look).
inline std::string& scratch() {
  static std::string dir;
  return dir;
}
inline void remove_scratch() {
  if (scratch().empty()) return;
  CloseCachedFiles();
  std::error_code ec;
  std::filesystem::remove_all(scratch(), ec);
  scratch().clear();
}

inline void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/dvfuzz.XXXXXX";
  if (!::mkdtemp(tmpl)) std::abort();
  scratch() = tmpl;
  std::atexit(remove_scratch);
  dv::set_install_dir(tmpl);
  if (!dv::make_game_dirs("RESFILES\\x")) std::abort();
  host::select_backend(true);
  host::headless()->set_physical_memory(16 << 20);  // an 8 MB pool
  dv::set_fatal_throws(true);
  MemInit(4098, 3072, 2000, 0);
}

inline void write(const char* name, const uint8_t* data, size_t size) {
  CloseCachedFiles();
  FILE* f = dv::game_fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace fuzz
