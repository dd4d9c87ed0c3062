// Two saved games compared field by field: each difference named as
// "realm 5 treasury: 17775 / 45935". The records' fields by name; the other
// blocks, the header and the character part byte by byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gamestate/records.h"
#include "gamestate/savegame.h"

namespace savediff {

// Finds where two saved games differ and describes the differences as lines of text. A file is
// loaded through the global game state and that state copied into a Game, so two files can be
// loaded in turn and still be held side by side. Records are then compared through tables of named
// getters, matrices and sites as bytes, and the header and character part from the kept file
// bytes. Both games must come from a successful take, because the comparison reads fixed sizes
// from them.
struct Game {
  std::vector<uint8_t> bytes;
  RealmRecord realms[REALM_COUNT];
  RegentRecord regent_rows[REGENT_ROWS];
  ProvinceRecord provinces[PROVINCE_COUNT];
  HoldingRecord holdings[HOLDING_COUNT];
  UnitRecord unit_rows[MAX_UNITS];
  uint8_t reaction[REALM_COUNT][MATRIX_COLUMNS];
  uint8_t status[REALM_COUNT][MATRIX_COLUMNS];
  uint8_t pairs[REALM_COUNT][REALM_COUNT];
  uint8_t order[MATRIX_COLUMNS];
  uint8_t ai[MATRIX_COLUMNS][REALM_AI_RECORD_SIZE];
  AdventureSite sites[SITE_COUNT + 1];
};

// Loads the file into the game state and keeps a copy of it; false (with
// why) when it does not load.
inline bool take(const std::vector<uint8_t>& bytes, Game* g, std::string* why) {
  // A failed load returns before g is touched, so g keeps its former contents. After a successful
  // one the global game state holds the file taken last.
  if (ReadSavedGame(bytes.data(), bytes.size(), why) != SaveStatus::Ok) return false;
  g->bytes = bytes;
  // The sizes come from the copies, so each array in Game must keep the dimensions and element
  // type of the global it mirrors.
  std::memcpy(g->realms, realm, sizeof g->realms);
  std::memcpy(g->regent_rows, regents, sizeof g->regent_rows);
  std::memcpy(g->provinces, province, sizeof g->provinces);
  std::memcpy(g->holdings, places, sizeof g->holdings);
  std::memcpy(g->unit_rows, units, sizeof g->unit_rows);
  std::memcpy(g->reaction, RealmReaction, sizeof g->reaction);
  std::memcpy(g->status, RealmStatus, sizeof g->status);
  std::memcpy(g->pairs, RealmPairMatrix, sizeof g->pairs);
  std::memcpy(g->order, RealmOrder, sizeof g->order);
  std::memcpy(g->ai, RealmAIRecord, sizeof g->ai);
  std::memcpy(g->sites, AdventureSiteTable, sizeof g->sites);
  return true;
}

// Pairs a printed name with a getter that converts the value to long, so fields of different types
// share one comparison and one output format.
template <typename R>
using Fields = std::vector<std::pair<const char*, std::function<long(const R&)>>>;

// SD_F calls an accessor and SD_M reads a data member; both print the identifier as written. The
// cast means that only fields convertible to a number fit.
#define SD_F(name) {#name, [](const auto& r) { return static_cast<long>(r.name()); }}
#define SD_M(name) {#name, [](const auto& r) { return static_cast<long>(r.name); }}

inline const Fields<RealmRecord>& realm_fields() {
  // Built on the first call and shared afterwards. compare_rows sees only what is listed, so a
  // field added to the record needs an entry here to be reported.
  static const Fields<RealmRecord> f = {
      SD_M(name),          SD_M(banner_x),       SD_M(banner_y),    SD_F(banner_scale), SD_F(banner_ref_width),
      SD_F(name_style),    SD_F(name_effect),    SD_F(regent),      SD_F(units_shown),  SD_F(holdings_shown),
      SD_F(selectable),    SD_F(player_held),    SD_F(court),       SD_F(in_play),      SD_M(spare),
      SD_M(MusterAllowance), SD_M(regency),      SD_M(treasury),    SD_M(income)};
  return f;
}
inline const Fields<RegentRecord>& regent_fields() {
  static const Fields<RegentRecord> f = {
      SD_F(stored_realm), SD_F(attribute1), SD_F(class1),     SD_F(level1),       SD_F(class2), SD_F(level2),
      SD_F(attribute2),   SD_F(attribute3), SD_F(regency_cap), SD_M(led_unit),    SD_M(character_id), SD_M(icon)};
  return f;
}
inline const Fields<ProvinceRecord>& province_fields() {
  static const Fields<ProvinceRecord> f = {
      SD_M(name),       SD_M(x),          SD_M(y),          SD_F(owner),       SD_F(level),        SD_F(base_level),
      SD_F(source_potential), SD_F(TaxLevel), SD_F(loyalty), SD_F(contested),  SD_F(realm2),       SD_F(pillage),
      SD_F(contest),    SD_F(blessed),    SD_F(blighted),   SD_F(honest),      SD_F(ward),         SD_F(spell2),
      SD_F(ward_realm), SD_F(law_claim),  SD_F(upkeep_mark), SD_F(muster1),    SD_F(muster2),      SD_F(muster3),
      SD_F(muster4),    SD_F(muster_count), SD_F(terrain),  SD_M(first_holding),
      {"links", [](const ProvinceRecord& r) {
         // Folds the links into one number, so the printed values are fingerprints, not link data.
         // Order counts: province 3 kind 1 followed by province 5 kind 0 gives 49, then 49 * 131 +
         // 80 = 6499; swapped, the two give 80, then 80 * 131 + 49 = 10529.
         long h = 0;
         for (const ProvinceLink& l : r.links) h = h * 131 + l.province * 16 + l.kind;
         return h;
       }}};
  return f;
}
inline const Fields<HoldingRecord>& holding_fields() {
  static const Fields<HoldingRecord> f = {
      SD_M(x),       SD_M(y),       SD_M(next),       SD_M(name),      SD_M(picture),  SD_F(owner),
      SD_F(level),   SD_F(kind),    SD_F(iRoute1),    SD_F(iRoute2),   SD_F(iRoute3),  SD_F(visit_mark),
      SD_F(contested), SD_F(available), SD_F(done),   SD_F(key)};
  return f;
}
inline const Fields<UnitRecord>& unit_fields() {
  static const Fields<UnitRecord> f = {
      SD_M(figure),   SD_M(NextUnit),  SD_M(picture),   SD_F(province),   SD_F(Realm),     SD_F(realm2),
      SD_F(Icon),     SD_F(mark29),    SD_F(mark30),    SD_F(not_head),   SD_F(hidden),    SD_F(mark1),
      SD_F(mark2),    SD_F(acted),     SD_F(upkeep_gold), SD_F(upkeep_regency), SD_F(move_count),
      SD_F(DestProvince), SD_F(DestPath1), SD_F(DestPath2), SD_F(DestPath3)};
  return f;
}
#undef SD_F
#undef SD_M

template <typename R>
void compare_rows(const char* kind, const R* a, const R* b, int count, const Fields<R>& fields,
                  std::vector<std::string>* out) {
  for (int i = 0; i < count; ++i)
    for (const auto& [name, get] : fields) {
      const long x = get(a[i]), y = get(b[i]);
      if (x != y)
        out->push_back(std::string(kind) + " " + std::to_string(i) + " " + name + ": " + std::to_string(x) + " / " +
                       std::to_string(y));
    }
}

inline void compare_bytes(const std::string& what, const uint8_t* a, const uint8_t* b, size_t n,
                          std::vector<std::string>* out) {
  // k runs through the whole block, so in a matrix it covers row and column together: byte 2 *
  // REALM_COUNT + 3 of RealmPairMatrix is row 2, column 3. Both pointers need n readable bytes.
  for (size_t k = 0; k < n; ++k)
    if (a[k] != b[k])
      out->push_back(what + " byte " + std::to_string(k) + ": " + std::to_string(a[k]) + " / " +
                     std::to_string(b[k]));
}

// Where the character part begins: after the header and the blocks.
inline size_t characters_at(const std::vector<uint8_t>& f) {
  size_t at = SAVE_HEADER_SIZE;
  // A block is two 4-byte numbers, size and count, followed by size * count bytes: size 4 and
  // count 10 move the offset by 8 + 40 = 48. The loop stops early when fewer than 8 bytes remain,
  // so the pair is read only when whole.
  for (int b = 0; b < SAVE_BLOCK_COUNT && at + 8 <= f.size(); ++b) {
    int32_t size, count;
    // Copied with memcpy because the offset need not be aligned for an int32_t.
    std::memcpy(&size, f.data() + at, 4);
    std::memcpy(&count, f.data() + at + 4, 4);
    at += 8 + static_cast<size_t>(size) * static_cast<size_t>(count);
  }
  return at;
}

// Every difference between the two games, each named.
inline std::vector<std::string> differences(const Game& a, const Game& b) {
  std::vector<std::string> out;
  compare_bytes("header", a.bytes.data(), b.bytes.data(), SAVE_HEADER_SIZE, &out);
  compare_rows("realm", a.realms, b.realms, REALM_COUNT, realm_fields(), &out);
  compare_rows("regent", a.regent_rows, b.regent_rows, REGENT_ROWS, regent_fields(), &out);
  compare_rows("province", a.provinces, b.provinces, PROVINCE_COUNT, province_fields(), &out);
  compare_rows("holding", a.holdings, b.holdings, HOLDING_COUNT, holding_fields(), &out);
  compare_rows("unit", a.unit_rows, b.unit_rows, MAX_UNITS, unit_fields(), &out);
  compare_bytes("RealmReaction", &a.reaction[0][0], &b.reaction[0][0], sizeof a.reaction, &out);
  compare_bytes("RealmStatus", &a.status[0][0], &b.status[0][0], sizeof a.status, &out);
  compare_bytes("RealmPairMatrix", &a.pairs[0][0], &b.pairs[0][0], sizeof a.pairs, &out);
  compare_bytes("RealmOrder", a.order, b.order, sizeof a.order, &out);
  compare_bytes("realm AI", &a.ai[0][0], &b.ai[0][0], sizeof a.ai, &out);
  // Sites have no getter table, so they are compared as raw memory, and the byte number runs on
  // across all SITE_COUNT + 1 entries.
  compare_bytes("sites", reinterpret_cast<const uint8_t*>(a.sites), reinterpret_cast<const uint8_t*>(b.sites),
                sizeof a.sites, &out);
  const size_t ca = characters_at(a.bytes), cb = characters_at(b.bytes);
  // compare_bytes takes one length for both sides, so character parts of unequal length give a
  // single line with the two sizes and no byte lines.
  if (a.bytes.size() - ca != b.bytes.size() - cb)
    out.push_back("characters: " + std::to_string(a.bytes.size() - ca) + " / " + std::to_string(b.bytes.size() - cb) +
                  " bytes");
  else
    compare_bytes("characters", a.bytes.data() + ca, b.bytes.data() + cb, a.bytes.size() - ca, &out);
  return out;
}

}  // namespace savediff
