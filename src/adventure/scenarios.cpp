// The adventure scenarios (menu 45): eight fixed sites played in any order
// by up to four of a party of eight, whose experience, hit points and
// inventories carry from one adventure to the next ("advinv.dat", a saved
// game), with the progress kept in "advscn.dat"; the random party, the
// restart and the finale.
#include "adventure/scenarios.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adventure/adventure_flow.h"
#include "adventure/adventure_helpers.h"
#include "adventure/characters.h"
#include "engine3d/shade.h"
#include "gamestate/admin.h"
#include "domain/advisors.h"
#include "gamestate/charstore.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "domain/new_game.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

namespace adventure {

// The position in the table is the scenario's number: it fixes the menu row and the state byte in
// the progress file, so a new order would change what a saved file means. A row holds the site's
// index, the text number of its title and the state: 0 new, 1 played, 2 won.
ScenarioRecord AdventureScenarioTable[SCENARIOS] = {{0, 584, 0},  {1, 585, 0}, {4, 586, 0},  {2, 587, 0},
                                                    {13, 588, 0}, {6, 589, 0}, {18, 590, 0}, {25, 591, 0}};
// Each member owns the handle of its loaded character; it is given back through release_handle
// before another is taken.
ScenarioPartyMember ScenarioParty[SCENARIOS];
int16_t ScenariosAllWon = 0;
uint8_t CurrentScenario = 0;
// While this is 1, the party in memory counts as newer than its file, and the next opening of the
// screen saves it. At 0 the opening loads the file instead.
int32_t PartyFilePending = 0;
// Read and cleared by OpenAdventureScenarios, which credits the win to CurrentScenario.
int16_t ScenarioWon = 0;

namespace {

constexpr int ITEM_SCENARIOS_TITLE = 1, ITEM_SCENARIOS_HEADING = 2, ITEM_PARTY_HEADING = 11, ITEM_PARTY_COLUMNS = 12;
// Bases of eight ids each: 501 to 508 for the sites, 509 to 516 for the members.
// ScenarioRowClicked subtracts the base to get the index back.
constexpr int ROW_FIRST_SCENARIO = 501, ROW_FIRST_MEMBER = 509;
constexpr int ITEM_RESTART_SCENARIOS = 528, ITEM_START_SCENARIO = 529;
constexpr int COLOUR_CURRENT = 31, COLOUR_PLAYED = 221, COLOUR_WON = 16, COLOUR_NEW = 151;
constexpr int COLOUR_CHOSEN = 31;
constexpr int RESTART_TRIES = 8;

// The rows are indexes into regents, kept as bytes. A new row above 117 would also need the limit
// in ReadAdventureScenarios raised, or it would be dropped when the progress is read.
struct Pool {
  const uint8_t* rows;
  int count;
};
const uint8_t kWarriors[] = {1,  3,  19, 60, 40, 2,  103, 101, 104, 95, 15, 53, 102,
                             97, 98, 9,  65, 23, 99, 96,  100, 94,  25, 26, 56};
const uint8_t kPriests[] = {81, 89, 88, 20, 36, 14, 39, 106, 109, 110, 83, 61, 105, 77, 71, 84, 92, 107, 108, 82, 91};
const uint8_t kRogues[] = {10, 72, 75, 54, 86, 74, 73, 78, 85, 27, 79, 69, 21, 13, 16};
const uint8_t kWizards[] = {62, 90, 28, 55, 70, 35, 22, 59, 112, 117, 24, 115, 116, 66, 4, 87, 111, 80, 113, 114, 76};
// The order counts: member k draws from pool k / 2, so members 0 and 1 come from the first pool
// and 6 and 7 from the last. sizeof gives the number of rows only because each row is one byte.
const Pool kPools[4] = {{kWarriors, static_cast<int>(sizeof kWarriors)},
                        {kPriests, static_cast<int>(sizeof kPriests)},
                        {kRogues, static_cast<int>(sizeof kRogues)},
                        {kWizards, static_cast<int>(sizeof kWizards)}};

// A row outside the table gives 0, which load_member answers with no handle and
// OpenAdventureScenarios takes for a member not yet drawn.
int character_of(int row) { return row >= 0 && row < REGENT_ROWS ? regents[row].character_id : 0; }

void release_handle(ScenarioPartyMember& m) {
  if (m.handle >= 0) adventures().ReleaseCharacter(m.handle);
  m.handle = -1;
}

// The old handle is given back first, since the new one overwrites it. An id outside 1000 to 2999
// leaves -1, and the painter then passes over the member.
void load_member(ScenarioPartyMember& m) {
  release_handle(m);
  const int id = character_of(m.row);
  m.handle = static_cast<int16_t>(id >= 1000 && id <= 2999 ? adventures().LoadStats(id, -1) : -1);
}

int chosen_count() {
  int n = 0;
  for (const ScenarioPartyMember& m : ScenarioParty) n += m.chosen != 0;
  return n;
}

const uint8_t* member_record(const ScenarioPartyMember& m) {
  return m.handle >= 0 ? adventures().CharacterRecordBytes(m.handle) : nullptr;
}

// An item beyond the menu's count is dropped rather than written past the table.
void put_item(int index, const MenuItem& item) {
  MenuDesc* d = menu_desc(MENU_SCENARIOS);
  if (d && d->items && index < d->count) d->items[index] = item;
}

// k runs on from item to item, so the order of the calls fixes the places: headings 1 and 2, sites
// 3 to 10, party headings 11 and 12, members 13 to 20, buttons 21 and 22. Item 0 is left for the
// painter that OpenAdventureScenarios sets.
void lay_out_menu() {
  // Labels 20 pixels high, as the site list's headings.
  auto heading = [](int id, int text, int colour, int x, int y) {
    return CornerCaption(id, text, colour, x, y, 180, 20);
  };
  auto row = [](int id, int y) {
    return MenuItem{.id = id,
                    .kind = ITEM_TEXT,
                    .flags = MF_NO_TEXT,
                    .text = -1,
                    .x = 16,
                    .y = y,
                    .width = 174,
                    .height = 15,
                    .handler = ScenarioRowClicked,
                    .tooltip = -1};
  };
  auto button = [](int id, int text, const char* up, const char* down, int y, int key, RegionHandler h) {
    return PictureButton(id, text, up, down, 32, y, 140, 28, key, h, 0, {221, 31});
  };
  int k = 1;
  put_item(k++, heading(ITEM_SCENARIOS_TITLE, 572, 31, 15, 2));
  put_item(k++, heading(ITEM_SCENARIOS_HEADING, 2026, 221, 16, 55));
  for (int i = 0; i < 8; ++i) put_item(k++, row(ROW_FIRST_SCENARIO + i, 95 + 15 * i));
  put_item(k++, heading(ITEM_PARTY_HEADING, 2021, 221, 16, 230));
  put_item(k++, heading(ITEM_PARTY_COLUMNS, 583, 221, 16, 257));
  for (int i = 0; i < 8; ++i) put_item(k++, row(ROW_FIRST_MEMBER + i, 270 + 15 * i));
  put_item(k++, button(ITEM_RESTART_SCENARIOS, 575, "UI\\ADBTN1A.PCX", "UI\\ADBTN1B.PCX", 412, 0, AskRestartScenarios));
  put_item(k++,
           button(ITEM_START_SCENARIO, 576, "UI\\ADBTN2A.PCX", "UI\\ADBTN2B.PCX", 444, 0, LaunchAdventureScenario));
  // The rest of the menu, from item 23 on, gets ids of its own and no text, so nothing from an
  // earlier layout stays behind.
  for (MenuDesc* d = menu_desc(MENU_SCENARIOS); d && k < d->count; ++k)
    d->items[k] = MenuItem{.id = 3000 + k, .text = -1, .tooltip = -1};
}

// The progress file is written after every change; a failed write keeps the
// previous file (the progress in memory goes on) and is logged, as the battle
// scenarios' is.
void write_progress() {
  if (!WriteAdventureScenarios() && fVerbose)
    LogLineF("The adventure scenarios' progress cannot be written to \"%s\"", SCENARIO_FILE);
}

// The party file carries the party's characters (experience, hit points,
// inventories) from one adventure to the next. A save that fails keeps the
// game as it is and is tried again at the next opening; a read that fails
// changes nothing. Either way the player is told, as for any saved game that
// cannot be written or read: what the party carried is lost when the game ends.
// Answers the notice to show, empty when all went well.
std::string save_or_load_party() {
  if (PartyFilePending) {
    if (SaveGameToFile(PARTY_FILE)) return {};
    if (fVerbose) LogLineF("The party cannot be saved to \"%s\"", PARTY_FILE);
    return std::string("The party could not be saved to \"") + PARTY_FILE +
           "\". It plays on, but what it has gained since the last adventure is lost if the game ends now.";
  }
  // A missing file is the normal case before the first adventure and calls for no notice.
  if (!dv::game_file_exists(PARTY_FILE)) return {};
  std::string why;
  const SaveStatus st = LoadGameFromFile(PARTY_FILE, &why);
  if (st == SaveStatus::Ok) return {};
  if (fVerbose) LogLineF("The party cannot be read from \"%s\": %s (%s)", PARTY_FILE, SaveStatusName(st), why.c_str());
  return std::string("The party's file \"") + PARTY_FILE + "\" could not be read: " + SaveStatusName(st) +
         ". The party goes on without what it carried from earlier adventures.";
}

void add_check_regions() {
  // The old regions go first, or each opening would lay another eight over them. k is passed along
  // as the member's index for ToggleScenarioMember.
  del_regions(ToggleScenarioMember, -1);
  for (int k = 0; k < 8; ++k) add_region(160, 275 + 15 * k, 30, 14, 0, ToggleScenarioMember, k, 0, 0, -1);
}

// The class text of the site choice ("F3", "Pr5/M4", "Monster").
std::string class_text(const uint8_t* r) {
  auto one = [r](int entry) {
    std::string name = text_or(adventures().ClassNameTextId(r[95 + 6 * entry]), "?");
    // A class name beginning with P keeps two letters, the others one.
    name = name.substr(0, name.size() >= 2 && name[0] == 'P' ? 2 : 1);
    return name + std::to_string(CharacterEffectiveLevel(r, entry));
  };
  // The class bytes lie 6 apart, at 95 and 101, and a value above 127 means no class in that
  // place. None in the first makes a monster; none in the second leaves a single class without the
  // slash.
  if (r[95] > 127) return "Monster";
  if (r[101] > 127) return one(0);
  return one(0) + "/" + one(1);
}

void show_finale() {
  sound().stop_all();
  sound().play_music(124);
  if (const dv::Bitmap pic = dv::load_picture("finale\\finale.pcx", true, false))
    BlitOpaque(0, 0, pic, 0, 0, pic.width() < 640 ? pic.width() : 640, pic.height() < 480 ? pic.height() : 480);
  if (const dv::Bitmap face = dv::load_picture("finale\\portrait.pcx", true, false))
    BlitOpaque(280, 152, face, 0, 0, face.width() < 72 ? face.width() : 72, face.height() < 176 ? face.height() : 176);
  SetFont(7);
  PrintText(175, 30, text_or(601, ""), 1);
  SetFont(6);
  PrintText(175, 70, text_or(602, ""), 1);
  present_frame();
  fade_in(0);
  // Keys pressed before the picture came up are dropped, or they would end the wait at once.
  clear_keys();
  iLastChar = 0;
  // Any key or button ends the wait.
  auto key_pressed = [] {
    if (iLastChar != 0) return true;
    for (int vk = 1; vk < 256; ++vk)
      if (KeyTable[vk] & 0x3F) return true;
    return false;
  };
  // Without a key or button the wait ends after 819 ticks, and earlier when the program is
  // quitting.
  for (int t = 0; t < 819 && !fQuitting; ++t) {
    sound().wait_ticks(1);
    poll_mouse_buttons();
    if (iMouseButton != 0 || key_pressed()) break;
  }
  // The palette of the screens is put back while the picture is black. The keys are cleared again
  // so that the press which ended the wait does not act on the screen behind.
  fade_out(100);
  clear_back_buffer();
  present_frame();
  restore_screens_palette();
  present_frame();
  fDomainRedraw = 1;
  clear_keys();
  fade_in(100);
}

}  // namespace

// False only when the file cannot be opened. A short file is accepted: fields are read while bytes
// remain, and a member's fields that are missing keep what memory held. The order of the fields
// must match WriteAdventureScenarios.
bool ReadAdventureScenarios() {
  FILE* f = dv::game_fopen(SCENARIO_FILE, "rb");
  if (!f) return false;
  uint8_t b[SCENARIO_FILE_SIZE];
  const size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  CurrentScenario = 0;
  size_t at = 0;
  auto more = [&](size_t k) { return at + k <= n; };
  if (!more(8)) {
    for (size_t i = 0; i < 8 && i < n; ++i) AdventureScenarioTable[i].state = 0;
    return true;
  }
  // The test moves the index on, so b[at - 1] is the byte just tested. A state above 2 reads as 0.
  for (int i = 0; i < 8; ++i) AdventureScenarioTable[i].state = b[at++] <= 2 ? b[at - 1] : 0;
  if (!more(2)) return true;
  // Low byte first: the bytes 1 and 0 give 1.
  ScenariosAllWon = static_cast<int16_t>(b[at] | b[at + 1] << 8);
  at += 2;
  // The dead flags are read before the chosen ones, so that the next loop can refuse a tick to a
  // dead member.
  for (int i = 0; i < 8; ++i) {
    if (!more(1)) return true;
    const bool dead = b[at++] != 0;
    ScenarioParty[i].dead = dead ? 1 : 0;
    if (dead) ScenarioParty[i].chosen = 0;
  }
  for (int i = 0; i < 8; ++i) {
    if (!more(1)) return true;
    ScenarioParty[i].chosen = b[at++] != 0 && !ScenarioParty[i].dead ? 1 : 0;
  }
  for (int i = 0; i < 8; ++i) {
    if (!more(1)) return true;
    const uint8_t row = b[at++];
    // A row beyond the pools' last (117) draws a new party.
    ScenarioParty[i].row = row <= 117 ? row : 0;
    load_member(ScenarioParty[i]);
  }
  if (!more(1)) return true;
  // A scenario beyond the eighth reads as the first.
  CurrentScenario = b[at] < SCENARIOS ? b[at] : 0;
  return true;
}

// Fills 35 bytes: 8 states, 2 for the all-won word, 8 dead flags, 8 chosen flags, 8 rows and the
// current scenario. SCENARIO_FILE_SIZE must not be smaller than that. The all-won word and the
// flags go out as 0 or 1 whatever else they hold.
bool WriteAdventureScenarios() {
  uint8_t b[SCENARIO_FILE_SIZE] = {};
  int at = 0;
  for (const ScenarioRecord& s : AdventureScenarioTable) b[at++] = s.state;
  b[at++] = static_cast<uint8_t>(ScenariosAllWon == 1 ? 1 : 0);
  b[at++] = 0;
  for (const ScenarioPartyMember& m : ScenarioParty) b[at++] = m.dead == 1 ? 1 : 0;
  for (const ScenarioPartyMember& m : ScenarioParty) b[at++] = m.chosen == 1 ? 1 : 0;
  for (const ScenarioPartyMember& m : ScenarioParty) b[at++] = m.row;
  b[at++] = CurrentScenario;
  return dv::write_game_file_atomic(SCENARIO_FILE, b, sizeof b);
}

void RandomScenarioParty() {
  for (int k = 0; k < SCENARIOS; ++k) {
    const Pool& p = kPools[k / 2];
    // Scales 15 random bits to the pool's size without reaching the count itself: with 25 rows,
    // 16384 gives index 12 and the highest value, 32767, gives 24.
    int row = p.rows[(static_cast<int64_t>(game_rand() & 0x7FFF) * p.count) >> 15];
    // The second of a pair is drawn again while it is the same character as the first, compared by
    // character and not by row. After 64 tries the draw stands, so the loop ends even if the pool
    // offers nobody else.
    for (int tries = 0; k % 2 == 1 && character_of(row) == character_of(ScenarioParty[k - 1].row) && tries < 64;
         ++tries)
      row = p.rows[(static_cast<int64_t>(game_rand() & 0x7FFF) * p.count) >> 15];
    ScenarioPartyMember& m = ScenarioParty[k];
    m.row = static_cast<uint8_t>(row);
    m.dead = 0;
    m.chosen = 0;
    load_member(m);
  }
}

// A unit is free when its realm is 0. The search starts at block, and setting the realm takes the
// place, so calls in a row give different units. The answer is -1 when none is free before
// MAX_UNITS.
int CreateScenarioUnit(int block, int province, int type, int character_id, int party_realm) {
  for (int u = block; u < MAX_UNITS; ++u) {
    if (units[u].Realm() != 0) continue;
    UnitRecord& r = units[u];
    r = UnitRecord{};
    r.set_province(static_cast<uint32_t>(province));
    r.set_Realm(static_cast<uint32_t>(party_realm));
    r.set_Icon(static_cast<uint32_t>(type));
    r.figure = static_cast<int16_t>(character_id);
    r.NextUnit = -1;
    r.picture = -1;
    // The character's regent row must point back to the unit and carry the party's realm. Row 0 is
    // passed over.
    for (int g = 1; g < REGENT_ROWS; ++g)
      if (regents[g].character_id == character_id) {
        regents[g].led_unit = static_cast<int16_t>(u);
        regents[g].set_stored_realm(static_cast<uint32_t>(party_realm));
      }
    return u;
  }
  return -1;
}

bool ScenarioScreenOpen() { return IsPanelOpen(MENU_SCENARIOS) != 0; }

void OpenAdventureScenarios() {
  // The realm map asks every frame. A screen opened while another menu was
  // closing is drawn again once that menu has gone.
  static int s_redraws = 0;
  if (ScreenStaysOpen(MENU_SCENARIOS, &s_redraws)) return;
  // A full-screen panel over a layer of regions of its own: the menus'
  // function keys (the chat options, the full screen) are no keys of this
  // screen.
  CloseMenu(MENU_GAME_ICON);
  // LaunchAdventureScenario takes this layer off again when the screen closes for a scene.
  push_region_layer();
  // Back from a scene, the screen goes black; the screens' palette is loaded
  // while it is, and the screen fades in once it is drawn.
  fade_out(100);
  clear_back_buffer();
  present_frame();
  restore_screens_palette();
  fade_in(0);
  fade_out(0);
  lay_out_menu();
  SetItemHandler(MENU_SCENARIOS, 0, PaintAdventureScenarios, 0, 0);
  OpenPanel(MENU_SCENARIOS);
  // The game icon stays over the screen and on the realm map after it.
  OpenMenu(MENU_GAME_ICON);
  MarkAllSitesAvailable();
  // Without the progress file (the first entry) the table stays as it is.
  (void)ReadAdventureScenarios();
  bool undrawn = false;
  // One row without a character is enough for a wholly new party, since RandomScenarioParty fills
  // all eight places.
  for (const ScenarioPartyMember& m : ScenarioParty) undrawn = undrawn || character_of(m.row) <= 0;
  if (undrawn) {
    RandomScenarioParty();
    for (ScenarioPartyMember& m : ScenarioParty) m.chosen = 0;
  }
  ScenarioRecord& current = AdventureScenarioTable[CurrentScenario % SCENARIOS];
  if (ScenarioWon) {
    // The win is used up here, so that a later opening does not credit it a second time.
    ScenarioWon = 0;
    current.state = 2;
    bool all = true;
    for (const ScenarioRecord& s : AdventureScenarioTable) all = all && s.state == 2;
    // The all-won word is still 0 the first time all eight are won, so the finale plays once. The
    // word is then set and written with the progress, which holds the finale back in later
    // sessions until a restart clears it.
    if (all && ScenariosAllWon == 0) show_finale();
    if (all) ScenariosAllWon = 1;
    write_progress();
  } else {
    current.state = 1;
  }
  // This comes before the loop that follows, which judges the members by the hit points in their
  // records. The notice is only kept for now.
  const std::string notice = save_or_load_party();
  for (ScenarioPartyMember& m : ScenarioParty) {
    if (m.handle < 0) load_member(m);
    const uint8_t* r = member_record(m);
    if (!r) continue;
    // The hit points overrule the flag from the progress file: above 0 a member marked dead can be
    // chosen again, at 0 or below it is dead and loses its tick. A member without a record keeps
    // its flags.
    if (CharacterEffectiveHitPoints(r) > 0) {
      m.dead = 0;
    } else {
      m.dead = 1;
      m.chosen = 0;
    }
  }
  // Frees the units of the last adventure: realm 0 is what CreateScenarioUnit looks for. The links
  // are cut as well, so no old chain is carried into the next party.
  for (int u = SCENARIO_UNIT_BLOCK; u < MAX_UNITS; ++u) {
    units[u].set_Realm(0);
    units[u].set_not_head(0);
    units[u].NextUnit = -1;
  }
  add_check_regions();
  fDomainRedraw = 1;
  RefreshPanels();
  present_frame();
  fade_in(100);
  // Shown last, when the screen has been drawn and faded in.
  if (!notice.empty()) domain_screen().ShowNotice(notice.c_str());
}

intptr_t PaintAdventureScenarios(intptr_t, intptr_t) {
  // The remainder keeps the index inside the table whatever CurrentScenario holds.
  const ScenarioRecord& cur = AdventureScenarioTable[CurrentScenario % SCENARIOS];
  SetFont(4);
  PrintTextCentred(420, 30, text_or(static_cast<int>(cur.title), ""), 1);
  SetFont(2);
  for (int i = 0; i < SCENARIOS; ++i) {
    const ScenarioRecord& s = AdventureScenarioTable[i];
    const int y = 98 + 15 * i;
    // The current row's colour goes before the state's, so a won site shows as won only while
    // another row is current.
    const int colour = i == CurrentScenario ? COLOUR_CURRENT
                       : s.state == 1       ? COLOUR_PLAYED
                       : s.state == 2       ? COLOUR_WON
                                            : COLOUR_NEW;
    const char* name = PlaceNameText(AdventureSiteTable[s.site].place);
    PrintText(20, y, name ? name : "", colour);
    const int tier = AdventureSiteTable[s.site].tier;
    // Tiers 1 to 4 take the texts 578 to 581; any other tier prints nothing.
    PrintTextF(20, y, colour, "^l%d%s", 170, tier >= 1 && tier <= 4 ? text_or(577 + tier, "") : "");
  }
  // Loaded once for all eight rows. A picture that cannot be loaded is passed over when drawn, and
  // the names still appear.
  dv::Bitmap box[2] = {dv::load_picture("UI\\DCHECK1.PCX", true, false),
                       dv::load_picture("UI\\DCHECK2.PCX", true, false)};
  for (int k = 0; k < SCENARIOS; ++k) {
    const ScenarioPartyMember& m = ScenarioParty[k];
    if (character_of(m.row) == -1) continue;
    const uint8_t* r = member_record(m);
    if (!r) continue;
    const int y = 273 + 15 * k;
    // Dead goes before chosen. A dead member gets no box either, as ToggleScenarioMember would
    // refuse the tick.
    const int colour = m.dead ? COLOUR_DEAD : m.chosen ? COLOUR_CHOSEN : COLOUR_IDLE;
    PrintTextArgs(20, y, colour, "^F02%s ^F01(%s)",
                  {dv::FormatArg(RegentName(m.row).c_str()), dv::FormatArg(class_text(r).c_str())});
    const dv::Bitmap& b = box[m.chosen ? 1 : 0];
    if (!m.dead && b)
      BlitSprite(180, y + 2, b, 0, 0, b.width() < 20 ? b.width() : 20, b.height() < 20 ? b.height() : 20);
  }
  const int site = cur.site;
  const char* stem = GameNameText(AdventureSiteTable[site].stem);
  // The stem names both the description and the picture, so without it neither can be found; the
  // two lists are already drawn by then.
  if (!stem) return 0;
  static char description[3000];
  char name[96];
  std::snprintf(name, sizeof name, "%sTEXT\\%s.txt", szDataPrefix, stem);
  description[0] = 0;
  if (ReadTextIntoBuffer(name, description, sizeof description) > 0) {
    const size_t n = std::strlen(description);
    std::string text = description;
    // A description of 850 characters or more is set with ^F02, a shorter one with ^F03. Where the
    // text opens with codes of its own, those nine characters are overwritten: 900 characters
    // beginning ^F03^W380 begin ^F02^W415 instead. Otherwise the codes are put in front.
    if (n >= 9 && text[0] == '^' && text[1] == 'F' && text[4] == '^' && text[5] == 'W') {
      text[2] = '0';
      text[3] = n >= 850 ? '2' : '3';
      text.replace(6, 3, "415");
    } else {
      text = std::string(n >= 850 ? "^F02" : "^F03") + "^W415" + text;
    }
    PrintText(204, 281, text.c_str(), COLOUR_TEXT);
  }
  char pic[64];
  std::snprintf(pic, sizeof pic, "UI\\ADVSCN\\%s.pcx", stem);
  if (const dv::Bitmap b = dv::load_picture(pic, true, false))
    BlitOpaque(204, 52, b, 0, 0, b.width() < 420 ? b.width() : 420, b.height() < 220 ? b.height() : 220);
  return 0;
}

intptr_t ScenarioRowClicked(intptr_t word, intptr_t) {
  // The low 16 bits carry the item's id: 504 picks scenario 3, and 511 picks member 2.
  const int id = static_cast<int>(word & 0xFFFF);
  if (id >= ROW_FIRST_SCENARIO && id < ROW_FIRST_SCENARIO + 8) {
    // The choice stays in memory until the next write_progress, which a launch makes.
    CurrentScenario = static_cast<uint8_t>(id - ROW_FIRST_SCENARIO);
  } else if (id >= ROW_FIRST_MEMBER && id < ROW_FIRST_MEMBER + 8) {
    const ScenarioPartyMember& m = ScenarioParty[id - ROW_FIRST_MEMBER];
    const int character = character_of(m.row);
    // Button 2 shows the stat card, for which the character's id must be in range. Another button
    // opens the inventory, which needs a loaded handle; without one the click only redraws.
    if (iMouseButton == 2) {
      // The member as the party's preparation left it.
      if (character >= 1000 && character <= 2999) domain_screen().ShowStatCardOfHandle(character, m.handle, 27);
    } else if (m.handle >= 0) {
      // The member's inventory, prepared for the next adventure: spells
      // memorised with + and -, gifts to the other members.
      items().SetInventoryPrepMode(1);
      domain_screen().SetStatCardRealm(27);
      items().ShowInventory(m.handle);
    }
  }
  RefreshPanels();
  return 0;
}

intptr_t ToggleScenarioMember(intptr_t k, intptr_t) {
  if (k < 0 || k >= SCENARIOS) return 0;
  ScenarioPartyMember& m = ScenarioParty[k];
  // Taking a tick away is tested first, because it must stay possible when four are chosen
  // already. The limit and the dead flag only stop new ticks.
  if (m.chosen) {
    m.chosen = 0;
  } else if (chosen_count() >= 4 || m.dead) {
    sound().play(SOUND_REFUSED, 0, -2);
  } else {
    m.chosen = 1;
  }
  RefreshPanels();
  return 0;
}

intptr_t LaunchAdventureScenario(intptr_t word, intptr_t) {
  FlashAdventureButton(MENU_SCENARIOS, static_cast<int>(word & 0xFFFF));
  if (iMouseButton == 2) {
    front_end().ShowHelpPanel(592, 592, -1);
    return 0;
  }
  const ScenarioRecord& cur = AdventureScenarioTable[CurrentScenario % SCENARIOS];
  // The scene and the choice of members are checked before any unit or file is touched, so a
  // refusal leaves everything as it was.
  if (!SiteSceneExists(cur.site)) {
    const char* stem = GameNameText(AdventureSiteTable[cur.site].stem);
    const std::string notice = std::string("The adventure cannot start: the scene file \"scenes\\") +
                               (stem ? stem : "") + ".scn\" is missing.";
    domain_screen().ShowNotice(notice.c_str());
    return 0;
  }
  if (chosen_count() == 0) {
    domain_screen().ShowTitledNotice(
        "No Party Members Selected",
        "You haven't selected any party members for this adventure.  Click the box to the right of their name to "
        "include them. If everyone is greyed out, press the restart button.");
    return 0;
  }
  int first = -1, last = -1;
  // Builds one chain of units: the first chosen member heads it, and each later one is hung on the
  // last and marked as not the head. If three members get units 200, 201 and 202, then 200 points
  // to 201, 201 to 202, and 202 keeps -1.
  for (const ScenarioPartyMember& m : ScenarioParty) {
    if (!m.chosen) continue;
    const int u = CreateScenarioUnit(SCENARIO_UNIT_BLOCK, 7, 0, character_of(m.row), 27);
    if (u < 0) break;
    units[u].NextUnit = -1;
    if (first < 0) {
      first = u;
      // The province is noted as the destination now, because the walk after this loop sets the
      // province itself to 0. Each unit ends with province 0 and destination 7.
      units[u].set_DestProvince(units[u].province());
    } else {
      units[last].NextUnit = static_cast<int16_t>(u);
      units[u].set_DestProvince(units[first].DestProvince());
      units[u].set_not_head(1);
    }
    last = u;
  }
  if (first < 0) return 0;
  for (int u = first; u > 0 && u < MAX_UNITS; u = units[u].NextUnit) units[u].set_province(0);
  // Written before the scene is asked for, so the chosen scenario and members are kept even if the
  // scene cannot start.
  write_progress();
  PartyFilePending = 1;
  // A scenario pays no tier's experience at its end: the tier a realm
  // game's adventure left behind is cleared, not taken over.
  if (!RequestSiteScene(first, cur.site, 16, 0, 27)) {
    // Nothing was queued: the party's units are given back and the screen
    // stays, rather than the map taken down to wait for a scene that never
    // comes.
    for (int u = first, guard = 0; u > 0 && u < MAX_UNITS && guard < MAX_UNITS; ++guard) {
      // The link is read before the record is wiped, as the wipe takes NextUnit with it. guard
      // ends the walk after MAX_UNITS steps should the chain ever run in a circle.
      const int next = units[u].NextUnit;
      units[u] = UnitRecord{};
      u = next;
    }
    // No adventure took place, so the next opening has nothing to save and reads the party file as
    // before.
    PartyFilePending = 0;
    LogLineF("The adventure scenario at site %d cannot start: its scene cannot be asked for", cur.site);
    domain_screen().ShowNotice("The adventure cannot start: its scene cannot be opened.");
    return 0;
  }
  fScenarioLaunched = 1;
  // Takes down what OpenAdventureScenarios put up: the check regions, the panel, then the region
  // layer under them.
  del_regions(ToggleScenarioMember, -1);
  ClosePanel(MENU_SCENARIOS);
  pop_region_layer();
  domain_screen().InitDomainTurn(0);
  RefreshPanels();
  return 0;
}

namespace {
intptr_t paint_restart(intptr_t, intptr_t) {
  PrintItemCaption(MENU_CONFIRM, QUESTION_TEXT, text_or(582, "Start the scenarios again with a new party?"), {1, 5},
                   {1, 3}, {2, 3});
  return 0;
}
}  // namespace

intptr_t AskRestartScenarios(intptr_t word, intptr_t) {
  FlashAdventureButton(MENU_SCENARIOS, static_cast<int>(word & 0xFFFF));
  if (iMouseButton == 2) {
    front_end().ShowHelpPanel(596, 597, -1);
    return 0;
  }
  // Nothing is reset yet: RestartScenarios receives the answer and goes on only when it is
  // ANSWER_YES.
  OpenYesCancelQuestion(MENU_CONFIRM, paint_restart, RestartScenarios, 221);
  return 0;
}

intptr_t RestartScenarios(intptr_t word, intptr_t data) {
  FlashAdventureButton(MENU_CONFIRM, static_cast<int>(word & 0xFFFF));
  CloseMenu(MENU_CONFIRM);
  SetItemHandler(MENU_CONFIRM, 0, nullptr, 0, 0);
  if (data != ANSWER_YES) {
    RefreshPanels();
    return 0;
  }
  // The new party starts from the initial conditions; without them the
  // scenarios stay as they were.
  std::string why;
  const SaveStatus st = LoadGameFromFile(INITIAL_CONDITIONS_NAME, &why);
  if (st != SaveStatus::Ok) {
    if (fVerbose)
      LogLineF("The initial conditions cannot be read for a new party: %s (%s)", SaveStatusName(st), why.c_str());
    const std::string notice = std::string("The scenarios cannot start again: the initial conditions \"") +
                               INITIAL_CONDITIONS_NAME + "\" could not be read (" + SaveStatusName(st) + ").";
    domain_screen().ShowNotice(notice.c_str());
    RefreshPanels();
    return 0;
  }
  for (ScenarioRecord& s : AdventureScenarioTable) s.state = 0;
  ScenariosAllWon = 0;
  for (ScenarioPartyMember& m : ScenarioParty) m.dead = m.chosen = 0;
  // The old party's file has to go, or an opening with no save pending would load it over the new
  // party.
  if (dv::game_file_exists(PARTY_FILE)) std::remove(dv::game_path(PARTY_FILE).c_str());
  iGameType = GAME_TYPE_ADVENTURE_SCENARIOS;
  fTutorialGame = 0;
  uint8_t old_rows[SCENARIOS];
  // The rows are enough to bring the old party back, since load_member finds the character from
  // the row.
  for (int k = 0; k < SCENARIOS; ++k) old_rows[k] = ScenarioParty[k].row;
  bool placed = false;
  // placed stays true only when all eight members have got a unit. One failure ends the pass, and
  // the next pass draws eight members afresh, up to RESTART_TRIES passes.
  for (int attempt = 0; attempt < RESTART_TRIES && !placed; ++attempt) {
    RandomScenarioParty();
    placed = true;
    for (ScenarioPartyMember& m : ScenarioParty) {
      const int icon = m.row < REGENT_ROWS ? regents[m.row].icon : 0;
      const int u = CreateUnit(7, icon, character_of(m.row), 27, 1);
      if (u < 0) {
        placed = false;
        break;
      }
      // The regent row learns its realm and the unit it leads, the same two facts that
      // CreateScenarioUnit sets directly for an adventure.
      PublishMapField(MAP_REGENT, GF_REALM, m.row, 27, 1);
      PublishMapField(MAP_REGENT, GF_LED_UNIT, m.row, u, 1);
    }
  }
  if (!placed) {
    // The old party stays.
    for (int k = 0; k < SCENARIOS; ++k) {
      // RandomScenarioParty gave back the old members' handles, so each is loaded again from its
      // row.
      ScenarioParty[k].row = old_rows[k];
      load_member(ScenarioParty[k]);
    }
    domain_screen().ShowNotice("A new party could not be gathered: the realm has no room for its units.");
  }
  // Written in both cases: when the old party stayed, the file still records the scenarios as new
  // and all members as neither dead nor chosen.
  write_progress();
  RefreshPanels();
  return 0;
}

// The members' ticks are left alone. Only the pending save is dropped, so the next opening reads
// the party file instead of writing it.
void ClearScenarioSelection() { PartyFilePending = 0; }

}  // namespace adventure
