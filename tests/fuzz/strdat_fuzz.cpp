// A string table from outside: every text it gives must end inside its
// block; a foreign file is a fatal error, never a crash.
#include <cstring>

#include "fuzz_common.h"
#include "platform/resfile.h"
#include "platform/strtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::write("strdat.dat", data, size);
  dv::res_clear_table();
  dv::reset_string_table();
  static const TextId ids[] = {0, 1, 42, 99, 100, 101, 2550, 5000, 9900, 9999, 10000, -1};
  try {
    for (TextId id : ids) {
      const char* s = GetString(id);
      if (s) (void)std::strlen(s);  // the sanitizer checks the text ends in its block
    }
  } catch (const dv::FatalError&) {}
  dv::res_clear_table();
  if (!dv::mem_check().empty()) __builtin_trap();
  return 0;
}
