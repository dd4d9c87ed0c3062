/*
 * Plans a stack's way across provinces, lays roads, opens guild trade routes and explores road
 * networks. Most input comes through globals: the mover reads ActingRealm, TargetUnit and
 * TargetProvince, and BuildRoad and npc_traderoute also aim at TargetProvince. npc_move checks the
 * goal and clears the unit's old path, then npc_move_step walks greedily from link to link,
 * recording and paying for each leg. RoadNetworkReach resets the road marks, VisitRoads spreads
 * them, and RoadVisited answers from them until the next reset.
 */
#include "realm/moves.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/multimap.h"
#include "gamestate/units.h"
#include "platform/log.h"
#include "platform/services/net_session.h"
#include "realm/finders.h"
#include "realm/realm_helpers.h"

uint8_t NPCProvinceMarks[PROVINCE_COUNT];
int32_t MoveStepBound = 0;

namespace {

constexpr int SOUND_REFUSED = 32364;
constexpr int SOUND_WARD = 32354;
constexpr int SOUND_POOR = 32352;
// Position of the border-crossing skill in a character record.
constexpr int CHAR_BORDER_SKILL = 55;

uint8_t g_road_marks[PROVINCE_COUNT];

// The acting realm's regent's skill at crossing borders (0 without a
// character).
int border_skill(int r) {
  if (!ValidRealm(r)) return 0;
  const int g = static_cast<int>(realm[r].regent());
  if (g < 1 || g >= REGENT_COUNT) return 0;
  const SavedCharacter* c = StoredCharacter(g);
  return c ? static_cast<int8_t>(c->record[CHAR_BORDER_SKILL]) : 0;
}

// Records the leg a -> the link's province on the moving unit.
void record_leg(int unit, int link_index, int n) {
  const UnitRecord& u = units[unit];
  // The first leg is stored as a province number, later ones as link numbers counted from the
  // province the leg before reached. The link index is raised by one because 0 marks an empty
  // slot.
  if (u.DestProvince() == 0) {
    PublishMapField(MAP_UNIT, UF_DEST_PROVINCE, unit, n, 0);
    return;
  }
  int field = UF_DEST_PATH3;
  if (u.DestPath1() == 0)
    field = UF_DEST_PATH1;
  else if (u.DestPath2() == 0)
    field = UF_DEST_PATH2;
  PublishMapField(MAP_UNIT, field, unit, link_index + 1, 0);
}

}  // namespace

void ClearNPCProvinceMarks() {
  std::memset(NPCProvinceMarks, 0, sizeof NPCProvinceMarks);
  MoveStepBound = 0;
}

int npc_move(int a) {
  const int A = ActingRealm;
  const int unit = TargetUnit;
  if (!LiveUnit(unit)) return 0;
  if (a == 0) a = UnitPathProvince(unit);
  const bool player = A == HomeRealm;
  if (fVerbose) {
    if (player)
      LogLineF("npc_move %d - Player %s Move - TargetUnit:%d cur_prov:%s TargetProvince:%s", 23, RealmNameText(A),
               unit, province_name(a), province_name(TargetProvince));
    else
      LogLineF("   npc_move %d - TargetUnit:%d cur_prov:%s TargetProvince:%s", 23, unit, province_name(a),
               province_name(TargetProvince));
  }
  if (!real_province(a) || !real_province(TargetProvince)) return 0;
  const bool may_enter = CanEnterProvince(A, owner_unchecked(TargetProvince), TargetProvince);
  const bool ward = WardAllowsMove(unit, 0, TargetProvince);
  if (!may_enter || !ward) {
    if (player) iPendingSound = !may_enter ? SOUND_REFUSED : SOUND_WARD;
    return 0;
  }
  // The old path is cleared only once the goal is accepted, so a refused order leaves the previous
  // one standing. record_leg finds its slot by looking for zeros and needs these fields empty.
  for (int f : {UF_DEST_PROVINCE, UF_DEST_PATH1, UF_DEST_PATH2, UF_DEST_PATH3, UF_MOVE_COUNT})
    PublishMapField(MAP_UNIT, f, unit, 0, 0);
  ClearNPCProvinceMarks();
  // Limits how heavy the first leg may be. At a squared distance of 9 the bound is 36: a neighbour
  // at 16 over a link of cost 1 weighs 16 * 2 = 32 and passes, while cost 2 gives 48 and stops the
  // player's stack.
  MoveStepBound = 4 * ProvinceDistanceSq(a, TargetProvince);
  const int result = npc_move_step(a);
  if (player && net_session().IsMultiPlayerGame()) SendUnitMessage(unit, "MOVED");
  return result;
}

int npc_move_step(int a) {
  const int A = ActingRealm;
  const int unit = TargetUnit;
  if (!LiveUnit(unit)) return 0;
  const bool player = A == HomeRealm;
  auto has_destination = [&] { return units[unit].DestProvince() != 0 ? 1 : 0; };
  // Each leg marks its province, so a path ends within the map's size.
  for (int depth = 0; depth < PROVINCE_COUNT; ++depth) {
    // A failure after legs were recorded: the player's stack keeps the legs
    // it has; the computer's move counts as failed.
    auto failed = [&] { return player && depth > 0 ? has_destination() : 0; };
    if (a == TargetProvince) return 1;
    if (!real_province(a)) return failed();
    NPCProvinceMarks[a] = 1;
    int best = 0, best_link = -1;
    int64_t best_w = INT64_MAX;
    for (int k = 0; k < PROVINCE_LINKS; ++k) {
      const ProvinceLink& l = province[a].links[k];
      const int n = l.province;
      if (!real_province(n)) continue;
      const int cost = LinkCost(l.kind);
      // The weight is the squared distance left times the link cost plus one; the added one keeps
      // distance counting when a link costs 0. The product is 64 bits wide against overflow, and
      // on equal weights the earlier link stays.
      const int64_t w = static_cast<int64_t>(ProvinceDistanceSq(n, TargetProvince)) * (cost + 1);
      if (w >= best_w || NPCProvinceMarks[n] || cost >= 100) continue;
      if (!CanEnterProvince(A, owner_unchecked(n), n) || CheckUnitMove(unit, a, n) != 0 || !WardAllowsMove(unit, n, a))
        continue;
      best_w = w;
      best = n;
      best_link = k;
    }
    // Only the home realm is held to the bound, which after each leg becomes that leg's weight, so
    // its stack stops rather than take a heavier step than the last. Computer realms may take
    // detours.
    if (player && best && best_w > MoveStepBound) {
      iPendingSound = SOUND_WARD;
      return has_destination();
    }
    if (!best) {
      if (fVerbose) LogLineF("   npc_move %d - Failed, no acceptable border", 22);
      return failed();
    }
    const int count = ForEachStackUnit(unit, [](int) {});
    // Each unit pays the link cost plus the regent's skill, never less than 0. The skill is a
    // signed byte, so it can lower the price: cost 3 with skill -1 makes 2, and four units pay 8.
    const int border = std::max(0, LinkCost(province[a].links[best_link].kind) + border_skill(A));
    const int price = count * border;
    if (!ValidRealm(A) || realm[A].treasury < price) {
      if (player) iPendingSound = SOUND_POOR;
      if (fVerbose)
        LogLineF("   npc_move %d - Failed, could not afford  border:%d cnt:%d treas:%d", 21, border, count,
                 ValidRealm(A) ? static_cast<int>(realm[A].treasury) : 0);
      return failed();
    }
    record_leg(unit, best_link, best);
    SetRealmTreasury(A, int64_t{realm[A].treasury} - price);
    if (player) PublishMapField(MAP_REALM, RF_TREASURY, A, realm[A].treasury, 1);
    if (best == TargetProvince) return 1;
    MoveStepBound = static_cast<int32_t>(std::min<int64_t>(best_w, INT32_MAX));
    a = best;
  }
  return player ? has_destination() : 0;
}

int BuildRoad(int a) {
  // The greedy way toward TargetProvince: always the nearest passable
  // neighbour; one that leads back onto the way ends it unbuilt.
  int path[PROVINCE_COUNT];
  int links[PROVINCE_COUNT];
  int steps = 0;
  uint8_t passed[PROVINCE_COUNT] = {};
  int cur = a;
  // The whole way is found before a link is touched, so a failed search leaves the map as it was.
  // Only the nearest neighbour is considered at each province; the second nearest is not tried
  // when that one was already passed.
  while (true) {
    if (!real_province(cur) || steps >= LAST_PROVINCE) return 0;
    passed[cur] = 1;
    int best = 0, best_link = -1, best_d = INT_MAX;
    for (int k = 0; k < PROVINCE_LINKS; ++k) {
      const ProvinceLink& l = province[cur].links[k];
      if (!real_province(l.province) || !LinkPassable(l.kind)) continue;
      const int d = ProvinceDistanceSq(l.province, TargetProvince);
      if (d < best_d) {
        best_d = d;
        best = l.province;
        best_link = k;
      }
    }
    if (!best || (best != TargetProvince && passed[best])) return 0;
    path[steps] = cur;
    links[steps] = best_link;
    ++steps;
    if (best == TargetProvince) break;
    cur = best;
  }
  // Lay the road from the far end back to the start.
  for (int i = steps - 1; i >= 0; --i) {
    const int p = path[i];
    ProvinceLink& l = province[p].links[links[i]];
    if (l.kind == 8 || l.kind == 9) continue;
    l.kind = 9;
    DrawProvinceLink(p, links[i]);
    const int n = l.province;
    // A border is stored on both sides, so the neighbour's link back has to become a road too.
    for (int k = 0; k < PROVINCE_LINKS; ++k)
      if (province[n].links[k].province == p) {
        province[n].links[k].kind = 9;
        DrawProvinceLink(n, k);
      }
  }
  return 1;
}

int npc_traderoute(int h) {
  if (h < 1 || h >= HOLDING_COUNT || static_cast<int>(places[h].kind()) != SYM_GUILD) return 0;
  HoldingRecord& g = places[h];
  const uint32_t to = static_cast<uint32_t>(TargetProvince) & 1023;
  if (g.iRoute1() == 0)
    g.set_iRoute1(to);
  else if (g.iRoute2() == 0)
    g.set_iRoute2(to);
  else if (g.iRoute3() == 0)
    g.set_iRoute3(to);
  else {
    if (fVerbose) LogLineF("   npc_traderoute %d - Failed", 24);
    return 0;
  }
  return 1;
}

// Depth-first walk over road links through provinces of r or of realms related to it at 3 or
// better; the start's owner is not tested. Skipping marked provinces ends loops without changing
// the answer: if no step to a new province changed terrain, the whole network has one terrain.
int VisitRoads(int p, int r) {
  if (!real_province(p)) return 0;
  g_road_marks[p] = 1;
  int result = 0;
  for (const ProvinceLink& l : province[p].links) {
    const int q = l.province;
    if ((l.kind != 8 && l.kind != 9) || !real_province(q) || g_road_marks[q]) continue;
    const int o = owner_unchecked(q);
    if (o != r && !RelationAtLeast(o, r, 3)) continue;
    if (province[p].terrain() != province[q].terrain()) result = 1;
    // There is no early exit on success, because the walk must mark the whole network for
    // RoadVisited.
    if (VisitRoads(q, r)) result = 1;
  }
  return result;
}

int RoadNetworkReach(int p, int r) {
  std::memset(g_road_marks, 0, sizeof g_road_marks);
  if (!real_province(p)) return 0;
  bool road = false;
  for (const ProvinceLink& l : province[p].links) road = road || l.kind == 8 || l.kind == 9;
  // Without a road at p nothing is marked, so RoadVisited then says no for p itself too.
  return road ? VisitRoads(p, r) : 0;
}

bool RoadVisited(int p) { return ValidProvince(p) && g_road_marks[p] != 0; }
