#include "gamestate/savegame.h"

#include "gamestate/admin.h"
#include "gamestate/world.h"

#include <cstring>
#include <memory>

#include "gamestate/rules_level.h"
#include "gamestate/charstore.h"
#include "gamestate/validate.h"
#include "platform/bytes.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/timers.h"
#include "platform/services/net_session.h"
#include "platform/services/domain_screen.h"
#include "platform/services/adventures.h"
#include "platform/services/items.h"

int32_t iGameType = 0;
int32_t RandomEventStage = 0;
int32_t RandomEventValue = 0;
uint8_t RecruitCandidates[8] = {};
int32_t OnceMask = 0;
int32_t DebugCommandCount = 0;
int16_t ActionAllowances[5] = {};
uint16_t UnitMarkSummary = 0;
uint16_t HoldingMarkSummary = 0;
int32_t NewestAdventureSite = 0;
int32_t NetworkLoadFlag = 0;
uint8_t RealmAIRecord[MATRIX_COLUMNS][REALM_AI_RECORD_SIZE] = {};

namespace {

constexpr size_t kMaxSaveFile = 8u << 20;  // far above any saved game
constexpr const char* kAutosave = "savegame\\current.sav";

// Element size and count of each block, in file order.
struct BlockShape {
  int32_t size, count;
};
constexpr BlockShape kBlocks[SAVE_BLOCK_COUNT] = {{20, REALM_COUNT},
                                                  {14, REGENT_COUNT},
                                                  {REALM_COUNT, MATRIX_COLUMNS},
                                                  {REALM_COUNT, MATRIX_COLUMNS},
                                                  {32, PROVINCE_COUNT},
                                                  {20, HOLDING_COUNT},
                                                  {14, MAX_UNITS},
                                                  {REALM_AI_RECORD_SIZE, MATRIX_COLUMNS},
                                                  {1, MATRIX_COLUMNS},
                                                  {REALM_COUNT, REALM_COUNT},
                                                  {16, SITE_COUNT}};
static_assert(sizeof(RealmReaction) == REALM_COUNT * MATRIX_COLUMNS);
static_assert(sizeof(RealmPairMatrix) == REALM_COUNT * REALM_COUNT);
static_assert(sizeof(RealmOrder) == MATRIX_COLUMNS);
static_assert(sizeof(RealmAIRecord) == REALM_AI_RECORD_SIZE * MATRIX_COLUMNS);

// Byte offsets in a realm AI record, and the ranges of what it indexes.
constexpr int AI_LAST_ACTION = 1;
constexpr int AI_WAR_TARGET = 3;
constexpr int AI_CANDIDATE_MODES = 4;   // ten modes, then their ten weights
constexpr int AI_TRIGGER_RECORDS = 24;  // eight {u16 condition, u8 mode, u8 chance}
constexpr int AI_CANDIDATES = 10;
constexpr int AI_TRIGGERS = 8;
constexpr int AI_ACTION_LAST = 81;
constexpr int AI_MODE_LAST = 48;
constexpr uint8_t AI_WAR_TARGET_NONE = 254;
static_assert(AI_TRIGGER_RECORDS + 4 * AI_TRIGGERS == REALM_AI_RECORD_SIZE);

void block_header(dv::ByteWriter& w, const BlockShape& b) {
  w.i32(b.size);
  w.i32(b.count);
}

struct Header {
  int32_t version = 0;
  int8_t home = 0, acting = 0;
  int32_t turn = 0, action_turn = 0, stage = 0, stage_value = 0;
  uint8_t recruits[8] = {};
  int32_t once = 0, debug = 0;
  int16_t allowances[5] = {};
  int32_t game_type = 0, war = 0, filter = 0, newest = 0, rules = 0, site_flag = 0;
};

// Everything a file brings, put together before anything is committed.
struct Staged {
  Header h;
  GameStateImage image;
  uint8_t ai[MATRIX_COLUMNS][REALM_AI_RECORD_SIZE];
  bool has_characters = false;
  // Why a character part present in the file was not taken (the
  // characters then come from their own files).
  std::string characters_note;
  CharacterPart characters;
};

struct Fail {
  SaveStatus status;
  std::string why;
};

class Parser {
 public:
  Parser(const uint8_t* data, size_t size, Staged& s) : in_(data, size), s_(s) {}
  bool run();
  Fail fail_;

 private:
  bool bad(SaveStatus st, std::string why) {
    fail_ = {st, std::move(why)};
    return false;
  }
  bool need(size_t n, const char* what) {
    if (in_.has(n)) return true;
    return bad(SaveStatus::Truncated, std::string("the file ends inside ") + what);
  }
  bool header();
  // Reads a block header; count_out gets the count (which may be below the
  // table's for the units block).
  bool block(SaveBlock b, int32_t* count_out = nullptr);
  // One record of a block whose whole length block() has found there, so
  // the read cannot run short.
  template <class Record>
  void record(Record& r) {
    (void)ReadRecord(in_, r);
  }
  bool realm_ai();
  bool relation_levels();
  bool characters();

  dv::ByteReader in_;
  Staged& s_;
};

bool Parser::header() {
  Header& h = s_.h;
  if (!need(4, "the header")) return false;
  h.version = in_.i32();
  if (h.version != SAVE_VERSION && h.version != SAVE_VERSION_OLD)
    return bad(SaveStatus::BadVersion, "version " + std::to_string(h.version) + " is not a saved game");
  if (!need(SAVE_HEADER_SIZE - 4, "the header")) return false;
  h.home = in_.i8();
  h.acting = in_.i8();
  h.turn = in_.i32();
  h.action_turn = in_.i32();
  h.stage = in_.i32();
  h.stage_value = in_.i32();
  in_.bytes(h.recruits, 8);
  in_.u8();  // not used
  h.once = in_.i32();
  h.debug = in_.i32();
  for (int16_t& a : h.allowances) a = in_.i16();
  h.game_type = in_.i32();
  h.war = in_.i32();
  h.filter = in_.i32();
  h.newest = in_.i32();
  h.rules = in_.i32();
  h.site_flag = in_.i32();
  in_.skip(16);
  // The home realm is a realm or -2 (none); 0xFF reads as -1, which is
  // neither.
  if (h.home != -2 && (h.home < 0 || h.home >= REALM_COUNT))
    return bad(SaveStatus::BadIndex, "home realm " + std::to_string(h.home) + " out of range (0.." +
                                         std::to_string(REALM_COUNT - 1) + " or -2)");
  if (!(h.acting >= -2 && h.acting < REALM_COUNT) && h.acting != 99)
    return bad(SaveStatus::BadIndex, "acting realm out of range");
  if (h.turn < 0 || h.turn > LAST_TURN)
    return bad(SaveStatus::BadIndex,
               "turn " + std::to_string(h.turn) + " out of range (0.." + std::to_string(LAST_TURN) + ")");
  // 4: the home realm's three action turns are over (the autosave at the
  // start of a turn carries it from the turn before).
  if (h.action_turn < 0 || h.action_turn > 4) return bad(SaveStatus::BadIndex, "action turn out of range");
  for (uint8_t g : h.recruits)
    if (g > LAST_REGENT) return bad(SaveStatus::BadIndex, "recruit candidate out of range");
  if (h.game_type < GAME_TYPE_NORMAL || h.game_type > GAME_TYPE_BATTLE_SCENARIOS)
    return bad(SaveStatus::BadIndex, "game type out of range");
  // The newest site indexes the site table, or is -1 before the first.
  if (h.newest < -1 || h.newest >= SITE_COUNT)
    return bad(SaveStatus::BadIndex, "newest adventure site " + std::to_string(h.newest) + " out of range (-1.." +
                                         std::to_string(SITE_COUNT - 1) + ")");
  return true;
}

bool Parser::block(SaveBlock b, int32_t* count_out) {
  const std::string name = "block " + std::to_string(b + 1);
  if (!need(8, name.c_str())) return false;
  const int32_t size = in_.i32();
  const int32_t count = in_.i32();
  const BlockShape want = kBlocks[b];
  const bool units_block = b == SAVE_UNITS;
  const bool count_ok = units_block ? (count >= 1 && count <= want.count) : count == want.count;
  if (size != want.size || !count_ok)
    return bad(SaveStatus::BadBlock,
               name + " has element size " + std::to_string(size) + " and count " + std::to_string(count));
  if (count_out) *count_out = count;
  return need(static_cast<size_t>(size) * static_cast<size_t>(count), name.c_str());
}

// The realm AI records index the action and mode tables and the realms; the
// current mode itself may hold any value (49 or more forces a new mode).
bool Parser::realm_ai() {
  for (int r = 0; r < MATRIX_COLUMNS; ++r) {
    const uint8_t* rec = s_.ai[r];
    const std::string who = "realm AI record " + std::to_string(r);
    if (rec[AI_LAST_ACTION] > AI_ACTION_LAST)
      return bad(SaveStatus::BadIndex, who + ": last action " + std::to_string(rec[AI_LAST_ACTION]) +
                                           " out of range (0.." + std::to_string(AI_ACTION_LAST) + ")");
    const uint8_t target = rec[AI_WAR_TARGET];
    if (target >= REALM_COUNT && target != AI_WAR_TARGET_NONE)
      return bad(SaveStatus::BadIndex, who + ": war target " + std::to_string(target) + " out of range (0.." +
                                           std::to_string(REALM_COUNT - 1) + " or " +
                                           std::to_string(AI_WAR_TARGET_NONE) + ")");
    for (int k = 0; k < AI_CANDIDATES; ++k)
      if (rec[AI_CANDIDATE_MODES + k] > AI_MODE_LAST)
        return bad(SaveStatus::BadIndex, who + ": candidate mode " + std::to_string(k) + " is " +
                                             std::to_string(rec[AI_CANDIDATE_MODES + k]) + ", out of range (0.." +
                                             std::to_string(AI_MODE_LAST) + ")");
    for (int k = 0; k < AI_TRIGGERS; ++k) {
      const uint8_t mode = rec[AI_TRIGGER_RECORDS + 4 * k + 2];
      if (mode > AI_MODE_LAST)
        return bad(SaveStatus::BadIndex, who + ": trigger " + std::to_string(k) + " mode " + std::to_string(mode) +
                                             " out of range (0.." + std::to_string(AI_MODE_LAST) + ")");
    }
  }
  return true;
}

// Every cell of the relation matrix holds a level 1..5 in its low nibble
// (1 at war .. 5 bound); the high bits are marks.
bool Parser::relation_levels() {
  for (int a = 0; a < REALM_COUNT; ++a)
    for (int b = 0; b < MATRIX_COLUMNS; ++b) {
      const int level = s_.image.RealmStatus[a][b] & 0x0F;
      if (level < 1 || level > 5)
        return bad(SaveStatus::BadIndex, "block 4: the relation of realm " + std::to_string(a) + " toward realm " +
                                             std::to_string(b) + " has level " + std::to_string(level) +
                                             ", out of range (1..5)");
    }
  return true;
}

bool Parser::characters() {
  s_.has_characters = false;
  const size_t rest = in_.remaining();
  if (rest == 0) return true;  // written while the characters were not loaded
  // A character part that is cut short, or that holds another number of
  // characters, is left: the characters come from their own files.
  auto from_files = [this](std::string why) {
    s_.has_characters = false;
    s_.characters_note = std::move(why);
    return true;
  };
  if (rest < 8)
    return from_files(std::to_string(rest) + (rest == 1 ? " byte" : " bytes") +
                      " after the last block, too short for a character part");
  // No writer leaves more than the largest character part: every record
  // with the fullest inventory.
  constexpr size_t kLargestPart =
      8 + static_cast<size_t>(SAVED_CHARACTERS) * (CHARACTER_RECORD_SIZE + 4 + 4 * static_cast<size_t>(INVENTORY_COUNT_MAX));
  if (rest > kLargestPart)
    return bad(SaveStatus::BadCharacters, std::to_string(rest) + " bytes after the last block, more than a character part can hold (" +
                                              std::to_string(kLargestPart) + ")");
  // The first word (the size of the item catalogue) is not read back.
  (void)in_.i32();
  const int32_t n = in_.i32();
  if (n != SAVED_CHARACTERS)
    return from_files("the character part holds " + std::to_string(n) + " characters, not " +
                      std::to_string(SAVED_CHARACTERS));
  for (int c = 0; c < SAVED_CHARACTERS; ++c) {
    SavedCharacter& ch = s_.characters[c];
    if (!in_.has(CHARACTER_RECORD_SIZE + 4))
      return from_files("the character part ends inside character " + std::to_string(c + 1));
    in_.bytes(ch.record.data(), CHARACTER_RECORD_SIZE);
    const int32_t count = in_.i32();
    if (count < 0 || count > INVENTORY_COUNT_MAX)
      return bad(SaveStatus::BadCharacters,
                 "character " + std::to_string(c + 1) + ": inventory count " + std::to_string(count));
    if (!in_.has(static_cast<size_t>(count) * 4))
      return from_files("the character part ends inside the inventory of character " + std::to_string(c + 1));
    // A record whose row is not in the catalogue, or that the items code
    // refuses, is skipped; the rest of the inventory still reads.
    ch.inventory.clear();
    ch.inventory.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
      InventoryItem it;
      it.row = in_.i16();
      it.count = in_.i16();
      if (it.row < 1 || it.row > ITEM_ROW_LAST || !items().ValidInventoryItem(it.row, it.count)) continue;
      ch.inventory.push_back(it);
    }
  }
  s_.has_characters = true;
  return true;
}

constexpr uint32_t kRealmKeptFlags = 1u << 26;  // selectable
constexpr uint32_t kProvinceKeptA = 1u << 31;   // pillage
constexpr uint32_t kProvinceTakenB = (0x1FFFFu << 1) | (1u << 19) | (0xFu << 24);
constexpr uint32_t kHoldingTakenW2 = 0xFFFFFu | (0xFu << 20);  // routes 2, 3 and bits 20-23
constexpr uint32_t kHoldingTakenW1 = 0x0FFFFFFFu;              // owner .. iRoute1
constexpr uint32_t kRegentLevels = (0x3Fu << 15) | (0x3Fu << 25);
constexpr uint32_t kRegentCap = 0xFFu << 6;

bool Parser::run() {
  if (!header()) return false;
  GameStateImage& img = s_.image;
  const bool old = s_.h.version == SAVE_VERSION_OLD;

  // 1: realms, field by field.
  if (!block(SAVE_REALMS)) return false;
  for (int r = 0; r < REALM_COUNT; ++r) {
    RealmRecord f;
    record(f);
    RealmRecord& m = img.realm[r];
    m.banner_x = f.banner_x;
    m.banner_y = f.banner_y;
    m.flags = (f.flags & ~kRealmKeptFlags) | (m.flags & kRealmKeptFlags);
    m.treasury = f.treasury;
    m.regency = f.regency > 32767 ? 0 : f.regency;
    m.MusterAllowance = f.MusterAllowance;
  }
  service_timers();
  // 2: regents.
  if (!block(SAVE_REGENTS)) return false;
  for (int g = 0; g < REGENT_COUNT; ++g) {
    RegentRecord f;
    record(f);
    RegentRecord& m = img.regents[g];
    m.led_unit = f.led_unit;
    if (f.led_unit <= 0) m.set_stored_realm(f.stored_realm());
    m.w0 = (m.w0 & ~kRegentLevels) | (f.w0 & kRegentLevels);
    m.w1 = (m.w1 & ~kRegentCap) | (f.w1 & kRegentCap);
  }
  service_timers();
  // 3, 4: the regard and relation matrices, whole.
  if (!block(SAVE_REGARD)) return false;
  in_.bytes(img.RealmReaction, sizeof img.RealmReaction);
  if (!block(SAVE_RELATIONS)) return false;
  in_.bytes(img.RealmStatus, sizeof img.RealmStatus);
  if (!relation_levels()) return false;
  service_timers();
  // 5: provinces.
  if (!block(SAVE_PROVINCES)) return false;
  for (int p = 0; p < PROVINCE_COUNT; ++p) {
    ProvinceRecord f;
    record(f);
    ProvinceRecord& m = img.province[p];
    std::memcpy(m.links, f.links, sizeof m.links);
    m.a = (f.a & ~kProvinceKeptA) | (m.a & kProvinceKeptA);
    m.b = (f.b & kProvinceTakenB) | (m.b & ~kProvinceTakenB);
    m.first_holding = f.first_holding;
  }
  service_timers();
  // 6: holdings.
  if (!block(SAVE_HOLDINGS)) return false;
  for (int h = 0; h < HOLDING_COUNT; ++h) {
    HoldingRecord f;
    record(f);
    HoldingRecord& m = img.places[h];
    m.x = f.x;
    m.y = f.y;
    m.w1 = (f.w1 & kHoldingTakenW1) | (m.w1 & ~kHoldingTakenW1);
    m.w2 = (f.w2 & kHoldingTakenW2) | (m.w2 & ~kHoldingTakenW2);
    m.next = f.next;
    if (m.iRoute1() >= HOLDING_COUNT || m.iRoute2() >= HOLDING_COUNT || m.iRoute3() >= HOLDING_COUNT)
      return bad(SaveStatus::BadIndex, "holding " + std::to_string(h) + ": route out of range");
  }
  service_timers();
  // 7: units, whole; missing slots are freed.
  int32_t unit_count = 0;
  if (!block(SAVE_UNITS, &unit_count)) return false;
  for (int u = 0; u < MAX_UNITS; ++u) {
    UnitRecord& m = img.units[u];
    const int16_t picture = m.picture;  // pictures are made anew after the load
    if (u < unit_count) {
      record(m);
      if (old) m.set_realm2(0);
      // A live unit shows one of the troop and portrait symbols.
      if (m.Realm() != 0 && (m.Icon() < 1 || m.Icon() > SYM_LAST_PORTRAIT))
        return bad(SaveStatus::BadIndex, "unit " + std::to_string(u) + ": icon " + std::to_string(m.Icon()) +
                                             " out of range (1.." + std::to_string(SYM_LAST_PORTRAIT) + ")");
    } else {
      m.set_province(0);
      m.set_Realm(0);
      m.set_Icon(0);
      m.set_not_head(0);
      m.NextUnit = -1;
      m.set_realm2(0);
    }
    m.picture = picture;
  }
  service_timers();
  // 8, 9: the realm AI and the order of the realms, whole.
  if (!block(SAVE_REALM_AI)) return false;
  in_.bytes(s_.ai, sizeof s_.ai);
  if (!realm_ai()) return false;
  if (!block(SAVE_REALM_ORDER)) return false;
  in_.bytes(img.RealmOrder, sizeof img.RealmOrder);
  service_timers();
  // 10: the pair matrix, missing in files that go straight on with block 11.
  if (!need(8, "block 10")) return false;
  const size_t at10 = in_.pos();
  const int32_t size10 = in_.i32();
  const int32_t count10 = in_.i32();
  in_.seek(at10);
  if (size10 == kBlocks[SAVE_SITES].size && count10 == kBlocks[SAVE_SITES].count) {
    std::memset(img.RealmPairMatrix, 0, sizeof img.RealmPairMatrix);
  } else {
    if (!block(SAVE_PAIRS)) return false;
    in_.bytes(img.RealmPairMatrix, sizeof img.RealmPairMatrix);
  }
  // 11: the adventure sites' state (and place names).
  if (!block(SAVE_SITES)) return false;
  for (int s = 0; s < SITE_COUNT; ++s) {
    AdventureSite f;
    record(f);
    img.AdventureSiteTable[s].state = f.state;
    if (s_.h.site_flag != 0) img.AdventureSiteTable[s].place = f.place;
  }
  service_timers();
  return characters();
}

void write_all(dv::ByteWriter& w) {
  service_timers();
  const int32_t war = fPlayerNeverDelaredWar == 0 ? 1 : 0;
  const int32_t filter = static_cast<int32_t>((uint32_t(UnitMarkSummary) << 16) | HoldingMarkSummary);
  w.i32(SAVE_VERSION);
  w.i8(HomeRealm);
  w.i8(ActingRealm);
  w.i32(iTurn);
  w.i32(ActionTurn);
  w.i32(RandomEventStage);
  w.i32(RandomEventValue);
  w.bytes(RecruitCandidates, 8);
  w.u8(0);
  w.i32(OnceMask);
  w.i32(DebugCommandCount);
  for (int16_t a : ActionAllowances) w.i16(a);
  w.i32(iGameType);
  w.i32(war);
  w.i32(filter);
  w.i32(NewestAdventureSite);
  w.i32(lRulesLevelWord);
  w.i32(1);  // the place names of the sites follow
  w.zeros(16);

  block_header(w, kBlocks[SAVE_REALMS]);
  for (int r = 0; r < REALM_COUNT; ++r) WriteRecord(w, realm[r]);
  service_timers();
  block_header(w, kBlocks[SAVE_REGENTS]);
  for (int g = 0; g < REGENT_COUNT; ++g) WriteRecord(w, regents[g]);
  service_timers();
  block_header(w, kBlocks[SAVE_REGARD]);
  w.bytes(RealmReaction, sizeof RealmReaction);
  service_timers();
  block_header(w, kBlocks[SAVE_RELATIONS]);
  w.bytes(RealmStatus, sizeof RealmStatus);
  service_timers();
  block_header(w, kBlocks[SAVE_PROVINCES]);
  for (int p = 0; p < PROVINCE_COUNT; ++p) WriteRecord(w, province[p]);
  service_timers();
  block_header(w, kBlocks[SAVE_HOLDINGS]);
  for (int h = 0; h < HOLDING_COUNT; ++h) WriteRecord(w, places[h]);
  service_timers();
  block_header(w, kBlocks[SAVE_UNITS]);
  for (int u = 0; u < MAX_UNITS; ++u) WriteRecord(w, units[u]);
  service_timers();
  block_header(w, kBlocks[SAVE_REALM_AI]);
  w.bytes(RealmAIRecord, sizeof RealmAIRecord);
  service_timers();
  block_header(w, kBlocks[SAVE_REALM_ORDER]);
  w.bytes(RealmOrder, sizeof RealmOrder);
  service_timers();
  block_header(w, kBlocks[SAVE_PAIRS]);
  w.bytes(RealmPairMatrix, sizeof RealmPairMatrix);
  service_timers();
  block_header(w, kBlocks[SAVE_SITES]);
  for (int s = 0; s < SITE_COUNT; ++s) WriteRecord(w, AdventureSiteTable[s]);
  service_timers();

  if (CharactersLoaded()) {
    auto part = std::make_unique<CharacterPart>();
    CaptureCharacters(*part);
    w.i32(CHARACTER_PART_MARK);
    w.i32(SAVED_CHARACTERS);
    for (const SavedCharacter& c : *part) {
      w.bytes(c.record.data(), CHARACTER_RECORD_SIZE);
      w.i32(static_cast<int32_t>(c.inventory.size()));
      for (const InventoryItem& it : c.inventory) {
        w.i16(it.row);
        w.i16(it.count);
      }
    }
  }
  if (fVerbose) LogLineF("Saved game on turn %d.", iTurn);
}

int16_t picture_of(int symbol) {
  if (symbol <= 0 || symbol >= MAP_SYMBOL_COUNT) return -1;
  const int16_t h = domain_screen().LoadMapSymbol(MapSymbolNames[symbol]);
  if (h >= 0) domain_screen().ReleaseMapSymbol(h);
  return h;
}

// The pictures of the units and holdings, made anew after a load.
void refresh_pictures() {
  for (UnitRecord& u : units) {
    if (u.picture >= 0) domain_screen().ReleaseMapSymbol(u.picture);
    u.picture = u.Icon() != 0 ? picture_of(static_cast<int>(u.Icon())) : -1;
  }
  for (HoldingRecord& h : places) {
    if (h.picture >= 0) domain_screen().ReleaseMapSymbol(h.picture);
    const int level = static_cast<int>(h.level() < 7 ? h.level() : 7);
    h.picture = h.kind() != 0 ? picture_of(static_cast<int>(h.kind()) + level / 2) : -1;
  }
}

void commit(const Staged& s) {
  RestoreGameState(s.image);
  const Header& h = s.h;
  HomeRealm = h.home;
  ActingRealm = h.acting;
  iTurn = h.turn;
  ActionTurn = h.action_turn;
  RandomEventStage = h.stage;
  RandomEventValue = h.stage_value;
  std::memcpy(RecruitCandidates, h.recruits, sizeof RecruitCandidates);
  OnceMask = h.once;
  DebugCommandCount = h.debug;
  std::memcpy(ActionAllowances, h.allowances, sizeof ActionAllowances);
  iGameType = h.game_type;
  fPlayerNeverDelaredWar = h.war == 0 ? 1 : 0;
  UnitMarkSummary = static_cast<uint16_t>(static_cast<uint32_t>(h.filter) >> 16);
  HoldingMarkSummary = static_cast<uint16_t>(h.filter & 0xFFFF);
  NewestAdventureSite = h.newest;
  if (!net_session().IsMultiPlayerGame()) lRulesLevelWord = h.rules;
  std::memcpy(RealmAIRecord, s.ai, sizeof RealmAIRecord);
  refresh_pictures();
  // The administration's working treasury and regency belong to the game
  // that painted them: a loaded or new game starts without them (at rules
  // level 0 nothing paints them before End reads them).
  AdminTreasury = AdminRegency = 0;
  // A character part the items refuse is not half taken: the characters
  // come from their files, as for a part that is cut short.
  bool from_files = !s.has_characters;
  std::string note = s.characters_note;
  if (s.has_characters) {
    items().ClearTimedEffects();
    items().ResetRegeneration();
    // The records' adjustment and override slots are the worn items'
    // effects: when an items service applies those again as it reads the
    // inventories, the slots start from zero; without one the bytes stay
    // as they were saved, or the effects would be lost.
    if (items_installed() && items().RebuildsItemEffects()) {
      CharacterPart part = s.characters;
      for (SavedCharacter& c : part) ClearCharacterRecordSlots(c.record.data());
      from_files = !CommitCharacters(part, &note);
    } else {
      from_files = !CommitCharacters(s.characters, &note);
    }
  }
  if (from_files) {
    if (!note.empty()) LogLineF("The saved game's characters are read from their files: %s", note.c_str());
    adventures().LoadCharactersFromFiles();
  }
  if (NetworkLoadFlag) std::memset(RecruitCandidates, 0, sizeof RecruitCandidates);
  if (HomeRealm >= 0 && HomeRealm < REALM_COUNT) {
    realm[HomeRealm].set_player_held(1);
    domain_screen().SetActingRegent(static_cast<int>(realm[HomeRealm].regent()));
  }
  domain_screen().ResetDomainSwitches();
}

// The turn's autosave is what Save copies: after a game is read from a file
// it must not be another game's.
void forget_autosave() {
  if (dv::game_file_exists(kAutosave)) std::remove(dv::game_path(kAutosave).c_str());
}

bool is_autosave(std::string_view name) {
  const std::string a = dv::find_game_file(kAutosave);
  return !a.empty() && dv::find_game_file(name) == a;
}

}  // namespace

const char* SaveStatusName(SaveStatus s) {
  switch (s) {
    case SaveStatus::Ok: return "ok";
    case SaveStatus::NotFound: return "the file does not open";
    case SaveStatus::BadVersion: return "not a saved game";
    case SaveStatus::Truncated: return "the file is cut short";
    case SaveStatus::BadBlock: return "a block of the file is damaged";
    case SaveStatus::BadIndex: return "the file holds values out of range";
    case SaveStatus::BadCharacters: return "the characters of the file are damaged";
    case SaveStatus::WriteFailed: return "the file could not be written";
  }
  return "?";
}

void WriteSavedGame(std::vector<uint8_t>& out) {
  dv::ByteWriter w;
  w.buffer().reserve(64 * 1024);
  write_all(w);
  out = std::move(w.buffer());
}

bool WriteSavedGame(FILE* file) {
  if (!file) return false;
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool SaveGameToFile(std::string_view name) {
  std::vector<uint8_t> bytes;
  WriteSavedGame(bytes);
  return dv::write_game_file_atomic(name, bytes.data(), bytes.size());
}

int ClearHalfWrittenSaves() {
  const std::string dir = dv::game_path("SaveGame");
  const int n = dv::remove_temp_files(dir);
  if (n > 0 && fVerbose) LogLineF("Removed %d half-written save file(s) from %s", n, dir.c_str());
  return n;
}

namespace {
// Reads the saved game into staged records and checks them; the game
// state is as it was afterwards.
SaveStatus stage_saved_game(const uint8_t* data, size_t size, std::string* why, Staged& staged) {
  EnsureInitialGame();
  CaptureGameState(staged.image);
  Parser parser(data, size, staged);
  if (!parser.run()) {
    if (why) *why = parser.fail_.why;
    return parser.fail_.status;
  }
  // The staged records must pass the whole-state check before they stay.
  auto backup = std::make_unique<GameStateImage>();
  CaptureGameState(*backup);
  RestoreGameState(staged.image);
  std::string fault;
  const bool sound = ValidateGameState(&fault);
  RestoreGameState(*backup);
  if (!sound) {
    if (why) *why = fault;
    return SaveStatus::BadIndex;
  }
  return SaveStatus::Ok;
}
}  // namespace

SaveStatus ReadSavedGame(const uint8_t* data, size_t size, std::string* why) {
  auto staged = std::make_unique<Staged>();
  const SaveStatus status = stage_saved_game(data, size, why, *staged);
  if (status == SaveStatus::Ok) commit(*staged);
  return status;
}

SaveStatus CheckSavedGame(const uint8_t* data, size_t size, std::string* why) {
  auto staged = std::make_unique<Staged>();
  return stage_saved_game(data, size, why, *staged);
}

SaveStatus ReadSavedGame(FILE* file, std::string* why) {
  if (!file) return SaveStatus::NotFound;
  std::vector<uint8_t> bytes;
  uint8_t buf[2048];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) {
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > kMaxSaveFile) {
      if (why) *why = "the file is too large";
      return SaveStatus::BadBlock;
    }
    service_timers();
  }
  if (std::ferror(file)) {
    if (why) *why = "the file could not be read";
    return SaveStatus::Truncated;
  }
  const SaveStatus s = ReadSavedGame(bytes.data(), bytes.size(), why);
  if (s == SaveStatus::Ok) forget_autosave();
  return s;
}

SaveStatus LoadGameFromFile(std::string_view name, std::string* why) {
  FILE* f = dv::game_fopen(name, "rb");
  if (!f) {
    if (why) *why = "the file does not open";
    return SaveStatus::NotFound;
  }
  const SaveStatus s = ReadSavedGame(f, why);
  std::fclose(f);
  return s;
}

SaveStatus LoadGameForPlay(std::string_view name, std::string* why) {
  std::vector<uint8_t> bytes;
  if (!dv::read_game_file(name, bytes)) {
    if (why) *why = "the file does not open";
    return SaveStatus::NotFound;
  }
  if (bytes.size() > kMaxSaveFile) {
    if (why) *why = "the file is too large";
    return SaveStatus::BadBlock;
  }
  service_timers();
  const SaveStatus s = ReadSavedGame(bytes.data(), bytes.size(), why);
  // The autosave belongs to the game read over, unless it is the game read.
  if (s == SaveStatus::Ok && !is_autosave(name)) forget_autosave();
  return s;
}

void ResetSavedTurnWords() {
  iGameType = GAME_TYPE_NORMAL;
  RandomEventStage = RandomEventValue = 0;
  std::memset(RecruitCandidates, 0, sizeof RecruitCandidates);
  OnceMask = DebugCommandCount = 0;
  std::memset(ActionAllowances, 0, sizeof ActionAllowances);
  UnitMarkSummary = HoldingMarkSummary = 0;
  NewestAdventureSite = 0;
  NetworkLoadFlag = 0;
  std::memset(RealmAIRecord, 0, sizeof RealmAIRecord);
}
