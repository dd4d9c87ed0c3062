// The adventure combat mode over a scene object and bare avatar records
// (no level, no bodies): the timers and their pauses, the real-time round
// pace and the start delay, the turn-based rounds, the threat that starts a
// fight, retreats, the refusals while a round runs, the stances of the
// commands, targeting, the leader's replacement, the member panels and the
// camera director's choice of placement over a stand-in trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "actors/avatars.h"
#include "adventure/adventure_flow.h"
#include "adventure/character_record.h"
#include "adventure/characters.h"
#include "adventure/combat.h"
#include "adventure/combat_camera.h"
#include "adventure/party.h"
#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "frontend/menu_table.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/picture.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/services/front_end.h"
#include "gamestate/domain_turn.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/services.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/popups.h"
#include "ui/regions.h"
#include "ui/ui_hooks.h"
#include "testkit/service_bases.h"

namespace {

class CombatMode : public testkit::TempInstall {
 protected:
  std::array<int16_t, AVATAR_SLOTS> slots_{};
  std::vector<MemHandle> records_;
  MemHandle scene_ = -1;
  int16_t saved_scene_ = -1;

  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"graphics/default.col", "graphics/DAGGER.pcx", "graphics/TARGET.pcx", "strdat.dat"});
    MemInit(4098, 3072, 14000, 0);
    install_picture_type();
    reset_services();
    SetMenuTable(MenuTable, MENU_TABLE_SIZE);
    ResetMenus();
    ResetPanels();
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    saved_scene_ = hScene;
    scene_ = MemAlloc(sizeof(SCENE));
    ASSERT_GE(scene_, 0);
    MemSetAttr(scene_, MEM_LOCKED, MEM_LOCKED);
    SCENE* s = static_cast<SCENE*>(MemDeref(scene_));
    *s = SCENE{};
    for (auto& a : s->AvatarTable) a = -1;
    s->kind = SCENE_EXPLORE;
    s->phase = PHASE_RUN;
    hScene = scene_;
    g_party = AdventureParty{};
    combat::reset_combat_state();
    gameClock = 1000;
  }
  void TearDown() override {
    combat::reset_combat_state();
    combat::set_placement_trace(nullptr);
    for (MemHandle h : records_) FreeAvatarRecord(h);
    records_.clear();
    dv::forget_avatar_records();
    set_avatar_slots_override(nullptr);
    hScene = saved_scene_;
    if (scene_ >= 0) MemFree(scene_);
    g_party = AdventureParty{};
    reset_services();
    ResetPanels();
    ResetMenus();
    MemShutdown();
    TempInstall::TearDown();
  }
  SCENE* scene() { return static_cast<SCENE*>(MemDeref(scene_)); }
  // A bare avatar in the next free slot of the scene's table.
  AvatarRecord* avatar(uint8_t state = AS_DEFENDING, int type = 0) {
    const MemHandle h = AllocAvatarRecord();
    EXPECT_GE(h, 0);
    records_.push_back(h);
    for (auto& s : slots_)
      if (s == -1) {
        s = static_cast<int16_t>(h);
        break;
      }
    AvatarRecord* a = avatar_record(h);
    a->state = state;
    a->behaviourType = static_cast<uint8_t>(type);
    if (type == 4) a->area.member.pendingQuickSlot = 255;
    return a;
  }
  // A party member in the next party slot.
  AvatarRecord* member(uint8_t state = AS_DEFENDING) {
    AvatarRecord* a = avatar(state, 4);
    for (int i = 0; i < PARTY_MEMBERS; ++i)
      if (g_party.members[i] == -1) {
        g_party.members[i] = a->handle;
        if (i == 0) g_party.leader = g_party.viewerAvatar = a->handle;
        ++g_party.memberCount;
        break;
      }
    return a;
  }
  void tick(int n = 1) { gameClock += n; }
};

// ---- the record and its timers ----

TEST_F(CombatMode, APauseOfAnyLengthKeepsTheRemainingTimes) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  CombatRecord* r = combat::record();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->endTime, 1100);
  EXPECT_EQ(r->nextRoundTime, 1200);
  EXPECT_EQ(r->roundTimeout, 1400);
  for (int pause : {1, 37, 5000}) {
    const int32_t end = r->endTime - gameClock, round = r->nextRoundTime - gameClock,
                  timeout = r->roundTimeout - gameClock;
    r->updateTime = gameClock;
    tick(pause);
    combat::HoldCombatTimers();
    EXPECT_EQ(r->endTime - gameClock, end);
    EXPECT_EQ(r->nextRoundTime - gameClock, round);
    EXPECT_EQ(r->roundTimeout - gameClock, timeout);
  }
}

TEST_F(CombatMode, RoundPaceFollowsTheSpeedAndSpeedTenRefillsEveryFrame) {
  // Before the options: the default speed's step.
  EXPECT_EQ(cCombatDelay, 5);
  combat::SetCombatSpeed(11);  // outside the options' range: kept
  EXPECT_EQ(cCombatDelay, 5);
  combat::SetCombatSpeed(1);
  EXPECT_EQ(CombatRoundSteps[cCombatDelay], 250);
  combat::SetCombatSpeed(10);
  EXPECT_EQ(CombatRoundSteps[cCombatDelay], 0);
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* fighter = avatar(AS_COMBAT);
  AvatarRecord* idle = avatar(AS_DEFENDING);
  combat::record()->nextRoundTime = gameClock - 1;
  for (int frame = 0; frame < 4; ++frame) {
    fighter->attacksLeft = 0;
    idle->attacksLeft = 0;
    tick();
    combat::CombatRoundTimer();
    EXPECT_GT(fighter->attacksLeft, 0) << "frame " << frame;
    EXPECT_EQ(idle->attacksLeft, 0);
  }
}

TEST_F(CombatMode, TurnBasedRoundTimerRestsInTheCombatKindOnly) {
  combat::SetTurnBased(1);
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  EXPECT_EQ(fRoundRunning, 0);
  AvatarRecord* fighter = avatar(AS_COMBAT);
  combat::record()->nextRoundTime = gameClock - 1;
  scene()->kind = SCENE_COMBAT;
  fighter->attacksLeft = 0;
  tick();
  combat::CombatRoundTimer();
  EXPECT_EQ(fighter->attacksLeft, 0);
  scene()->kind = SCENE_EXPLORE;
  combat::CombatRoundTimer();
  EXPECT_GT(fighter->attacksLeft, 0);
}

// ---- the frames ----

TEST_F(CombatMode, RealTimeFightersStartElevenFramesAfterTheBeginning) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  member(AS_DEFENDING);
  combat::BeginCombatPhase();
  scene()->kind = SCENE_COMBAT;
  EXPECT_EQ(fStartDelay, 1);
  int frames = 0;
  while (fStartDelay && frames < 50) {
    tick();
    combat::CombatPhaseFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 11);
}

// The sound front end hears the scene's ambient switch: off while the party
// fights, back as it was when the fight ends.
class AmbientRecorder : public testkit::SoundBase {
 public:
  std::vector<std::pair<int, int>> calls;
  void set_ambient(int set, int on) override { calls.emplace_back(set, on); }
};

TEST_F(CombatMode, AmbientSoundsRestWhileThePartyFights) {
  AmbientRecorder rec;
  SoundService* before = set_sound(&rec);
  for (const int was : {1, 0}) {
    combat::reset_combat_state();
    g_party = AdventureParty{};
    rec.calls.clear();
    ambientSoundSet = 3;
    ambientSoundSwitch = was;
    ASSERT_EQ(combat::CreateCombatRecord(), 1);
    member(AS_DEFENDING);
    combat::BeginCombatPhase();
    ASSERT_FALSE(rec.calls.empty()) << was;
    EXPECT_EQ(rec.calls.back(), std::make_pair(3, 0)) << was;
    rec.calls.clear();
    combat::EndCombatPhase();
    ASSERT_FALSE(rec.calls.empty()) << was;
    EXPECT_EQ(rec.calls.back(), std::make_pair(3, was)) << was;
    EXPECT_EQ(ambientSoundSwitch, was);
  }
  ambientSoundSet = 0;
  ambientSoundSwitch = 0;
  set_sound(before);
}

// The space key (use a line) rests while the party fights and goes back to
// the layer it was taken from. The fights: with the Combat Menu off or on
// before, and '[' or ']' or no key during the fight. Whatever the mode does
// after the fight, the layer on top has the key exactly once, and once the
// mode has been left the exploring layer has it again, once. (With the menu
// off and '[' in the fight the key went into the mode's layer and was lost
// with it.)
TEST_F(CombatMode, TheSpaceKeyGoesBackToTheLayerItWasTakenFrom) {
  static const RegionHandler use_line = [](intptr_t, intptr_t) -> intptr_t { return 0; };
  const auto hooks_before = ui_hooks().register_hot_keys;
  ui_hooks().register_hot_keys = [] { bind_key(' ', use_line, 10000, 0); };
  auto spaces = [] {
    int n = 0;
    for (int i = RegionLayerStart[iRegionLayer]; i <= iRegionTop && i < MAX_REGIONS; ++i)
      n += Regions[i].state != REGION_FREE && Regions[i].key == ' ' && Regions[i].handler == use_line;
    return n;
  };
  for (const int menu : {0, 1})
    for (const int key : {0, 0xDB, 0xDD}) {
      SCOPED_TRACE(testing::Message() << "menu " << menu << " key " << key);
      combat::reset_combat_state();
      g_party = AdventureParty{};
      del_all_regions();
      iViewSteps = 0;
      push_region_layer();
      ui_hooks().register_hot_keys();
      const int explore = iRegionLayer;
      combat::SetCombatMenuOn(menu);
      ASSERT_EQ(combat::CreateCombatRecord(), 1);
      member(AS_DEFENDING);
      combat::EnterCombatModeIfWanted();
      scene()->kind = SCENE_COMBAT;
      combat::BeginCombatPhase();
      EXPECT_EQ(spaces(), menu ? 0 : 1) << "the mode's own key, unless it was up before";
      if (key == 0xDB) combat::CombatMenuOnKey();
      if (key == 0xDD) combat::CombatMenuOffKey();
      combat::EndCombatPhase();
      scene()->kind = SCENE_EXPLORE;
      EXPECT_EQ(spaces(), 1) << "after the fight";
      for (int guard = 0; fInCombatMode && guard < 8; ++guard) combat::CombatMenuOffKey();
      ASSERT_EQ(fInCombatMode, 0);
      EXPECT_EQ(iRegionLayer, explore);
      EXPECT_EQ(spaces(), 1) << "exploring";
      combat::FreeCombatRecord();
      pop_region_layer();
    }
  iViewSteps = 0;
  ui_hooks().register_hot_keys = hooks_before;
}

TEST_F(CombatMode, TurnBasedRoundsEndAtOnceWithoutTargetsAndAfter400TicksWhenBusy) {
  combat::SetTurnBased(1);
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* m = member(AS_DEFENDING);
  combat::memberSlots[0].member = m->handle;
  scene()->kind = SCENE_COMBAT;
  // Go with nobody targeting: the round ends on the first frame.
  fRoundRunning = 0;
  combat::CommandGo(0, 0);
  EXPECT_EQ(fRoundRunning, 1);
  tick();
  combat::CombatPhaseFrame();
  EXPECT_EQ(fRoundRunning, 0);
  // A monster with a target and attacks left keeps the round busy.
  AvatarRecord* monster = avatar(AS_COMBAT);
  monster->target = m->handle;
  m->attackerCount = 1;
  combat::CommandGo(0, 0);
  const int32_t go = gameClock;
  int frames = 0;
  while (fRoundRunning && frames < 1000) {
    monster->state = AS_COMBAT;
    monster->attacksLeft = 1;
    tick();
    combat::CombatPhaseFrame();
    ++frames;
  }
  EXPECT_EQ(gameClock - go, 401);
  EXPECT_EQ(m->stance(), 1) << "members stand at the end of a round";
}

TEST_F(CombatMode, AThreatStartsTheFightUnlessACompletedRetreatHoldsIt) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* m = member(7);
  m->attackerCount = 1;
  CombatRecord* r = combat::record();
  r->retreatFlag = 1;  // a completed retreat
  int held = 0;
  while (r->retreatFlag == 1 && held < 50) {
    combat::PartyExploreFrame();
    ++held;
  }
  EXPECT_EQ(held, 11);
  EXPECT_EQ(scene()->kind, SCENE_EXPLORE);
}

TEST_F(CombatMode, RetreatsEndAsThePartsSayEmptyTrailsKeepTheFlag) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  CombatRecord& r = *combat::record();
  // No trail: nothing to allocate, an exhausted path with the flag left at 1.
  FreePartyTrail();
  int32_t angle = 77;
  combat::StartRetreat(r, -1, &angle);
  EXPECT_EQ(r.retreatFlag, 1);
  EXPECT_EQ(r.retreatLength, 0);
  EXPECT_EQ(angle, 77);
  ViewerState v{};
  EXPECT_EQ(combat::StepRetreat(r, v), 0);
  EXPECT_EQ(r.retreatFlag, 1);
  EXPECT_EQ(r.retreatPath, nullptr);
}

// A step of the way back gives the viewer the height and the crouch the
// trail recorded together: standing onto a crouched step crouches, crouching
// onto a standing step stands up; the viewer keeps its own fly flag.
TEST_F(CombatMode, ARetreatStepTakesTheStepsHeightAndCrouchTogether) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  CombatRecord& r = *combat::record();
  struct Case {
    int32_t viewer_height, viewer_crouch, step_height, step_crouch;
  } cases[] = {{68, 0, 34, 1}, {34, 1, 68, 0}};
  for (const Case& c : cases) {
    r.retreatFlag = 1;
    r.retreatLength = 1;
    r.retreatPosition = 0;
    delete[] r.retreatPath;
    r.retreatPath = new ViewerState[1]{};
    MovingBody& step = r.retreatPath[0].body;
    step.x = 100 << 8;  // the viewer's own place: the move is free without a level
    step.y = 200 << 8;
    step.z = 8;
    step.height = c.step_height;
    step.crouching = c.step_crouch;
    step.fallHeight = 30;
    step.flying = 1;
    ViewerState v{};
    v.body.x = 100 << 8;
    v.body.y = 200 << 8;
    v.body.z = 8;
    v.body.height = c.viewer_height;
    v.body.crouching = c.viewer_crouch;
    v.body.flying = 0;
    ASSERT_EQ(combat::StepRetreat(r, v), 1) << c.viewer_height;
    EXPECT_EQ(v.body.height, c.step_height);
    EXPECT_EQ(v.body.crouching, c.step_crouch);
    EXPECT_EQ(v.body.flying, 0);
    EXPECT_EQ(v.body.fallHeight, 0);
    EXPECT_EQ(combat::StepRetreat(r, v), 0) << "the path is exhausted";
    EXPECT_EQ(r.retreatPath, nullptr);
  }
}

// Footsteps over a stand-in world: one sector at floor 0 with the floor
// special 2 (its own footsteps), thing 7 a crate of kind 20.
namespace retreat_world {
int32_t sector_at(int32_t, int32_t) { return 1; }
int none(int32_t) { return 0; }
int32_t floor_of(int32_t) { return 0; }
int32_t special_of(int32_t) { return 2; }
void place(int32_t, int32_t, int32_t, int32_t, int32_t) {}
int kind(int32_t t) { return t == 7 ? 20 : -1; }
int sequence(int32_t) { return 0; }
int32_t clock() { return gameClock; }
AvatarRecord* avatar(int) { return nullptr; }
}  // namespace retreat_world

// A retreat walks the viewer back over its trail: steps taken standing on a
// thing come back as plain floor and make no footsteps; the floor's own
// footsteps still sound.
TEST_F(CombatMode, ARetreatOverStepsTakenOnAThingMakesNoFootsteps) {
  struct Steps : testkit::SoundBase {
    std::vector<int32_t> ids;
    int32_t play(int32_t id, int32_t, int32_t) override {
      ids.push_back(id);
      return 1;
    }
  } steps;
  set_sound(&steps);
  namespace w = retreat_world;
  trail_world() = TrailWorld{w::sector_at, w::none, w::none,     w::floor_of, w::special_of,
                             w::place,     w::kind, w::sequence, w::clock,    w::avatar};
  ViewerState saved = viewer;
  viewer = ViewerState{};
  viewer.body.x = 500 << 8;
  viewer.body.y = 500 << 8;
  viewer.body.width = 16;
  viewer.body.height = 56;
  viewer.body.sector = 1;
  viewer.body.hitThing = -1;
  CreatePartyTrail(viewer);
  // Up onto a stack of crates on the spot (each height a step of the
  // trail; with no level about, the retreat's moves stay on the spot too).
  viewer.body.hitThing = 7;
  for (int z = 10; z <= 30; z += 10) {
    viewer.body.z = z;
    tick(8);
    StepPartyTrail(viewer);
  }
  ASSERT_EQ(std::count(steps.ids.begin(), steps.ids.end(), 9060), 3) << "on the crate";
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  member(AS_DEFENDING);
  scene()->kind = SCENE_COMBAT;
  CombatRecord& r = *combat::record();
  combat::StartRetreat(r, -1, nullptr);
  ASSERT_EQ(r.retreatLength, 4);
  steps.ids.clear();
  std::vector<int32_t> zs;
  for (int frame = 0; frame < 4 && r.retreatFlag == 1; ++frame) {
    tick(8);
    combat::CombatPhaseFrame();
    zs.push_back(viewer.body.z);
  }
  EXPECT_EQ(zs, (std::vector<int32_t>{30, 20, 10, 0}));
  // Three steps on the crate are silent; the first step, on the floor, sounds.
  EXPECT_EQ(steps.ids, std::vector<int32_t>{9030});
  FreePartyTrail();
  reset_trail_world();
  viewer = saved;
  set_sound(nullptr);
}

TEST_F(CombatMode, TheNextLivingMemberLeadsWhenTheLeaderIsDown) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* leader = member(AS_DEAD);
  AvatarRecord* second = member(AS_PAUSED);
  second->savedState = AS_SPENT;  // idle, but out of action
  AvatarRecord* third = member(7);
  combat::PartyExploreFrame();
  EXPECT_EQ(g_party.leader, third->handle);
  // Nobody left alive: the leader stays.
  third->state = AS_DISABLED;
  g_party.leader = leader->handle;
  combat::PartyExploreFrame();
  EXPECT_EQ(g_party.leader, leader->handle);
}

// Tab and a portrait make a member current and the party's leader, whom
// pick-ups and the statistics and inventory keys serve; the view stays with
// its member until Make leader, and the panels' closing gives the lead back
// to the member the view is bound to.
TEST_F(CombatMode, TheCurrentMemberLeadsAndTheViewStaysUntilMakeLeader) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* first = member(7);
  AvatarRecord* second = member(7);
  auto leader = [] { return adventure_flow().PartyLeaderHandle(); };
  combat::EnterCombatMode();
  EXPECT_EQ(leader(), first->handle);
  combat::CommandNextMember(0, 0);
  EXPECT_EQ(leader(), second->handle);
  EXPECT_EQ(g_party.viewerAvatar, first->handle);
  const int menu = combat::memberSlots[0].menu;
  const MenuItem* portrait = find_item(menu, 1);
  ASSERT_NE(portrait, nullptr);
  ASSERT_NE(portrait->handler, nullptr);
  portrait->handler((static_cast<intptr_t>(menu) << 16) | 1, portrait->data);
  EXPECT_EQ(leader(), first->handle);
  combat::CommandNextMember(0, 0);
  combat::LeaveCombatMode();
  EXPECT_EQ(leader(), first->handle);
  // Make leader hands the view over and swaps the two in the party's order.
  combat::EnterCombatMode();
  combat::CommandNextMember(0, 0);
  combat::CommandMakeLeader(0, 0);
  EXPECT_EQ(g_party.viewerAvatar, second->handle);
  EXPECT_EQ(leader(), second->handle);
  EXPECT_EQ(g_party.members[0], second->handle);
  EXPECT_EQ(g_party.members[1], first->handle);
  combat::LeaveCombatMode();
  EXPECT_EQ(leader(), second->handle);
}

// ---- commands ----

TEST_F(CombatMode, CommandsRefusedWhileATurnBasedRoundRuns) {
  combat::SetTurnBased(1);
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* m = member(AS_DEFENDING);
  combat::memberSlots[0].member = m->handle;
  scene()->kind = SCENE_COMBAT;
  fRoundRunning = 1;
  struct Case {
    const char* name;
    intptr_t (*command)(intptr_t, intptr_t);
  } cases[] = {{"attack", combat::CommandAttack},     {"second", combat::CommandSecondAttack},
               {"defend", combat::CommandDefend},     {"fall back", combat::CommandFallBack},
               {"retreat", combat::CommandRetreat},   {"quick slot", combat::UseQuickSlotItem}};
  for (const Case& c : cases) {
    SetAvatarStance(m, 1);
    m->state = AS_DEFENDING;
    iMouseButton = 0;
    fMouseClick = 0;
    c.command(0, 0);
    EXPECT_EQ(m->stance(), 1) << c.name;
    EXPECT_EQ(m->state, AS_DEFENDING) << c.name;
    EXPECT_EQ(combat::record()->retreatFlag, 0) << c.name;
  }
  // Next member still acts.
  AvatarRecord* other = member(AS_DEFENDING);
  combat::memberSlots[1].member = other->handle;
  g_party.memberCount = 2;
  combat::CommandNextMember(0, 0);
  EXPECT_EQ(combat::iCurrentSlot, 1);
}

TEST_F(CombatMode, AttackStancesAndTheSecondAttackOfKindsThatHaveNone) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* m = member(AS_DEFENDING);
  combat::memberSlots[0].member = m->handle;
  scene()->kind = SCENE_COMBAT;
  combat::CommandAttack(0, 0);
  EXPECT_EQ(m->stance(), 2);
  combat::CommandAttack(0, 1);  // the panel's second button
  EXPECT_EQ(m->stance(), 4);
  combat::CommandSecondAttack(0, 1);
  EXPECT_EQ(m->stance(), 5);
  // A kind with flag 0x40 has no second attack: C leaves the stance.
  int kind = -1;
  for (int k = 1; k < TTYPE_ROWS && kind < 0; ++k)
    if (TTypes[k].flagC & 0xC0) kind = k;
  ASSERT_GE(kind, 0);
  m->kind = static_cast<int16_t>(kind);
  SetAvatarStance(m, 2);
  combat::CommandSecondAttack(0, 0);
  EXPECT_EQ(m->stance(), 2);
}

TEST_F(CombatMode, TargetingHidesTheViewKeysAndARightClickCancels) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* m = member(AS_DEFENDING);
  const int layer = iRegionLayer;
  combat::StartTargeting(m->handle);
  EXPECT_EQ(fTargetMode, 1);
  EXPECT_EQ(fTargetPending, 1);
  EXPECT_EQ(iRegionLayer, layer + 1);
  EXPECT_STREQ(GameCursor.name, "TARGET");
  // The targeting layer's keys: the commands, but not S, I, L, 0, V.
  auto bound = [](int key) {
    for (int i = RegionLayerStart[iRegionLayer]; i <= iRegionTop && i < MAX_REGIONS; ++i)
      if (Regions[i].state != REGION_FREE && Regions[i].key == key) return true;
    return false;
  };
  for (int key : std::initializer_list<int>{'X', 'C', '1', '6', 'F', 'D', 'E', 'R', 0x09, 0x74, 0x78, 0xDB, 0xDD}) EXPECT_TRUE(bound(key)) << key;
  for (int key : std::initializer_list<int>{'S', 'I', 'L', '0', 'V', 0x1B}) EXPECT_FALSE(bound(key)) << key;
  combat::TargetPicked(2, 5, PICK_THING);
  EXPECT_EQ(fTargetMode, 0);
  EXPECT_EQ(fTargetPending, 0);
  EXPECT_EQ(sTargetActor, -1);
  EXPECT_EQ(iRegionLayer, layer);
  EXPECT_STREQ(GameCursor.name, "DAGGER");
}

TEST_F(CombatMode, PickingTheActorItselfOrAMissileClearsItsTarget) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* m = member(AS_DEFENDING);
  AvatarRecord* monster = avatar(AS_COMBAT);
  AvatarRecord* missile = avatar(AS_MOVING, 10);
  m->thing = 1;
  monster->thing = 2;
  missile->thing = 3;
  std::vector<ThingRecord> things(MAX_THINGS);
  ThingRecord* const saved = mythings;
  mythings = things.data();
  for (const auto& [thing, want] : std::vector<std::pair<int, int>>{{2, monster->handle}, {1, -1}, {3, -1}}) {
    SetAvatarTarget(m, monster->handle);
    fTargetPending = 1;
    sTargetActor = m->handle;
    lTargetThing = thing;
    combat::PartyExploreFrame();
    EXPECT_EQ(m->target, want) << "thing " << thing;
    EXPECT_EQ(fTargetPending, 0);
    EXPECT_EQ(m->attacksLeft, 1);
  }
  m->thing = monster->thing = missile->thing = -1;
  mythings = saved;
}

// The inventory screen's use in an adventure: through the member's use
// slot; an item without use flags is used at once while exploring.
class QuickItems : public testkit::ItemsBase {
 public:
  std::vector<std::pair<int, int>> used;
  int GetQuickSlot(int, int slot) override { return slot == 6 ? 3 : -1; }
  void UseQuickSlot(int character, int slot) override { used.push_back({character, slot}); }
};

TEST_F(CombatMode, TheInventoryScreensUseGoesThroughTheUseSlotOfAShownMember) {
  QuickItems items;
  set_items(&items);
  ResetItemPool();
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* m = member(7);
  m->character = 5;
  AvatarRecord* stranger = avatar(7);
  stranger->character = 6;
  combat::EnterCombatMode();
  ASSERT_EQ(combat::SlotOfMember(m->handle), 0);
  EXPECT_FALSE(adventure_flow().UseMemberQuickSlot(stranger->handle, 6));
  EXPECT_TRUE(adventure_flow().UseMemberQuickSlot(m->handle, 6));
  ASSERT_EQ(items.used.size(), 1u);
  EXPECT_EQ(items.used[0], std::make_pair(5, 6));
  EXPECT_EQ(m->hitAmount, -1);
  // A slot out of range uses nothing but resets the result word all the same.
  m->hitAmount = 7;
  adventure_flow().UseMemberQuickSlot(m->handle, 9);
  EXPECT_EQ(items.used.size(), 1u);
  EXPECT_EQ(m->hitAmount, -1);
  combat::LeaveCombatMode();
  set_items(nullptr);
}

// A member about to use an item says which in its second line: from a quick
// slot or from the inventory screen's use slot alike.
TEST_F(CombatMode, TheUsingLineNamesTheItemOfTheQuickSlotsAndTheUseSlot) {
  struct Slots : QuickItems {
    int GetQuickSlot(int, int slot) override { return slot == 6 ? 3 : slot == 1 ? 4 : slot == 2 ? 0 : -1; }
  } items;
  set_items(&items);
  ResetItemPool();
  for (int i : {0, 3, 4}) {
    ItemPool()[i].row = 1;
    ItemPool()[i].count = 1;
    ItemPool()[i].marks = ITEM_IN_USE;
  }
  AvatarRecord* m = member(AS_SPECIAL);
  m->character = 5;
  const int bowl = ItemDisplayKind(1);
  struct Case {
    uint8_t pending;
    int kind;
  } cases[] = {{6, bowl}, {1, bowl}, {2, -1}, {0, -1}, {255, -1}};
  for (const Case& c : cases) {
    m->area.member.pendingQuickSlot = c.pending;
    EXPECT_EQ(combat::UsingItemKind(*m), c.kind) << +c.pending;
  }
  set_items(nullptr);
}

// ---- panels ----

TEST_F(CombatMode, PanelFamiliesAndPlacesForOneToFourMembers) {
  struct Case {
    int members;
    std::array<int, 4> menus;
    int fill;  // panel 27 open
  } cases[] = {{1, {24, -1, -1, -1}, 1}, {2, {24, 25, -1, -1}, 0}, {3, {22, 23, 24, -1}, 1}, {4, {22, 23, 24, 25}, 0}};
  for (const Case& c : cases) {
    combat::reset_combat_state();
    g_party = AdventureParty{};
    ASSERT_EQ(combat::CreateCombatRecord(), 1);
    for (int i = 0; i < c.members; ++i) member(7);
    combat::EnterCombatMode();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(combat::memberSlots[s].menu, c.menus[s]) << c.members << " slot " << s;
    EXPECT_EQ(IsPanelOpen(MENU_COMBAT_FILL), c.fill) << c.members;
    EXPECT_TRUE(IsPanelOpen(MENU_COMBAT_BAR));
    int x = 0, y = 0;
    GetItemPos(c.menus[0], 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, c.members > 2 ? 344 : 404);
    EXPECT_EQ(combat::memberSlots[0].soundFlag, c.members > 1 ? 1 : 0);
    combat::EnterCombatMode();  // twice: no further effect
    combat::LeaveCombatMode();
    combat::LeaveCombatMode();
    EXPECT_FALSE(IsPanelOpen(MENU_COMBAT_BAR));
    EXPECT_FALSE(IsPanelOpen(MENU_COMBAT_FILL));
    EXPECT_EQ(sSecondPanel, -1);
  }
}

// The panel's hit-point bar is the Statistics card of that panel's member;
// its portrait makes the member the one looked at, and the member answers.
TEST_F(CombatMode, APanelsBarShowsItsMembersCardAndThePortraitAnswers) {
  struct Cards : testkit::DomainScreenBase {
    int shown = -1;
    void ShowStatCard(int character, int) override { shown = character; }
    void ShowStatCardOfHandle(int character, int, int) override { shown = character; }
  } cards;
  struct Voices : testkit::SoundBase {
    std::vector<int32_t> things;
    int32_t play_thing_sound(int, int32_t thing) override {
      things.push_back(thing);
      return 0;
    }
  } voices;
  set_domain_screen(&cards);
  set_sound(&voices);
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  AvatarRecord* first = member(AS_DEFENDING);
  AvatarRecord* second = member(AS_DEFENDING);
  first->id = 1001;
  second->id = 1002;
  second->thing = 5;
  combat::EnterCombatMode();
  const int menu = combat::memberSlots[1].menu;
  auto click = [menu](int id) {
    const MenuItem* it = find_item(menu, id);
    ASSERT_NE(it, nullptr);
    ASSERT_NE(it->handler, nullptr) << "item " << id;
    iMouseButton = 1;
    fMouseClick = 1;
    it->handler((static_cast<intptr_t>(menu) << 16) | id, it->data);
  };
  click(2);
  EXPECT_EQ(cards.shown, 1002);
  EXPECT_EQ(combat::iCurrentSlot, 1);
  combat::SelectSlot(0);
  click(1);
  EXPECT_EQ(combat::iCurrentSlot, 1);
  EXPECT_EQ(combat::combatCamera.subject, second->handle);
  EXPECT_EQ(voices.things, std::vector<int32_t>{5});
  iMouseButton = 0;
  combat::LeaveCombatMode();
  set_sound(nullptr);
  set_domain_screen(nullptr);
}

// A network game's chat box keeps the top strip: entering the mode puts the
// box at the screen's corner and the view below it; leaving never gives the
// view back a top above the box.
class ChatBoxPlacer : public testkit::FrontEndBase {
 public:
  std::vector<std::pair<int, int>> moves;
  void SetChatBoxPosition(int x, int y) override { moves.emplace_back(x, y); }
};

TEST_F(CombatMode, TheChatBoxKeepsTheTopStripWhileTheModeIsUp) {
  ChatBoxPlacer placer;
  FrontEndScreens* before = set_front_end(&placer);
  struct Case {
    int chat;
    int32_t top_before;
    int32_t top_in_mode, top_after;
    size_t moves;
  } cases[] = {{0, 0, 0, 0, 0}, {0, 30, 0, 30, 0}, {1, 0, 64, 64, 1}, {1, 40, 64, 64, 1}, {1, 90, 64, 90, 1}};
  for (const Case& c : cases) {
    combat::reset_combat_state();
    g_party = AdventureParty{};
    placer.moves.clear();
    fChatShown = c.chat;
    ASSERT_EQ(combat::CreateCombatRecord(), 1);
    member(7);
    member(7);
    set_view_margins(0, 0, c.top_before, 0);
    combat::EnterCombatMode();
    int32_t l = 0, r = 0, t = 0, b = 0;
    get_view_margins(&l, &r, &t, &b);
    EXPECT_EQ(t, c.top_in_mode) << c.chat << " " << c.top_before;
    EXPECT_EQ(b, 480 - 404);
    ASSERT_EQ(placer.moves.size(), c.moves);
    if (c.moves) {
      EXPECT_EQ(placer.moves[0], std::make_pair(0, 0));
    }
    combat::LeaveCombatMode();
    get_view_margins(&l, &r, &t, &b);
    EXPECT_EQ(t, c.top_after) << c.chat << " " << c.top_before;
    EXPECT_EQ(b, 0);
  }
  fChatShown = 0;
  set_view_margins(0, 0, 0, 0);
  set_front_end(before);
}

TEST_F(CombatMode, HitPointBars) {
  struct Case {
    int hp, full, height, bar;
  } cases[] = {{10, 40, 45, 11}, {40, 40, 45, 45}, {80, 40, 45, 45}, {5, 0, 45, 0}, {5, -3, 45, 0}, {0, 40, 45, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(combat::HitPointBarHeight(c.hp, c.full, c.height), c.bar) << c.hp << "/" << c.full;
}

// The panels' lines name a figure by its own name or, without one, by its
// thing kind's ("Guarding against Ghost", "Closing on Scout"): every figure
// of the demo's scenes has one or the other.
TEST_F(CombatMode, EveryFigureOfTheDemoHasANameForThePanelLines) {
  int figures = 0;
  for (const auto& e : std::filesystem::directory_iterator(testkit::demo_dir() + "/scenes")) {
    if (e.path().extension() != ".ava") continue;
    FILE* f = std::fopen(e.path().c_str(), "r");
    ASSERT_NE(f, nullptr) << e.path();
    CharacterRecord r;
    ClearCharacterRecord(r);
    const bool read = ReadAvaFile(r, f);
    std::fclose(f);
    ASSERT_TRUE(read) << e.path();
    // Kind 0 shows nothing: the default record every missing one falls back on.
    if (r.name[0] || r.ThingType == 0) continue;
    ++figures;
    ASSERT_GE(r.ThingType, 0) << e.path();
    ASSERT_LT(r.ThingType, TTYPE_ROWS) << e.path();
    const char* kind_name = GetString(kind_row_text(TTypes[r.ThingType]));
    EXPECT_TRUE(kind_name && kind_name[0]) << e.path() << ": kind " << r.ThingType << " has no name";
  }
  EXPECT_GT(figures, 10) << "figures going by their kind's name";
}

// ---- the camera director's choice ----

int32_t g_free_distance[256];
int32_t fake_trace(int32_t, int32_t, int32_t, int32_t, int32_t direction, int32_t distance, int32_t* reached) {
  const int32_t free = g_free_distance[direction & 255];
  *reached = free < distance ? free : distance;
  return free < distance ? MOVE_WALL : 0;
}

TEST_F(CombatMode, PlacementsPreferAFreeSideAndFallBackToTheEyes) {
  combat::set_placement_trace(fake_trace);
  // A subject with a body facing 0, in a thing table of the test's own.
  std::vector<ThingRecord> things(MAX_THINGS);
  ThingRecord* const saved = mythings;
  mythings = things.data();
  AvatarRecord* s = member(AS_DEFENDING);
  s->thing = 0;
  mythings[0].width = 40;  // r = 10, minimum 120
  mythings[0].facing = 0;
  const combat::PlacementCandidate start[4] = {{64, 5}, {128, 2}, {191, 4}, {0, 3}};
  struct Case {
    int free64, free128, free191, free0, want;
  } cases[] = {
      {150, 150, 150, 150, 5},  // the first free side
      {40, 150, 150, 150, 2},   // back to a wall on one side: behind
      {40, 130, 140, 20, 4},    // nothing free: the best
      {40, 60, 100, 20, 0},     // below the minimum: the eyes
  };
  for (const Case& c : cases) {
    for (auto& d : g_free_distance) d = 150;
    g_free_distance[64] = c.free64;
    g_free_distance[128] = c.free128;
    g_free_distance[191] = c.free191;
    g_free_distance[0] = c.free0;
    EXPECT_EQ(combat::ChoosePlacement(s, 150, 12 * combat::SubjectRadius(s), start, 0), c.want)
        << c.free64 << " " << c.free128 << " " << c.free191 << " " << c.free0;
  }
  struct Order {
    int d;
    std::array<int, 4> codes;
  } orders[] = {{230, {3, 4, 5, 2}}, {200, {4, 2, 3, 5}}, {128, {2, 5, 4, 3}}, {64, {5, 3, 2, 4}}, {10, {3, 5, 4, 2}}};
  for (const Order& o : orders) {
    combat::PlacementCandidate got[4];
    combat::RelativeOrder(o.d, got);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i].code, o.codes[i]) << "d " << o.d;
  }
  s->thing = -1;
  mythings = saved;
}

// E while exploring is the End adventure command: in a network game only
// the player whose request is pending is asked.
TEST_F(CombatMode, TheExploringEndKeyAsksOnlyThePlayerWhoseRequestIsPending) {
  struct Net : testkit::NetSessionBase {
    bool IsMultiPlayerGame() override { return true; }
    bool OwnRequestPending() override { return pending; }
    bool pending = false;
  } net;
  set_net_session(&net);
  AdventureFlow flow;
  iMouseButton = 0;
  flow.AdventureKey(3);
  EXPECT_FALSE(IsMenuOpen(adventure::MENU_CONFIRM));
  net.pending = true;
  flow.AdventureKey(3);
  EXPECT_TRUE(IsMenuOpen(adventure::MENU_CONFIRM));
  CloseMenu(adventure::MENU_CONFIRM);
  set_net_session(nullptr);
}

// A subject of the test's own thing table at (1000, 1000) facing 0, with
// every side free for the camera.
class CombatCameraDirector : public CombatMode {
 protected:
  std::vector<ThingRecord> things_ = std::vector<ThingRecord>(MAX_THINGS);
  ThingRecord* saved_things_ = nullptr;
  ViewerState saved_viewer_{};
  AvatarRecord* subject_ = nullptr;
  void SetUp() override {
    CombatMode::SetUp();
    combat::set_placement_trace(fake_trace);
    for (auto& d : g_free_distance) d = 150;
    saved_things_ = mythings;
    saved_viewer_ = viewer;
    mythings = things_.data();
    subject_ = member(AS_DEFENDING);
    subject_->thing = 0;
    mythings[0].x = 1000;
    mythings[0].y = 1000;
    mythings[0].z = 20;
    mythings[0].width = 40;
    mythings[0].height = 56;
    mythings[0].facing = 0;
    camView = CameraRecord{};
    SceneViewMode = 0;
  }
  void TearDown() override {
    subject_->thing = -1;
    mythings = saved_things_;
    viewer = saved_viewer_;
    SceneViewMode = 0;
    camView = CameraRecord{};
    CombatMode::TearDown();
  }
  void camera_at(int32_t x, int32_t y) {
    camView.x = x * 256;
    camView.y = y * 256;
    camView.mode = CAMERA_FREE;
  }
};

TEST_F(CombatCameraDirector, TheCameraPlacementFlagIsGivenBackWhenTheFightEnds) {
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  // A fight that found the flag clear: a swing sets it, the eyes clear it.
  combat::BeginCombatPhase();
  EXPECT_EQ(combat::combatCamera.mode, 5);
  EXPECT_EQ(cameraPlaced, 1);
  combat::SetCameraPreset(0x78);  // F9
  EXPECT_EQ(cameraPlaced, 0);
  combat::SetCameraPreset(0x74);  // F5
  EXPECT_EQ(combat::combatCamera.mode, 2);
  EXPECT_EQ(cameraPlaced, 1);
  combat::EndCombatPhase();
  EXPECT_EQ(cameraPlaced, 0);
  // F9 clears it even when the camera is not directed and the key does
  // nothing else.
  combat::BeginCombatPhase();
  SceneViewMode = 0;
  combat::SetCameraPreset(0x78);
  EXPECT_EQ(cameraPlaced, 0);
  combat::EndCombatPhase();
  // A fight that found it set keeps it over the eyes and gives it back.
  cameraPlaced = 1;
  combat::BeginCombatPhase();
  combat::SetCameraPreset(0x78);
  EXPECT_EQ(cameraPlaced, 1);
  combat::EndCombatPhase();
  EXPECT_EQ(cameraPlaced, 1);
}

// Switching between turn-based and real-time combat in the middle of a fight
// builds the panels again; the members still turn back to the facing they had
// when the fight began (the combat mode can change from the options panel).
TEST_F(CombatCameraDirector, AMemberTurnsBackAfterAFightWhoseCombatModeChanged) {
  for (const int turn_based : {0, 1}) {
    combat::reset_combat_state();
    combat::SetTurnBased(turn_based);
    ASSERT_EQ(combat::CreateCombatRecord(), 1);
    subject_->state = AS_DEFENDING;
    mythings[0].facing = 100;
    combat::BeginCombatPhase();
    mythings[0].facing = 30;  // turned towards a foe
    combat::SetTurnBased(!turn_based);
    combat::RefreshCommandBar();
    ASSERT_EQ(combat::memberSlots[0].member, subject_->handle);
    combat::EndCombatPhase();
    EXPECT_EQ(mythings[0].facing, 100) << "turn-based at the start: " << turn_based;
  }
}

// At the start of a fight the camera looks at the first threatened member,
// whose panel becomes current; a member using an item is looked at with the
// current panel left where it was.
TEST_F(CombatCameraDirector, AFightLooksAtTheThreatenedMemberOrTheOneUsingAnItem) {
  AvatarRecord* other = member(AS_DEFENDING);
  other->thing = 1;
  mythings[1] = mythings[0];
  struct Case {
    uint8_t state;
    int16_t attackers;
    int current;
  } cases[] = {{AS_SPECIAL, 0, 0}, {AS_DEFENDING, 1, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(combat::CreateCombatRecord(), 1);
    other->state = c.state;
    other->attackerCount = c.attackers;
    combat::BeginCombatPhase();
    EXPECT_EQ(combat::combatCamera.subject, other->handle) << int{c.state};
    EXPECT_EQ(combat::iCurrentSlot, c.current) << int{c.state};
    combat::EndCombatPhase();
    combat::FreeCombatRecord();
    combat::SelectSlot(0);
  }
  other->thing = -1;
}

TEST_F(CombatCameraDirector, ThePlacementsReadTheCameraInMapUnits) {
  // A moved subject is looked at again from the side the camera stands on.
  struct Case {
    int32_t x, y, want;
  } cases[] = {{1000, 1100, 3}, {1000, 900, 2}};
  for (const Case& c : cases) {
    camera_at(c.x, c.y);
    EXPECT_EQ(combat::ReplaceByRelativeAngle(subject_), c.want) << c.x << "," << c.y;
  }
  // The free orbit starts where the camera stands: its bearing and distance
  // from the subject.
  camera_at(1000, 900);
  combat::combatCamera.mode = 6;
  combat::CombatCameraFollow(subject_->handle);
  EXPECT_EQ(camView.mode, CAMERA_ORBIT);
  EXPECT_EQ(camView.targetX, 1000 * 256);
  EXPECT_EQ(camView.homeAngle, angle_to(1000, 1000, 1000, 900));
  EXPECT_EQ(camView.targetB, camView.homeAngle);
  EXPECT_NEAR(camView.homeDistance, 100, 4);
  EXPECT_EQ(camView.distance, camView.homeDistance);
  EXPECT_EQ(cameraPlaced, 1);
}

// Select member and Next member hand the camera a member it has not chosen
// a placement around: the next frame counts it as moved and chooses anew
// with the free-space test, here with no side free enough: the eyes of the
// member picked.
TEST_F(CombatCameraDirector, AMemberPickedDuringTheFightGetsAPlacementOfItsOwn) {
  AvatarRecord* other = member(AS_DEFENDING);
  other->thing = 1;
  mythings[1] = mythings[0];
  mythings[1].x = 1300;
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  combat::BeginCombatPhase();
  ASSERT_EQ(combat::combatCamera.mode, 5);
  ASSERT_EQ(combat::combatCamera.subject, subject_->handle);
  for (auto& d : g_free_distance) d = 0;
  camera_at(1300, 900);
  combat::CombatCameraFollow(other->handle);
  combat::CombatCameraFrame();
  EXPECT_EQ(combat::combatCamera.subject, other->handle);
  EXPECT_EQ(combat::combatCamera.mode, 0);
  EXPECT_EQ(camView.x, 1300 * 256);
  EXPECT_EQ(camView.y, 1000 * 256);
  combat::EndCombatPhase();
  other->thing = -1;
}

// Both walks of a placement's score use one probe at the subject's eye
// level and in its sector; the second starts at the target's place.
struct TraceCall {
  int32_t x, y, z, sector;
};
std::vector<TraceCall> g_trace_calls;
int32_t recording_trace(int32_t x, int32_t y, int32_t z, int32_t sector, int32_t direction, int32_t distance,
                        int32_t* reached) {
  g_trace_calls.push_back({x, y, z, sector});
  return fake_trace(x, y, z, sector, direction, distance, reached);
}

TEST_F(CombatCameraDirector, TheSecondWalkLeavesFromTheTargetAtTheSubjectsEyes) {
  combat::set_placement_trace(recording_trace);
  g_trace_calls.clear();
  AvatarRecord* foe = avatar(AS_DEFENDING);
  foe->thing = 2;
  mythings[2] = mythings[0];
  mythings[2].x = 1200;
  mythings[2].y = 1040;
  mythings[2].z = 120;
  mythings[2].height = 60;
  mythings[2].sector = 9;
  mythings[0].sector = 3;
  subject_->target = foe->handle;
  int32_t visible = -1;
  combat::PlacementScore(subject_, 64, &visible);
  ASSERT_EQ(g_trace_calls.size(), 2u);
  const TraceCall& first = g_trace_calls[0];
  const TraceCall& second = g_trace_calls[1];
  EXPECT_EQ(first.x, 1000);
  EXPECT_EQ(first.z, 20 + 56 - 4);
  EXPECT_EQ(first.sector, 3);
  EXPECT_EQ(second.x, 1200);
  EXPECT_EQ(second.y, 1040);
  EXPECT_EQ(second.z, 20 + 56 - 4) << "the subject's eye level, not the target's";
  EXPECT_EQ(second.sector, 3) << "the subject's sector";
  EXPECT_EQ(visible, 1);
  subject_->target = -1;
  foe->thing = -1;
}

// With no side free enough the fight starts on the current member (its
// eyes here; the overview after the behind view takes the same member), even
// while the camera's choice was about another member using an item.
TEST_F(CombatCameraDirector, WithoutAFreeSideTheFightStartsOnTheCurrentMember) {
  AvatarRecord* other = member(AS_SPECIAL);  // using an item
  other->thing = 1;
  mythings[1] = mythings[0];
  mythings[1].x = 1300;
  for (auto& d : g_free_distance) d = 0;
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  combat::BeginCombatPhase();
  EXPECT_EQ(combat::iCurrentSlot, 0);
  EXPECT_EQ(combat::combatCamera.subject, subject_->handle);
  EXPECT_EQ(combat::combatCamera.mode, 0);
  EXPECT_EQ(camView.x, 1000 * 256);
  combat::EndCombatPhase();
  other->thing = -1;
}

TEST_F(CombatCameraDirector, EyesHeldFrameByFrameStandAtTheViewersHeight) {
  viewer.body.height = 40;
  struct Case {
    int mode;
    int32_t z, facing;
  } cases[] = {{0, 20 + 40 - 4, 0}, {1, 20 + 40, 128}};
  for (const Case& c : cases) {
    combat::CombatCameraFollow(subject_->handle);
    combat::combatCamera.mode = c.mode;
    camView.mode = CAMERA_FREE;
    combat::CombatCameraFrame();
    EXPECT_EQ(camView.z, c.z) << "mode " << c.mode;
    EXPECT_EQ(camView.angle, c.facing) << "mode " << c.mode;
  }
  // A placement first taken reads the subject's own height.
  ASSERT_EQ(combat::CreateCombatRecord(), 1);
  combat::EnterCombatMode();
  SceneViewMode = 2;
  combat::SetCameraPreset(0x78);
  EXPECT_EQ(camView.z, 20 + 56 - 4);
  combat::LeaveCombatMode();
}

}  // namespace
