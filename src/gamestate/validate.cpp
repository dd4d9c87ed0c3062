/*
 * Checks the global game tables for indexes out of range and broken chains, and watches three
 * realm fields for changes that bypass their clamps. ValidateGameState runs one checker per group
 * of tables and stops at the first fault, which fail formats into the caller's string. Range tests
 * come before the array reads that depend on them, so damaged data is reported rather than
 * followed. For the watch, Start copies the realm fields and installs remember, later writes
 * update that copy, and Check compares its clamped values with the realm records.
 */
#include "gamestate/validate.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "platform/app.h"

namespace {

bool fail(std::string* why, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The result is false in every case, so a checker can report and leave in one return statement. A
// null why drops the text but still fails the check; vsnprintf cuts a message after 255
// characters.
bool fail(std::string* why, const char* format, ...) {
  if (why) {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    *why = buf;
  }
  return false;
}

bool check_realms(std::string* why) {
  for (int r = 0; r < REALM_COUNT; ++r) {
    const RealmRecord& rec = realm[r];
    if (rec.regent() > LAST_REGENT) return fail(why, "realm %d: regent %u out of range", r, rec.regent());
    if (rec.regency > 32767) return fail(why, "realm %d: regency %u out of range", r, rec.regency);
  }
  return true;
}

bool check_regents(std::string* why) {
  for (int g = 0; g < REGENT_ROWS; ++g) {
    const RegentRecord& rec = regents[g];
    if (rec.stored_realm() >= REALM_COUNT) return fail(why, "regent %d: realm %u out of range", g, rec.stored_realm());
    // Both -1 and 0 pass as leading no unit. The free-slot test below looks up the unit for
    // indexes above 0 and relies on this range test having run first.
    if (rec.led_unit < -1 || rec.led_unit >= MAX_UNITS)
      return fail(why, "regent %d: led unit %d out of range", g, rec.led_unit);
    if (rec.led_unit > 0 && units[rec.led_unit].Realm() == 0)
      return fail(why, "regent %d: leads free unit slot %d", g, rec.led_unit);
    if (rec.icon < 0 || rec.icon >= MAP_SYMBOL_COUNT) return fail(why, "regent %d: icon %d out of range", g, rec.icon);
  }
  return true;
}

bool check_provinces(std::string* why, bool strict) {
  // The province whose chain has claimed a holding. The empty mark is -1 rather than 0 because the
  // loop starts at province 0, whose claims must count too.
  std::vector<int> holding_province(HOLDING_COUNT, -1);
  for (int p = 0; p < PROVINCE_COUNT; ++p) {
    const ProvinceRecord& rec = province[p];
    if (rec.owner() >= REALM_COUNT) return fail(why, "province %d: owner %u out of range", p, rec.owner());
    if (rec.realm2() >= REALM_COUNT) return fail(why, "province %d: second realm %u out of range", p, rec.realm2());
    if (rec.name >= GameNameCount()) return fail(why, "province %d: name %u out of range", p, rec.name);
    for (int k = 0; k < PROVINCE_LINKS; ++k) {
      const ProvinceLink& l = rec.links[k];
      if (l.province > LAST_PROVINCE) return fail(why, "province %d: link %d to %d out of range", p, k, l.province);
      if (l.province != 0 && l.kind > 9) return fail(why, "province %d: link %d kind %d out of range", p, k, l.kind);
      // The range test above makes the neighbour's record a valid read. One link of the neighbour
      // that names p is enough; the two kinds are not compared.
      if (strict && l.province != 0) {
        if (l.province == p) return fail(why, "province %d: link %d to itself", p, k);
        bool back = false;
        for (const ProvinceLink& m : province[l.province].links) back = back || m.province == p;
        if (!back) return fail(why, "province %d: link to %d has no link back", p, l.province);
      }
    }
    if (rec.first_holding < 0 || rec.first_holding >= HOLDING_COUNT)
      return fail(why, "province %d: first holding %d out of range", p, rec.first_holding);
    // Walk the chain by hand so that a loop or a link out of the table is
    // reported rather than only cut short.
    const int first = rec.first_holding;
    int h = first, steps = 0;
    while (h > 0) {
      if (h >= HOLDING_COUNT) return fail(why, "province %d: holding chain leaves the table at %d", p, h);
      // This test must come before the next one. A mark equal to p means a loop, a mark of another
      // province means a shared holding, and both are 0 or more.
      if (holding_province[h] == p) return fail(why, "province %d: holding chain loops at %d", p, h);
      if (holding_province[h] >= 0)
        return fail(why, "holding %d lies in the chains of provinces %d and %d", h, holding_province[h], p);
      holding_province[h] = p;
      if (places[h].owner() == 0) return fail(why, "province %d: chain holds free holding %d", p, h);
      if (++steps > HOLDING_COUNT) return fail(why, "province %d: holding chain too long", p);
      // A link counts from the chain's first holding, not from the current one: with first 40, the
      // next values 1, 2 and 0 lead through 40, 41 and 42 and end there. A negative value ends the
      // chain as well.
      const int next = places[h].next;
      if (next <= 0) break;
      h = next + first;
    }
  }
  if (strict) {
    // Slot 0 is left out because the initial game gives it an owner but puts it in no province's
    // chain.
    for (int h = 1; h < HOLDING_COUNT; ++h)
      if (places[h].owner() != 0 && holding_province[h] < 0)
        return fail(why, "holding %d is owned but lies in no province", h);
  }
  return true;
}

bool check_holdings(std::string* why) {
  for (int h = 0; h < HOLDING_COUNT; ++h) {
    const HoldingRecord& rec = places[h];
    // The other fields of a free slot are not looked at, so leftovers in them do not fail the
    // state.
    if (rec.owner() == 0) continue;
    if (rec.owner() >= REALM_COUNT) return fail(why, "holding %d: owner %u out of range", h, rec.owner());
    const uint32_t kind = rec.kind();
    if (kind != 0 && (kind < SYM_VILLAGE || kind >= MAP_SYMBOL_COUNT))
      return fail(why, "holding %d: kind %u out of range", h, kind);
    if (rec.name >= GameNameCount()) return fail(why, "holding %d: name %u out of range", h, rec.name);
  }
  return true;
}

// Works in three passes. The first proves that a live unit's link is -1 or the index of a live
// slot, which lets the second follow chains without range tests. The second marks members with
// their head, and the third looks for members left unmarked.
bool check_units(std::string* why, bool strict) {
  std::vector<int> reached_from(MAX_UNITS, 0);
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& rec = units[u];
    if (rec.Realm() == 0) continue;
    if (rec.Realm() >= REALM_COUNT) return fail(why, "unit %d: realm %u out of range", u, rec.Realm());
    if (rec.realm2() >= REALM_COUNT) return fail(why, "unit %d: second realm %u out of range", u, rec.realm2());
    if (rec.province() > LAST_PROVINCE) return fail(why, "unit %d: province %u out of range", u, rec.province());
    if (rec.DestProvince() > LAST_PROVINCE)
      return fail(why, "unit %d: destination %u out of range", u, rec.DestProvince());
    if (rec.DestPath1() > PROVINCE_LINKS || rec.DestPath2() > PROVINCE_LINKS || rec.DestPath3() > PROVINCE_LINKS)
      return fail(why, "unit %d: route step out of range", u);
    if (rec.NextUnit != -1 && (rec.NextUnit <= 0 || rec.NextUnit >= MAX_UNITS))
      return fail(why, "unit %d: next unit %d out of range", u, rec.NextUnit);
    if (rec.NextUnit > 0 && units[rec.NextUnit].Realm() == 0)
      return fail(why, "unit %d: next unit %d is a free slot", u, rec.NextUnit);
    if (strict && (rec.Icon() < 1 || rec.Icon() > SYM_LAST_PORTRAIT))
      return fail(why, "unit %d: icon %u out of range", u, rec.Icon());
  }
  // Each head's chain: members only, no loop, each member reached once.
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& head = units[u];
    if (head.Realm() == 0 || head.not_head()) continue;
    if (strict && head.province() == 0) return fail(why, "unit %d: a head without a province", u);
    int x = head.NextUnit, length = 1;
    while (x != -1) {
      // A member that already bears this head's mark closes a loop: in the chain 5, 7, 9, 7 the
      // second visit to 7 finds the mark 5. Since a repeated unit ends the walk, it cannot run on
      // for ever.
      if (x == u || reached_from[x] == u) return fail(why, "unit %d: stack chain loops at %d", u, x);
      if (!units[x].not_head()) return fail(why, "unit %d: stack chain runs into head %d", u, x);
      if (reached_from[x] != 0) return fail(why, "unit %d lies in the stacks of %d and %d", x, reached_from[x], u);
      if (units[x].province() != 0) return fail(why, "unit %d: member %d has a province", u, x);
      reached_from[x] = u;
      ++length;
      x = units[x].NextUnit;
    }
    if (strict && length > iStackLimit) return fail(why, "unit %d: stack of %d units", u, length);
  }
  // Catches members outside the chains of the heads, including a ring such as 7 to 9 to 7 with
  // both marked not-head, which the pass above never enters.
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() != 0 && units[u].not_head() && reached_from[u] == 0)
      return fail(why, "unit %d: a member no head reaches", u);
  return true;
}

bool check_sites(std::string* why) {
  // The initial game puts an end marker with stem 0xFFFFFFFF in the row after the last site, so
  // the loop has to stop before it.
  for (int s = 0; s < SITE_COUNT; ++s) {
    const AdventureSite& site = AdventureSiteTable[s];
    if (site.stem == 0 || site.stem >= GameNameCount()) return fail(why, "site %d: stem %u out of range", s, site.stem);
    if (site.realm < 0 || site.realm >= REALM_COUNT) return fail(why, "site %d: realm %d out of range", s, site.realm);
    if (site.state < -1 || site.state > 1) return fail(why, "site %d: state %d out of range", s, site.state);
    if (site.place < 0 || site.place > 255) return fail(why, "site %d: place name %d out of range", s, site.place);
  }
  // Slots 1..34 hold a realm or 99, a slot no realm took; slot 0 is never
  // used and holds a realm number.
  for (int i = 0; i < MATRIX_COLUMNS; ++i)
    if (RealmOrder[i] >= MATRIX_COLUMNS && (i == 0 || RealmOrder[i] != REALM_ORDER_FREE))
      return fail(why, "realm order %d: realm %d out of range", i, RealmOrder[i]);
  return true;
}

}  // namespace

// The order decides which fault is named when there are several. When the state passes, why keeps
// its old content.
bool ValidateGameState(std::string* why, const ValidateOptions& options) {
  return check_realms(why) && check_regents(why) && check_units(why, options.strict) && check_holdings(why) &&
         check_provinces(why, options.strict) && check_sites(why);
}

// ---- clamped fields ----

namespace {

// Values as handed to the writer, before clamping. They are 64 bits wide, so a negative or too
// large value is kept as it was given.
struct Shadow {
  int64_t treasury[REALM_COUNT];
  int64_t regency[REALM_COUNT];
  int64_t court[REALM_COUNT];
};
Shadow g_shadow;
bool g_watching = false;

// The watcher that Start installs. Other tables and realm indexes out of range are dropped, which
// keeps the writes below inside the arrays.
void remember(int32_t table, int32_t field, int32_t index, int32_t value) {
  if (table != MAP_REALM || index < 0 || index >= REALM_COUNT) return;
  if (field == RF_TREASURY) g_shadow.treasury[index] = value;
  if (field == RF_REGENCY) g_shadow.regency[index] = value;
  if (field == RF_COURT) g_shadow.court[index] = value;
}

// What the writer must store for a value given: gold saturates at both ends,
// regency outside 0..32767 is lost entirely, the court saturates at 0..7.
int64_t stored_treasury(int64_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }
// Unlike gold, too much regency does not saturate: 32768 is stored as 0, while a treasury of 70000
// is stored as 65535.
int64_t stored_regency(int64_t v) { return v < 0 || v > 32767 ? 0 : v; }
int64_t stored_court(int64_t v) { return v < 0 ? 0 : v > 7 ? 7 : v; }

}  // namespace

// Calling it again during a watch takes the present values as the new baseline. A regency already
// above 32767 fails the next Check, because its clamp is 0.
void ClampedFieldWatch::Start() {
  for (int r = 0; r < REALM_COUNT; ++r) {
    g_shadow.treasury[r] = realm[r].treasury;
    g_shadow.regency[r] = realm[r].regency;
    g_shadow.court[r] = realm[r].court();
  }
  g_watching = true;
  SetMapFieldWatch(remember);
}

// The watch state is shared by the whole file, so stopping or destroying any ClampedFieldWatch
// ends the watch, even one started through another object. Without a watch it leaves the watcher
// slot alone.
void ClampedFieldWatch::Stop() {
  if (!g_watching) return;
  g_watching = false;
  SetMapFieldWatch(nullptr);
}

bool ClampedFieldWatch::Check(std::string* why) const {
  if (!g_watching) return true;
  // One row per watched field: the array of given values, the clamp and a reader for the record.
  // Plain function pointers can hold the readers because those lambdas capture nothing.
  struct Field {
    const char* name;
    const int64_t* given;
    int64_t (*clamp)(int64_t);
    int64_t (*stored)(const RealmRecord&);
  };
  static const Field fields[] = {
      {"treasury", g_shadow.treasury, stored_treasury, [](const RealmRecord& r) -> int64_t { return r.treasury; }},
      {"regency", g_shadow.regency, stored_regency, [](const RealmRecord& r) -> int64_t { return r.regency; }},
      {"court", g_shadow.court, stored_court, [](const RealmRecord& r) -> int64_t { return r.court(); }},
  };
  for (int r = 0; r < REALM_COUNT; ++r)
    for (const Field& f : fields) {
      // Given a treasury of 70000, want is 65535 and a stored 65535 passes. If code then takes 10
      // off the record directly, have is 65525 and the realm is reported.
      const int64_t want = f.clamp(f.given[r]);
      const int64_t have = f.stored(realm[r]);
      if (have == want) continue;
      return fail(why, "realm %d's %s is %lld, but the last value written was %lld (stored as %lld)", r, f.name,
                  static_cast<long long>(have), static_cast<long long>(f.given[r]), static_cast<long long>(want));
    }
  return true;
}
