// A battlefield made with the level maker (flat, centred on 0, 0, floor 0,
// with strips of the terrains 60, 61, 63 and 64 west of the grid), the
// battle units' machines installed, characters and the realm map's unit
// avatars stood in for, and helpers that raise armies as battle units.
#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "../engine3d/things_fixture.h"
#include "actors/avatars.h"
#include "battle/battle_state.h"
#include "battle/grid.h"
#include "battle/unit_types.h"
#include "battle/units.h"
#include "engine3d/scene.h"
#include "gamestate/records.h"
#include "platform/app.h"
#include "platform/random.h"
#include "platform/seams.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "testkit/service_bases.h"

namespace battletest {

constexpr int HOME_REALM = 3, ENEMY_REALM = 4;
constexpr int STRIP_X0 = -2560, STRIP_X1 = -1920;
// The y of the middle of the strip of a terrain (60, 61, 63, 64).
inline int strip_y(int special) {
  switch (special) {
    case 60: return -2304;
    case 61: return -768;
    case 63: return 768;
    default: return 2304;
  }
}

inline levelmaker::RawLevel battlefield() {
  levelmaker::Maker m;
  levelmaker::SectorDef open;
  open.sector.ceiling = 512;
  const int field = m.add_sector(open);
  m.rect(field, -1920, -3072, 2560, 3072);
  const int specials[4] = {60, 61, 63, 64};
  for (int i = 0; i < 4; ++i) {
    levelmaker::SectorDef s;
    s.sector.ceiling = 512;
    s.sector.special = static_cast<int16_t>(specials[i]);
    const int k = m.add_sector(s);
    m.rect(k, STRIP_X0, -3072 + 1536 * i, STRIP_X1, -3072 + 1536 * (i + 1));
  }
  m.thing(0, -2800, 0, 1);
  return m.build();
}

// Characters as 173-byte records by handle; which entry casts is set per
// character.
class Leaders : public testkit::AdventuresBase {
 public:
  std::map<int, std::array<uint8_t, 173>> records;
  std::map<int, std::pair<int, int>> caster;  // handle -> (wizard entry, priest entry)
  int next = 1;
  int add() {
    std::array<uint8_t, 173> r{};
    r[95] = r[101] = 255;  // no classes
    records[next] = r;
    return next++;
  }
  uint8_t* CharacterRecordBytes(int h) override {
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second.data();
  }
  int CasterClassIndex(int h, int kind) override {
    auto it = caster.find(h);
    if (it == caster.end()) return -1;
    return kind == 1 ? it->second.first : it->second.second;
  }
};

class UnitAvatars : public testkit::DomainScreenBase {
 public:
  std::map<int, int> avatars;
  int UnitAvatar(int unit) override {
    auto it = avatars.find(unit);
    return it == avatars.end() ? -1 : it->second;
  }
  void SetUnitAvatar(int unit, int avatar) override { avatars[unit] = avatar; }
  int UnitRealm(int unit) override { return unit > 0 && unit < MAX_UNITS ? static_cast<int>(units[unit].Realm()) : 0; }
  int NextUnitInStack(int unit) override { return unit > 0 && unit < MAX_UNITS ? units[unit].NextUnit : -1; }
  // A modal wait's pass and the war card, when a test watches them.
  std::function<void()> idle;
  std::function<void(int)> war_card;
  void IdleTick() override {
    if (idle) idle();
  }
  void ShowUnitWarCard(int unit) override {
    if (war_card) war_card(unit);
  }
};

class BattleField : public ThingsFixture {
 protected:
  void SetUp() override {
    ThingsFixture::SetUp();
    enter_things(battlefield(), -1);
    slots_.fill(-1);
    set_avatar_slots_override(slots_.data());
    old_adventures_ = set_adventures(&leaders_);
    old_map_ = set_domain_screen(&map_);
    InstallBattleMachines();
    std::memset(units, 0, sizeof(UnitRecord) * MAX_UNITS);
    for (auto& u : units) u.NextUnit = -1;
    saved_armies_ = BattleArmies;
    fUltraLowMemory = 0;
    iStackLimit = 15;
    gameClock = 1000;
    frameCounter = 1000;
    ResetBattleValues(1, 0);
    ClearBattleExceptions();
    game_srand(11);
  }
  void TearDown() override {
    for (int16_t h : slots_)
      if (h != -1) DestroyAvatar(h);
    set_avatar_slots_override(nullptr);
    set_adventures(old_adventures_);
    set_domain_screen(old_map_);
    BattleArmies = saved_armies_;
    fUltraLowMemory = 0;
    iStackLimit = 15;
    ThingsFixture::TearDown();
    dv::forget_avatar_records();
  }

  // A stack of units first..first+count-1 of the realm with the icon, each
  // with an avatar of kind 15 and a character; the home army is the first
  // stack raised of HOME_REALM.
  int raise_stack(int first, int count, int icon, int realm, int kind = KIND_DEMO_CREATURE) {
    for (int i = 0; i < count; ++i) {
      const int u = first + i;
      units[u].set_Realm(static_cast<uint32_t>(realm));
      units[u].set_Icon(static_cast<uint32_t>(icon));
      units[u].NextUnit = static_cast<int16_t>(i + 1 < count ? u + 1 : -1);
      const int slot = CreateAvatar(0, kind, 0, realm == HOME_REALM ? -2500 : 2500, 0, 0, slots_.data(), realm);
      if (slot < 0) continue;
      AvatarRecord* a = avatar_record(slots_[slot]);
      a->character = static_cast<int16_t>(leaders_.add());
      map_.avatars[u] = a->handle;
    }
    if (realm == HOME_REALM) BattleArmies.home = static_cast<int16_t>(first);
    return first;
  }
  // Raises a stack and makes and starts its battle units; their records.
  std::vector<AvatarRecord*> army(int first, int count, int icon, int realm) {
    raise_stack(first, count, icon, realm);
    MakeBattleUnits(first);
    std::vector<AvatarRecord*> out;
    for (int u = first; u < first + count; ++u) {
      AvatarRecord* a = battle_unit(map_.UnitAvatar(u));
      if (!a) continue;
      RunAvatarThink(a, AS_START);
      out.push_back(a);
    }
    return out;
  }
  // A home unit and an enemy unit made and started (the enemy makes no
  // decision: its clock is far ahead).
  AvatarRecord* one(int unit_index, int icon, int realm, int kind = KIND_DEMO_CREATURE) {
    if (BattleArmies.home < 1 || units[BattleArmies.home].Realm() != HOME_REALM) {
      units[999].set_Realm(HOME_REALM);
      BattleArmies.home = 999;
    }
    raise_stack(unit_index, 1, icon, realm, kind);
    MakeBattleUnits(unit_index);
    AvatarRecord* a = battle_unit(map_.UnitAvatar(unit_index));
    if (a) {
      // The battle clock held back: the enemy AI's first decision waits.
      const int32_t clock = BattleClock;
      BattleClock = -1;
      RunAvatarThink(a, AS_START);
      BattleClock = clock;
      a->area.battle.nextAttackTime = 0x3FFFFFFF;
      a->area.battle.missileReadyTime = a->area.battle.magicReadyTime = clock + BattleTimeUnit;
    }
    return a;
  }
  // Puts a unit in a cell of its side's half (as the commands or the AI do)
  // with its formation made, standing at the cell's centre.
  void place(AvatarRecord* a, int row, int col) {
    const int side = UnitSide(a);
    RemoveFromReserves(side, a->handle);
    if (GetBattleCell(a->area.battle.row, a->area.battle.col, side) == a->handle)
      SetBattleCell(a->area.battle.row, a->area.battle.col, side, -1);
    SetBattleCell(static_cast<int16_t>(row), static_cast<int16_t>(col), side, a->handle);
    BattleUnitArea& b = a->area.battle;
    b.row = static_cast<int16_t>(row);
    b.col = static_cast<int16_t>(col);
    const CellPoint& p = (side == SIDE_HOME ? HomeCellCentres : EnemyCellCentres)[row * 5 + col];
    b.cellX = p.x;
    b.cellY = p.y;
    b.deployed = 1;
    move_thing_to(a->thing, p.x, p.y);
    a->state = 4;
    const int32_t next = b.nextAttackTime;
    RunAvatarThink(a, 4);
    b.nextAttackTime = next;
  }
  uint8_t* leader(AvatarRecord* a) { return leaders_.CharacterRecordBytes(a->character); }
  int live_troopers(AvatarRecord* a) {
    int n = 0;
    for (int i = 0; i < a->area.battle.troopCount; ++i)
      if (TrooperInSlot(a, i) != -1) ++n;
    return n;
  }
  void tick_all() {
    TickSceneAvatars(slots_.data());
  }

  std::array<int16_t, AVATAR_SLOTS> slots_{};
  Leaders leaders_;
  UnitAvatars map_;
  AdventureService* old_adventures_ = nullptr;
  DomainScreen* old_map_ = nullptr;
  BattleArmiesRecord saved_armies_{};
};

}  // namespace battletest
