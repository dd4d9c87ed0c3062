/*
 * Reads and writes the domain's tables by table, field and index, so that one short message can
 * carry a change between machines. SetMapField checks the triple and hands it to the table's
 * setter; PublishMapField also sends it, and ReceiveMapFieldMessage applies a peer's write only
 * after MapFieldAcceptableFromPeer agrees. RemoteGetMapField asks the master and waits for the
 * answer in units[0].figure. On top of this, OpposeAction lets the realm acted upon bid regency,
 * by request or by dice, and DispatchRealmRequest works off what other machines ask.
 */
#include "gamestate/multimap.h"

#include <algorithm>

#include "gamestate/domain_view.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/timers.h"
#include "platform/services/sound.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"
#include "platform/services/realm.h"
#include "platform/services/items.h"
#include "platform/services/front_end.h"
#include "gamestate/events.h"

// Sum of what computer-run realms have paid against the current action. OpposeAction only adds to
// it and takes 0 as the start of a new contest.
int32_t OppositionRegency = 0;
// The value OpposeAction last looked at, so that once a bid is made a realm does not bid again
// until the value changes. 999 stands for none yet.
int32_t LastOppositionTarget = 999;

namespace {

// Scales a 15-bit roll to 0..n - 1: with n = 20 a roll of 16384 gives 10. The product is made in
// 64 bits so that it cannot overflow, and n = 0 gives 0.
int game_rnd(int n) { return static_cast<int>((static_cast<int64_t>(game_rand()) * n) >> 15); }

// Does (table, field, index) name a record this table holds? Tables 5, 6 and
// 9 take the row as the field and the column as the index; table 7 ignores
// the index.
bool in_table(int32_t table, int32_t field, int32_t index) {
  // Checks only what is used to index an array. In the record tables an unknown field passes here
  // and is then ignored by the setter or answered with BAD_MAP_FIELD by the getter.
  switch (table) {
    case MAP_REALM: return index >= 0 && index < REALM_COUNT;
    case MAP_REGENT: return index >= 0 && index < REGENT_ROWS;
    case MAP_PROVINCE: return index >= 0 && index < PROVINCE_COUNT;
    case MAP_HOLDING: return index >= 0 && index < HOLDING_COUNT;
    case MAP_UNIT: return index >= 0 && index < MAX_UNITS;
    case MAP_REACTION:
    case MAP_STATUS: return field >= 0 && field < REALM_COUNT && index >= 0 && index < MATRIX_COLUMNS;
    case MAP_HANDSHAKE: return field >= 0 && field < HANDSHAKE_SLOTS;
    case MAP_SITE: return index >= 0 && index < SITE_COUNT;
    case MAP_PAIR: return field >= 0 && field < REALM_COUNT && index >= 0 && index < REALM_COUNT;
    default: return false;
  }
}

void ask_redraw() { domain_screen().SetDomainRedraw(); }

// Loads the picture of a map symbol, keeps the handle and lets the picture
// stay purgeable.
int16_t symbol_picture(int32_t symbol) {
  // -1 means no picture, and ForEachMapUnit leaves out units whose picture is negative. A failed
  // load passes its own negative handle on.
  if (symbol < 0 || symbol >= MAP_SYMBOL_COUNT || !MapSymbolNames[symbol][0]) return -1;
  int16_t h = domain_screen().LoadMapSymbol(MapSymbolNames[symbol]);
  if (h >= 0) domain_screen().ReleaseMapSymbol(h);
  return h;
}

// After the not-head bit of unit u was written: a member and its head both
// take (member hidden AND head hidden); a head with a next unit gives
// (head hidden AND next hidden) to its whole chain.
void settle_hidden_bits(int u) {
  UnitRecord& rec = units[u];
  if (rec.not_head()) {
    const int h = StackHead(u);
    // Hiding needs both: one visible unit gives the other away. A hidden unit that joins a visible
    // head is therefore shown, and a visible one reveals a hidden head. Other members of the stack
    // keep their bit.
    const uint32_t v = rec.hidden() & units[h].hidden();
    rec.set_hidden(v);
    units[h].set_hidden(v);
    return;
  }
  const int n = rec.NextUnit;
  // A head without a valid next unit stands alone and keeps its own hidden bit.
  if (n <= 0 || n >= MAX_UNITS) return;
  const uint32_t v = rec.hidden() & units[n].hidden();
  ForEachStackUnit(u, [&](int x) { units[x].set_hidden(v); });
}

// Bit fields are masked to their width, so excess bits are lost and not clamped; treasury and
// court are the ones held to their limits. An unknown field is ignored.
void set_realm_field(int32_t f, int32_t i, int32_t v) {
  RealmRecord& r = realm[i];
  switch (f) {
    case RF_BANNER_X: r.banner_x = static_cast<int16_t>(v); break;
    case RF_BANNER_Y: r.banner_y = static_cast<int16_t>(v); break;
    case RF_BANNER_SCALE: r.set_banner_scale(static_cast<uint32_t>(v) & 0x7f); break;
    case RF_NAME_STYLE: r.set_name_style(static_cast<uint32_t>(v) & 1); break;
    case RF_NAME_EFFECT: r.set_name_effect(static_cast<uint32_t>(v) & 1); break;
    case RF_REGENT: r.set_regent(static_cast<uint32_t>(v) & 0x7f); break;
    case RF_UNITS_SHOWN: r.set_units_shown(static_cast<uint32_t>(v) & 1); break;
    case RF_HOLDINGS_SHOWN: r.set_holdings_shown(static_cast<uint32_t>(v) & 1); break;
    case RF_SELECTABLE: r.set_selectable(static_cast<uint32_t>(v) & 1); break;
    case RF_PLAYER_HELD: r.set_player_held(static_cast<uint32_t>(v) & 1); break;
    case RF_REGENCY:
      // A regency outside 0..32767 becomes 0 instead of stopping at the nearest end, while a
      // treasury of 70000 is stored as 65535. Callers that add regency must stay in range
      // themselves.
      r.regency = (v < 0 || v > 32767) ? 0 : static_cast<uint16_t>(v);
      if (fVerbose) LogLineF("   multimap - %s regency:%ld", RealmNameText(i), static_cast<long>(r.regency));
      break;
    case RF_TREASURY: r.treasury = static_cast<uint16_t>(std::clamp<int32_t>(v, 0, 65535)); break;
    case RF_COURT: r.set_court(static_cast<uint32_t>(std::clamp<int32_t>(v, 0, 7))); break;
    case RF_SPARE: r.spare = static_cast<uint8_t>(v); break;
    case RF_INCOME: r.income = static_cast<int16_t>(v); break;
    // Kept in an array of its own, not in the realm record, and not readable through
    // get_realm_field.
    case RF_SCENE_FLAGS: RealmSceneFlags[i] = static_cast<uint8_t>(v); break;
    default: break;
  }
}

void set_regent_field(int32_t f, int32_t i, int32_t v) {
  RegentRecord& g = regents[i];
  const uint32_t u = static_cast<uint32_t>(v);
  switch (f) {
    case GF_REALM: {
      // While the regent leads a unit, the regent's realm is that unit's.
      const int led = g.led_unit;
      if (led > 0 && led < MAX_UNITS) {
        // Goes through SetMapField so that the watch sees the unit's write too, and is left out
        // when the unit already has that realm. The regent's stored realm stays as it was, because
        // only a regent who leads no unit uses it.
        if (units[led].Realm() != (u & 0x7f)) SetMapField(MAP_UNIT, UF_REALM, led, v);
      } else {
        g.set_stored_realm(u & 0x7f);
      }
      break;
    }
    case GF_ATTRIBUTE1: g.set_attribute1(u & 15); break;
    case GF_CLASS1: g.set_class1(u & 15); break;
    case GF_LEVEL1: g.set_level1(u & 63); break;
    case GF_CLASS2: g.set_class2(u & 15); break;
    case GF_LEVEL2: g.set_level2(u & 63); break;
    case GF_ATTRIBUTE2: g.set_attribute2(u & 7); break;
    case GF_ATTRIBUTE3: g.set_attribute3(u & 7); break;
    case GF_REGENCY_CAP: g.set_regency_cap(u & 255); break;
    case GF_LED_UNIT: g.led_unit = static_cast<int16_t>(v); break;
    case GF_CHARACTER: g.character_id = static_cast<int16_t>(v); break;
    case GF_ICON: g.icon = static_cast<int8_t>(v); break;
    default: break;
  }
}

void set_province_field(int32_t f, int32_t i, int32_t v) {
  ProvinceRecord& p = province[i];
  const uint32_t u = static_cast<uint32_t>(v);
  switch (f) {
    case PF_X: p.x = static_cast<int16_t>(v); break;
    case PF_Y: p.y = static_cast<int16_t>(v); break;
    case PF_OWNER: p.set_owner(u & 0x7f); break;
    case PF_LEVEL: p.set_level(u & 15); break;
    case PF_BASE_LEVEL: p.set_base_level(u & 15); break;
    case PF_SOURCE_POTENTIAL: p.set_source_potential(u & 15); break;
    case PF_TAX_LEVEL:
      p.set_TaxLevel(u & 3);
      if (fVerbose) LogLineF("   multimap - prov:%ld  set TaxLevel:%ld", static_cast<long>(i), static_cast<long>(v));
      break;
    case PF_LOYALTY: p.set_loyalty(u & 3); break;
    case PF_CONTESTED: p.set_contested(u & 1); break;
    case PF_REALM2: p.set_realm2(u & 0x7f); break;
    case PF_PILLAGE: p.set_pillage(u & 1); break;
    case PF_CONTEST: p.set_contest(u & 1); break;
    case PF_BLESSED: p.set_blessed(u & 3); break;
    case PF_BLIGHTED: p.set_blighted(u & 3); break;
    case PF_HONEST: p.set_honest(u & 3); break;
    case PF_WARD: p.set_ward(u & 3); break;
    case PF_SPELL2: p.set_spell2(u & 7); break;
    case PF_WARD_REALM: p.set_ward_realm(u & 63); break;
    case PF_FLAG1:
    case PF_FLAG2:
    case PF_FLAG3:
    case PF_FLAG4:
    case PF_FLAG5:
    // The six flags are single bits of word b from bit 18 up, so PF_FLAG3 is bit 20. This relies
    // on the PF_FLAG constants being consecutive, as the link fields below rely on theirs.
    case PF_FLAG6: p.b = gsbits::put(p.b, 18 + (f - PF_FLAG1), 1, u & 1); break;
    case PF_MUSTER_COUNT: p.set_muster_count(u & 15); break;
    case PF_TERRAIN: p.set_terrain(u & 15); break;
    case PF_LINK1:
    case PF_LINK2:
    case PF_LINK3:
    case PF_LINK4:
    case PF_LINK5:
    case PF_LINK6:
    case PF_LINK7:
      p.links[f - PF_LINK1].kind = static_cast<uint8_t>(v);
      domain_screen().DrawProvinceLink(i, f - PF_LINK1);
      break;
    case PF_FIRST_HOLDING: p.first_holding = static_cast<int16_t>(v); break;
    // Index and value are both realm numbers here, although the table is the provinces';
    // MapFieldAcceptableFromPeer limits them accordingly.
    case PF_MAP_CHANGED:
      // A command, not a field: the realm map changed hands.
      net_session().EndWait();
      domain_screen().RedrawRealmMap();
      domain_screen().RemoveFallenRealms(i, v);
      break;
    default: break;
  }
}

void set_holding_field(int32_t f, int32_t i, int32_t v) {
  HoldingRecord& h = places[i];
  const uint32_t u = static_cast<uint32_t>(v);
  switch (f) {
    case HF_X: h.x = static_cast<int16_t>(v); break;
    case HF_Y: h.y = static_cast<int16_t>(v); break;
    case HF_OWNER: h.set_owner(u & 0x7f); break;
    case HF_LEVEL: h.set_level(u & 15); break;
    case HF_KIND: h.set_kind(u & 0x7f); break;
    case HF_ROUTE1:
      h.set_iRoute1(u & 1023);
      ask_redraw();
      break;
    case HF_ROUTE2:
      h.set_iRoute2(u & 1023);
      ask_redraw();
      break;
    case HF_ROUTE3:
      h.set_iRoute3(u & 1023);
      ask_redraw();
      break;
    case HF_VISIT_MARK: h.set_visit_mark(u & 1); break;
    case HF_CONTESTED: h.set_contested(u & 1); break;
    case HF_AVAILABLE: h.set_available(u & 1); break;
    case HF_KEY: h.set_key(u & 255); break;
    case HF_NEXT: h.next = static_cast<int16_t>(v); break;
    case HF_NAME: h.name = u; break;
    // Takes a symbol number but stores the handle of the loaded picture, and reading the field
    // gives that handle. A value read here must therefore not be written back.
    case HF_SYMBOL: h.picture = symbol_picture(v); break;
    default: break;
  }
}

void set_unit_field(int32_t f, int32_t i, int32_t v) {
  UnitRecord& r = units[i];
  const uint32_t u = static_cast<uint32_t>(v);
  switch (f) {
    case UF_PROVINCE:
      r.set_province(u & 255);
      ask_redraw();
      break;
    case UF_REALM: r.set_Realm(u & 0x7f); break;
    case UF_REALM2: r.set_realm2(u & 0x7f); break;
    case UF_ICON: r.set_Icon(u & 0x7f); break;
    case UF_MARK29: r.set_mark29(u & 1); break;
    case UF_MARK30: r.set_mark30(u & 1); break;
    case UF_NOT_HEAD:
      r.set_not_head(u & 1);
      // Reads the unit's new not-head bit and, for a head, NextUnit, so a changed link must be
      // written before this field.
      settle_hidden_bits(i);
      break;
    case UF_HIDDEN: r.set_hidden(u & 1); break;
    case UF_MARK1: r.set_mark1(u & 1); break;
    case UF_MARK2: r.set_mark2(u & 1); break;
    case UF_ACTED: r.set_acted(u & 1); break;
    case UF_UPKEEP_GOLD: r.set_upkeep_gold(u & 1); break;
    case UF_UPKEEP_REGENCY: r.set_upkeep_regency(u & 1); break;
    case UF_MOVE_COUNT: r.set_move_count(u & 31); break;
    case UF_DEST_PROVINCE:
      r.set_DestProvince(u & 255);
      if (fVerbose && v != 0)
        LogLineF("   multimap - %s unit:%d DestProvince:%d", RealmNameText(static_cast<int>(r.Realm())), i, v);
      ask_redraw();
      break;
    case UF_DEST_PATH1:
    case UF_DEST_PATH2:
    case UF_DEST_PATH3:
      if (f == UF_DEST_PATH1) r.set_DestPath1(u & 15);
      if (f == UF_DEST_PATH2) r.set_DestPath2(u & 15);
      if (f == UF_DEST_PATH3) r.set_DestPath3(u & 15);
      if (fVerbose && v != 0) LogLineF("   multimap - DestPath%d:%d", f - UF_DEST_PROVINCE, v);
      break;
    case UF_FIGURE: r.figure = static_cast<int16_t>(v); break;
    case UF_NEXT_UNIT: r.NextUnit = static_cast<int16_t>(v); break;
    // A symbol number means the same on each machine and is turned into a local picture here.
    // UF_PICTURE stores a handle as it is, which has meaning only on this machine.
    case UF_SYMBOL: r.picture = symbol_picture(v); break;
    case UF_PICTURE: r.picture = static_cast<int16_t>(v); break;
    default: break;
  }
}

int32_t get_realm_field(int32_t f, int32_t i) {
  const RealmRecord& r = realm[i];
  switch (f) {
    // Field 0 reads as 0, though a write to it does nothing.
    case 0: return 0;
    case RF_BANNER_X: return r.banner_x;
    case RF_BANNER_Y: return r.banner_y;
    case RF_BANNER_SCALE: return static_cast<int32_t>(r.banner_scale());
    case RF_NAME_STYLE: return static_cast<int32_t>(r.name_style());
    case RF_NAME_EFFECT: return static_cast<int32_t>(r.name_effect());
    case RF_REGENT: return static_cast<int32_t>(r.regent());
    case RF_UNITS_SHOWN: return static_cast<int32_t>(r.units_shown());
    case RF_HOLDINGS_SHOWN: return static_cast<int32_t>(r.holdings_shown());
    case RF_SELECTABLE: return static_cast<int32_t>(r.selectable());
    case RF_PLAYER_HELD: return static_cast<int32_t>(r.player_held());
    case RF_REGENCY: return r.regency;
    case RF_TREASURY: return r.treasury;
    case RF_COURT: return static_cast<int32_t>(r.court());
    case RF_SPARE: return r.spare;
    case RF_INCOME: return r.income;
    default: return BAD_MAP_FIELD;
  }
}

int32_t get_regent_field(int32_t f, int32_t i) {
  const RegentRecord& g = regents[i];
  switch (f) {
    case 0: return 0;
    // Looked up by RegentRealm and not taken from the record alone, since the setter may have put
    // the realm into the led unit instead.
    case GF_REALM: return RegentRealm(i);
    case GF_ATTRIBUTE1: return static_cast<int32_t>(g.attribute1());
    case GF_CLASS1: return static_cast<int32_t>(g.class1());
    case GF_LEVEL1: return static_cast<int32_t>(g.level1());
    case GF_CLASS2: return static_cast<int32_t>(g.class2());
    case GF_LEVEL2: return static_cast<int32_t>(g.level2());
    case GF_ATTRIBUTE2: return static_cast<int32_t>(g.attribute2());
    case GF_ATTRIBUTE3: return static_cast<int32_t>(g.attribute3());
    case GF_REGENCY_CAP: return static_cast<int32_t>(g.regency_cap());
    case GF_LED_UNIT: return g.led_unit;
    case GF_CHARACTER: return g.character_id;
    case GF_ICON: return g.icon;
    default: return BAD_MAP_FIELD;
  }
}

int32_t get_province_field(int32_t f, int32_t i) {
  const ProvinceRecord& p = province[i];
  switch (f) {
    case 0: return 0;
    case PF_X: return p.x;
    case PF_Y: return p.y;
    case PF_OWNER: return static_cast<int32_t>(p.owner());
    case PF_LEVEL: return static_cast<int32_t>(p.level());
    case PF_BASE_LEVEL: return static_cast<int32_t>(p.base_level());
    case PF_SOURCE_POTENTIAL: return static_cast<int32_t>(p.source_potential());
    case PF_TAX_LEVEL: return static_cast<int32_t>(p.TaxLevel());
    case PF_LOYALTY: return static_cast<int32_t>(p.loyalty());
    case PF_CONTESTED: return static_cast<int32_t>(p.contested());
    case PF_REALM2: return static_cast<int32_t>(p.realm2());
    case PF_PILLAGE: return static_cast<int32_t>(p.pillage());
    case PF_CONTEST: return static_cast<int32_t>(p.contest());
    case PF_BLESSED: return static_cast<int32_t>(p.blessed());
    case PF_BLIGHTED: return static_cast<int32_t>(p.blighted());
    case PF_HONEST: return static_cast<int32_t>(p.honest());
    case PF_WARD: return static_cast<int32_t>(p.ward());
    case PF_SPELL2: return static_cast<int32_t>(p.spell2());
    case PF_WARD_REALM: return static_cast<int32_t>(p.ward_realm());
    case PF_FLAG1:
    case PF_FLAG2:
    case PF_FLAG3:
    case PF_FLAG4:
    case PF_FLAG5:
    case PF_FLAG6: return static_cast<int32_t>(gsbits::get(p.b, 18 + (f - PF_FLAG1), 1));
    case PF_MUSTER_COUNT: return static_cast<int32_t>(p.muster_count());
    case PF_TERRAIN: return static_cast<int32_t>(p.terrain());
    case PF_LINK1:
    case PF_LINK2:
    case PF_LINK3:
    case PF_LINK4:
    case PF_LINK5:
    case PF_LINK6:
    // Links can be written through this interface but not read: a query gets 0, whatever the
    // link's kind.
    case PF_LINK7: return 0;
    case PF_FIRST_HOLDING: return p.first_holding;
    default: return BAD_MAP_FIELD;
  }
}

int32_t get_holding_field(int32_t f, int32_t i) {
  const HoldingRecord& h = places[i];
  switch (f) {
    case HF_X: return h.x;
    case HF_Y: return h.y;
    case HF_OWNER: return static_cast<int32_t>(h.owner());
    case HF_LEVEL: return static_cast<int32_t>(h.level());
    case HF_KIND: return static_cast<int32_t>(h.kind());
    case HF_ROUTE1: return static_cast<int32_t>(h.iRoute1());
    case HF_ROUTE2: return static_cast<int32_t>(h.iRoute2());
    case HF_ROUTE3: return static_cast<int32_t>(h.iRoute3());
    case HF_VISIT_MARK: return static_cast<int32_t>(h.visit_mark());
    case HF_CONTESTED: return static_cast<int32_t>(h.contested());
    case HF_AVAILABLE: return static_cast<int32_t>(h.available());
    case HF_KEY: return static_cast<int32_t>(h.key());
    case HF_NEXT: return h.next;
    case HF_NAME: return static_cast<int32_t>(h.name);
    case HF_SYMBOL: return h.picture;
    default: return BAD_MAP_FIELD;
  }
}

int32_t get_unit_field(int32_t f, int32_t i) {
  const UnitRecord& r = units[i];
  switch (f) {
    case UF_PROVINCE: return static_cast<int32_t>(r.province());
    case UF_REALM: return static_cast<int32_t>(r.Realm());
    case UF_REALM2: return static_cast<int32_t>(r.realm2());
    case UF_ICON: return static_cast<int32_t>(r.Icon());
    case UF_MARK29: return static_cast<int32_t>(r.mark29());
    case UF_MARK30: return static_cast<int32_t>(r.mark30());
    case UF_NOT_HEAD: return static_cast<int32_t>(r.not_head());
    case UF_HIDDEN: return static_cast<int32_t>(r.hidden());
    case UF_MARK1: return static_cast<int32_t>(r.mark1());
    case UF_MARK2: return static_cast<int32_t>(r.mark2());
    case UF_ACTED: return static_cast<int32_t>(r.acted());
    case UF_UPKEEP_GOLD: return static_cast<int32_t>(r.upkeep_gold());
    case UF_UPKEEP_REGENCY: return static_cast<int32_t>(r.upkeep_regency());
    case UF_MOVE_COUNT: return static_cast<int32_t>(r.move_count());
    case UF_DEST_PROVINCE: return static_cast<int32_t>(r.DestProvince());
    case UF_DEST_PATH1: return static_cast<int32_t>(r.DestPath1());
    case UF_DEST_PATH2: return static_cast<int32_t>(r.DestPath2());
    case UF_DEST_PATH3: return static_cast<int32_t>(r.DestPath3());
    case UF_FIGURE: return r.figure;
    case UF_NEXT_UNIT: return r.NextUnit;
    case UF_PICTURE: return r.picture;
    default: return BAD_MAP_FIELD;
  }
}

// Waits about ms milliseconds of host time.
void pause_ms(uint32_t ms) {
  host::Backend& b = host::backend();
  // The unsigned difference stays right when the tick counter wraps round to 0, which comparing
  // with an end time would not.
  const uint32_t start = b.tick_count();
  while (b.tick_count() - start < ms) b.idle();
}

int count_provinces_of(int r) {
  int n = 0;
  for (int p = 1; p <= LAST_PROVINCE; ++p)
    if (static_cast<int>(province[p].owner()) == r) ++n;
  return n;
}

bool realm_player_held(int r) { return r >= 0 && r < REALM_COUNT && realm[r].player_held(); }

int owner_of_target(int prov, int holding) {
  // A province, when given, decides alone; the holding counts only when prov is 0. -1 means the
  // target is not valid, and callers drop it by their range checks.
  if (prov != 0) return ValidProvince(prov) ? static_cast<int>(province[prov].owner()) : -1;
  return ValidHolding(holding) ? static_cast<int>(places[holding].owner()) : -1;
}

}  // namespace

namespace {
MapFieldWatch g_field_watch = nullptr;
}

void SetMapFieldWatch(MapFieldWatch watch) { g_field_watch = watch; }

namespace {
// Stops a 64-bit sum at the ends of int32_t instead of letting it wrap. The field's own rule then
// applies: 5000000000 ends as a treasury of 65535.
int32_t narrow(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

// These two write on this machine only; a change the other machines must see needs
// PublishMapField.
void SetRealmTreasury(int r, int64_t value) { SetMapField(MAP_REALM, RF_TREASURY, r, narrow(value)); }
void SetRealmRegency(int r, int64_t value) { SetMapField(MAP_REALM, RF_REGENCY, r, narrow(value)); }

// The local write that the receiving and publishing functions share. A triple that names no record
// is dropped without a word.
void SetMapField(int32_t table, int32_t field, int32_t index, int32_t value) {
  if (!in_table(table, field, index)) return;
  // Called before the write, so the watch can still read the old value through GetMapField. It is
  // told even of fields the setter goes on to ignore.
  if (g_field_watch) g_field_watch(table, field, index, value);
  switch (table) {
    case MAP_REALM: set_realm_field(field, index, value); break;
    case MAP_REGENT: set_regent_field(field, index, value); break;
    case MAP_PROVINCE: set_province_field(field, index, value); break;
    case MAP_HOLDING: set_holding_field(field, index, value); break;
    case MAP_UNIT: set_unit_field(field, index, value); break;
    // Only the low byte is kept, so 256 would become 0; callers clamp first, and peers' values
    // outside 0..255 are refused.
    case MAP_REACTION: RealmReaction[field][index] = static_cast<uint8_t>(value); break;
    case MAP_STATUS: RealmStatus[field][index] = static_cast<uint8_t>(value); break;
    case MAP_HANDSHAKE:
      HandshakeSlots[field] = value;
      // Passes the master's answer to RemoteGetMapField, which waits for unit 0's figure to become
      // nonzero. Without this copy the asking machine would go on waiting.
      if (field == HS_FREE_UNIT || field == HS_FREE_HOLDING) units[0].figure = static_cast<int16_t>(value);
      if (field == HS_NEVER_DECLARED_WAR) fPlayerNeverDelaredWar = value;
      break;
    case MAP_SITE:
      if (field == SF_STATE) AdventureSiteTable[index].state = value;
      break;
    case MAP_PAIR: RealmPairMatrix[field][index] = static_cast<uint8_t>(value); break;
    default: break;
  }
}

// Returns BAD_MAP_FIELD for a triple or field that cannot be read. On the master, two handshake
// slots do work when read instead of giving a stored value.
int32_t GetMapField(int32_t table, int32_t field, int32_t index) {
  if (!in_table(table, field, index)) return BAD_MAP_FIELD;
  switch (table) {
    case MAP_REALM: return get_realm_field(field, index);
    case MAP_REGENT: return get_regent_field(field, index);
    case MAP_PROVINCE: return get_province_field(field, index);
    case MAP_HOLDING: return get_holding_field(field, index);
    case MAP_UNIT: return get_unit_field(field, index);
    case MAP_REACTION: return RealmReaction[field][index];
    case MAP_STATUS: return RealmStatus[field][index];
    case MAP_HANDSHAKE:
      // A query from another machine for a free unit: the master looks one up at that moment. The
      // result starts at MAX_UNITS, which stands for none found.
      if (field == HS_FREE_UNIT && net_session().IsMultiPlayerMaster()) {
        int u = MAX_UNITS;
        RequestUnitsIndex(&u, 0);
        return u;
      }
      // Reading this slot on the master also takes the holding, because RequestPlacesIndex gives
      // it a placeholder owner. Do not read it just to look.
      if (field == HS_FREE_HOLDING && net_session().IsMultiPlayerMaster()) {
        int h = HOLDING_COUNT;
        RequestPlacesIndex(&h, 0);
        return h;
      }
      if (field == HS_NEVER_DECLARED_WAR) return fPlayerNeverDelaredWar;
      return HandshakeSlots[field];
    case MAP_SITE: return field == SF_STATE ? static_cast<int32_t>(AdventureSiteTable[index].state) : BAD_MAP_FIELD;
    case MAP_PAIR: return RealmPairMatrix[field][index];
    default: return BAD_MAP_FIELD;
  }
}

// Writes here and, in a network game with send set, tells all other machines. With send 0 it is a
// local write, for changes that each machine works out for itself. The result is always 1.
int PublishMapField(int32_t table, int32_t field, int32_t index, int32_t value, int32_t send) {
  if (!net_session().IsMultiPlayerGame()) {
    SetMapField(table, field, index, value);
    return 1;
  }
  SetMapField(table, field, index, value);
  if (send) net_session().SendMapField(table, field, index, value, CHANNEL_ALL);
  // An answer slot does not keep this machine's own answer: in a network game it is -1 again as
  // soon as the value has been written and, if asked, sent.
  if (table == MAP_HANDSHAKE && (field == HS_ANSWER0 || field == HS_ANSWER1)) HandshakeSlots[field] = -1;
  return 1;
}

// Blocks until the master answers. A figure of 0 means no answer yet, so ask only for things whose
// answer cannot be 0, such as a free slot, which counts from 1. Values are cut to 16 bits.
int16_t RemoteGetMapField(int32_t table, int32_t field, int32_t index) {
  if (net_session().IsMultiPlayerMaster()) return static_cast<int16_t>(GetMapField(table, field, index));
  if (!net_session().IsMultiPlayerGame()) return units[0].figure;
  // Cleared before the question goes out, or an earlier answer would end the wait at once.
  units[0].figure = 0;
  net_session().AskMapField(table, field, index);
  // The master's answer arrives as a write of handshake slot 2 or 3, which
  // also puts it into slot 0's figure word. The wait ends early when the
  // network game ends or the program quits.
  while (units[0].figure == 0) {
    if (fQuitting || !net_session().IsMultiPlayerGame()) return 0;
    net_session().LookForMessages();
    // Looked at straight after the messages are read, which saves a last pause of 50 ms.
    if (units[0].figure != 0) break;
    pause_ms(50);
  }
  return units[0].figure;
}

// Finds a free holding and returns it, HOLDING_COUNT meaning none. The master, a single-player
// game and a call with send 0 search the local table; another machine in a network game asks the
// master, so that two players are not given the same slot.
int RequestPlacesIndex(int* index, int send) {
  int h = HOLDING_COUNT;
  if (net_session().IsMultiPlayerMaster() || !net_session().IsMultiPlayerGame() || !send) {
    h = FirstFreeHolding();
    // The placeholder owner reserves the slot until its real owner is written, so that the next
    // search does not find it again.
    if (h < HOLDING_COUNT) SetMapField(MAP_HOLDING, HF_OWNER, h, PLACEHOLDER_REALM);
  } else {
    h = RemoteGetMapField(MAP_HANDSHAKE, HS_FREE_HOLDING, 0);
    if (h < 1 || h >= HOLDING_COUNT) h = HOLDING_COUNT;  // a bad answer gives no slot
  }
  if (index) *index = h;
  return h;
}

// ---- opposition ----
bool IsPlayerRealm(int r) { return net_session().IsNetworkRealm(r); }

// Replies to the realm whose action is on top of the others' actions. The answer goes as the first
// request value, where OpposeAction and WaitOpposedAnswer look for it, and the 0 in fourth place
// keeps it from being taken for a new action.
void AnswerOpposedAction(int kind, int, int, int value) {
  if (!net_session().IsMultiPlayerGame()) return;
  const int r = realm_actions().OthersActionTopRealm();
  net_session().SendRequest(kind, value, 0, 0, 0, r);
  net_session().ClearRequest();
}

// Passes the action's value to the realm that can oppose it: by request to another player's realm,
// otherwise into the local opposition slot, which WaitOpposedAnswer returns when there is no one
// to wait for.
void RequestOpposition(int kind, int prov, int holding, int value) {
  const int r = owner_of_target(prov, holding);
  if (realm_player_held(r) && r != HomeRealm) {
    if (net_session().IsMultiPlayerGame()) {
      net_session().SendRequest(kind, value, 0, 0, 0, r);
      net_session().ClearRequest();
    }
    return;
  }
  HandshakeSlots[HS_OPPOSITION] = value;
}

int SpendNPCRegency(int r, int amount, int send) {
  const int spent = realm_actions().SpendNPCRegency(r, amount, send);
  // A negative result means the realm subsystem did not handle the payment.
  if (spent >= 0) return spent;
  // Without the realm subsystem the realm gives what it has, up to the
  // amount.
  if (r < 0 || r >= REALM_COUNT || amount <= 0) return 0;
  const int taken = std::min<int>(amount, realm[r].regency);
  SetRealmRegency(r, realm[r].regency - taken);
  return taken;
}

// Waits for the other player's answer while still handling messages. The wait also ends when that
// realm is no longer held by a player, the network game ends or the program quits; the result is
// then whatever the slot last held.
int32_t WaitOpposedAnswer(int kind) {
  const int r = realm_actions().OthersActionTopRealm();
  while (realm_player_held(r) && r != HomeRealm && net_session().IsMultiPlayerGame() && !fQuitting) {
    if (net_session().GetRequestKind() == kind) {
      HandshakeSlots[HS_OPPOSITION] = net_session().GetRequestValue(1);
      net_session().ClearRequest();
      return HandshakeSlots[HS_OPPOSITION];
    }
    net_session().LookForMessages();
    pump_messages();
    host::backend().idle();
  }
  return HandshakeSlots[HS_OPPOSITION];
}

// Asks the target's realm to oppose an action. Against another player it returns the value plus
// the regency spent, or the bare answer for diplomacy. Against a computer-run realm the value
// comes back unchanged and the bid is added to OppositionRegency, so callers must look at both. A
// realm does not oppose itself.
int32_t OpposeAction(int kind, int prov, int holding, int value, int, int) {
  const int r = kind == ACTION_DIPLOMACY ? HandshakeSlots[HS_DIPLOMACY_TARGET] : owner_of_target(prov, holding);
  if (r < 1 || r >= REALM_COUNT) return value;

  if (realm_player_held(r) && r != HomeRealm) {
    if (!net_session().IsMultiPlayerGame()) return value;
    sound().play(32358, 0, -2);
    // 99 marks the home realm as waiting to be noticed. Once something writes another value over
    // it, resending and the deadline both stop, and the loop waits for the answer alone.
    if (HomeRealm >= 0 && HomeRealm < REALM_COUNT) RealmSceneFlags[HomeRealm] = 99;
    const uint32_t deadline = get_ticks() + 1620;
    uint32_t next_send = 0;
    do {
      if (fQuitting) return value;
      net_session().LookForMessages();
      pump_messages();
      pause_ms(100);
      domain_screen().DrawValuePanels();
      const uint32_t now = get_ticks();
      const bool waiting = HomeRealm >= 0 && HomeRealm < REALM_COUNT && RealmSceneFlags[HomeRealm] == 99;
      // The request is repeated every 126 ticks, about a dozen times before the deadline. The
      // deadline is tested only when a repeat is due and the flag is still 99, so a player who has
      // started to answer is not cut off.
      if (next_send < now && waiting) {
        if (now > deadline) return value;
        next_send = now + 126;
        // The 1 in fourth place makes the receiving machine file this as another realm's action,
        // in DispatchRealmRequest.
        net_session().SendRequest(kind, prov, holding, value, 1, r);
        net_session().ClearRequest();
      }
      // The answer comes back under the same kind as the question. An action of value 12 that is
      // answered with 5 returns 17.
      if (net_session().GetRequestKind() == kind) {
        int32_t answer = net_session().GetRequestValue(1);
        net_session().ClearRequest();
        if (kind == ACTION_DIPLOMACY) return answer;
        // The answer is regency the defender spent: never below 0 or above
        // what a realm can hold.
        answer = std::clamp<int32_t>(answer, 0, 32767);
        return value + answer;
      }
      // Events and inventory changes from other machines are still handled during the wait.
      DispatchRealmRequest();
    } while (realm_player_held(r) && net_session().IsMultiPlayerGame());
    return value;
  }
  if (r == HomeRealm) return value;

  // A computer-run realm may bid regency against the action.
  const bool first_bid = OppositionRegency == 0;
  // While nothing has been bid, each call forgets the last target, so the realm gets a fresh roll
  // even for the same value. After the first bid it waits for a changed value.
  if (first_bid) LastOppositionTarget = 999;
  int amount = 0;
  switch (kind) {
    case ACTION_LOYALTY:
    case ACTION_TRADE_ROUTE:
      // One chance in three, with a bid of 0 to 9, where 0 means no bid. Values of 15 and more are
      // not opposed.
      if (game_rnd(3) == 0 && value < 15 && value != LastOppositionTarget) amount = game_rnd(10);
      break;
    case ACTION_CONTEST_HOLDING:
    case ACTION_CREATE_HOLDING:
    case ACTION_DIPLOMACY:
    case ACTION_SOURCE_LINK:
      // An even chance, and a smaller range for a higher value, so that value and bid together
      // stay at 19 or less: 5 allows bids up to 14, 14 only up to 5.
      if (game_rnd(2) == 1 && value < 15 && value != LastOppositionTarget) amount = game_rnd(20 - value);
      break;
    case ACTION_CLAIM: {
      if (value == LastOppositionTarget) break;
      // A realm down to its last province does not roll but bids all the way up to 19: at a value
      // of 12 it offers 7. At 19 or more the amount is not positive and no bid follows.
      if (count_provinces_of(r) == 1 && realm[r].regency > 0) {
        amount = 19 - value;
        break;
      }
      const int chance = game_rnd(100);
      const int diff = front_end().GameDifficulty();
      // The chance of defending against a claim in percent, by difficulty; for any other setting
      // it is 0.
      const int limit = diff == 0 ? 50 : diff == 1 ? 70 : diff == 2 ? 85 : 0;
      // Raises a low value to 10 and adds a little to a high one: at 6 the bid is exactly 4, at 13
      // it is 0 to 2.
      if (chance < limit && value < 15) amount = game_rnd(std::max(value - 10, 0)) + std::max(10 - value, 0);
      break;
    }
    default: break;
  }
  int spent = 0;
  // The amount is a wish; spent is what the realm paid, and only that counts as opposition.
  if (amount > 0) spent = SpendNPCRegency(r, amount, 1);
  if (spent != 0) {
    OppositionRegency += spent;
    realm_actions().EndOppositionWait();
  }
  // Remembered even when no bid was made, so after a first bid the same value gets no second roll.
  LastOppositionTarget = value;
  if (spent != 0) {
    if (first_bid) {
      sound().play(32358, 0, -2);
      sound().wait_ticks(20);
    }
    sound().play(8000, 0, -2);
  }
  return value;
}

// Handles the inventory changes that have queued up and then at most one other request. The order
// of the tests is what tells the request kinds apart.
void DispatchRealmRequest() {
  if (!net_session().IsMultiPlayerGame()) return;
  NetSession& n = net_session();
  // Other machines' inventory changes, each once and in the order sent.
  int32_t change[5];
  while (n.TakeInventoryRequest(change)) {
    if (change[0] == 0x1000)
      items().ApplyRemoteAddItem(change[1], change[2], change[3]);
    else
      items().ApplyRemoteRemoveItem(change[1], change[2]);
  }
  const int32_t kind = n.GetRequestKind();
  if (kind == 0) return;
  // The request is not cleared here, so it is still there after the panel has been opened.
  if (kind == 1) {
    n.OpenRequestPanel();
    return;
  }
  // An inventory change is applied once: the kind is cleared, so that the
  // next frame's pass does not apply it again.
  if (kind == 0x1000) {
    items().ApplyRemoteAddItem(n.GetRequestValue(1), n.GetRequestValue(2), n.GetRequestValue(3));
    n.ClearRequestKind();
    return;
  }
  if (kind == 0x1001) {
    items().ApplyRemoteRemoveItem(n.GetRequestValue(1), n.GetRequestValue(2));
    n.ClearRequestKind();
    return;
  }
  // A nonzero fourth value marks an action by another realm that this one may oppose, as
  // OpposeAction sends it. It is filed for later and only its kind is cleared.
  if (n.GetRequestValue(4) != 0) {
    // The session names the sender by its realm; the others' actions take
    // the sending player, whose realm they look up themselves.
    realm_actions().PushOthersAction(n.RealmPlayerId(n.GetRequestSender()), kind, n.GetRequestValue(1),
                                     n.GetRequestValue(2), n.GetRequestValue(3));
    n.ClearRequestKind();
    return;
  }
  // An event from PostRealmEvent. PostDomainEvent checks kind and arguments, so bad ones are
  // dropped. Lower kinds that get this far are left uncleared, because they may be the answers
  // OpposeAction and WaitOpposedAnswer are waiting for.
  if (kind >= 1024) {
    PostDomainEvent(kind - 1024, n.GetRequestValue(1), n.GetRequestValue(2), n.GetRequestValue(3));
    n.ClearRequest();
  }
}

// ---- messages from other machines ----
void EncodeMapFieldMessage(const MapFieldMessage& m, uint8_t out[MAP_FIELD_MESSAGE_SIZE]) {
  // On the wire the index comes before the field, the reverse of the parameter order used
  // elsewhere; ReceiveMapFieldMessage reads it back in this order. A fixed little-endian layout
  // keeps it independent of the machine.
  dv::put_le32(out + 0, static_cast<uint32_t>(m.table));
  dv::put_le32(out + 4, static_cast<uint32_t>(m.index));
  dv::put_le32(out + 8, static_cast<uint32_t>(m.field));
  dv::put_le32(out + 12, static_cast<uint32_t>(m.value));
}

void EncodeFieldQuery(int32_t table, int32_t field, int32_t index, uint8_t out[FIELD_QUERY_SIZE]) {
  // Same layout as the first twelve bytes of a field message, index before field.
  dv::put_le32(out + 0, static_cast<uint32_t>(table));
  dv::put_le32(out + 4, static_cast<uint32_t>(index));
  dv::put_le32(out + 8, static_cast<uint32_t>(field));
}

// Decides whether a peer's write may reach SetMapField. The setters mask or cut values and do not
// refuse them, so numbers that are later used as an index must be checked here. Fields without a
// rule of their own are let through and take whatever fits their width.
bool MapFieldAcceptableFromPeer(int32_t t, int32_t f, int32_t i, int32_t v) {
  if (!in_table(t, f, i)) return false;
  auto realm_value = [&] { return v >= 0 && v < REALM_COUNT; };
  auto byte_value = [&] { return v >= 0 && v <= 255; };
  switch (t) {
    case MAP_REALM:
      if (f < RF_BANNER_X || f > RF_SCENE_FLAGS) return false;
      if (f == RF_REGENT) return v >= 0 && v <= LAST_REGENT;
      return true;
    case MAP_REGENT:
      if (f < GF_REALM || f > GF_ICON) return false;
      if (f == GF_REALM) return realm_value();
      if (f == GF_LED_UNIT) return v >= -1 && v < MAX_UNITS;
      return true;
    case MAP_PROVINCE:
      if (f < PF_X || f > PF_MAP_CHANGED) return false;
      if (f == PF_OWNER || f == PF_REALM2) return realm_value();
      // A link's kind is stored as a whole byte with no mask, so its range is enforced only here.
      if (f >= PF_LINK1 && f <= PF_LINK7) return v >= 0 && v <= 9;
      if (f == PF_FIRST_HOLDING) return v >= 0 && v < HOLDING_COUNT;
      if (f == PF_MAP_CHANGED) return i < REALM_COUNT && realm_value();
      return true;
    case MAP_HOLDING:
      if (f < HF_X || f > HF_SYMBOL) return false;
      if (f == HF_NAME) return false;  // a name is never taken from another machine
      if (f == HF_OWNER) return realm_value();
      // Kind 0 is allowed because it stands for no holding; the numbers between 0 and SYM_VILLAGE
      // are not holding kinds.
      if (f == HF_KIND) return v == 0 || (v >= SYM_VILLAGE && v < MAP_SYMBOL_COUNT);
      if (f == HF_NEXT) return v >= -1 && v < HOLDING_COUNT;
      if (f == HF_SYMBOL) return v >= 0 && v < MAP_SYMBOL_COUNT;
      return true;
    case MAP_UNIT:
      if (f < UF_PROVINCE || f > UF_SYMBOL) return false;  // 21 (a memory handle) is refused
      if (f == UF_PROVINCE || f == UF_DEST_PROVINCE) return v >= 0 && v < PROVINCE_COUNT;
      if (f == UF_REALM || f == UF_REALM2) return realm_value();
      if (f == UF_ICON) return v >= 0 && v <= SYM_LAST_PORTRAIT;
      if (f >= UF_DEST_PATH1 && f <= UF_DEST_PATH3) return v >= 0 && v <= PROVINCE_LINKS;
      // -1 ends a stack's chain. 0 is refused, as unit 0 is not a real unit: its figure word
      // carries handshake answers.
      if (f == UF_NEXT_UNIT) return v == -1 || (v > 0 && v < MAX_UNITS);
      if (f == UF_SYMBOL) return v >= 0 && v < MAP_SYMBOL_COUNT;
      return true;
    case MAP_REACTION:
    case MAP_STATUS:
    case MAP_PAIR: return byte_value();
    case MAP_HANDSHAKE: return true;
    case MAP_SITE: return f == SF_STATE && v >= -1 && v <= 1;
    default: return false;
  }
}

bool ReceiveMapFieldMessage(const uint8_t* data, size_t size) {
  // The size must match exactly, so the four reads below cannot run past the data.
  if (!data || size != MAP_FIELD_MESSAGE_SIZE) return false;
  dv::ByteReader in(data, size);
  const int32_t table = in.i32(), index = in.i32(), field = in.i32(), value = in.i32();
  if (!MapFieldAcceptableFromPeer(table, field, index, value)) {
    if (fVerbose)
      LogLineF("   multimap - refused map field %ld:%ld index %ld value %ld", static_cast<long>(table),
               static_cast<long>(field), static_cast<long>(index), static_cast<long>(value));
    return false;
  }
  SetMapField(table, field, index, value);
  return true;
}

// The caller's answer is written only on success, so after false it still holds what it held
// before. On the master a query for a free holding also reserves it, through GetMapField.
bool AnswerFieldQuery(const uint8_t* data, size_t size, MapFieldMessage* answer) {
  if (!data || size != FIELD_QUERY_SIZE || !answer) return false;
  dv::ByteReader in(data, size);
  MapFieldMessage m{};
  m.table = in.i32();
  m.index = in.i32();
  m.field = in.i32();
  if (!in_table(m.table, m.field, m.index)) return false;
  m.value = GetMapField(m.table, m.field, m.index);
  if (m.value == BAD_MAP_FIELD) return false;
  *answer = m;
  return true;
}

// Two levels share a picture for the kinds that grow: levels 0 and 1 use the kind itself, 4 and 5
// the kind plus 2, 7 and above plus 3. Kinds from village to ruins have one picture at any level.
// 0 means no symbol.
int HoldingSymbol(int kind, int level) {
  if (kind <= 0 || kind >= MAP_SYMBOL_COUNT) return 0;
  if (kind >= SYM_VILLAGE && kind <= SYM_RUINS) return kind;
  if (kind >= SYM_SPECIAL1 && kind <= SYM_SPECIAL3) return kind + 3;
  const int symbol = kind + std::min(std::max(level, 0), 7) / 2;
  return symbol < MAP_SYMBOL_COUNT ? symbol : 0;
}

// Takes over a whole holding from another machine. The record is checked in a local copy first, so
// a refused one leaves the table untouched. Holding 0 is not accepted.
bool ReceiveHoldingRecord(int32_t holding, const uint8_t* data, size_t size) {
  if (!data || size != HOLDING_RECORD_SIZE || holding < 1 || holding >= HOLDING_COUNT) return false;
  dv::ByteReader in(data, size);
  HoldingRecord rec{};
  if (!ReadRecord(in, rec)) return false;
  const uint32_t kind = rec.kind();
  // Owner, kind, next holding and name are all used as indexes later. A name is allowed here,
  // unlike in a single-field message, but only if this machine's name table has it.
  const bool ok = rec.owner() < REALM_COUNT && (kind == 0 || (kind >= SYM_VILLAGE && kind < MAP_SYMBOL_COUNT)) &&
                  rec.next >= -1 && rec.next < HOLDING_COUNT && (rec.name == 0 || rec.name < GameNameCount());
  if (!ok) {
    if (fVerbose) LogLineF("   multimap - refused holding:%ld", static_cast<long>(holding));
    return false;
  }
  HoldingRecord& local_rec = places[holding];
  // Compared before the record is overwritten. If kind and level are the same, the picture already
  // loaded is kept and no symbol is loaded again.
  const bool same_look = local_rec.kind() == rec.kind() && local_rec.level() == rec.level();
  // The sender's name comes too: a named place's slot reused for a new
  // holding must not keep the old name here. The picture is this machine's.
  rec.picture = local_rec.picture;
  local_rec = rec;
  if (!same_look) {
    const int symbol = HoldingSymbol(static_cast<int>(rec.kind()), static_cast<int>(rec.level()));
    local_rec.picture = symbol ? symbol_picture(symbol) : -1;
  }
  domain_screen().SetDomainRedraw();
  return true;
}
