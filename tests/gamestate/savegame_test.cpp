/*
 * Checks the saved game both as bytes and as state: what the writer lays down, what the reader
 * takes back, and what it refuses. Most tests follow one path: set the global tables, turn them
 * into bytes with Save, patch or cut those bytes, then compare Snapshots of memory around
 * ReadSavedGame. Offsets come from LayoutOf, which gives the place of the eight-byte header of a
 * block and, in end, the start of the character part. Because the state is global, the file is
 * made first and memory changed afterwards; otherwise a load that did nothing would pass. A
 * refused file must leave memory as it was, while a character part cut short or of another count
 * still lets the game load.
 */
#include <sys/stat.h>

#include <functional>
#include <string>

#include "gamestate/admin.h"
#include "gamestate/domain_turn.h"
#include "testkit/save_fixture.h"
#include "gamestate/validate.h"
#include "platform/bytes.h"
#include "platform/paths.h"
#include "platform/services/adventures.h"
#include "testkit/service_bases.h"

namespace {

using dv::get_le32;
using dv::put_le16;
using dv::put_le32;

TEST_F(SaveFiles, HeaderAndBlockHeadersLieAtTheirOffsets) {
  // The header words get values that differ from one another where they can, so two fields swapped
  // in the writer would show. Negative values such as -4 and -1 to -5 also prove that the sign
  // survives.
  HomeRealm = 7;
  ActingRealm = 9;
  iTurn = 12;
  ActionTurn = 2;
  RandomEventStage = 3;
  RandomEventValue = -4;
  for (int i = 0; i < 8; ++i) RecruitCandidates[i] = static_cast<uint8_t>(60 + i);
  OnceMask = 0x11223344;
  DebugCommandCount = 5;
  for (int i = 0; i < 5; ++i) ActionAllowances[i] = static_cast<int16_t>(-1 - i);
  iGameType = 2;
  // The file holds the opposite sense of this flag: 0 in memory, a war has been declared, is
  // written as 1 at offset 53.
  fPlayerNeverDelaredWar = 0;
  // The two 16-bit summaries share one word in the file, units in the high half and holdings in
  // the low half, so 0xABCD and 0x1234 come out as 0xABCD1234 at offset 57.
  UnitMarkSummary = 0xABCD;
  HoldingMarkSummary = 0x1234;
  NewestAdventureSite = 17;
  lRulesLevelWord = 0x102;
  const std::vector<uint8_t> f = Save();
  const uint8_t* p = f.data();

  EXPECT_EQ(get_le32(p + 0), 0x20051u);
  // The header is packed with no padding. After the four-byte version come two single bytes, so
  // the 32-bit words that follow start at 6, 10 and 14, which is why they are read through
  // get_le32 and not through a cast pointer.
  EXPECT_EQ(p[4], 7);
  EXPECT_EQ(p[5], 9);
  EXPECT_EQ(get_le32(p + 6), 12u);
  EXPECT_EQ(get_le32(p + 10), 2u);
  EXPECT_EQ(get_le32(p + 14), 3u);
  EXPECT_EQ(int32_t(get_le32(p + 18)), -4);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[22 + i], 60 + i);
  EXPECT_EQ(p[30], 0);
  EXPECT_EQ(get_le32(p + 31), 0x11223344u);
  EXPECT_EQ(get_le32(p + 35), 5u);
  // Five 16-bit values from offset 39 end at 48, so the game type follows directly at 49.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(int16_t(dv::get_le16(p + 39 + 2 * i)), -1 - i);
  EXPECT_EQ(get_le32(p + 49), 2u);
  EXPECT_EQ(get_le32(p + 53), 1u);  // war declared
  EXPECT_EQ(get_le32(p + 57), 0xABCD1234u);
  EXPECT_EQ(get_le32(p + 61), 17u);
  EXPECT_EQ(get_le32(p + 65), 0x102u);
  // This word tells the reader whether to take the place names of the adventure sites from the
  // file. The writer sets it to 1; a later test sets it to 0 and finds the names in memory kept.
  EXPECT_EQ(get_le32(p + 69), 1u);
  // The last sixteen bytes, 73 to 88, are written as zeros. They bring the header to 89 bytes,
  // where the first block begins.
  for (int i = 73; i < 89; ++i) EXPECT_EQ(p[i], 0) << i;

  const BlockLayout l = LayoutOf();
  // A pair is the record size and the record count, in the order in which the block header stores
  // them. Index 0 here is the block the messages call block 1.
  const uint32_t shapes[SAVE_BLOCK_COUNT][2] = {{20, 52},   {14, 117}, {52, 35}, {52, 35}, {32, 207}, {20, 1000},
                                                {14, 1000}, {56, 35},  {1, 35},  {52, 52}, {16, 26}};
  EXPECT_EQ(l.header[0], 89u);
  for (int b = 0; b < SAVE_BLOCK_COUNT; ++b) {
    // A block header is two 32-bit words, so the records start eight bytes after it. Realm 3's
    // treasury, for example, lies at 89 + 8 + 3 * 20 + 16 = 173.
    EXPECT_EQ(get_le32(p + l.header[b]), shapes[b][0]) << "block " << b + 1;
    EXPECT_EQ(get_le32(p + l.header[b] + 4), shapes[b][1]) << "block " << b + 1;
  }
  // Realm 3's record lies first in block 1 after realms 0..2.
  EXPECT_EQ(dv::get_le16(p + l.header[0] + 8 + 3 * 20 + 16), realm[3].treasury);
  // The character part: 264, 116, then each record with its inventory.
  EXPECT_EQ(get_le32(p + l.end), 264u);
  EXPECT_EQ(get_le32(p + l.end + 4), 116u);
  // The size holds only while the inventories are empty: a character is then its 173-byte record
  // and a four-byte count of zero, 177 bytes in all. An inventory entry would add four bytes.
  EXPECT_EQ(f.size(), l.end + 8 + 116 * (173 + 4));
}

// Every field the file carries comes back; every field the program keeps
// stays as memory has it, whatever the file says.
TEST_F(SaveFiles, RoundTripTakesTheCarriedFieldsAndKeepsTheOthers) {
  // The saved state: carried fields changed.
  realm[5].treasury = 777;
  // One changed value in many tables is enough, because the comparison below runs over whole
  // tables and these entries only make the saved state differ from the initial one.
  realm[5].regency = 321;
  realm[5].set_court(6);
  realm[5].banner_x = -40;
  province[10].set_loyalty(3);
  province[10].set_TaxLevel(2);
  province[10].set_blessed(2);
  places[3].set_level(5);
  places[3].x = 1234;
  RealmReaction[4][6] = 140;
  RealmPairMatrix[3][40] = 9;
  AdventureSiteTable[2].state = -1;
  AdventureSiteTable[2].place = 77;
  HomeRealm = 5;
  iTurn = 30;
  RealmAIRecord[3][10] = 42;
  StoredCharacter(4)->record[43] = 3;
  // A worn item has the count -1, so this list also covers a negative count on its way through the
  // file.
  StoredCharacter(4)->inventory = {{216, 2}, {111, -1}};
  const std::vector<uint8_t> file = Save();
  // Taken before memory is reset below. It is the reference for the carried fields, and it holds
  // the characters as well as the tables.
  const Snapshot saved = Snapshot::take();

  // Memory before the load: the kept fields made different.
  LoadInitialGame();
  // The saved words and the characters are reset by calls of their own in addition to
  // LoadInitialGame. Without them iTurn 30 and the inventory of character 4 would still be in
  // memory and their checks would prove nothing.
  ResetSavedTurnWords();
  InitCharacterStore();
  for (int r = 0; r < REALM_COUNT; ++r) {
    realm[r].name += 1;
    // Inverting, adding and xor with a constant other than zero change the value whatever it was,
    // so a kept field in memory is sure to differ from the one in the file.
    realm[r].set_selectable(!realm[r].selectable());
    realm[r].spare ^= 0x5A;
    realm[r].income = static_cast<int16_t>(realm[r].income + 3);
  }
  for (int g = 0; g < REGENT_ROWS; ++g) {
    regents[g].set_attribute1(regents[g].attribute1() ^ 5);
    regents[g].set_class1(regents[g].class1() ^ 3);
    regents[g].set_attribute2(regents[g].attribute2() ^ 1);
    regents[g].character_id = static_cast<int16_t>(regents[g].character_id + 1);
    // Two values by turns, so that a load that shifted the rows by one would be seen.
    regents[g].icon = static_cast<int16_t>(g % 2 ? 40 : 41);
  }
  for (int p = 0; p < PROVINCE_COUNT; ++p) {
    province[p].name = 1;
    province[p].x = 3;
    // Terrain goes round within four bits: 15 becomes 0 and the neighbouring fields of the word
    // stay untouched.
    province[p].set_terrain((province[p].terrain() + 1) & 15);
    province[p].set_pillage(1);
    province[p].set_muster2(1);
    province[p].set_law_claim(1);
  }
  for (int h = 0; h < HOLDING_COUNT; ++h) {
    places[h].set_key(places[h].key() ^ 0x11);
    places[h].name = 0;
  }
  for (int s = 0; s < SITE_COUNT; ++s) AdventureSiteTable[s].tier = static_cast<int16_t>(9 + s);
  // The second reference, taken after the kept fields were changed and just before the load.
  const Snapshot before = Snapshot::take();

  std::string why;
  ASSERT_EQ(ReadSavedGame(file.data(), file.size(), &why), SaveStatus::Ok) << why;
  const Snapshot after = Snapshot::take();
  // A is the state that was saved, B is memory before the load and C is memory after it. A carried
  // field must equal A and a kept field must equal B; a new field needs a check against one of the
  // two.
  const GameStateImage &A = *saved.image, &B = *before.image, &C = *after.image;

  for (int r = 0; r < REALM_COUNT; ++r) {
    // The unary plus makes a copy. EXPECT_EQ takes its arguments by reference, and a reference
    // cannot be bound to a packed member that may sit at an odd alignment.
    EXPECT_EQ(+C.realm[r].name, +B.realm[r].name);
    EXPECT_EQ(C.realm[r].selectable(), B.realm[r].selectable());
    EXPECT_EQ(C.realm[r].spare, B.realm[r].spare);
    EXPECT_EQ(C.realm[r].income, B.realm[r].income);
    // Bits 26 and 27 are left out and all other flag bits must come from the file. The selectable
    // bit cannot be part of this comparison, since the check above requires the inverted value
    // from memory.
    EXPECT_EQ(C.realm[r].flags & ~(1u << 26) & ~(1u << 27), A.realm[r].flags & ~(1u << 26) & ~(1u << 27));
    EXPECT_EQ(C.realm[r].treasury, A.realm[r].treasury);
    EXPECT_EQ(C.realm[r].regency, A.realm[r].regency);
    EXPECT_EQ(C.realm[r].banner_x, A.realm[r].banner_x);
    EXPECT_EQ(C.realm[r].MusterAllowance, A.realm[r].MusterAllowance);
  }
  EXPECT_EQ(C.realm[5].treasury, 777);
  EXPECT_EQ(realm[5].player_held(), 1u);  // the home realm is the player's
  for (int g = 0; g < REGENT_ROWS; ++g) {
    // Rows from REGENT_COUNT on are in memory but not in the saved block, so they are checked for
    // the kept fields only and the loop goes on before the comparisons with A.
    const int from = g < REGENT_COUNT ? g : -1;
    EXPECT_EQ(C.regents[g].character_id, B.regents[g].character_id);
    EXPECT_EQ(C.regents[g].icon, B.regents[g].icon);
    EXPECT_EQ(C.regents[g].attribute1(), B.regents[g].attribute1());
    EXPECT_EQ(C.regents[g].class1(), B.regents[g].class1());
    EXPECT_EQ(C.regents[g].attribute2(), B.regents[g].attribute2());
    if (from < 0) continue;
    EXPECT_EQ(C.regents[g].led_unit, A.regents[g].led_unit);
    EXPECT_EQ(C.regents[g].level1(), A.regents[g].level1());
    EXPECT_EQ(C.regents[g].regency_cap(), A.regents[g].regency_cap());
    // A regent who leads a unit takes the realm from that unit and the stored bits do not count,
    // so they are compared only where no unit is led.
    if (A.regents[g].led_unit <= 0) {
      EXPECT_EQ(C.regents[g].stored_realm(), A.regents[g].stored_realm());
    }
  }
  for (int p = 0; p < PROVINCE_COUNT; ++p) {
    EXPECT_EQ(+C.province[p].name, +B.province[p].name);
    EXPECT_EQ(C.province[p].x, B.province[p].x);
    EXPECT_EQ(C.province[p].terrain(), B.province[p].terrain());
    EXPECT_EQ(C.province[p].pillage(), B.province[p].pillage());
    EXPECT_EQ(C.province[p].muster2(), B.province[p].muster2());
    EXPECT_EQ(C.province[p].law_claim(), B.province[p].law_claim());
    // Bit 31 of the word is masked out; the lower 31 bits must be those of the file, terrain
    // excepted only in that it has its own check against memory above.
    EXPECT_EQ(C.province[p].a & 0x7FFFFFFFu, A.province[p].a & 0x7FFFFFFFu);
    EXPECT_EQ(C.province[p].blessed(), A.province[p].blessed());
    EXPECT_EQ(C.province[p].ward_realm(), A.province[p].ward_realm());
    EXPECT_EQ(C.province[p].first_holding, A.province[p].first_holding);
    EXPECT_EQ(std::memcmp(C.province[p].links, A.province[p].links, sizeof A.province[p].links), 0);
  }
  for (int h = 0; h < HOLDING_COUNT; ++h) {
    EXPECT_EQ(C.places[h].key(), B.places[h].key());
    EXPECT_EQ(+C.places[h].name, +B.places[h].name);
    EXPECT_EQ(C.places[h].x, A.places[h].x);
    // The top four bits are masked out. The bit fields of w1 end at bit 27, the last being ten
    // bits wide from bit 18, so nothing with a meaning escapes the comparison.
    EXPECT_EQ(C.places[h].w1 & 0x0FFFFFFFu, A.places[h].w1 & 0x0FFFFFFFu);
    EXPECT_EQ(C.places[h].next, A.places[h].next);
  }
  for (int u = 0; u < MAX_UNITS; ++u) {
    EXPECT_EQ(+C.units[u].w0, +A.units[u].w0);
    EXPECT_EQ(+C.units[u].w1, +A.units[u].w1);
    EXPECT_EQ(C.units[u].NextUnit, A.units[u].NextUnit);
  }
  EXPECT_EQ(std::memcmp(C.RealmReaction, A.RealmReaction, sizeof A.RealmReaction), 0);
  EXPECT_EQ(std::memcmp(C.RealmPairMatrix, A.RealmPairMatrix, sizeof A.RealmPairMatrix), 0);
  for (int s = 0; s < SITE_COUNT; ++s) {
    EXPECT_EQ(+C.AdventureSiteTable[s].state, +A.AdventureSiteTable[s].state);
    EXPECT_EQ(C.AdventureSiteTable[s].place, A.AdventureSiteTable[s].place);
    EXPECT_EQ(C.AdventureSiteTable[s].tier, B.AdventureSiteTable[s].tier);
  }
  EXPECT_EQ(iTurn, 30);
  EXPECT_EQ(RealmAIRecord[3][10], 42);
  // Covers the records and the inventories together. The store was set up afresh before the load,
  // so the equality can only come from the file.
  EXPECT_EQ(after.characters, saved.characters);
  std::string fault;
  // The mixture of carried and kept fields must also be consistent as a whole, which comparing
  // field by field does not show.
  EXPECT_TRUE(ValidateGameState(&fault)) << fault;
}

// A character read from a saved game is the table's own and shown by no
// avatar yet, whatever handle and avatar words its file kept (a file
// written while an avatar borrowed the record, or by another machine).
TEST_F(SaveFiles, ReadCharactersTakeTheirTableHandleAndNoAvatar) {
  std::vector<uint8_t> file = Save();
  const BlockLayout l = LayoutOf();
  // The first, one from the middle and the last character, so that an error in the step from one
  // record to the next would show at the far end.
  for (const int n : {1, 57, SAVED_CHARACTERS}) {
    // The store's inventories are empty: each character is its record and a
    // zero count.
    uint8_t* r = file.data() + l.end + 8 + static_cast<size_t>(n - 1) * (CHARACTER_RECORD_SIZE + 4);
    put_le16(r + charrec::HANDLE, 0x1234);
    // A different number for a different character, and none of them -1, the value the reader has
    // to put there.
    put_le16(r + charrec::AVATAR, static_cast<uint16_t>(3 + n));
    r[charrec::GOLD] = 99;  // the rest of the record is taken as it is
  }
  // Emptied so that the gold of 99 below can only have been read from the file.
  ClearCharacterStore();
  std::string why;
  ASSERT_EQ(ReadSavedGame(file.data(), file.size(), &why), SaveStatus::Ok) << why;
  for (const int n : {1, 57, SAVED_CHARACTERS}) {
    const uint8_t* r = StoredCharacter(n)->record.data();
    EXPECT_EQ(CharacterField16(r, charrec::HANDLE), CharacterTableHandle(n)) << n;
    EXPECT_EQ(CharacterField16(r, charrec::AVATAR), -1) << n;
    EXPECT_EQ(r[charrec::GOLD], 99) << n;
  }
}

// The administration's working treasury and regency of the game before do
// not follow into a loaded one: at rules level 0 End reads them unpainted.
TEST_F(SaveFiles, ALoadForgetsTheAdministrationsWorkingValues) {
  const std::vector<uint8_t> file = Save();
  for (const int32_t left : {-500, 0, 9000}) {
    AdminTreasury = left;
    // Gives 4, -1 and -91 for the three values of left, so the regency is nonzero in all three
    // rounds, even when the treasury is 0 already.
    AdminRegency = -left / 100 - 1;
    std::string why;
    ASSERT_EQ(ReadSavedGame(file.data(), file.size(), &why), SaveStatus::Ok) << why;
    EXPECT_EQ(AdminTreasury, 0) << left;
    EXPECT_EQ(AdminRegency, 0) << left;
  }
}

TEST_F(SaveFiles, OlderFilesAndFilesWithoutPairMatrixOrFullUnitsBlock) {
  // Set before Save, so the file carries a second realm for unit 5 and the older version number
  // alone has to make the reader drop it.
  units[5].set_realm2(3);
  RealmPairMatrix[1][2] = 7;
  std::vector<uint8_t> f = Save();
  const BlockLayout l = LayoutOf();
  // Older version: every unit's second realm is cleared.
  std::vector<uint8_t> old = f;
  // One below the current 0x20051. Only the version word changes; the rest of the bytes stay in
  // the current form.
  put_le32(old.data(), 0x20050);
  ASSERT_EQ(ReadSavedGame(old.data(), old.size()), SaveStatus::Ok);
  EXPECT_EQ(units[5].realm2(), 0u);

  // Without block 10: the pair matrix is cleared and the sites still read.
  std::vector<uint8_t> no10(f.begin(), f.begin() + l.header[9]);
  no10.insert(no10.end(), f.begin() + l.header[10], f.end());
  AdventureSiteTable[4].state = 1;
  std::vector<uint8_t> g = Save();
  // The file is joined from two parts: up to the header of block 10, then from the header of block
  // 11 on. The reader must notice from the header it finds that the pair matrix is absent. The
  // layout taken earlier still fits, because none of the changes since then alters a block's size.
  std::vector<uint8_t> g10(g.begin(), g.begin() + l.header[9]);
  g10.insert(g10.end(), g.begin() + l.header[10], g.end());
  // Put back to 0 after the save, so that the 1 expected below must come from the file.
  AdventureSiteTable[4].state = 0;
  ASSERT_EQ(ReadSavedGame(g10.data(), g10.size()), SaveStatus::Ok);
  EXPECT_EQ(RealmPairMatrix[1][2], 0);
  EXPECT_EQ(+AdventureSiteTable[4].state, 1);

  // A units block of 900 records frees slots 900..999.
  std::vector<uint8_t> u900(f.begin(), f.begin() + l.header[6] + 8 + 900 * 14);
  // The count in the block header has to match the shortened data, or the reader would take the
  // start of block 8 for more units.
  put_le32(u900.data() + l.header[6] + 4, 900);
  u900.insert(u900.end(), f.begin() + l.header[7], f.end());
  int live_high = 0;
  for (int u = 900; u < MAX_UNITS; ++u) live_high += units[u].Realm() != 0;
  if (live_high == 0) {  // no live unit up there: a slot is taken by hand
    // Makes sure that the load has something to free up there; with all slots empty beforehand the
    // checks below would pass without the reader doing anything.
    units[950].set_Realm(4);
    units[950].NextUnit = -1;
  }
  ASSERT_EQ(ReadSavedGame(u900.data(), u900.size()), SaveStatus::Ok);
  for (int u = 900; u < MAX_UNITS; ++u) {
    // A free slot has realm 0 and a next of -1. Both must be set, since a link left over would
    // still point into a chain.
    EXPECT_EQ(units[u].Realm(), 0u);
    EXPECT_EQ(units[u].NextUnit, -1);
  }
  // Site flag 0: the program's place names stay.
  std::vector<uint8_t> nf = f;
  put_le32(nf.data() + 69, 0);
  // Read from memory before the load. The file is then given this value plus one, so taking the
  // name from the file by mistake would be seen.
  const int16_t place = AdventureSiteTable[0].place;
  // Site 0 starts eight bytes after the header of block 11, and the place is the last two bytes of
  // its sixteen, at offset 14.
  put_le16(nf.data() + l.header[10] + 8 + 14, static_cast<uint16_t>(place + 1));
  ASSERT_EQ(ReadSavedGame(nf.data(), nf.size()), SaveStatus::Ok);
  EXPECT_EQ(AdventureSiteTable[0].place, place);
}

TEST_F(SaveFiles, LoadDeletesTheAutosaveAndTakesWarAndFilterWords) {
  // The turn's autosave, as the start of a turn writes it.
  constexpr const char* kAutosave = "savegame\\current.sav";
  fPlayerNeverDelaredWar = 0;
  UnitMarkSummary = 3;
  HoldingMarkSummary = 9;
  ASSERT_TRUE(SaveGameToFile(kAutosave));
  ASSERT_TRUE(dv::game_file_exists(kAutosave));
  // The three words are changed after the save, so that the values 0, 3 and 9 below must have come
  // back from the file.
  fPlayerNeverDelaredWar = 1;
  UnitMarkSummary = HoldingMarkSummary = 0;
  ASSERT_EQ(LoadGameFromFile(kAutosave), SaveStatus::Ok);
  // Loading the autosave also removes it from the disk, so it can be loaded once only.
  EXPECT_FALSE(dv::game_file_exists(kAutosave));
  EXPECT_EQ(fPlayerNeverDelaredWar, 0);
  EXPECT_EQ(UnitMarkSummary, 3);
  EXPECT_EQ(HoldingMarkSummary, 9);
}

// ---- damaged files: each one is refused and nothing changes ----

class DamagedFiles : public SaveFiles {
 protected:
  void SetUp() override {
    // The base fixture has to be set up first, because the inventory and the Save below work on
    // the state it prepares.
    SaveFiles::SetUp();
    // One entry in the first inventory makes the character part more than bare records; the tests
    // below that take the whole part expect to find exactly this entry.
    StoredCharacter(1)->inventory = {{120, 1}};
    good_ = Save();
    // Memory differs from the file, so that any change would show.
    realm[1].treasury = 4242;
    iTurn = 77;
    StoredCharacter(2)->record[0] = 9;
    before_ = std::make_unique<Snapshot>(Snapshot::take());
  }
  // Checks three things together: the status, the reason as part of the message, and that tables,
  // saved words and characters are the same as at the end of SetUp. It may be called repeatedly in
  // a test, since a refusal leaves before_ valid.
  void ExpectRefused(const std::vector<uint8_t>& f, SaveStatus want, const std::string& label) {
    std::string why;
    const SaveStatus s = ReadSavedGame(f.data(), f.size(), &why);
    EXPECT_EQ(s, want) << label << ": " << why;
    EXPECT_TRUE(Snapshot::take() == *before_) << label;
  }
  // The whole file as Save made it. Tests patch copies and leave this one alone.
  std::vector<uint8_t> good_;
  // Memory after the changes in SetUp, so it differs from good_ in a treasury, the turn and a
  // character.
  std::unique_ptr<Snapshot> before_;
};

TEST_F(DamagedFiles, CutAtEveryLength) {
  const BlockLayout l = LayoutOf();
  // A file cut in its character part is a game whose characters come from
  // their files (below); one cut in its blocks is refused.
  for (size_t len = 0; len < l.end; ++len) {
    std::string why;
    const SaveStatus s = ReadSavedGame(good_.data(), len, &why);
    ASSERT_NE(s, SaveStatus::Ok) << "length " << len;
    // Reading is tried at all lengths, but a snapshot copies the whole state, so it is compared
    // only at multiples of 4099 and throughout the header and the first bytes after it. The
    // comparison after the loop finds a lasting change made at a length between these.
    if (len % 4099 == 0 || len < SAVE_HEADER_SIZE + 16) {
      ASSERT_TRUE(Snapshot::take() == *before_) << "length " << len;
    }
  }
  EXPECT_TRUE(Snapshot::take() == *before_);
}

// A check answers what a load would, a whole file included, and changes
// nothing; the checked whole file then loads.
TEST_F(DamagedFiles, ACheckAnswersAsALoadWouldAndChangesNothing) {
  std::vector<uint8_t> version = good_;
  put_le32(version.data(), 0);
  // Half the file ends inside the blocks, which take up more than two thirds of it. A cut in the
  // character part would not do here, because such a file loads.
  const std::vector<uint8_t> cut(good_.begin(), good_.begin() + static_cast<std::ptrdiff_t>(good_.size() / 2));
  struct Case {
    const char* label;
    const std::vector<uint8_t>* file;
  };
  for (const Case& c : {Case{"whole", &good_}, Case{"version", &version}, Case{"cut", &cut}}) {
    std::string why;
    const SaveStatus checked = CheckSavedGame(c.file->data(), c.file->size(), &why);
    EXPECT_TRUE(Snapshot::take() == *before_) << c.label;
    // Comparing the addresses tells the whole file from the damaged ones: it alone must be
    // answered with Ok.
    EXPECT_EQ(checked == SaveStatus::Ok, c.file == &good_) << c.label << ": " << why;
    // The damaged files can be loaded at once, as their refusal changes nothing. The whole file
    // would overwrite the memory that the later cases are compared with, so its load waits until
    // after the loop.
    if (c.file != &good_) {
      EXPECT_EQ(ReadSavedGame(c.file->data(), c.file->size()), checked) << c.label;
    }
  }
  ASSERT_EQ(ReadSavedGame(good_.data(), good_.size()), SaveStatus::Ok);
  // The load must change memory here; otherwise the comparisons above could not tell a check from
  // a load.
  EXPECT_FALSE(Snapshot::take() == *before_);
}

TEST_F(DamagedFiles, WrongVersion) {
  // Zero, one above the current version, one below the older version 0x20050 that is still read,
  // and all bits set.
  for (uint32_t v : {0u, 0x20052u, 0x20049u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> f = good_;
    put_le32(f.data(), v);
    ExpectRefused(f, SaveStatus::BadVersion, "version " + std::to_string(v));
  }
}

TEST_F(DamagedFiles, EachBadBlockHeader) {
  const BlockLayout l = LayoutOf();
  for (int b = 0; b < SAVE_BLOCK_COUNT; ++b) {
    // Field 0 is the record size and field 1 the record count, four bytes apart in the header.
    for (int field = 0; field < 2; ++field) {
      // One too many, one too few, and a value so large that the block would run far past the end
      // of the file.
      for (int32_t delta : {1, -1, 1 << 20}) {
        std::vector<uint8_t> f = good_;
        uint8_t* at = f.data() + l.header[b] + 4 * field;
        const int32_t v = static_cast<int32_t>(get_le32(at)) + delta;
        put_le32(at, static_cast<uint32_t>(v));
        // A units block may hold fewer records: it then reads the next
        // block's bytes as units or as a block header, and fails there.
        const std::string label =
            "block " + std::to_string(b + 1) + " field " + std::to_string(field) + " delta " + std::to_string(delta);
        std::string why;
        // Only a refusal is asked for, not a certain status: a units count of 999 is legal in
        // itself, and the failure comes later, from whatever the shifted bytes look like.
        EXPECT_NE(ReadSavedGame(f.data(), f.size(), &why), SaveStatus::Ok) << label;
        EXPECT_TRUE(Snapshot::take() == *before_) << label;
      }
    }
  }
  std::vector<uint8_t> f = good_;
  // Fewer than 1000 units are allowed, but none at all is not.
  put_le32(f.data() + l.header[6] + 4, 0);
  ExpectRefused(f, SaveStatus::BadBlock, "units count 0");
}

TEST_F(DamagedFiles, OutOfRangeIndexesLoopsAndCounts) {
  const BlockLayout l = LayoutOf();
  // These give the offset of a record in the file: the block header, its eight bytes, then whole
  // records. Realm 3, for instance, begins at 89 + 8 + 60 = 157.
  auto realm_at = [&](int r) { return l.header[0] + 8 + size_t(r) * 20; };
  auto regent_at = [&](int g) { return l.header[1] + 8 + size_t(g) * 14; };
  auto province_at = [&](int p) { return l.header[4] + 8 + size_t(p) * 32; };
  auto holding_at = [&](int h) { return l.header[5] + 8 + size_t(h) * 20; };
  auto unit_at = [&](int u) { return l.header[6] + 8 + size_t(u) * 14; };
  // A live unit and a live holding of the initial game.
  int lu = 1;
  while (units[lu].Realm() == 0 || units[lu].not_head()) ++lu;
  int lh = province[1].first_holding;
  // A first holding of 0 means that the province has none, and the holding cases below would then
  // patch an unused record.
  ASSERT_GT(lh, 0);
  struct Case {
    const char* label;
    SaveStatus want;
    std::function<void(std::vector<uint8_t>&)> patch;
  };
  // A patch on a bit field clears the field's bits and puts the new value in, leaving its
  // neighbours alone. The bad values still fit their fields, as 120 does in seven bits, so it is
  // the range that is refused and not a spoiled neighbour.
  const std::vector<Case> cases = {
      {"home realm 60", SaveStatus::BadIndex, [](auto& f) { f[4] = 60; }},
      {"recruit 200", SaveStatus::BadIndex, [](auto& f) { f[22] = 200; }},
      {"game type 9", SaveStatus::BadIndex, [](auto& f) { put_le32(f.data() + 49, 9); }},
      {"realm regent 120", SaveStatus::BadIndex,
       [&](auto& f) {
         // The regent is in bits 17 to 23 of the flags, which lie at offset 8 of the realm's
         // record. The regents block has 117 rows, so 120 names none of them.
         put_le32(f.data() + realm_at(3) + 8, (get_le32(f.data() + realm_at(3) + 8) & ~(0x7Fu << 17)) | (120u << 17));
       }},
      {"regent led unit 5000", SaveStatus::BadIndex, [&](auto& f) { put_le16(f.data() + regent_at(4) + 8, 5000); }},
      {"regent realm 100", SaveStatus::BadIndex,
       [&](auto& f) {
         // The led unit is cleared first, because a regent who leads a unit takes the realm from
         // it and the bad stored bits would not count.
         put_le16(f.data() + regent_at(4) + 8, 0);
         put_le32(f.data() + regent_at(4), (get_le32(f.data() + regent_at(4)) & ~0x7Fu) | 100u);
       }},
      {"province owner 90", SaveStatus::BadIndex,
       [&](auto& f) {
         put_le32(f.data() + province_at(7) + 8, (get_le32(f.data() + province_at(7) + 8) & ~0x7Fu) | 90u);
       }},
      {"province link 250", SaveStatus::BadIndex, [&](auto& f) { f[province_at(7) + 16] = 250; }},
      {"province first holding 2000", SaveStatus::BadIndex,
       [&](auto& f) { put_le16(f.data() + province_at(7) + 30, 2000); }},
      {"holding chain loop", SaveStatus::BadIndex, [&](auto& f) { put_le16(f.data() + holding_at(lh) + 12, 0x7FFF); }},
      {"holding owner 70", SaveStatus::BadIndex,
       [&](auto& f) {
         put_le32(f.data() + holding_at(lh) + 4, (get_le32(f.data() + holding_at(lh) + 4) & ~0x7Fu) | 70u);
       }},
      {"holding symbol 5", SaveStatus::BadIndex,
       [&](auto& f) {
         // Symbol 5 exists, but it belongs to the units; the symbols for holdings start much
         // higher, with the village at 93.
         put_le32(f.data() + holding_at(lh) + 4,
                  (get_le32(f.data() + holding_at(lh) + 4) & ~(0x7Fu << 11)) | (5u << 11));
       }},
      {"holding route 1020", SaveStatus::BadIndex,
       [&](auto& f) {
         // Ten bits can hold up to 1023, so 1020 fits the field but lies beyond the 1000 holdings.
         put_le32(f.data() + holding_at(lh) + 8, (get_le32(f.data() + holding_at(lh) + 8) & ~0x3FFu) | 1020u);
       }},
      {"unit loop", SaveStatus::BadIndex,
       [&](auto& f) { put_le16(f.data() + unit_at(lu) + 10, static_cast<uint16_t>(lu)); }},
      {"unit next 3000", SaveStatus::BadIndex, [&](auto& f) { put_le16(f.data() + unit_at(lu) + 10, 3000); }},
      {"unit icon 125", SaveStatus::BadIndex,
       [&](auto& f) {
         put_le32(f.data() + unit_at(lu), (get_le32(f.data() + unit_at(lu)) & ~(0x7Fu << 22)) | (125u << 22));
       }},
      {"unit realm 99", SaveStatus::BadIndex,
       [&](auto& f) {
         put_le32(f.data() + unit_at(lu), (get_le32(f.data() + unit_at(lu)) & ~(0x7Fu << 8)) | (99u << 8));
       }},
      {"realm order 60", SaveStatus::BadIndex, [&](auto& f) { f[l.header[8] + 8 + 3] = 60; }},
      {"site state 5", SaveStatus::BadIndex, [&](auto& f) { put_le32(f.data() + l.header[10] + 8 + 6, 5); }},
      {"huge inventory count", SaveStatus::BadCharacters,
       [&](auto& f) { put_le32(f.data() + l.end + 8 + 173, 0x7FFFFFFF); }},
      {"negative inventory count", SaveStatus::BadCharacters,
       [&](auto& f) { put_le32(f.data() + l.end + 8 + 173, 0xFFFFFFFFu); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good_;
    // A fresh copy for a case, so that one patch does not add to another.
    c.patch(f);
    ExpectRefused(f, c.want, c.label);
  }
}

// A character part cut short, or holding another number of characters,
// is left: the game loads and its characters are read from their files.
TEST_F(DamagedFiles, ACharacterPartCutShortOrOfAnotherCountGivesTheCharactersFromTheirFiles) {
  // Counts how often the reader asks for the characters from their own files, which is how the
  // test tells whether the character part was taken or left.
  struct Files : testkit::AdventuresBase {
    int loads = 0;
    void LoadCharactersFromFiles() override { ++loads; }
  } files;
  set_adventures(&files);
  const BlockLayout l = LayoutOf();
  struct Case {
    const char* label;
    std::function<void(std::vector<uint8_t>&)> patch;
    int from_files;
  };
  // The count of the catalogue may differ without harm, but the number of characters must be 116.
  // An inventory count of 1000 only makes the part be left, whereas the huge and the negative
  // counts in the test before this one cause the whole file to be refused.
  const std::vector<Case> cases = {
      {"whole", [](auto&) {}, 0},
      {"another catalogue size", [&](auto& f) { put_le32(f.data() + l.end, 263); }, 0},
      {"117 characters", [&](auto& f) { put_le32(f.data() + l.end + 4, 117); }, 1},
      {"115 characters", [&](auto& f) { put_le32(f.data() + l.end + 4, 115); }, 1},
      {"one byte of the part", [&](auto& f) { f.resize(l.end + 1); }, 1},
      {"the two words only", [&](auto& f) { f.resize(l.end + 8); }, 1},
      {"cut inside the first record", [&](auto& f) { f.resize(l.end + 8 + 100); }, 1},
      {"cut inside the last record", [](auto& f) { f.resize(f.size() - 10); }, 1},
      {"an inventory past the end", [&](auto& f) { put_le32(f.data() + l.end + 8 + 173, 1000); }, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good_;
    c.patch(f);
    files.loads = 0;
    // The file was saved before SetUp set the turn to 77, so any other value afterwards shows that
    // the header was taken even though the character part was not.
    iTurn = 77;
    InitCharacterStore();
    std::string why;
    EXPECT_EQ(ReadSavedGame(f.data(), f.size(), &why), SaveStatus::Ok) << c.label << ": " << why;
    EXPECT_EQ(files.loads, c.from_files) << c.label;
    EXPECT_NE(iTurn, 77) << c.label << ": the game itself loaded";
    // Looked at only when the part was taken: the service here loads nothing, so after a fallback
    // there is no inventory to expect.
    if (!c.from_files) {
      ASSERT_TRUE(CharacterStoreLoaded());
      EXPECT_EQ(StoredCharacter(1)->inventory.size(), 1u) << c.label;
    }
  }
  // The service is a local object, so it must be taken out before the test returns and leaves a
  // dangling pointer.
  set_adventures(nullptr);
}

// A character part whose inventory the items refuse is not taken half
// read: the characters come from their files, as for a damaged part.
TEST_F(DamagedFiles, AnInventoryTheItemsRefuseGivesTheCharactersFromTheirFiles) {
  struct Files : testkit::AdventuresBase {
    int loads = 0;
    void LoadCharactersFromFiles() override { ++loads; }
  } files;
  struct Refusing : testkit::ItemsBase {
    int refuse = 0;  // the character whose list is refused, 0 none
    bool KeepsInventories() override { return true; }
    void OpenInventory(int, int32_t) override {}
    void CloseInventory(int) override {}
    // Accepts every list but the one of the chosen character, told by its table handle, as the
    // reader passes handles and not numbers from 1 to 116.
    bool ReadInventoryBlock(int character, const uint8_t*, size_t) override {
      return character != CharacterTableHandle(refuse);
    }
  } items;
  set_adventures(&files);
  // The former service is kept and put back at the end, since the object installed here ends with
  // the test.
  ItemService* before = set_items(&items);
  // No refusal at all, then the first and the last character, so the fallback is tried at both
  // ends of the part.
  for (const int refuse : {0, 1, SAVED_CHARACTERS}) {
    items.refuse = refuse;
    files.loads = 0;
    InitCharacterStore();
    std::string why;
    EXPECT_EQ(ReadSavedGame(good_.data(), good_.size(), &why), SaveStatus::Ok) << refuse << ": " << why;
    // Exactly one request: a refusal must not ask for the files again for the characters that
    // remain.
    EXPECT_EQ(files.loads, refuse ? 1 : 0) << "refused character " << refuse;
  }
  set_items(before);
  set_adventures(nullptr);
}

TEST_F(SaveFiles, FailedWriteKeepsThePreviousSave) {
  const char* name = "SaveGame\\KEEP.SAV";
  iTurn = 4;
  ASSERT_TRUE(SaveGameToFile(name));
  // The bytes of the good save, kept to show that the failed write did not touch them.
  const std::vector<uint8_t> first = testkit::read_file(dv::game_path(name));
  // The temporary file cannot be made: a folder stands in its place.
  ASSERT_EQ(::mkdir((dv::game_path(name) + ".tmp~").c_str(), 0755), 0);
  // A different turn from the saved 4, so that a file written in spite of the failure would
  // differ, and so that the load below has something to bring back.
  iTurn = 9;
  EXPECT_FALSE(SaveGameToFile(name));
  EXPECT_EQ(testkit::read_file(dv::game_path(name)), first);
  // The old file must not only be unchanged but also still load.
  ASSERT_EQ(LoadGameFromFile(name), SaveStatus::Ok);
  EXPECT_EQ(iTurn, 4);
}

TEST_F(SaveFiles, MissingFileIsNotFound) {
  const Snapshot before = Snapshot::take();
  EXPECT_EQ(LoadGameFromFile("SaveGame\\NOPE.SAV"), SaveStatus::NotFound);
  EXPECT_TRUE(Snapshot::take() == before);
}

}  // namespace

namespace {
// The demo installation's saved game is the initial world, written by the
// game's own writer; it reads back whole.
TEST_F(SaveFiles, DemoSavedGameReads) {
  const std::vector<uint8_t> f = testkit::read_file(testkit::demo_dir() + "/SaveGame/DEMO.SAV");
  ASSERT_FALSE(f.empty());
  // Spoils one value of the initial world, so the comparison below shows that the load really
  // restored it.
  realm[2].treasury = 5;
  std::string why;
  ASSERT_EQ(ReadSavedGame(f.data(), f.size(), &why), SaveStatus::Ok) << why;
  EXPECT_EQ(realm[2].treasury, InitialGameImage().realm[2].treasury);
  EXPECT_EQ(HomeRealm, 1);
  // The file a new game starts from is byte for byte the demo's saved game, so the two have to be
  // replaced together.
  EXPECT_EQ(testkit::read_file(testkit::demo_dir() + "/rlmstart.dat"), f);
}
}  // namespace

namespace {
// Single-field changes to the demo installation's saved game (with a
// character part of its own in place of the demo's): each value out of its range is refused
// with a reason that names the field and nothing changed; the values a
// running game writes (99 in the realm order, an AI mode byte of any value)
// and inventory rows outside the catalogue, which are skipped, load.
class DemoFileChanges : public SaveFiles {
 protected:
  void SetUp() override {
    SaveFiles::SetUp();
    demo_ = testkit::read_file(testkit::demo_dir() + "/SaveGame/DEMO.SAV");
    // The demo's own characters give way to the test's.
    ASSERT_GE(demo_.size(), LayoutOf().end);
    // Cuts the file at the end of its blocks, which lie at the same offsets as in a file from
    // Save, so one layout serves both.
    demo_.resize(LayoutOf().end);
    // The character part as the writer makes it: character 1 holds a
    // worn row 40 and three of row 120.
    StoredCharacter(1)->inventory = {{40, -1}, {120, 3}};
    // Saved only for its character part; the blocks of this file are not used.
    const std::vector<uint8_t> own = Save();
    demo_.insert(demo_.end(), own.begin() + LayoutOf().end, own.end());
  }
  // Memory differs from the file, so that any change would show.
  static void Prepare() {
    // The initial state is loaded first, since it would wipe out the marks set below: a treasury
    // of 4242, turn 77 and an inventory with row 7, none of which the file holds.
    LoadInitialGame();
    ResetSavedTurnWords();
    InitCharacterStore();
    lRulesLevelWord = 1;
    realm[1].treasury = 4242;
    iTurn = 77;
    StoredCharacter(1)->inventory = {{7, 1}};
  }
  std::vector<uint8_t> demo_;
};

TEST_F(DemoFileChanges, OutOfRangeFieldsAreRefusedAndLegalOnesRead) {
  const BlockLayout l = LayoutOf();
  const uint8_t* d = demo_.data();
  int lu = 1;  // a live unit of the demo file
  while (((get_le32(d + l.header[6] + 8 + size_t(lu) * 14) >> 8) & 0x7F) == 0) ++lu;
  // The unit's first word holds the realm in bits 8 to 14 and the icon in bits 22 to 28.
  const size_t unit_w0 = l.header[6] + 8 + size_t(lu) * 14;
  // An AI record is 56 bytes long and is addressed by single bytes, so off is the place within the
  // record.
  auto ai_at = [&](int r, int off) { return l.header[7] + 8 + size_t(r) * 56 + size_t(off); };
  auto order_at = [&](int slot) { return l.header[8] + 8 + size_t(slot); };
  // After the two words of the character part come the 173-byte record of character 1 and its
  // count. An inventory entry takes four bytes and starts with the 16-bit row, so the second entry
  // is at item0 + 4.
  const size_t item0 = l.end + 8 + 173 + 4;  // character 1's first inventory record
  // Returns a patch for the table below. It captures by value, because the inner function is run
  // after this call has returned and icon is gone by then.
  auto set_icon = [=](uint32_t icon) {
    return [=](std::vector<uint8_t>& f) {
      put_le32(f.data() + unit_w0, (get_le32(f.data() + unit_w0) & ~(0x7Fu << 22)) | (icon << 22));
    };
  };
  // The relations are 52 rows of 35 single bytes: a power such as realm 51 can have a row but no
  // column.
  auto relation_at = [&](int a, int b) { return l.header[3] + 8 + size_t(a) * 35 + size_t(b); };
  auto set_level = [=](int a, int b, uint8_t level) {
    return [=](std::vector<uint8_t>& f) {
      // The high nibble, which holds the marks, is kept, so only the level can be the reason for a
      // refusal.
      f[relation_at(a, b)] = static_cast<uint8_t>((f[relation_at(a, b)] & 0xF0) | level);
    };
  };
  struct Case {
    const char* label;
    const char* field;  // what the refusal names; null: the file loads
    std::function<void(std::vector<uint8_t>&)> patch;
    std::function<void()> check = nullptr;  // after a load
    SaveStatus refusal = SaveStatus::BadIndex;
  };
  // Limits are tried from both sides where possible: turn 1000000 loads and 1000001 does not, site
  // 25 loads and 26 does not, icon 92 loads and 93 does not. A change of a limit in the reader
  // therefore needs both cases changed.
  const std::vector<Case> cases = {
      // The turn: the game must be able to go on counting from it.
      {"turn 2147483647", "turn 2147483647 out of range", [](auto& f) { put_le32(f.data() + 6, 0x7FFFFFFFu); }},
      {"turn 1000001", "turn 1000001", [](auto& f) { put_le32(f.data() + 6, LAST_TURN + 1); }},
      {"turn -1", "turn -1", [](auto& f) { put_le32(f.data() + 6, 0xFFFFFFFFu); }},
      {"turn 1000000", nullptr, [](auto& f) { put_le32(f.data() + 6, LAST_TURN); },
       [] { EXPECT_EQ(iTurn, LAST_TURN); }},
      // Relation levels 1..5 in the low nibble of every cell, further
      // powers' rows and realm 0's column included; the high bits are marks.
      {"relation level 0", "relation of realm 26 toward realm 28 has level 0", set_level(26, 28, 0)},
      {"relation level 6", "relation of realm 3 toward realm 4 has level 6", set_level(3, 4, 6)},
      {"relation level 15 of a power", "relation of realm 51 toward realm 34 has level 15", set_level(51, 34, 15)},
      {"relation level 0 toward realm 0", "toward realm 0 has level 0", set_level(0, 0, 0)},
      {"relation levels 1 and 5 with marks", nullptr,
       [=](auto& f) {
         // The lowest and the highest level, each with a different mark, must come through as the
         // whole bytes 0x81 and 0x45.
         f[relation_at(26, 28)] = 0x80 | 1;
         f[relation_at(28, 26)] = 0x40 | 5;
       },
       [] {
         EXPECT_EQ(RealmStatus[26][28], 0x81);
         EXPECT_EQ(RealmStatus[28][26], 0x45);
       }},
      // A few bytes after a whole character part no reader reads.
      {"a byte after the character part", nullptr, [](auto& f) { f.push_back(0x5A); },
       [] { EXPECT_EQ(StoredCharacter(1)->inventory.size(), 2u); }},
      // More than the largest character part can hold is no saved game.
      {"16 MB after the character part", "bytes after the last block, more than a character part can hold",
       [](auto& f) { f.resize(f.size() + (16u << 20), 0x5A); }, nullptr, SaveStatus::BadCharacters},
      {"newest site 26", "newest adventure site", [](auto& f) { put_le32(f.data() + 61, 26); }},
      {"newest site -2", "newest adventure site", [](auto& f) { put_le32(f.data() + 61, 0xFFFFFFFEu); }},
      {"newest site -1", nullptr, [](auto& f) { put_le32(f.data() + 61, 0xFFFFFFFFu); },
       [] { EXPECT_EQ(NewestAdventureSite, -1); }},
      {"newest site 25", nullptr, [](auto& f) { put_le32(f.data() + 61, 25); },
       [] { EXPECT_EQ(NewestAdventureSite, 25); }},
      {"unit icon 93", "icon", set_icon(93)},
      {"unit icon 121", "icon", set_icon(121)},
      {"unit icon 0", "icon", set_icon(0)},
      {"unit icon 92", nullptr, set_icon(92), [=] { EXPECT_EQ(units[lu].Icon(), 92u); }},
      {"AI last action 82", "last action", [&](auto& f) { f[ai_at(5, 1)] = 82; }},
      {"AI war target 52", "war target", [&](auto& f) { f[ai_at(5, 3)] = 52; }},
      {"AI war target 253", "war target", [&](auto& f) { f[ai_at(34, 3)] = 253; }},
      {"AI candidate mode 49", "candidate mode", [&](auto& f) { f[ai_at(7, 4 + 9)] = 49; }},
      {"AI trigger mode 49", "trigger", [&](auto& f) { f[ai_at(0, 24 + 7 * 4 + 2)] = 49; }},
      {"AI last action 81, war target 254 and 51, mode 255, trigger mode 48", nullptr,
       [&](auto& f) {
         // The highest legal values beside the refused ones: action 81 against 82, trigger mode 48
         // against 49. A war target may be 51 or 254, but not 52 or 253, so 254 is a special value
         // and not the end of a range.
         f[ai_at(5, 1)] = 81;
         f[ai_at(5, 3)] = 254;
         f[ai_at(6, 3)] = 51;
         f[ai_at(5, 0)] = 255;
         f[ai_at(5, 24 + 2)] = 48;
       },
       [] {
         EXPECT_EQ(RealmAIRecord[5][0], 255);
         EXPECT_EQ(RealmAIRecord[5][3], 254);
       }},
      {"home realm 0xFF", "home realm", [](auto& f) { f[4] = 0xFF; }},
      {"home realm 52", "home realm", [](auto& f) { f[4] = 52; }},
      {"home realm -2", nullptr, [](auto& f) { f[4] = 0xFE; }, [] { EXPECT_EQ(HomeRealm, -2); }},
      {"realm order 99 in slot 0", "realm order", [&](auto& f) { f[order_at(0)] = 99; }},
      {"realm order 98", "realm order", [&](auto& f) { f[order_at(12)] = 98; }},
      {"realm order 99 in slots 1 and 34", nullptr,
       [&](auto& f) {
         // The value 99 is accepted in the slots after the first; in slot 0 it is refused by the
         // case above.
         f[order_at(1)] = 99;
         f[order_at(34)] = 99;
       },
       [] {
         EXPECT_EQ(RealmOrder[1], 99);
         EXPECT_EQ(RealmOrder[34], 99);
       }},
      {"inventory row 264 skipped", nullptr, [&](auto& f) { put_le16(f.data() + item0, 264); },
       [] { EXPECT_EQ(StoredCharacter(1)->inventory.size(), 1u); }},
      {"inventory row 0 skipped", nullptr, [&](auto& f) { put_le16(f.data() + item0 + 4, 0); },
       [] {
         // The second entry was given row 0 and dropped, so the first one, the worn row 40, must
         // be left as it was.
         ASSERT_EQ(StoredCharacter(1)->inventory.size(), 1u);
         EXPECT_EQ(StoredCharacter(1)->inventory[0].row, 40);
         EXPECT_EQ(StoredCharacter(1)->inventory[0].count, -1);
       }},
      {"inventory row -5 skipped", nullptr, [&](auto& f) { put_le16(f.data() + item0, 0xFFFB); },
       [] {
         // Here the first entry is dropped, and the second must move up with its own count of 3. A
         // skipped entry still takes its four bytes in the file.
         ASSERT_EQ(StoredCharacter(1)->inventory.size(), 1u);
         EXPECT_EQ(StoredCharacter(1)->inventory[0].row, 120);
         EXPECT_EQ(StoredCharacter(1)->inventory[0].count, 3);
       }},
      {"inventory row 263 kept", nullptr, [&](auto& f) { put_le16(f.data() + item0, 263); },
       [] {
         // The highest row of a catalogue of 264, where row 0 is not an item.
         ASSERT_EQ(StoredCharacter(1)->inventory.size(), 2u);
         EXPECT_EQ(StoredCharacter(1)->inventory[0].row, 263);
       }},
  };
  for (const Case& c : cases) {
    // Done anew for each case, because a case that loads leaves the file's state in memory.
    Prepare();
    const Snapshot before = Snapshot::take();
    std::vector<uint8_t> f = demo_;
    c.patch(f);
    // A patch that happened to write the value already there would test nothing, so the file must
    // really differ.
    ASSERT_NE(f, demo_) << c.label;
    std::string why;
    const SaveStatus s = ReadSavedGame(f.data(), f.size(), &why);
    if (c.field) {
      EXPECT_EQ(s, c.refusal) << c.label << ": " << why;
      // The reason must name the field, which shows that the file was refused for the patched
      // value and not for some other one.
      EXPECT_NE(why.find(c.field), std::string::npos) << c.label << ": " << why;
      EXPECT_TRUE(Snapshot::take() == before) << c.label;
      continue;
    }
    EXPECT_EQ(s, SaveStatus::Ok) << c.label << ": " << why;
    if (s != SaveStatus::Ok) continue;
    // The treasury was 4242 before the load, so this shows that the blocks were read as well as
    // the patched field.
    EXPECT_EQ(realm[1].treasury, InitialGameImage().realm[1].treasury) << c.label;
    if (c.check) c.check();
  }
}
}  // namespace
