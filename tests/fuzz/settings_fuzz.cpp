// The settings the game takes at start from outside: "dvsetup.cfg" and the
// command line (the same bytes as both). The folder prefixes, the start
// scene and the start level end inside their fields, and the data prefix is
// one of the three languages' folders.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_common.h"
#include "platform/app.h"
#include "shell/app.h"

namespace {
void check_name(const char* field, size_t size) {
  if (strnlen(field, size) >= size) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::write("dvsetup.cfg", data, size);
  try {
    read_setup_file();
  } catch (const dv::FatalError&) {}
  fVerbose = 0;  // [LOGCOMMENT] would log every later run
  check_name(szCdPrefix, sizeof szCdPrefix);
  check_name(szDataPrefix, sizeof szDataPrefix);
  if (std::strcmp(szDataPrefix, "german\\") != 0 && std::strcmp(szDataPrefix, "french\\") != 0 &&
      std::strcmp(szDataPrefix, ".\\") != 0)
    __builtin_trap();
  const std::string line(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  szStartScene[0] = szStartLevel[0] = 0;
  parse_command_line(line.c_str());
  check_name(szStartScene, sizeof szStartScene);
  check_name(szStartLevel, sizeof szStartLevel);
  return 0;
}
