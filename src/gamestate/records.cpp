/*
 * Holds the realm map's shared state as global arrays, together with its fixed lookup tables, and
 * the queries, chain edits, byte conversion and snapshots that work on them. Records refer to each
 * other by array index: a realm names its regent, the regent names the unit it leads, and a
 * province names the first holding of its chain. The queries follow these indexes and answer 0,
 * false or -1 when there is nothing to find. Loading and snapshots overwrite the same globals, so
 * a record's contents may differ after either.
 */
#include "gamestate/records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gamestate/multimap.h"
#include "gamestate/world.h"

// Static storage starts out zeroed, so before anything is loaded each holding has owner 0 and each
// unit realm 0, which the searches for a free slot take as free.
RealmRecord realm[REALM_COUNT];
RegentRecord regents[REGENT_ROWS];
ProvinceRecord province[PROVINCE_COUNT];
HoldingRecord places[HOLDING_COUNT];
UnitRecord units[MAX_UNITS];
uint8_t RealmReaction[REALM_COUNT][MATRIX_COLUMNS];
uint8_t RealmStatus[REALM_COUNT][MATRIX_COLUMNS];
uint8_t RealmPairMatrix[REALM_COUNT][REALM_COUNT];
uint8_t RealmOrder[MATRIX_COLUMNS];
int32_t HandshakeSlots[HANDSHAKE_SLOTS];
AdventureSite AdventureSiteTable[SITE_COUNT + 1];
uint8_t RealmSceneFlags[REALM_COUNT];

int32_t iDomainPhase = 0;
int32_t iTurn = 0;
int32_t ActionTurn = 1;
int32_t AIRoundCounter = 1;
int8_t HomeRealm = 0;
int8_t ActingRealm = 0;
int32_t fPlayerNeverDelaredWar = 1;

// The position in this list is the map symbol number, so the order must match the SYM_ constants:
// entry 93 is SYM_VILLAGE and entry 115 SYM_CASTLE. Names repeat (M_INF is both 6 and 10), so a
// name can't be turned back into one symbol.
const char* const MapSymbolNames[MAP_SYMBOL_COUNT] = {
    "",
    // 1..29 unit types
    "A_INF", "A_EIN", "A_BOW", "A_IRR", "A_PIK", "M_INF", "M_OFF", "A_KNT", "A_CAV", "M_INF", "A_BOW", "M_PIK", "M_PIK",
    "A_CAV", "E_INF", "E_BOW", "A_KNT", "D_INF", "D_BOW", "G_INF", "G_BOW", "G_CAV", "N_IRR", "N_IRR", "C_HPY", "C_SKL",
    "C_SPD", "C_HEL", "C_WYV",
    // 30..62 leader portraits
    "FITRM1", "FITRM2", "FITRM3", "FITRM4", "FITRM5", "FITRM6", "FITRM7", "WZRDM1", "WZRDM2", "WZRDM3", "WZRDM4",
    "GLDRM1", "GLDRM2", "PRESM1", "PRESM2", "FITRF1", "FITRF2", "FITRF3", "WZRDF1", "WZRDF2", "GLDRF1", "PRESF1",
    "ELVNM1", "ELVNM2", "ELVNF1", "DWVNM1", "DWVNM2", "DWVNM3", "GBLNM1", "GBLNF1", "MNSTRM1", "MNSTRM2", "MNSTRM3",
    // 63..92 the portraits of 30..59 for leaders that do not rule
    "FITRM1", "FITRM2", "FITRM3", "FITRM4", "FITRM5", "FITRM6", "FITRM7", "WZRDM1", "WZRDM2", "WZRDM3", "WZRDM4",
    "GLDRM1", "GLDRM2", "PRESM1", "PRESM2", "FITRF1", "FITRF2", "FITRF3", "WZRDF1", "WZRDF2", "GLDRF1", "PRESF1",
    "ELVNM1", "ELVNM2", "ELVNF1", "DWVNM1", "DWVNM2", "DWVNM3", "GBLNM1", "GBLNF1",
    // 93..121 holdings and places
    "VILLAGE", "SEAPORT", "SEAPORT2", "PORT", "WIZTOWER", "RUINS", "LAW1", "LAW2", "LAW3", "LAW4", "TEMPLE1", "TEMPLE2",
    "TEMPLE3", "TEMPLE4", "GUILD1", "GUILD2", "GUILD3", "GUILD4", "SOURCE1", "SOURCE2", "SOURCE3", "SOURCE4", "CASTLE1",
    "CASTLE2", "CASTLE3", "CASTLE4", "LAIR1", "LAIR2", "LAIR3"};

const int16_t UnitFigureKind[32] = {0,  23,  22, 20, 24, 28, 554, 555, 25,  21, 55, 551, 556, 58, 552, 44,
                                    42, 553, 39, 38, 49, 47, 48,  121, 122, 33, 34, 35,  32,  29, 1,   0};

const uint8_t UnitTypeLeaderWeight[30] = {0, 2, 4, 2, 1, 2, 0, 2, 6, 4, 4, 4, 3, 4, 6,
                                          4, 4, 8, 4, 4, 1, 1, 4, 2, 3, 4, 4, 4, 4, 8};

// Indexed by the kind byte of a ProvinceLink; a kind of 10 or more would read past the end.
const uint8_t LinkCrossingCost[10] = {0, 2, 1, 4, 255, 3, 2, 4, 0, 0};

namespace {
// Fills values 1 to 3 and leaves value 0 and values 4 to 14 at zero.
constexpr TypeRatingRow rating_row(int text, int a, int b, int c) {
  TypeRatingRow r{text, {}};
  r.values[1] = static_cast<int8_t>(a);
  r.values[2] = static_cast<int8_t>(b);
  r.values[3] = static_cast<int8_t>(c);
  return r;
}
}  // namespace

const TypeRatingRow TypeRatingTable[18] = {
    rating_row(410, 0, 0, 0),  rating_row(411, 2, 0, 1), rating_row(412, 0, 1, 0),  rating_row(413, 1, 1, 0),
    rating_row(414, 2, 1, 0),  rating_row(415, 3, 1, 0), rating_row(416, 4, 3, 0),  rating_row(417, 2, 1, 0),
    rating_row(418, 0, -2, 0), rating_row(419, 0, 0, 0), rating_row(420, 3, 0, 0),  rating_row(421, 1, 1, 0),
    rating_row(422, 0, 1, 0),  rating_row(423, 0, 1, 2), rating_row(424, 0, -2, 0), rating_row(425, 0, -2, 0),
    rating_row(426, 2, 1, 0),  rating_row(427, 2, 0, -2)};

// Takes the minimum of the selected values. For row 17, with values 2, 0 and -2, flags 5 give
// min(2, -2) = -2, while flags 7 drop the third value and give min(2, 0) = 0.
int8_t UnitTypeRating(int row, int flags) {
  if (row < 0 || row >= 18) return 0;
  const TypeRatingRow& r = TypeRatingTable[row];
  bool any = false;
  int best = 0;
  auto take = [&](int v) {
    // The first value is taken whatever its size; compared with the initial 0 instead, a lone
    // positive rating such as 2 would be lost.
    if (!any || v < best) best = v;
    any = true;
  };
  if (flags & 1) take(r.values[1]);
  if (flags & 2) take(r.values[2]);
  // The fourth value (byte 7 of the row) is left out when flags 1 and 2 are both set.
  if ((flags & 4) && (flags & 3) != 3) take(r.values[3]);
  return static_cast<int8_t>(any ? best : 0);
}

// ---- relation tests ----
int RelationLevel(int a, int b) {
  // The matrix has a row for each of the 52 realms but columns only for 0 to 34. A further power
  // can therefore have a stand toward a map realm, but not the reverse: (40, 3) is looked up, (3,
  // 40) gives 0.
  if (a < 0 || b < 0 || a >= REALM_COUNT || b >= MATRIX_COLUMNS) return 0;
  return RealmStatus[a][b] & 15;
}

// The negative test must come first, or two equal negative realms would reach the a == b answer
// below and match.
bool RelationAtLeast(int a, int b, int n) {
  if (a < 0 || b < 0) return false;
  if (a >= REALM_COUNT || b >= MATRIX_COLUMNS) return a == b;
  return (RealmStatus[a][b] & 15) >= n;
}

// War is exactly level 1, not a threshold. Level 0 is therefore neither war nor peace, and a pair
// outside the matrix is never at war.
bool RealmsAtWar(int a, int b) {
  if (a < 0 || b < 0 || a >= REALM_COUNT || b >= MATRIX_COLUMNS) return false;
  return (RealmStatus[a][b] & 15) == 1;
}

// ---- queries ----
int RegentRealm(int g) {
  // A led unit's realm wins over the stored one, so a regent follows its unit when that changes
  // realm; the stored realm counts only when led_unit is 0, -1 or out of range.
  if (!ValidRegent(g)) return 0;
  const int led = regents[g].led_unit;
  if (led > 0 && led < MAX_UNITS) return static_cast<int>(units[led].Realm());
  return static_cast<int>(regents[g].stored_realm());
}

// Goes from realm to regent to led unit. Both "no unit" marks, 0 and -1, come back as 0.
int RealmRegentUnit(int r) {
  if (r < 0 || r >= REALM_COUNT) return 0;
  const int g = static_cast<int>(realm[r].regent());
  if (!ValidRegent(g)) return 0;
  const int led = regents[g].led_unit;
  return led > 0 ? led : 0;
}

bool IsRegentUnit(int u) {
  if (!ValidUnit(u)) return false;
  const int r = static_cast<int>(units[u].Realm());
  // The realm field is 7 bits wide and can hold up to 127, beyond the realm table, so the range is
  // tested here.
  if (r >= REALM_COUNT) return u == 0;
  // RealmRegentUnit answers 0 for a realm without a leading unit, so no unit above 0 matches
  // there, but unit 0 does.
  return u == RealmRegentUnit(r);
}

bool IsLeaderUnit(int u) {
  if (!ValidUnit(u)) return false;
  return IsRegentUnit(u) || units[u].figure >= 1001;
}

// Walks regents 1 to 116 and copies each portrait to the unit that regent leads; the extra row 117
// is not visited.
void RefreshLeaderIcons() {
  for (int g = 1; g <= LAST_REGENT; ++g) {
    const int led = regents[g].led_unit;
    if (led <= 0 || led >= MAX_UNITS) continue;
    const int r = static_cast<int>(units[led].Realm());
    const bool ruling = led == RealmRegentUnit(r);
    // Only portraits 30 to 59 have a non-ruler twin 33 places on, so 30 becomes 63 and 59 becomes
    // 92, while 60 to 62 stay. A shifted icon is outside the tested range, so repeated calls don't
    // shift it again.
    if (!ruling && units[led].figure >= 1001 && regents[g].icon >= SYM_FIRST_PORTRAIT &&
        regents[g].icon < SYM_FIRST_NONRULER - 3)
      regents[g].icon = static_cast<int16_t>(regents[g].icon + 33);
    units[led].set_Icon(static_cast<uint32_t>(regents[g].icon));
  }
}

// An owned guild of level 4 is worth 4 * 5 = 20, any other owned holding of that level 4 * 3 = 12.
int HoldingValue(int h) {
  if (h < 1 || h >= HOLDING_COUNT) return 0;
  const HoldingRecord& rec = places[h];
  if (rec.owner() == 0) return 0;
  return static_cast<int>(rec.level()) * (rec.kind() == SYM_GUILD ? 5 : 3);
}

int MarkHoldingOfKind(int key) {
  // Key 0 is what a record without a key holds, so searching for it would mark an unrelated
  // holding.
  if (key == 0) return -1;
  for (int h = 0; h < HOLDING_COUNT; ++h) {
    if (static_cast<int>(places[h].key()) == key) {
      places[h].set_done(1);
      return h;
    }
  }
  return -1;
}

// Collects the chain into a list first, so that links can be rewritten without disturbing the
// walk.
bool UnlinkProvinceHolding(int p, int h, int send) {
  if (!ValidProvince(p)) return false;
  std::vector<int> chain;
  ForEachProvinceHolding(p, [&](int x) { chain.push_back(x); });
  const auto at = std::find(chain.begin(), chain.end(), h);
  if (at == chain.end()) return false;
  if (at != chain.begin()) {
    // Links are offsets from the head, which stays the same here, so the removed holding's link is
    // right for its predecessor unchanged, end mark included.
    PublishMapField(MAP_HOLDING, HF_NEXT, *(at - 1), places[h].next, send);
    return true;
  }
  // The head leaves.
  const int end_mark = places[chain.back()].next;
  chain.erase(chain.begin());
  if (chain.empty()) {
    PublishMapField(MAP_PROVINCE, PF_FIRST_HOLDING, p, 0, send);
    return true;
  }
  // Links count forward from the head, so the head must be the lowest
  // record of the chain: a member below the next one would otherwise get a
  // link of 0 or less, which ends the chain before it. The lowest member
  // leads; the others keep their order.
  const auto lowest = std::min_element(chain.begin(), chain.end());
  const int head = *lowest;
  if (lowest != chain.begin()) {
    chain.erase(lowest);
    chain.insert(chain.begin(), head);
  }
  // Removing head 10 from 10, 14, 12, 20 leaves 14, 12, 20. The lowest, 12, moves to the front,
  // giving 12, 14, 20 with links 2, 8 and the old end mark. Links that already hold the right
  // number are not published.
  for (size_t i = 0; i < chain.size(); ++i) {
    const int link = i + 1 < chain.size() ? chain[i + 1] - head : end_mark;
    if (places[chain[i]].next != link) PublishMapField(MAP_HOLDING, HF_NEXT, chain[i], link, send);
  }
  PublishMapField(MAP_PROVINCE, PF_FIRST_HOLDING, p, head, send);
  return true;
}

// Slot 0 is a possible answer here, so test for failure against HOLDING_COUNT, not 0. Until the
// caller sets an owner, the next call returns the same slot.
int FirstFreeHolding() {
  for (int h = 0; h < HOLDING_COUNT; ++h)
    if (places[h].owner() == 0) return h;
  return HOLDING_COUNT;
}

// Starts at 1 because unit 0 stands for "no unit" in led_unit and the queries above.
int FirstFreeUnit() {
  for (int u = 1; u < MAX_UNITS; ++u)
    if (units[u].Realm() == 0) return u;
  return MAX_UNITS;
}

// ---- byte order ----
void WriteRecord(dv::ByteWriter& w, const RealmRecord& r) {
  // Fields go out one by one in the order of the struct, and the matching ReadRecord must take
  // them in the same order and widths. A changed field means changing both, along with the size
  // checks in the header.
  w.i32(r.name);
  w.i16(r.banner_x);
  w.i16(r.banner_y);
  w.u32(r.flags);
  w.u8(r.spare);
  w.u8(r.MusterAllowance);
  w.u16(r.regency);
  w.u16(r.treasury);
  w.i16(r.income);
}
void WriteRecord(dv::ByteWriter& w, const RegentRecord& r) {
  w.u32(r.w0);
  w.u32(r.w1);
  w.i16(r.led_unit);
  w.i16(r.character_id);
  w.i16(r.icon);
}
void WriteRecord(dv::ByteWriter& w, const ProvinceRecord& r) {
  w.u32(r.name);
  w.i16(r.x);
  w.i16(r.y);
  w.u32(r.a);
  w.u32(r.b);
  // All seven link slots are written, empty ones too, which keeps the record at 32 bytes.
  for (const ProvinceLink& l : r.links) {
    w.u8(l.province);
    w.u8(l.kind);
  }
  w.i16(r.first_holding);
}
void WriteRecord(dv::ByteWriter& w, const HoldingRecord& r) {
  w.i16(r.x);
  w.i16(r.y);
  w.u32(r.w1);
  w.u32(r.w2);
  w.i16(r.next);
  w.u32(r.name);
  w.i16(r.picture);
}
void WriteRecord(dv::ByteWriter& w, const UnitRecord& r) {
  w.u32(r.w0);
  w.u32(r.w1);
  w.i16(r.figure);
  w.i16(r.NextUnit);
  w.i16(r.picture);
}
void WriteRecord(dv::ByteWriter& w, const AdventureSite& r) {
  w.u32(r.stem);
  w.i16(r.tier);
  w.i32(r.state);
  w.i32(r.realm);
  w.i16(r.place);
}

bool ReadRecord(dv::ByteReader& in, RealmRecord& r) {
  // The whole record's size is checked before the first field is stored, so short input leaves r
  // untouched. This relies on the packed struct being exactly as large as the fields read.
  if (!in.has(sizeof(RealmRecord))) return in.fail();
  r.name = in.i32();
  r.banner_x = in.i16();
  r.banner_y = in.i16();
  r.flags = in.u32();
  r.spare = in.u8();
  r.MusterAllowance = in.u8();
  r.regency = in.u16();
  r.treasury = in.u16();
  r.income = in.i16();
  return true;
}
bool ReadRecord(dv::ByteReader& in, RegentRecord& r) {
  if (!in.has(sizeof(RegentRecord))) return in.fail();
  // Packed words are taken as they come, with no range check on the bit fields inside, so indexes
  // drawn from them need the Valid checks.
  r.w0 = in.u32();
  r.w1 = in.u32();
  r.led_unit = in.i16();
  r.character_id = in.i16();
  r.icon = in.i16();
  return true;
}
bool ReadRecord(dv::ByteReader& in, ProvinceRecord& r) {
  if (!in.has(sizeof(ProvinceRecord))) return in.fail();
  r.name = in.u32();
  r.x = in.i16();
  r.y = in.i16();
  r.a = in.u32();
  r.b = in.u32();
  for (ProvinceLink& l : r.links) {
    l.province = in.u8();
    l.kind = in.u8();
  }
  r.first_holding = in.i16();
  return true;
}
bool ReadRecord(dv::ByteReader& in, HoldingRecord& r) {
  if (!in.has(sizeof(HoldingRecord))) return in.fail();
  r.x = in.i16();
  r.y = in.i16();
  r.w1 = in.u32();
  r.w2 = in.u32();
  r.next = in.i16();
  r.name = in.u32();
  r.picture = in.i16();
  return true;
}
bool ReadRecord(dv::ByteReader& in, UnitRecord& r) {
  if (!in.has(sizeof(UnitRecord))) return in.fail();
  r.w0 = in.u32();
  r.w1 = in.u32();
  r.figure = in.i16();
  r.NextUnit = in.i16();
  r.picture = in.i16();
  return true;
}
bool ReadRecord(dv::ByteReader& in, AdventureSite& r) {
  if (!in.has(sizeof(AdventureSite))) return in.fail();
  r.stem = in.u32();
  r.tier = in.i16();
  r.state = in.i32();
  r.realm = in.i32();
  r.place = in.i16();
  return true;
}

// ---- whole-state copies ----
void CaptureGameState(GameStateImage& out) {
  // Copies the record tables and realm matrices only. The turn words, HandshakeSlots and
  // RealmSceneFlags are not in the image, so a caller that needs them must keep them separately.
  std::copy(std::begin(realm), std::end(realm), out.realm);
  std::copy(std::begin(regents), std::end(regents), out.regents);
  std::copy(std::begin(province), std::end(province), out.province);
  std::copy(std::begin(places), std::end(places), out.places);
  std::copy(std::begin(units), std::end(units), out.units);
  std::memcpy(out.RealmReaction, RealmReaction, sizeof RealmReaction);
  std::memcpy(out.RealmStatus, RealmStatus, sizeof RealmStatus);
  std::memcpy(out.RealmPairMatrix, RealmPairMatrix, sizeof RealmPairMatrix);
  std::memcpy(out.RealmOrder, RealmOrder, sizeof RealmOrder);
  std::copy(std::begin(AdventureSiteTable), std::end(AdventureSiteTable), out.AdventureSiteTable);
}

void RestoreGameState(const GameStateImage& in) {
  // Overwrites the live tables directly, without publishing any field, and leaves the state
  // outside the image at its current values.
  std::copy(std::begin(in.realm), std::end(in.realm), realm);
  std::copy(std::begin(in.regents), std::end(in.regents), regents);
  std::copy(std::begin(in.province), std::end(in.province), province);
  std::copy(std::begin(in.places), std::end(in.places), places);
  std::copy(std::begin(in.units), std::end(in.units), units);
  std::memcpy(RealmReaction, in.RealmReaction, sizeof RealmReaction);
  std::memcpy(RealmStatus, in.RealmStatus, sizeof RealmStatus);
  std::memcpy(RealmPairMatrix, in.RealmPairMatrix, sizeof RealmPairMatrix);
  std::memcpy(RealmOrder, in.RealmOrder, sizeof RealmOrder);
  std::copy(std::begin(in.AdventureSiteTable), std::end(in.AdventureSiteTable), AdventureSiteTable);
}
