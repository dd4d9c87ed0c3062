// The game state of the realm map: the packed records of realms, regents,
// provinces, holdings, units and adventure sites, the realm matrices and the
// shared turn-state words. Every record has the exact byte layout of the
// saved-game file and of the wire (little-endian, no padding); bit fields are
// read and written by shift and mask. Fields that were pointers (province and
// holding names, site stems) hold an index into the game's name pool
// (GameNameText), so a record never carries an address.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

static_assert(std::endian::native == std::endian::little, "records are kept in file byte order");

// ---- counts ----
constexpr int REALM_COUNT = 52;     // realm 0 nobody, 1..34 map realms, 35..51 further powers
constexpr int MATRIX_COLUMNS = 35;  // the realm matrices' columns: realms 0..34
constexpr int FIRST_POWER = 35;
constexpr int PROVINCE_COUNT = 207;  // provinces 1..206
constexpr int LAST_PROVINCE = 206;
constexpr int HOLDING_COUNT = 1000;  // holdings 1..999
constexpr int MAX_UNITS = 1000;      // units 1..999
constexpr int REGENT_COUNT = 117;    // regents 1..116, walked and saved
constexpr int REGENT_ROWS = 118;     // plus row 117, the extra party regent
constexpr int LAST_REGENT = 116;
constexpr int SITE_COUNT = 26;
constexpr int PROVINCE_LINKS = 7;
constexpr int MAP_SYMBOL_COUNT = 122;
constexpr int HANDSHAKE_SLOTS = 8;
constexpr int SCENARIO_UNITS_FIRST = 970;  // 970..999: armies of the scenario modes

constexpr int PLACEHOLDER_REALM = 22;  // owner of a slot reserved for a new unit or holding
constexpr int WILD_REALM = 23;         // monsters and bandits; never falls
constexpr int VILLAIN_REALM = 17;

// The reader's answer for an unknown table or field (hexadecimal BADC0DE).
constexpr int32_t BAD_MAP_FIELD = 195936478;

// Map symbols (holding kinds and unit icons).
enum : int {
  SYM_VILLAGE = 93,
  SYM_SEAPORT = 94,
  SYM_SEAPORT2 = 95,
  SYM_PORT = 96,
  SYM_TOWER = 97,
  SYM_RUINS = 98,
  SYM_LAW = 99,
  SYM_TEMPLE = 103,
  SYM_GUILD = 107,
  SYM_SOURCE = 111,
  SYM_CASTLE = 115,
  SYM_SPECIAL1 = 116,
  SYM_SPECIAL2 = 117,
  SYM_SPECIAL3 = 118,
  SYM_FIRST_PORTRAIT = 30,
  SYM_FIRST_NONRULER = 63,
  SYM_LAST_PORTRAIT = 92,
};

namespace gsbits {
constexpr uint32_t mask(int width) { return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u); }
constexpr uint32_t get(uint32_t word, int pos, int width) { return (word >> pos) & mask(width); }
constexpr uint32_t put(uint32_t word, int pos, int width, uint32_t value) {
  const uint32_t m = mask(width) << pos;
  return (word & ~m) | ((value << pos) & m);
}
}  // namespace gsbits

// Accessor pair for a bit field of a member word.
#define DV_BITFIELD(name, word, pos, width)                       \
  uint32_t name() const { return gsbits::get(word, pos, width); } \
  void set_##name(uint32_t v) { word = gsbits::put(word, pos, width, v); }

#pragma pack(push, 2)

struct RealmRecord {
  int32_t name;  // TextId of the realm's name
  int16_t banner_x;
  int16_t banner_y;
  uint32_t flags;
  uint8_t spare;
  uint8_t MusterAllowance;
  uint16_t regency;
  uint16_t treasury;
  int16_t income;

  DV_BITFIELD(banner_scale, flags, 0, 7)
  DV_BITFIELD(banner_ref_width, flags, 7, 8)
  DV_BITFIELD(name_style, flags, 15, 1)
  DV_BITFIELD(name_effect, flags, 16, 1)
  DV_BITFIELD(regent, flags, 17, 7)
  DV_BITFIELD(units_shown, flags, 24, 1)
  DV_BITFIELD(holdings_shown, flags, 25, 1)
  DV_BITFIELD(selectable, flags, 26, 1)
  DV_BITFIELD(player_held, flags, 27, 1)
  DV_BITFIELD(court, flags, 28, 3)
  DV_BITFIELD(in_play, flags, 31, 1)
};

struct RegentRecord {
  uint32_t w0;
  uint32_t w1;
  int16_t led_unit;      // 0 or -1: none
  int16_t character_id;  // 1000..2999
  int16_t icon;          // portrait map symbol

  DV_BITFIELD(stored_realm, w0, 0, 7)
  DV_BITFIELD(attribute1, w0, 7, 4)
  DV_BITFIELD(class1, w0, 11, 4)
  DV_BITFIELD(level1, w0, 15, 6)
  DV_BITFIELD(class2, w0, 21, 4)
  DV_BITFIELD(level2, w0, 25, 6)
  DV_BITFIELD(attribute2, w1, 0, 3)
  DV_BITFIELD(attribute3, w1, 3, 3)
  DV_BITFIELD(regency_cap, w1, 6, 8)
};

struct ProvinceLink {
  uint8_t province;  // 0 = empty slot
  uint8_t kind;      // index of LinkCrossingCost
};

struct ProvinceRecord {
  uint32_t name;  // name pool index
  int16_t x;
  int16_t y;
  uint32_t a;
  uint32_t b;
  ProvinceLink links[PROVINCE_LINKS];
  int16_t first_holding;

  DV_BITFIELD(owner, a, 0, 7)
  DV_BITFIELD(level, a, 7, 4)
  DV_BITFIELD(base_level, a, 11, 4)
  DV_BITFIELD(source_potential, a, 15, 4)
  DV_BITFIELD(TaxLevel, a, 19, 2)
  DV_BITFIELD(loyalty, a, 21, 2)
  DV_BITFIELD(contested, a, 23, 1)
  DV_BITFIELD(realm2, a, 24, 7)
  DV_BITFIELD(pillage, a, 31, 1)
  DV_BITFIELD(contest, b, 0, 1)
  DV_BITFIELD(blessed, b, 1, 2)
  DV_BITFIELD(blighted, b, 3, 2)
  DV_BITFIELD(honest, b, 5, 2)
  DV_BITFIELD(ward, b, 7, 2)
  DV_BITFIELD(spell2, b, 9, 3)
  DV_BITFIELD(ward_realm, b, 12, 6)
  DV_BITFIELD(law_claim, b, 18, 1)
  DV_BITFIELD(upkeep_mark, b, 19, 1)
  DV_BITFIELD(muster1, b, 20, 1)
  DV_BITFIELD(muster2, b, 21, 1)
  DV_BITFIELD(muster3, b, 22, 1)
  DV_BITFIELD(muster4, b, 23, 1)
  DV_BITFIELD(muster_count, b, 24, 4)
  DV_BITFIELD(terrain, b, 28, 4)
};

struct HoldingRecord {
  int16_t x;
  int16_t y;
  uint32_t w1;
  uint32_t w2;
  int16_t next;   // relative to the province's first holding; 0 or less = last
  uint32_t name;  // name pool index of a named holding, 0 = none
  int16_t picture;

  DV_BITFIELD(owner, w1, 0, 7)
  DV_BITFIELD(level, w1, 7, 4)
  DV_BITFIELD(kind, w1, 11, 7)
  DV_BITFIELD(iRoute1, w1, 18, 10)
  DV_BITFIELD(iRoute2, w2, 0, 10)
  DV_BITFIELD(iRoute3, w2, 10, 10)
  DV_BITFIELD(visit_mark, w2, 20, 1)
  DV_BITFIELD(contested, w2, 21, 1)
  DV_BITFIELD(available, w2, 22, 1)
  DV_BITFIELD(done, w2, 23, 1)
  DV_BITFIELD(key, w2, 24, 8)
};

struct UnitRecord {
  uint32_t w0;
  uint32_t w1;
  int16_t figure;    // TTypes row, or the led character's id (1000 or more)
  int16_t NextUnit;  // -1 = end of the stack
  int16_t picture;

  DV_BITFIELD(province, w0, 0, 8)
  DV_BITFIELD(Realm, w0, 8, 7)
  DV_BITFIELD(realm2, w0, 15, 7)
  DV_BITFIELD(Icon, w0, 22, 7)
  DV_BITFIELD(mark29, w0, 29, 1)
  DV_BITFIELD(mark30, w0, 30, 1)
  DV_BITFIELD(not_head, w0, 31, 1)
  DV_BITFIELD(hidden, w1, 0, 1)
  DV_BITFIELD(mark1, w1, 1, 1)
  DV_BITFIELD(mark2, w1, 2, 1)
  DV_BITFIELD(acted, w1, 3, 1)
  DV_BITFIELD(upkeep_gold, w1, 4, 1)
  DV_BITFIELD(upkeep_regency, w1, 5, 1)
  DV_BITFIELD(move_count, w1, 6, 5)
  DV_BITFIELD(DestProvince, w1, 11, 8)
  DV_BITFIELD(DestPath1, w1, 19, 4)
  DV_BITFIELD(DestPath2, w1, 23, 4)
  DV_BITFIELD(DestPath3, w1, 27, 4)
};

struct AdventureSite {
  uint32_t stem;  // name pool index of the scene-file stem
  int16_t tier;
  int32_t state;  // 0 not offered, 1 offered, -1 out of play
  int32_t realm;
  int16_t place;  // place-name number (a holding's key)
};

#pragma pack(pop)

#undef DV_BITFIELD

static_assert(sizeof(RealmRecord) == 20);
static_assert(sizeof(RegentRecord) == 14);
static_assert(sizeof(ProvinceRecord) == 32);
static_assert(sizeof(HoldingRecord) == 20);
static_assert(sizeof(UnitRecord) == 14);
static_assert(sizeof(AdventureSite) == 16);
static_assert(offsetof(RealmRecord, spare) == 12 && offsetof(RealmRecord, income) == 18);
static_assert(offsetof(ProvinceRecord, links) == 16 && offsetof(ProvinceRecord, first_holding) == 30);
static_assert(offsetof(HoldingRecord, name) == 14 && offsetof(HoldingRecord, picture) == 18);
static_assert(offsetof(UnitRecord, NextUnit) == 10);
static_assert(offsetof(AdventureSite, state) == 6 && offsetof(AdventureSite, place) == 14);

// ---- the game state (globals named by the game's design) ----
extern RealmRecord realm[REALM_COUNT];
extern RegentRecord regents[REGENT_ROWS];
extern ProvinceRecord province[PROVINCE_COUNT];
extern HoldingRecord places[HOLDING_COUNT];
extern UnitRecord units[MAX_UNITS];
extern uint8_t RealmReaction[REALM_COUNT][MATRIX_COLUMNS];
extern uint8_t RealmStatus[REALM_COUNT][MATRIX_COLUMNS];
extern uint8_t RealmPairMatrix[REALM_COUNT][REALM_COUNT];
extern uint8_t RealmOrder[MATRIX_COLUMNS];
constexpr uint8_t REALM_ORDER_FREE = 99;  // a slot of the realm order no realm took
extern int32_t HandshakeSlots[HANDSHAKE_SLOTS];
extern AdventureSite AdventureSiteTable[SITE_COUNT + 1];  // followed by one row of -1
extern uint8_t RealmSceneFlags[REALM_COUNT];

// Turn-state words.
extern int32_t iDomainPhase;
extern int32_t iTurn;
// The last turn a game reaches. A turn is a season, so this is 250,000 years
// of play: far beyond any game, and low enough that what is reckoned from the
// turn (the turn shown as turn + 1, the villain's 200 gold a turn, the
// realm AI's eight walks a turn) stays well inside 32 bits. A saved game with
// a later turn is refused; the turn stops advancing there.
constexpr int32_t LAST_TURN = 1000000;
// Moves on to the next turn, held at LAST_TURN.
inline void AdvanceTurn() {
  if (iTurn < LAST_TURN) ++iTurn;
}
extern int32_t ActionTurn;
extern int32_t AIRoundCounter;  // rounds of the realm AI in this turn
extern int8_t HomeRealm;        // the local player's realm; -2 none
extern int8_t ActingRealm;      // the realm acting now
extern int32_t fPlayerNeverDelaredWar;

// ---- fixed tables ----
extern const char* const MapSymbolNames[MAP_SYMBOL_COUNT];
extern const int16_t UnitFigureKind[32];
extern const uint8_t UnitTypeLeaderWeight[30];
extern const uint8_t LinkCrossingCost[10];

struct TypeRatingRow {
  int32_t text;
  int8_t values[15];
};
extern const TypeRatingRow TypeRatingTable[18];
// The smallest of the row's values selected by flags 1, 2 and 4 (see the
// table); flags 1 and 2 together leave out the value 7; no flag gives 0.
int8_t UnitTypeRating(int row, int flags);

// ---- relation tests ----
// Level of realm a's stand toward b (low nibble of RealmStatus); 0 outside.
int RelationLevel(int a, int b);
// True when a stands toward b at level n or above. Outside the matrix (a
// above 51 or b above 34) the answer is whether a equals b; any negative
// realm (such as -2, "any realm") never matches.
bool RelationAtLeast(int a, int b, int n);
inline bool RealmsAtPeace(int a, int b) { return RelationAtLeast(a, b, 3); }
inline bool RealmsAllied(int a, int b) { return RelationAtLeast(a, b, 4); }
inline bool RealmsBound(int a, int b) { return RelationAtLeast(a, b, 5); }
inline bool RealmsUnfriendly(int a, int b) { return !RelationAtLeast(a, b, 3); }
bool RealmsAtWar(int a, int b);

// ---- queries and fix-ups ----
int RealmRegentUnit(int r);
bool IsRegentUnit(int unit);
bool IsLeaderUnit(int unit);
void RefreshLeaderIcons();
int HoldingValue(int holding);
// Sets the done mark of the first holding whose key is key; the holding, or
// -1 when none has it (key 0 marks none).
int MarkHoldingOfKind(int key);
// The realm of a regent: the led unit's realm while it leads one.
int RegentRealm(int regent);

// Holding chains. Calls visit(h) for each holding of the province's chain in
// order and returns how many were visited. The walk stops at a link that
// leaves the table or at HOLDING_COUNT steps, so a damaged chain ends.
template <class F>
int ForEachProvinceHolding(int p, F&& visit);
// Takes holding h out of province p's chain (published with send): removing
// a later one gives its link to its predecessor; removing the first makes
// the lowest remaining record the head (links count forward from it), the
// others following in their order, every link counted from the new head.
// The holding record itself is left as it is. False when h is not in the
// chain.
bool UnlinkProvinceHolding(int p, int h, int send);
// Free slots (without reserving them).
int FirstFreeHolding();  // 0..999, HOLDING_COUNT when none
int FirstFreeUnit();     // 1..999, MAX_UNITS when none

// Checked lookups for indexes taken from records.
inline bool ValidRealm(int r) { return r >= 0 && r < REALM_COUNT; }
inline bool ValidProvince(int p) { return p >= 0 && p < PROVINCE_COUNT; }
inline bool ValidUnit(int u) { return u >= 0 && u < MAX_UNITS; }
inline bool ValidHolding(int h) { return h >= 0 && h < HOLDING_COUNT; }
inline bool ValidRegent(int g) { return g >= 0 && g < REGENT_ROWS; }
inline bool LiveUnit(int u) { return u > 0 && u < MAX_UNITS && units[u].Realm() != 0; }

// The text of a name pool index (province names, named holdings, site stems);
// null for 0 or an index the pool does not hold.
const char* GameNameText(uint32_t index);
// Number of entries of the name pool.
uint32_t GameNameCount();
// The realm's name (our own realm names, used where the string table is not
// at hand, such as log lines).
const char* RealmNameText(int r);
// The place-name table, by a holding's key (0..255); null for none.
const char* PlaceNameText(int key);
// The castle and seat names by realm index (65 entries).
const char* SeatName(int r);

// ---- byte order of the records ----
void WriteRecord(dv::ByteWriter& w, const RealmRecord& r);
void WriteRecord(dv::ByteWriter& w, const RegentRecord& r);
void WriteRecord(dv::ByteWriter& w, const ProvinceRecord& r);
void WriteRecord(dv::ByteWriter& w, const HoldingRecord& r);
void WriteRecord(dv::ByteWriter& w, const UnitRecord& r);
void WriteRecord(dv::ByteWriter& w, const AdventureSite& r);
// Each reads exactly the record's size; false when the bytes ran out.
[[nodiscard]] bool ReadRecord(dv::ByteReader& in, RealmRecord& r);
[[nodiscard]] bool ReadRecord(dv::ByteReader& in, RegentRecord& r);
[[nodiscard]] bool ReadRecord(dv::ByteReader& in, ProvinceRecord& r);
[[nodiscard]] bool ReadRecord(dv::ByteReader& in, HoldingRecord& r);
[[nodiscard]] bool ReadRecord(dv::ByteReader& in, UnitRecord& r);
[[nodiscard]] bool ReadRecord(dv::ByteReader& in, AdventureSite& r);

// ---- whole-state copies ----
struct GameStateImage {
  RealmRecord realm[REALM_COUNT];
  RegentRecord regents[REGENT_ROWS];
  ProvinceRecord province[PROVINCE_COUNT];
  HoldingRecord places[HOLDING_COUNT];
  UnitRecord units[MAX_UNITS];
  uint8_t RealmReaction[REALM_COUNT][MATRIX_COLUMNS];
  uint8_t RealmStatus[REALM_COUNT][MATRIX_COLUMNS];
  uint8_t RealmPairMatrix[REALM_COUNT][REALM_COUNT];
  uint8_t RealmOrder[MATRIX_COLUMNS];
  AdventureSite AdventureSiteTable[SITE_COUNT + 1];
};
void CaptureGameState(GameStateImage& out);
void RestoreGameState(const GameStateImage& in);

// ---- template definitions ----
template <class F>
int ForEachProvinceHolding(int p, F&& visit) {
  if (p < 0 || p >= PROVINCE_COUNT) return 0;
  const int first = province[p].first_holding;
  int h = first;
  int count = 0;
  while (h > 0 && h < HOLDING_COUNT && count < HOLDING_COUNT) {
    ++count;
    visit(h);
    const int next = places[h].next;
    if (next <= 0) break;
    h = next + first;
  }
  return count;
}
