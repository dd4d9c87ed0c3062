// Avatars in the demo level: the thing table filled with avatars (as many
// as the level's own things leave room for, close to 800) spread over the
// hall, half of them of a realm hostile to the other half.
// FindNearestHostile over all of them, and one tick of all of them inert;
// demo1's monsters for 1000 frames.
//
// The crowd (BM_CrowdTick, below): about 800 monsters with their
// characters, roaming and fighting on two sides in the level maker's hall
// with pillars, timed frame by frame; it counts the avatars that moved,
// turned, struck and fell. It runs last: it leaves the demo hall for the
// crowd's.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include <algorithm>
#include <chrono>
#include <vector>

#include "actors/avatars.h"
#include "actors/monsters.h"
#include "actors/scene_actors.h"
#include "adventure/adventure_flow.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "levelmaker/levelmaker.h"
#include "platform/display.h"
#include "platform/random.h"
#include "bench_level.h"
#include "engine3d/fixed_math.h"
#include "engine3d/geometry.h"
#include "engine3d/level.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/records.h"
#include "host/host.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"

namespace {

struct Install {
  std::array<int16_t, AVATAR_SLOTS> slots{};
  int count = 0;
  bool ok = false;
  Install() {
    // A crowd of 800 monsters with characters takes four handles each (the
    // record, the character, the body's animation and its frame) besides
    // their kinds' animation files: more than the game's 3072, which would
    // leave kinds without pictures once the handles ran out.
    if (benchkit::enter_demo_hall(0x3FFF).empty()) return;
    slots.fill(-1);
    set_avatar_slots_override(slots.data());
    RealmStatus[1][2] = RealmStatus[2][1] = 0;
    for (int i = 0; i < 2000 && count < AVATAR_SLOTS; ++i) {
      const int32_t x = 16 + (i * 37) % 480, y = 16 + (i * 53) % 480;
      if (CreateAvatar(0, 15, x, y, 0, 0, slots.data(), 1 + (i & 1)) < 0) break;
      ++count;
    }
    ok = count > 700;
  }
};
Install& install() {
  static Install i;
  return i;
}

void BM_FindNearestHostile(benchmark::State& state) {
  Install& in = install();
  if (!in.ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    AvatarRecord* a = avatar_record(in.slots[i]);
    benchmark::DoNotOptimize(FindNearestHostile(a));
    if (++i == in.count) i = 0;
  }
  state.counters["avatars"] = in.count;
}
BENCHMARK(BM_FindNearestHostile);

void BM_MoveAvatarToward(benchmark::State& state) {
  Install& in = install();
  if (!in.ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    AvatarRecord* a = avatar_record(in.slots[i]);
    const ThingRecord& t = mythings[a->thing];
    // Toward the middle of the hall and back.
    const int32_t gx = (i & 1) ? 256 : 128, gy = 256;
    benchmark::DoNotOptimize(
        MoveAvatarToward(a, approx_distance(t.x, t.y, gx, gy), gx, gy, 0, 4, 2, nullptr, nullptr));
    if (++i == in.count) i = 0;
  }
  state.counters["things"] = thingPeak;
}
BENCHMARK(BM_MoveAvatarToward);

void BM_TickInertAvatars(benchmark::State& state) {
  Install& in = install();
  if (!in.ok) {
    state.SkipWithError("no demo installation");
    return;
  }
  for (auto _ : state) TickSceneAvatars(in.slots.data());
  state.counters["avatars"] = in.count;
}
BENCHMARK(BM_TickInertAvatars);

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// demo1's avatars in the demo hall (the ghost wandering, the goblin chief
// and the watch standing to fight, the hellhound, the guard dog on its
// round, the cave spider over the watch, the gargoyle on the ledge, the
// spectre, the wyvern and the harpy), 1000
// frames after the start; an error at 0.2 ms a frame (median).
void BM_DemoSceneMonsters(benchmark::State& state) {
  Install& in = install();
  if (!in.ok) return state.SkipWithError("no demo installation");
  InstallMonsterMachines();
  struct Line {
    int kind, x, y, facing, type, realm;
  } const lines[] = {{45, 256, 300, 64, 13, 0},  {21, 300, 300, 0, 2, 5},    {45, 200, 340, 192, 2, 40},
                     {45, 230, 360, 192, 2, 40},  {45, 260, 340, 192, 2, 40},  {32, 120, 440, 64, 7, 23},
                     {129, 64, 64, 64, 1, 23},    {141, 230, 300, 0, 6, 23},   {15, 650, 590, 192, 12, 23},
                     {36, 256, 650, 192, 11, 23}, {139, 1300, 200, 192, 9, 23}, {33, 1000, 650, 128, 8, 23}};
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    for (int16_t& h : in.slots)
      if (h != -1) {
        DestroyAvatar(h);
        h = -1;
      }
    game_srand(1);
    for (const Line& l : lines) {
      const int slot = CreateAvatar(0, l.kind, l.x, l.y, l.facing, l.type == 13 ? 2 : l.type, in.slots.data(), l.realm);
      if (slot < 0) continue;
      AvatarRecord* a = avatar_record(in.slots[slot]);
      if (l.type == 13) PacifyAvatar(a);
      if (l.type == 1) {
        char text[] = "4\n64 64 0 128\n448 64 0 64\n448 448 0 0\n64 448 0 192\n";
        std::FILE* f = fmemopen(text, sizeof text - 1, "r");
        ReadPatrolPath(a, f);
        std::fclose(f);
      }
    }
    state.ResumeTiming();
    for (int frame = 0; frame < 1000; ++frame) {
      ++frameCounter;
      ++gameClock;
      const auto t0 = std::chrono::steady_clock::now();
      TickSceneAvatars(in.slots.data());
      const auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  const double median = percentile(ms, 0.5), p95 = percentile(ms, 0.95);
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  std::fprintf(stderr, "demo1's monsters: median %.4f ms, p95 %.4f ms a frame\n", median, p95);
  if (median > 0.2) state.SkipWithError("demo1's monsters take more than 0.2 ms a frame");
}
BENCHMARK(BM_DemoSceneMonsters)->Iterations(1)->Unit(benchmark::kMillisecond);

// The crowd's members by the character files of the demo (scenes\id<n>.ava,
// n the kind that shows the creature), as a level places its monsters: the
// machine follows from the kind. Gargoyles, wyverns of both forms,
// hellhounds and dogs, harpies, floor and hanging spiders, spectres and
// wraiths, goblins, orcs and ogres.
constexpr int kCrowdKinds[] = {15, 29, 123, 32, 59, 33, 35, 141, 36, 37, 124, 129, 138, 131, 16, 54};

// What a frame of the crowd did: the avatars that moved (their body's place
// changed), turned (its facing), struck (an attack resolved: a melee round
// or a single blow) and fell (put out of action).
struct CrowdCounts {
  long moved = 0, turned = 0, struck = 0, fell = 0;
};

// The state of a slot that the counts compare across a frame.
struct SlotLook {
  int16_t handle = -1;
  int32_t x = 0, y = 0;
  uint8_t facing = 0;
  bool struck = false, dead = false;
};
SlotLook look_at(int16_t h) {
  SlotLook l;
  const AvatarRecord* a = avatar_record(h);
  if (!a || !dv::thing_slot_ok(a->thing)) return l;
  const ThingRecord& t = mythings[a->thing];
  l.handle = h;
  l.x = t.x, l.y = t.y, l.facing = t.facing;
  l.struck = a->bit(AB_STRUCK);
  l.dead = a->state == AS_DEAD;
  return l;
}

// A member of the crowd made as a scene makes its level's monsters: the
// level's thing of the kind (flagged to roam when idle, as the hall's
// monsters are), then its avatar with the character the kind names, of the
// side given. The slot, -1 when the things or the slots are full.
int add_crowd_member(int16_t* slots, int kind, int32_t x, int32_t y, int facing, int realm) {
  int slot = 0;
  while (slot < AVATAR_SLOTS && slots[slot] != -1) ++slot;
  if (slot >= AVATAR_SLOTS) return -1;
  const int32_t sub = ssector_at(x, y);
  if (sub < 0) return -1;
  const int32_t thing = add_thing(kind, x, y, floor_height_at(x, y));
  if (thing < 0) return -1;
  link_thing(thing, sub);
  ThingRecord& t = mythings[thing];
  t.facing = static_cast<uint8_t>(facing);
  t.set_requested_kind(kind);
  t.set_options(0x02);
  AvatarSpec spec;
  spec.id = kind;
  spec.thing = static_cast<int16_t>(thing);
  spec.origin = 2;
  spec.x = x, spec.y = y, spec.height = t.z, spec.facing = facing;
  spec.side = spec.remap = realm;
  const int h = scene_actors().CreateAvatar(spec);
  if (h < 0) {
    free_thing(thing);
    unlink_thing(thing);
    return -1;
  }
  slots[slot] = static_cast<int16_t>(h);
  return slot;
}

// The moving crowd: the level maker's hall 4096 units square with pillars,
// holding as many monsters as the thing table takes (about 800), each with
// the character its kind names (as the demo installs them) and a body
// flagged to roam when it has no prey, on two hostile sides spread over the
// hall, the viewer in the hall, a combat round started every tenth frame.
// TickSceneAvatars is timed per frame over 10,000 frames; between frames,
// untimed, the renderer draws the hall (it marks what it drew and each
// thing's distance) and every fallen avatar is replaced by a new one of its
// side somewhere in the hall, so that the crowd stays about 800 strong.
// Counters: per frame on average the avatars that moved, turned, struck and
// fell; the crowd's size, the fallen replaced, the frames timed, the median
// and the 95th percentile in milliseconds. Fewer than 300 movers a frame on
// average, no strike at all, a median above 1.5 ms or a p95 above 3 ms is
// reported as an error. It runs last: it leaves the demo hall for the
// crowd's.
void BM_CrowdTick(benchmark::State& state) {
  Install& in = install();  // the installation, the pool and the kinds
  if (!in.ok) return state.SkipWithError("no demo installation");
  for (int16_t& h : in.slots)
    if (h != -1) {
      DestroyAvatar(h);
      h = -1;
    }
  const std::string dir = dv::install_dir();
  {
    const std::vector<uint8_t> bytes = levelmaker::crowd_hall().pwad();
    std::FILE* f = std::fopen((dir + "/wads/crowd.wad").c_str(), "wb");
    const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) std::fclose(f);
    if (!written) return state.SkipWithError("cannot write the crowd's level");
  }
  try {
    enter_level("wads\\crowd.wad", -1);
  } catch (const dv::FatalError& e) {
    return state.SkipWithError(e.what());
  }
  init_things(-1);
  load_palette("level");
  init_shade_table("level");
  // The characters come from the installation's files, as a scene's do.
  AdventureService* adventures_before = set_adventures(&adventure_flow());
  scene_actors();
  constexpr int kFrames = 10000;
  constexpr int kKinds = sizeof kCrowdKinds / sizeof kCrowdKinds[0];
  // A place on the hall's grid of 29 x 29 points 140 apart, off the pillars.
  auto place = [](int i, int* x, int* y) {
    auto off = [](int v) { return (v % 512 >= 208 && v % 512 <= 304) ? v + 110 : v; };
    *x = off(40 + (i % 29) * 140), *y = off(40 + (i / 29) * 140);
  };
  std::vector<double> ms;
  ms.reserve(kFrames);
  CrowdCounts counts;
  int count = 0, fallen = 0;
  std::array<SlotLook, AVATAR_SLOTS> before{};
  uint32_t draw = 12345;  // the bench's own draws: the game's stay the game's
  for (auto _ : state) {
    state.PauseTiming();
    for (int16_t& h : in.slots)
      if (h != -1) {
        DestroyAvatar(h);
        h = -1;
      }
    game_srand(1);
    count = 0;
    for (int i = 0; i < 29 * 29 && count < AVATAR_SLOTS; ++i) {
      int x, y;
      place(i, &x, &y);
      if (add_crowd_member(in.slots.data(), kCrowdKinds[i % kKinds], x, y, (i * 37) & 255, 40 + (i & 1)) < 0) break;
      ++count;
    }
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      state.PauseTiming();
      // The fallen (and anything that has become a missile) make room for
      // new fighters of their side, somewhere on the grid, of any kind.
      for (int16_t& h : in.slots) {
        const AvatarRecord* a = avatar_record(h);
        if (!a || (a->state != AS_DEAD && a->behaviourType != 10)) continue;
        const int realm = a->realm == 41 ? 41 : 40;
        DestroyAvatar(h);
        h = -1;
        ++fallen;
        draw = draw * 1103515245u + 12345u;
        const int pick = static_cast<int>((draw >> 8) % (29 * 29));
        int x, y;
        place(pick, &x, &y);
        add_crowd_member(in.slots.data(), kCrowdKinds[(draw >> 20) % kKinds], x, y, (draw >> 4) & 255, realm);
      }
      // A combat round starts every tenth frame, as the adventure's combat
      // mode starts its rounds.
      if (frame % 10 == 0)
        for (int16_t h : in.slots)
          if (AvatarRecord* a = avatar_record(h)) ResetRoundAttacks(a);
      dv::render_shot(2048, 2048, frame & 255);
      ++frameCounter;
      ++gameClock;
      for (int i = 0; i < AVATAR_SLOTS; ++i) before[i] = look_at(in.slots[i]);
      state.ResumeTiming();
      const auto t0 = std::chrono::steady_clock::now();
      TickSceneAvatars(in.slots.data());
      const auto t1 = std::chrono::steady_clock::now();
      state.PauseTiming();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      for (int i = 0; i < AVATAR_SLOTS; ++i) {
        const SlotLook& b = before[i];
        const SlotLook now = look_at(in.slots[i]);
        if (b.handle == -1 || now.handle != b.handle) continue;
        counts.moved += now.x != b.x || now.y != b.y;
        counts.turned += now.facing != b.facing;
        counts.struck += now.struck && !b.struck;
        counts.fell += now.dead && !b.dead;
      }
      state.ResumeTiming();
    }
  }
  set_adventures(adventures_before);
  const double frames = std::max<double>(1, static_cast<double>(ms.size()));
  const double median = percentile(ms, 0.5), p95 = percentile(ms, 0.95);
  const double moved = counts.moved / frames, turned = counts.turned / frames, struck = counts.struck / frames,
               fell = counts.fell / frames;
  state.counters["avatars"] = count;
  state.counters["moved"] = moved;
  state.counters["turned"] = turned;
  state.counters["struck"] = struck;
  state.counters["fell"] = fell;
  state.counters["fallen_replaced"] = fallen;
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  std::fprintf(stderr,
               "crowd of %d: a frame on average %.1f moved, %.1f turned, %.2f struck, %.2f fell; %d fallen replaced; "
               "%zu frames, median %.3f ms, p95 %.3f ms\n",
               count, moved, turned, struck, fell, fallen, ms.size(), median, p95);
  if (moved < 300 || counts.struck == 0)
    state.SkipWithError("the crowd does not move and fight (300 movers a frame on average, some strikes)");
  else if (median > 1.5 || p95 > 3.0)
    state.SkipWithError("the crowd's frame misses its goal (median 1.5 ms, p95 3 ms)");
}
BENCHMARK(BM_CrowdTick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
