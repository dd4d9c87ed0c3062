// The frames of an adventure site as the scene phases run them, rendering
// included, at 640 x 480 on one core: four party members on the trail of
// the demo's crypt level and twelve monsters of the site's hostile side.
// The combat frame (the avatars' steps, the member panels' refresh, the
// camera director re-choosing its placement every frame) and the exploring
// frame (the party's trail, the avatars, the threat and leader checks).
// Reports the median and the 95th percentile of the frames' CPU time in
// milliseconds; an error when the median passes 1.5 ms or the 95th
// percentile 3 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "actors/avatars.h"
#include "actors/monsters.h"
#include "adventure/adventure_flow.h"
#include "adventure/combat.h"
#include "adventure/combat_camera.h"
#include "adventure/party.h"
#include "bench_kit.h"
#include "engine3d/level.h"
#include "engine3d/render.h"
#include "engine3d/render_shot.h"
#include "engine3d/scene.h"
#include "engine3d/textures.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "frontend/menu_table.h"
#include "host/host.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/services/adventures.h"
#include "ui/menu.h"
#include "ui/panels.h"

namespace {

struct Site {
  bool ok = false;
  MemHandle scene = -1;
  Site() {
    const std::string dir = benchkit::demo_install();
    if (dir.empty()) return;
    dv::set_install_dir(dir);
    host::select_backend(true);
    dv::set_fatal_throws(true);
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    install_ant_resource_type();
    install_ida_resource_type();
    register_ttypes(TTypes, TTYPE_ROW_SIZE, TTYPE_ROWS);
    try {
      dv::start_view_engine("default");
      enter_level("wads\\advcrypt.wad", -1);
    } catch (const dv::FatalError&) {
      return;
    }
    init_things(-1);
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
    InstallMonsterMachines();
    set_adventures(&adventure_flow());
    scene = MemAlloc(sizeof(SCENE));
    if (scene < 0) return;
    MemSetAttr(scene, MEM_LOCKED, MEM_LOCKED);
    SCENE* s = static_cast<SCENE*>(MemDeref(scene));
    *s = SCENE{};
    for (auto& a : s->AvatarTable) a = -1;
    s->kind = SCENE_EXPLORE;
    s->phase = PHASE_RUN;
    hScene = scene;
    fFullRes = 1;
    resize_view(640, 480);
    ok = true;
  }
};
Site& site() {
  static Site s;
  return s;
}

// The thread's CPU time in milliseconds: a frame's cost on its core, not
// counting the time other programs of a loaded machine take from it.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// The party on its trail at the level's start and twelve monsters ahead of
// it (of a side hostile to all when hostile, else of the party's realm).
void populate(bool hostile) {
  SCENE* s = current_scene();
  CreatePartyTrail(viewer);
  for (int i = 0; i < 4; ++i) {
    const int slot = CreateAvatar(0, 67, viewer.body.x >> 8, (viewer.body.y >> 8) - 20 * i, 64, 4, s->AvatarTable, 11);
    if (slot < 0) continue;
    AvatarRecord* a = avatar_record(s->AvatarTable[slot]);
    AddPartyMember(a->handle, a->thing, false);
  }
  for (int i = 0; i < 12; ++i) {
    const int slot = CreateAvatar(0, 45, (viewer.body.x >> 8) - 60 + 20 * (i % 6), (viewer.body.y >> 8) + 80 + 30 * (i / 6),
                                  192, 2, s->AvatarTable, hostile ? -2 : 11);
    if (slot >= 0) RunAvatarThink(avatar_record(s->AvatarTable[slot]), 0);
  }
  for (int16_t h : s->AvatarTable)
    if (AvatarRecord* a = avatar_record(h); a && a->behaviourType == 4) RunAvatarThink(a, 0);
}

void depopulate() {
  combat::reset_combat_state();
  SCENE* s = current_scene();
  for (int16_t& h : s->AvatarTable) {
    if (h != -1) DestroyAvatar(h);
    h = -1;
  }
  FreePartyTrail();
  ResetPanels();
  ResetMenus();
  s->kind = SCENE_EXPLORE;
}

void report(benchmark::State& state, const std::vector<double>& ms) {
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  if (percentile(ms, 0.5) > 1.5 || percentile(ms, 0.95) > 3.0) state.SkipWithError("frame over 1.5 ms (median) or 3 ms (p95)");
}

void BM_CombatFrame(benchmark::State& state) {
  if (!site().ok) return state.SkipWithError("no demo installation");
  populate(true);
  combat::CreateCombatRecord();
  combat::SwitchToCombatKind();
  if (!fInCombatMode || combat::combatCamera.subject == -1) return state.SkipWithError("the combat kind did not begin");
  std::vector<double> ms;
  for (auto _ : state) {
    ++gameClock;
    ++frameCounter;
    const double t0 = cpu_ms();
    combat::CombatPhaseFrame();
    if (AvatarRecord* subject = avatar_record(combat::combatCamera.subject))
      benchmark::DoNotOptimize(combat::ReplaceByRelativeAngle(subject));
    render_view(0);
    RedrawPanels();
    ms.push_back(cpu_ms() - t0);
  }
  depopulate();
  report(state, ms);
}
BENCHMARK(BM_CombatFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_ExploringFrame(benchmark::State& state) {
  if (!site().ok) return state.SkipWithError("no demo installation");
  populate(false);
  combat::CreateCombatRecord();
  combat::EnterCombatModeIfWanted();
  SCENE* s = current_scene();
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    ++gameClock;
    ++frameCounter;
    viewer.body.facing = (viewer.body.facing + ((frame++ / 8) % 3 == 0 ? 2 : 0)) & 255;
    const double t0 = cpu_ms();
    StepPartyTrail(viewer);
    TickSceneAvatars(s->AvatarTable);
    combat::PartyExploreFrame();
    scene_view_update();
    render_view(0);
    RedrawPanels();
    ms.push_back(cpu_ms() - t0);
  }
  depopulate();
  report(state, ms);
}
BENCHMARK(BM_ExploringFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
