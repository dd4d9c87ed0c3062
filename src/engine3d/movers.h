// Sector movers as collision starts them: doors, ceilings, lifts and floors
// operated by the tag of a line the viewer crossed.
//
// Until the sector movers themselves are built, these operations are a
// stand-in that records each call (movers_standin.cpp), so that collision
// and its tests can see what a crossing asked for.
#pragma once
#include <cstdint>
#include <vector>

void operate_tagged_doors(int32_t line, int32_t tag, int32_t special);
void operate_tagged_ceilings(int32_t line, int32_t tag, int32_t special);
void operate_tagged_lifts(int32_t line, int32_t tag, int32_t special);
void operate_tagged_floors(int32_t line, int32_t tag, int32_t special);
// The use key on a door line (by its seg) and on a message line.
void use_door_line(int32_t seg, int32_t special);
void show_line_message(int32_t special);
// The per-frame tasks of the four kinds of mover (interval 1, added when a
// level is entered for play, removed by free_level), and the end of every
// running mover with its sound.
void run_doors(int32_t user);
void run_lifts(int32_t user);
void run_floors(int32_t user);
void run_ceilings(int32_t user);
void stop_mover_sounds();

namespace dv {
struct MoverCall {
  char what;  // 'D' doors, 'C' ceilings, 'L' lifts, 'F' floors, 'U' a used door line, 'M' a message line
  int32_t line, tag, special;
  bool operator==(const MoverCall&) const = default;
};
// The calls recorded so far, and their reset.
std::vector<MoverCall>& mover_calls();
}  // namespace dv
