// A resource archive from outside: its directory read by the tools' parser
// and by the game (OpenResFile), and every entry read by the game's loader
// and by the tools' unpacker, which must agree.
#include <cstring>
#include <vector>

#include "fuzz_common.h"
#include "platform/resfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  std::vector<dv::ResDirEntry> dir;
  bool parsed = dv::parse_res_archive(data, size, dir);
  fuzz::write("RESFILES\\F.RES", data, size);
  dv::res_clear_table();
  int opened = OpenResFile("F.RES");
  if (opened == 0 && !parsed) __builtin_trap();
  if (opened == 0) {
    for (int s = 0; s < dv::res_capacity(); ++s) {
      dv::ResSlotInfo info = dv::res_slot(s);
      if (info.type == RES_EMPTY_TYPE || info.file == 0) continue;
      ResHeader h;
      std::vector<uint8_t> tool;
      int tr = dv::unpack_res_entry(data, size, info.offset, h, tool);
      MemHandle m = ReadStoredResource(&h, s, s & 1);
      // The game refuses only what the tool refuses, or what is larger
      // than its pool.
      if (m > 0 && tr != 0) __builtin_trap();
      if (m <= 0 && tr == 0 && tool.size() + 4096 <= dv::mem_pool_bytes()) __builtin_trap();
      if (m > 0) {
        const auto* p = static_cast<const uint8_t*>(MemDeref(m));
        if (!p || std::memcmp(p, tool.data(), tool.size()) != 0) __builtin_trap();
        MemFree(m);
      }
    }
  }
  dv::res_clear_table();
  if (!dv::mem_check().empty()) __builtin_trap();
  return 0;
}
