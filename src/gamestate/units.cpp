/*
 * Keeps the stacks of units on the realm map, as chains of records linked by NextUnit. The head
 * carries the stack's province and movement; a follower has not_head set and province 0. Creating,
 * joining, splitting, moving and deleting relink the chains, and CheckLeader can put the highest
 * rated unit in front of a stack that has lost its head or been cut. Fields go through local or
 * publish, and SendUnitMessage passes the whole record to the network session, so it has to come
 * after the fields it should carry. ReceiveUnitMessage checks such a record and writes it over the
 * local one.
 */
#include "gamestate/units.h"

#include <algorithm>
#include <map>
#include <vector>

#include "gamestate/domain_view.h"
#include "gamestate/multimap.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"

namespace {

// local passes no send flag, publish hands the operation's flag on. A run of local writes is
// therefore closed with SendUnitMessage where other players must learn of it.
void local(UnitField field, int u, int32_t value) { SetMapField(MAP_UNIT, field, u, value); }
void publish(UnitField field, int u, int32_t value, int send) { PublishMapField(MAP_UNIT, field, u, value, send); }

// Unit messages go out only when the operation's send flag is set and a
// network game runs.
void unit_message(int u, const char* tag, int send) {
  if (send) SendUnitMessage(u, tag);
}

int stack_limit() { return std::max<int>(1, iStackLimit); }

bool valid_link(int u) { return u > 0 && u < MAX_UNITS; }

// The live unit whose NextUnit is u, 0 when none.
int predecessor(int u) {
  for (int x = 1; x < MAX_UNITS; ++x)
    if (units[x].NextUnit == u && units[x].Realm() != 0 && x != u) return x;
  return 0;
}

// The last unit of the chain that starts at u.
int last_of_chain(int u) {
  int last = u;
  ForEachStackUnit(u, [&](int x) { last = x; });
  return last;
}

// Looks forward from start only, so a unit ahead of start in the same stack is not found;
// JoinUnits therefore asks in both directions.
bool chain_contains(int start, int u) {
  bool found = false;
  ForEachStackUnit(start, [&](int x) { found = found || x == u; });
  return found;
}

// When a stack loses its head h, the next unit n heads it.
void head_transfer(int h, int n) {
  // The chain behind n is untouched, and so is the old head's record: its link and province stay
  // until the caller frees or resets it.
  local(UF_NOT_HEAD, n, 0);
  const UnitRecord& o = units[h];
  local(UF_HIDDEN, n, static_cast<int32_t>(o.hidden()));
  local(UF_PROVINCE, n, static_cast<int32_t>(o.province()));
  local(UF_REALM, n, static_cast<int32_t>(o.Realm()));
  local(UF_MARK1, n, static_cast<int32_t>(o.mark1()));
  local(UF_MARK29, n, static_cast<int32_t>(o.mark29()));
  local(UF_MARK30, n, static_cast<int32_t>(o.mark30()));
  local(UF_MOVE_COUNT, n, static_cast<int32_t>(o.move_count()));
  local(UF_DEST_PROVINCE, n, static_cast<int32_t>(o.DestProvince()));
  local(UF_DEST_PATH1, n, static_cast<int32_t>(o.DestPath1()));
  local(UF_DEST_PATH2, n, static_cast<int32_t>(o.DestPath2()));
  local(UF_DEST_PATH3, n, static_cast<int32_t>(o.DestPath3()));
}

// A member leaving its stack: its predecessor links past it.
void unlink_member(int u, int send) {
  const int pred = predecessor(u);
  if (pred > 0) publish(UF_NEXT_UNIT, pred, units[u].NextUnit, send);
}

// A head leaving its stack hands it to the next unit, which takes over the
// head's place and movement; returns that unit, or 0 when the head was alone.
int pass_headship(int u, int send, const char* tag) {
  if (!valid_link(units[u].NextUnit)) return 0;
  const int n = units[u].NextUnit;
  head_transfer(u, n);
  if (send && net_session().IsMultiPlayerGame()) SendUnitMessage(n, tag);
  return n;
}

void clear_movement(int u) {
  local(UF_MARK29, u, 0);
  local(UF_DEST_PROVINCE, u, 0);
  local(UF_MOVE_COUNT, u, 0);
  local(UF_DEST_PATH1, u, 0);
  local(UF_DEST_PATH2, u, 0);
  local(UF_DEST_PATH3, u, 0);
}

void free_unit(int u, int send) {
  local(UF_PROVINCE, u, 0);
  local(UF_REALM, u, 0);
  local(UF_HIDDEN, u, 1);
  local(UF_ICON, u, 0);
  local(UF_NEXT_UNIT, u, -1);
  local(UF_NOT_HEAD, u, 0);
  // Sent after the fields are cleared, so the record that goes out has realm 0, the mark of a
  // deleted unit.
  unit_message(u, "DELETE UNIT", send);
}

bool icon_has_odd_bonus(int icon) {
  return (icon >= 30 && icon <= 33) || (icon >= 37 && icon <= 39) || (icon >= 41 && icon <= 55) || icon == 58;
}

}  // namespace

// Adds up what makes a unit fit to lead. Part of it hangs on the row number: with icon 45 and
// figure 1200, unit 7 rates 1000 + 500 = 1500 but unit 8 only 1000, so the same unit can rate
// differently in another row.
int LeaderRating(int u) {
  if (!ValidUnit(u)) return 0;
  const UnitRecord& r = units[u];
  const int icon = static_cast<int>(r.Icon());
  int rating = 0;
  if (r.figure >= 1000 && r.figure <= 2999) rating += 1000;
  if (icon >= 60 && icon <= 62) rating += 500;
  if (icon_has_odd_bonus(icon) && (u & 1)) rating += 500;
  if (icon >= 1 && icon <= 29) rating += UnitTypeLeaderWeight[icon];
  return rating;
}

int RequestUnitsIndex(int* index, int fSend) {
  int u = MAX_UNITS;
  // A master, a single-player game or an unsent operation picks the row itself; a client in a
  // network game asks for one with RemoteGetMapField. The placeholder realm holds the picked row
  // until the caller writes the real realm. No free row gives MAX_UNITS, which CreateUnit turns
  // into -1.
  if (net_session().IsMultiPlayerMaster() || !net_session().IsMultiPlayerGame() || !fSend) {
    u = FirstFreeUnit();
    if (u < MAX_UNITS) local(UF_REALM, u, PLACEHOLDER_REALM);
  } else {
    u = RemoteGetMapField(MAP_HANDSHAKE, HS_FREE_UNIT, 0);
    if (u < 1 || u >= MAX_UNITS) u = MAX_UNITS;  // a bad answer gives no slot
  }
  if (fVerbose)
    LogLineF("   units RequestUnitsIndex - index:%ld fSend:%ld", static_cast<long>(u), static_cast<long>(fSend));
  if (index) *index = u;
  return u;
}

int CreateUnit(int p, int t, int f, int r, int send) {
  int i = MAX_UNITS;
  RequestUnitsIndex(&i, send);
  if (i < 1 || i >= MAX_UNITS) return -1;
  local(UF_NEXT_UNIT, i, -1);
  local(UF_PROVINCE, i, p);
  local(UF_REALM, i, r);
  local(UF_ICON, i, t);
  local(UF_MARK29, i, 0);
  local(UF_MARK30, i, 0);
  local(UF_NOT_HEAD, i, 0);
  local(UF_HIDDEN, i, 1);
  local(UF_MARK1, i, 0);
  local(UF_MARK2, i, 0);
  local(UF_ACTED, i, 0);
  local(UF_UPKEEP_REGENCY, i, 0);
  local(UF_UPKEEP_GOLD, i, 1);
  local(UF_DEST_PROVINCE, i, 0);
  local(UF_MOVE_COUNT, i, 0);
  local(UF_FIGURE, i, f != 0 ? f : (t >= 0 && t < 32 ? UnitFigureKind[t] : 0));
  local(UF_SYMBOL, i, t);
  // The full record goes out here, before visibility is settled and a stack is joined; the join
  // below publishes its own changes, while the hidden mark is written locally.
  if (send && net_session().IsMultiPlayerGame()) SendUnitMessage(i, "CREATE UNIT");
  // The new unit already stands in p as a head, so it counts itself here: a unit of the home realm
  // reveals the province.
  if (FriendlyUnitInProvince(HomeRealm, p)) {
    RevealUnitsInProvince(p);
    local(UF_HIDDEN, i, 0);
  } else {
    local(UF_HIDDEN, i, 1);
  }
  // Joins the first stack of the same realm and province that has no move order and has room. The
  // unit goes to the end without comparing ratings, and as a follower gives up its province.
  for (int j = 1; j < MAX_UNITS; ++j) {
    if (j == i) continue;
    const UnitRecord& d = units[j];
    if (d.not_head() || static_cast<int>(d.province()) != p || static_cast<int>(d.Realm()) != r || d.Realm() == 0 ||
        d.DestProvince() != 0)
      continue;
    if (StackLength(j) >= stack_limit()) continue;
    publish(UF_NEXT_UNIT, last_of_chain(j), i, send);
    publish(UF_NOT_HEAD, i, 1, send);
    publish(UF_PROVINCE, i, 0, send);
    break;
  }
  return i;
}

// Answers the unit that follows: the next link for a follower, the head of what remains for a
// head, -1 when nothing comes after. With check_leader 0 the next unit stays head however it is
// rated.
int DeleteUnit(int u, int send, int check_leader) {
  if (u <= 0 || u >= MAX_UNITS) return -1;
  int result = units[u].NextUnit;
  if (units[u].not_head()) {
    unlink_member(u, send);
  } else if (const int n = pass_headship(u, send, "XFER LEADER"); n && check_leader) {
    result = CheckLeader(n, send);
  }

  bool freed = false;
  if (units[u].Icon() >= SYM_FIRST_PORTRAIT) {
    int g = 0;
    for (int x = 1; x <= LAST_REGENT && !g; ++x)
      if (regents[x].led_unit == u) g = x;
    if (g) {
      const int t = static_cast<int>(units[u].Realm());
      // The led unit must read -1 before CheckRegentLost runs, as that is what it tests; the
      // successor is named after that call, so it still sees the fallen ruler.
      PublishMapField(MAP_REGENT, GF_LED_UNIT, g, -1, send);
      if (ValidRealm(t) && static_cast<int>(realm[t].regent()) == g) {
        PublishMapField(MAP_REALM, RF_REGENCY, t, 0, send);
        if (t == HomeRealm && net_session().IsMultiPlayerGame() && send) {
          // The units are gathered first because free_unit resets the link the walk follows.
          std::vector<int> chain;
          ForEachStackUnit(u, [&](int x) { chain.push_back(x); });
          for (int x : chain) free_unit(x, send);
          freed = true;
        }
        CheckRegentLost();
        int successor = 0;
        for (int x = 1; x <= LAST_REGENT && !successor; ++x)
          if (x != g && RegentRealm(x) == t && regents[x].led_unit > 0) successor = x;
        if (successor) {
          PublishMapField(MAP_REALM, RF_REGENT, t, successor, send);
          if (t == HomeRealm) domain_screen().SetActingRegent(successor);
          const int icon = regents[successor].icon;
          if (icon >= SYM_FIRST_NONRULER && icon <= SYM_LAST_PORTRAIT)
            PublishMapField(MAP_REGENT, GF_ICON, successor, icon - 33, send);
        } else {
          PublishMapField(MAP_REALM, RF_REGENT, t, 0, send);
        }
      }
    }
  }
  if (!freed) free_unit(u, send && net_session().IsMultiPlayerGame());
  return result;
}

// Makes one cut at most and answers 0 when it did, 1 when nothing was cut. With a limit of 15 and
// 40 units, k stops at the 15th and the 16th heads a part of 25, so the rest needs further calls.
int SplitTooBigStack(int h, int send) {
  if (!valid_link(h)) return 1;
  const int limit = stack_limit();
  if (StackLength(h) <= limit) return 1;
  int k = h;
  for (int i = 1; i < limit; ++i) {
    k = units[k].NextUnit;
    if (!valid_link(k)) return 1;
  }
  const int n = units[k].NextUnit;
  if (!valid_link(n)) return 1;
  publish(UF_NEXT_UNIT, k, -1, send);
  // n needs its head fields before CheckLeader, which copies them from n to whichever unit it puts
  // in front.
  local(UF_NOT_HEAD, n, 0);
  local(UF_HIDDEN, n, static_cast<int32_t>(units[h].hidden()));
  local(UF_PROVINCE, n, static_cast<int32_t>(units[h].province()));
  if (send && net_session().IsMultiPlayerGame()) SendUnitMessage(n, "SPLIT TOO BIG STACK");
  CheckLeader(n, send);
  return 0;
}

// Hangs the whole chain of the lower rated head behind the other and answers the head of the
// result; on equal ratings b leads. The stack limit is not looked at, so callers that must keep it
// split afterwards.
int JoinUnits(int a, int b, int send) {
  if (!valid_link(a) || !valid_link(b)) return valid_link(a) ? a : b;
  const int k = LeaderRating(a) > LeaderRating(b) ? a : b;
  const int j = k == a ? b : a;
  // Joining a stack to itself would make its chain loop.
  if (a == b || chain_contains(k, j) || chain_contains(j, k)) return k;
  const uint32_t hidden = units[a].hidden() & units[b].hidden();
  local(UF_HIDDEN, a, static_cast<int32_t>(hidden));
  local(UF_HIDDEN, b, static_cast<int32_t>(hidden));
  publish(UF_NEXT_UNIT, last_of_chain(k), j, send);
  local(UF_NOT_HEAD, j, 1);
  local(UF_PROVINCE, j, 0);
  if (send && net_session().IsMultiPlayerGame()) SendUnitMessage(j, "JOIN UNITS SUB");
  domain_screen().ClearJoinSelection();
  return k;
}

// Moves the best rated unit to the front and answers the head. A rating has to beat the best so
// far, so a tie keeps the earlier unit. In a chain h, x, m, y with m best, x is linked to y and m
// to h, giving m, h, x, y.
int CheckLeader(int h, int send) {
  if (!valid_link(h)) return h;
  int best = 0, m = h, m_pred = 0, prev = 0;
  ForEachStackUnit(h, [&](int x) {
    const int rating = LeaderRating(x);
    if (rating > best) {
      best = rating;
      m = x;
      m_pred = prev;
    }
    prev = x;
  });
  if (m == h) return h;
  const UnitRecord old = units[h];
  // The link of m is read here before the next line overwrites it; the other way round the units
  // behind m would be lost.
  publish(UF_NEXT_UNIT, m_pred, units[m].NextUnit, send);
  local(UF_NEXT_UNIT, m, h);
  publish(UF_NOT_HEAD, h, 1, send);
  local(UF_NOT_HEAD, m, 0);
  local(UF_HIDDEN, m, static_cast<int32_t>(old.hidden()));
  local(UF_PROVINCE, m, static_cast<int32_t>(old.province()));
  local(UF_REALM, m, static_cast<int32_t>(old.Realm()));
  local(UF_MARK1, m, static_cast<int32_t>(old.mark1()));
  local(UF_MARK29, m, static_cast<int32_t>(old.mark29()));
  local(UF_MARK30, m, static_cast<int32_t>(old.mark30()));
  local(UF_MOVE_COUNT, m, static_cast<int32_t>(old.move_count()));
  local(UF_DEST_PROVINCE, m, static_cast<int32_t>(old.DestProvince()));
  local(UF_DEST_PATH1, m, static_cast<int32_t>(old.DestPath1()));
  local(UF_DEST_PATH2, m, static_cast<int32_t>(old.DestPath2()));
  local(UF_DEST_PATH3, m, static_cast<int32_t>(old.DestPath3()));
  publish(UF_PROVINCE, h, 0, send);
  if (send && net_session().IsMultiPlayerGame()) SendUnitMessage(m, "CHECK LEADER");
  return m;
}

// Moves u alone: the rest of its stack stays behind, under a new head when u led it. In p it joins
// a stack with room or stands as a head of its own.
void TransportUnit(int u, int p, int send) {
  if (!valid_link(u)) return;
  if (units[u].not_head()) {
    unlink_member(u, send);
  } else if (const int n = pass_headship(u, send, "TRANSPORT")) {
    CheckLeader(n, send);
  }
  local(UF_PROVINCE, u, p);
  clear_movement(u);
  if (FriendlyUnitInProvince(HomeRealm, p)) RevealUnitsInProvince(p);
  if (!JoinStackInProvince(u, p, send)) {
    local(UF_NEXT_UNIT, u, -1);
    local(UF_NOT_HEAD, u, 0);
  }
  if (send && net_session().IsMultiPlayerGame()) SendUnitMessage(u, "TRANSPORT");
}

int DetachFromStack(int u, int send, const char* head_tag) {
  if (!valid_link(u)) return -1;
  int result = -1;
  if (units[u].not_head()) {
    // The head is looked up before the unlinking, as afterwards no chain reaches u and StackHead
    // would answer u itself. It is needed because a follower carries no province.
    const int h = StackHead(u);
    const int old_next = units[u].NextUnit;
    unlink_member(u, send);
    local(UF_PROVINCE, u, static_cast<int32_t>(units[h].province()));
    local(UF_HIDDEN, u, static_cast<int32_t>(units[h].hidden()));
    local(UF_REALM, u, static_cast<int32_t>(units[h].Realm()));
    local(UF_MARK1, u, static_cast<int32_t>(units[h].mark1()));
    result = old_next;
  } else if (const int n = pass_headship(u, send, head_tag)) {
    result = CheckLeader(n, send);
  }
  local(UF_NEXT_UNIT, u, -1);
  local(UF_NOT_HEAD, u, 0);
  clear_movement(u);
  return result;
}

int MakeStack(int u, int send) {
  if (!valid_link(u)) return -1;
  const int result = DetachFromStack(u, send, "MAKE STACK");
  if (send && net_session().IsMultiPlayerGame()) SendUnitMessage(u, "MAKE STACK2");
  return result;
}

// Treats u as a single unit: its link is overwritten in both branches of a join, so a stack behind
// it has to be detached first. The first match by row number is taken, and a tie in rating leaves
// d as head.
bool JoinStackInProvince(int u, int p, int send) {
  if (!valid_link(u)) return false;
  const int r = static_cast<int>(units[u].Realm());
  int d = 0;
  for (int x = 1; x < MAX_UNITS && !d; ++x) {
    if (x == u) continue;
    const UnitRecord& c = units[x];
    if (c.not_head() || static_cast<int>(c.province()) != p || static_cast<int>(c.Realm()) != r || c.Realm() == 0 ||
        c.DestProvince() != 0)
      continue;
    if (StackLength(x) >= stack_limit()) continue;
    if (chain_contains(x, u)) continue;
    d = x;
  }
  const bool joined = d != 0;
  const bool d_hidden = joined && units[d].hidden();
  const bool u_hidden = units[u].hidden();
  if (joined) {
    if (LeaderRating(d) < LeaderRating(u)) {
      publish(UF_NEXT_UNIT, u, d, send);
      publish(UF_NOT_HEAD, u, 0, send);
      publish(UF_NOT_HEAD, d, 1, send);
      // A unit that stops heading a stack leaves the province to its head.
      if (units[d].province() != 0) publish(UF_PROVINCE, d, 0, send);
    } else {
      publish(UF_NEXT_UNIT, u, -1, send);
      publish(UF_NEXT_UNIT, last_of_chain(d), u, send);
      local(UF_NOT_HEAD, u, 1);
    }
  }
  // The province goes with the head only. (A unit that joined nothing is
  // left alone here: TransportUnit makes it a head in p, and clearing its
  // province first would take it off the map.)
  if (joined && units[u].not_head() && units[u].province() != 0) {
    publish(UF_PROVINCE, u, 0, send);
  } else if (joined && !units[u].not_head() && static_cast<int>(units[u].province()) != p) {
    publish(UF_PROVINCE, u, p, send);
  }
  if (joined) {
    if (!d_hidden) {
      local(UF_HIDDEN, u, 0);
    } else if (!u_hidden) {
      ForEachStackUnit(d, [&](int x) { local(UF_HIDDEN, x, 0); });
    }
  }
  return joined;
}

// Answers u itself when u is a head, is no valid row, or is reached from no head that has a
// province. Heads with province 0 are passed over.
int StackHead(int u) {
  if (!valid_link(u) || !units[u].not_head()) return u;
  for (int d = 1; d < MAX_UNITS; ++d) {
    if (d == u || units[d].not_head() || units[d].province() == 0) continue;
    if (chain_contains(d, u)) return d;
  }
  return u;
}

int StackLength(int u) {
  return ForEachStackUnit(u, [](int) {});
}

// Follows the order from DestProvince through up to three link numbers counted from 1; 0 ends the
// path. With destination 12 and steps 3, 1, 0 it takes links[2] of province 12, then links[0] of
// the province found there.
int UnitPathProvince(int u) {
  if (!ValidUnit(u)) return 0;
  const UnitRecord& r = units[u];
  int p = static_cast<int>(r.DestProvince());
  if (p == 0) return static_cast<int>(r.province());
  const int steps[3] = {static_cast<int>(r.DestPath1()), static_cast<int>(r.DestPath2()),
                        static_cast<int>(r.DestPath3())};
  for (int step : steps) {
    if (step == 0) break;
    if (step > PROVINCE_LINKS || !ValidProvince(p)) break;
    p = province[p].links[step - 1].province;
  }
  return p & 0xFF;
}

bool FriendlyUnitInProvince(int r, int p) {
  for (int d = 1; d < MAX_UNITS; ++d) {
    const UnitRecord& c = units[d];
    if (c.not_head() || c.Realm() == 0 || static_cast<int>(c.province()) != p) continue;
    const int dr = static_cast<int>(c.Realm());
    if (dr == r || RealmsBound(dr, r) || RealmsBound(r, dr)) return true;
  }
  return false;
}

void RevealUnitsInProvince(int p) {
  for (int d = 1; d < MAX_UNITS; ++d) {
    const UnitRecord& c = units[d];
    if (c.not_head() || static_cast<int>(c.province()) != p) continue;
    ForEachStackUnit(d, [](int x) { local(UF_HIDDEN, x, 0); });
  }
}

int CheckRegentLost() {
  const int h = HomeRealm;
  if (!ValidRealm(h)) return 0;
  // A led unit of -1 means the ruler's unit is gone. The home realm is tested whichever realm lost
  // a unit.
  const int g = static_cast<int>(realm[h].regent());
  if (g > 0 && ValidRegent(g) && regents[g].led_unit != -1) return 0;
  if (domain_screen().DomainMapUp() && !fGameOver) {
    // Set before the wait, so a call made while the panel is up does not open a second one.
    fGameOver = 1;
    domain_screen().ShowDefeatPanelAndWait();
  }
  return 1;
}

// Swaps u with the unit in front of it. With 4, 9, 7, 2 and u = 7, q is 9 and qq is 4: 4 links to
// 7, 9 to 2 and 7 to 9, giving 4, 7, 9, 2. Nothing happens when u is the head or is not in the
// stack.
void MoveUnitUp(int u, int h) {
  if (!valid_link(u) || !valid_link(h)) return;
  int q = 0, qq = 0, prev = 0, prev2 = 0;
  bool found = false;
  ForEachStackUnit(h, [&](int x) {
    if (found) return;
    if (x == u) {
      found = true;
      q = prev;
      qq = prev2;
      return;
    }
    prev2 = prev;
    prev = x;
  });
  if (!found || q == 0) return;
  const int old_next = units[u].NextUnit;
  if (q == h) {
    const UnitRecord old = units[h];
    publish(UF_NOT_HEAD, h, 1, 1);
    local(UF_NOT_HEAD, u, 0);
    local(UF_HIDDEN, u, static_cast<int32_t>(old.hidden()));
    local(UF_PROVINCE, u, static_cast<int32_t>(old.province()));
    local(UF_REALM, u, static_cast<int32_t>(old.Realm()));
    local(UF_ACTED, u, static_cast<int32_t>(old.acted()));
    local(UF_MOVE_COUNT, u, static_cast<int32_t>(old.move_count()));
    local(UF_DEST_PROVINCE, u, static_cast<int32_t>(old.DestProvince()));
    local(UF_DEST_PATH1, u, static_cast<int32_t>(old.DestPath1()));
    local(UF_DEST_PATH2, u, static_cast<int32_t>(old.DestPath2()));
    local(UF_DEST_PATH3, u, static_cast<int32_t>(old.DestPath3()));
    // The old head becomes a member and leaves the province to the new head.
    publish(UF_PROVINCE, h, 0, 1);
    if (net_session().IsMultiPlayerGame()) SendUnitMessage(u, "UP LIST");
    domain_screen().SetCurrentUnit(u);
  } else {
    publish(UF_NEXT_UNIT, qq, u, 1);
  }
  publish(UF_NEXT_UNIT, q, old_next, 1);
  publish(UF_NEXT_UNIT, u, q, 1);
  domain_screen().SetDomainRedraw();
}

void JoinStacksByPlayer(int a, int b) {
  if (a != 0) SplitTooBigStack(JoinUnits(a, b, 1), 1);
  // The joined stack answers as to a move order.
  domain_screen().SetPendingUnitSound(ValidUnit(a) ? static_cast<int>(units[a].Icon()) : 0, 1);
  domain_screen().SetDomainRedraw();
}

namespace {

// The unit at position n (1 = the head) of the chain from h, 0 past its end.
int chain_at(int h, int n) {
  int at = 0, found = 0;
  ForEachStackUnit(h, [&](int x) {
    if (++at == n) found = x;
  });
  return found;
}

// The head whose chain holds u (a part just cut off keeps no province when
// its stack had none, so StackHead cannot be asked).
int head_of(int u) {
  if (!units[u].not_head()) return u;
  for (int d = 1; d < MAX_UNITS; ++d)
    if (d != u && !units[d].not_head() && units[d].Realm() != 0 && chain_contains(d, u)) return d;
  return u;
}

// Splits h's stack, and the part cut off it, and so on, until no part is
// longer than the limit; returns the head of the last part.
int split_whole(int h) {
  for (int guard = 0; guard < MAX_UNITS; ++guard) {
    // The unit just past the limit is noted before the cut, since CheckLeader may put another unit
    // in front of the cut-off part; head_of then finds that one. The next round goes on with the
    // part cut off.
    const int cut = chain_at(h, stack_limit() + 1);
    if (!cut || SplitTooBigStack(h, 0) != 0) break;
    h = head_of(cut);
  }
  return h;
}

}  // namespace

void RegroupStacks() {
  // A stack longer than the limit (only a damaged or foreign file holds
  // one) is cut into parts of the limit first.
  for (int u = 1; u < MAX_UNITS; ++u)
    if (!units[u].not_head() && units[u].Realm() != 0) split_whole(u);
  // Heads by (realm, province), in unit order.
  std::map<std::pair<int, int>, std::vector<int>> heads;
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& c = units[u];
    const int r = static_cast<int>(c.Realm()), p = static_cast<int>(c.province());
    if (c.not_head() || r < 1 || r >= MATRIX_COLUMNS || p < 1 || p > LAST_PROVINCE) continue;
    heads[{r, p}].push_back(u);
  }
  // Two stacks are joined and the joined stack split at once, so that no
  // stack ever grows past the limit: the units of a realm in a province end
  // in full stacks and at most one that is not full. (Joining all of them
  // before splitting once left a stack of 40 as 15 and 25.)
  for (auto& [key, list] : heads) {
    int open = 0;  // the one stack of the province that is not full
    for (int h : list) {
      if (StackLength(h) >= stack_limit()) continue;
      if (!open) {
        open = h;
        continue;
      }
      // With a limit of 15 and stacks of 10, 9 and 8: 10 and 9 make 19, cut into 15 and 4; the 4
      // stays open and takes the 8, which leaves 15 and 12.
      const int k = JoinUnits(open, h, 0);
      const int cut = chain_at(k, stack_limit() + 1);
      SplitTooBigStack(k, 0);
      open = cut ? head_of(cut) : k;
      if (StackLength(open) >= stack_limit()) open = 0;
    }
  }
}

// ---- unit messages ----
void EncodeUnitMessage(int32_t unit, const UnitRecord& rec, uint8_t out[UNIT_MESSAGE_SIZE]) {
  dv::ByteWriter w;
  w.i32(unit);
  WriteRecord(w, rec);
  std::copy(w.buffer().begin(), w.buffer().end(), out);
}

void SendUnitMessage(int u, const char* tag) {
  if (!net_session().IsMultiPlayerGame() || !ValidUnit(u)) return;
  const UnitRecord& r = units[u];
  if (fVerbose) {
    if (r.Realm() != 0)
      LogLineF("   mulplay UnitMessage - %s unit:%d is being %s, province:%d DestProvince:%d",
               RealmNameText(static_cast<int>(r.Realm())), u, tag, static_cast<int>(r.province()),
               static_cast<int>(r.DestProvince()));
    else
      LogLineF("   mulplay UnitMessage - unit:%d is being deleted, [%s]", u, tag);
  }
  net_session().UnitMessage(u, r, tag);
}

bool ReceiveUnitMessage(const uint8_t* data, size_t size) {
  if (!data || size != UNIT_MESSAGE_SIZE) return false;
  dv::ByteReader in(data, size);
  const int32_t u = in.i32();
  UnitRecord rec{};
  // The record is checked as a whole before anything is written, since its links and provinces are
  // later used as indexes. A NextUnit of 0 or of the unit itself is refused; realm 0 passes, as
  // that is how a deletion arrives.
  const bool ok = ReadRecord(in, rec) && u > 0 && u < MAX_UNITS && rec.province() <= LAST_PROVINCE &&
                  rec.Realm() < REALM_COUNT && rec.realm2() < REALM_COUNT && rec.Icon() <= SYM_LAST_PORTRAIT &&
                  rec.DestProvince() <= LAST_PROVINCE && rec.DestPath1() <= PROVINCE_LINKS &&
                  rec.DestPath2() <= PROVINCE_LINKS && rec.DestPath3() <= PROVINCE_LINKS &&
                  (rec.NextUnit == -1 || (rec.NextUnit > 0 && rec.NextUnit < MAX_UNITS && rec.NextUnit != u));
  if (!ok) {
    if (fVerbose) LogLineF("   mulplay UnitReceive - refused unit:%ld", static_cast<long>(u));
    return false;
  }
  UnitRecord& local_rec = units[u];
  // Hidden mark and picture belong to this machine and survive the overwriting; a unit that had no
  // province here starts out hidden.
  uint32_t hidden = local_rec.hidden();
  if (local_rec.province() == 0) hidden = 1;
  const int16_t picture = local_rec.picture;
  local_rec = rec;
  local_rec.picture = picture;
  local_rec.set_hidden(hidden);
  const int p = static_cast<int>(local_rec.province());
  if (p != 0) {
    SetMapField(MAP_UNIT, UF_SYMBOL, u, static_cast<int32_t>(local_rec.Icon()));
    if (FriendlyUnitInProvince(HomeRealm, p)) local_rec.set_hidden(0);
    const int r = static_cast<int>(local_rec.Realm());
    if (RealmsBound(r, HomeRealm) || RealmsBound(HomeRealm, r)) RevealUnitsInProvince(p);
    if (local_rec.not_head()) {
      local_rec.set_hidden(units[StackHead(u)].hidden());
    } else if (valid_link(local_rec.NextUnit)) {
      const uint32_t v = local_rec.hidden() & units[local_rec.NextUnit].hidden();
      ForEachStackUnit(u, [&](int x) { units[x].set_hidden(v); });
    }
  }
  domain_screen().SetDomainRedraw();
  return true;
}
