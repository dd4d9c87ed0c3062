// Stand-in for the sector movers: records what collision asked for.
#include "engine3d/movers.h"

namespace dv {
// Logs mover requests instead of moving anything: the operations append a record to one static
// list, which mover_calls hands out by reference so a caller can read it in call order or empty
// it. A letter marks the operation, arguments it lacks are filed as 0, and the run and stop
// functions do nothing.
std::vector<MoverCall>& mover_calls() {
  static std::vector<MoverCall> calls;
  return calls;
}
}  // namespace dv

void operate_tagged_doors(int32_t line, int32_t tag, int32_t special) {
  dv::mover_calls().push_back({'D', line, tag, special});
}
void operate_tagged_ceilings(int32_t line, int32_t tag, int32_t special) {
  dv::mover_calls().push_back({'C', line, tag, special});
}
void operate_tagged_lifts(int32_t line, int32_t tag, int32_t special) {
  dv::mover_calls().push_back({'L', line, tag, special});
}
void operate_tagged_floors(int32_t line, int32_t tag, int32_t special) {
  dv::mover_calls().push_back({'F', line, tag, special});
}
void use_door_line(int32_t seg, int32_t special) { dv::mover_calls().push_back({'U', seg, 0, special}); }
void show_line_message(int32_t special) { dv::mover_calls().push_back({'M', 0, 0, special}); }
void run_doors(int32_t) {}
void run_lifts(int32_t) {}
void run_floors(int32_t) {}
void run_ceilings(int32_t) {}
void stop_mover_sounds() {}
