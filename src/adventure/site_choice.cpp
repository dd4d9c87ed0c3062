// The adventure-site choice (menu 58): the offered sites, a site's
// description and picture, the candidates of the party with their boxes, and
// the start that sends the chosen party to the site's scene.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/avatars.h"
#include "adventure/adventure_flow.h"
#include "adventure/adventure_helpers.h"
#include "adventure/party.h"
#include "adventure/character_rules.h"
#include "adventure/characters.h"
#include "engine3d/scene.h"
#include "engine3d/shade.h"
#include "gamestate/admin.h"
#include "domain/advisors.h"
#include "gamestate/charstore.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "domain/site_screen.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

AdventureLaunchRecord AdventureLaunch;

namespace adventure {

SiteChoiceState SiteChoice;

namespace {

constexpr int ROW_FIRST_SITE = 501, ROW_FIRST_CANDIDATE = 509;
constexpr int ITEM_RETURN = 528, ITEM_START = 529;
constexpr int VISIBLE_ROWS = 8;
constexpr int COLOUR_SELECTED = 31, COLOUR_ROW = 221;
constexpr int DESCRIPTION_SIZE = 3000;

bool net() { return net_session().IsMultiPlayerGame(); }
bool home_valid() { return HomeRealm >= 1 && HomeRealm < REALM_COUNT; }
int home_regent() { return home_valid() ? static_cast<int>(realm[HomeRealm].regent()) : 0; }
int led_unit(int regent) { return regent >= 0 && regent < REGENT_ROWS ? regents[regent].led_unit : 0; }

const char* site_stem(int site) {
  if (site < 0 || site >= SITE_COUNT) return nullptr;
  return GameNameText(AdventureSiteTable[site].stem);
}

const char* site_name(int site) {
  if (site < 0 || site >= SITE_COUNT) return "";
  const char* n = PlaceNameText(AdventureSiteTable[site].place);
  if (n) return n;
  const char* s = site_stem(site);
  return s ? s : "";
}

void put_site_item(int index, const MenuItem& item) {
  MenuDesc* d = menu_desc(MENU_SITE_CHOICE);
  if (!d || !d->items || index >= d->count) return;
  d->items[index] = item;
}

MenuItem row_item(int id, int x, int y, int w, int h, RegionHandler handler, intptr_t data) {
  return MenuItem{.id = id,
                  .kind = ITEM_TEXT,
                  .flags = MF_NO_TEXT,
                  .text = -1,
                  .x = x,
                  .y = y,
                  .width = w,
                  .height = h,
                  .handler = handler,
                  .data = data,
                  .tooltip = -1};
}

// A heading's label is 20 pixels high: a panel prints it 4 pixels in from
// its corner, and the descenders of the headings' font stay inside.
MenuItem heading(int id, int text, int colour, int x, int y) { return CornerCaption(id, text, colour, x, y, 180, 20); }

MenuItem picture_button(int id, int text, const char* up, const char* down, int x, int y, int w, int h, int key,
                        RegionHandler handler, intptr_t data) {
  return PictureButton(id, text, up, down, x, y, w, h, key, handler, data, {COLOUR_ROW, COLOUR_SELECTED});
}

// The screen's items, laid out each time it opens (the table holds blank
// items for it).
void lay_out_site_menu() {
  int k = 1;
  put_site_item(k++, heading(1, 572, COLOUR_SELECTED, 15, 2));
  put_site_item(k++, heading(2, 2026, COLOUR_ROW, 16, 55));
  for (int i = 0; i < VISIBLE_ROWS; ++i)
    put_site_item(k++, row_item(ROW_FIRST_SITE + i, 16, 95 + 15 * i, 174, 15, AdventureSiteRowClicked, 0));
  put_site_item(k++, heading(11, 2021, COLOUR_ROW, 16, 230));
  put_site_item(k++, heading(12, 583, COLOUR_ROW, 16, 257));
  for (int i = 0; i < VISIBLE_ROWS; ++i)
    put_site_item(k++, row_item(ROW_FIRST_CANDIDATE + i, 16, 270 + 15 * i, 174, 15, AdventureSiteRowClicked, 0));
  put_site_item(k++, picture_button(ITEM_RETURN, 27, "UI\\ADBTN1A.PCX", "UI\\ADBTN1B.PCX", 32, 412, 140, 28, 'C',
                                    LeaveAdventureSiteSelect, 0));
  put_site_item(k++, picture_button(ITEM_START, 576, "UI\\ADBTN2A.PCX", "UI\\ADBTN2B.PCX", 32, 444, 140, 28, 0,
                                    LaunchAdventure, 0));
  // The arrows: both spellings of the site list's pictures are the game's.
  put_site_item(k++, picture_button(2001, -1, "UI\\ADVTNU1A.PCX", "UI\\ADBTNU1B.PCX", 192, 76, 24, 60, 0,
                                    AdventureSiteScroll, 1));
  put_site_item(k++, picture_button(2002, -1, "UI\\ADVTND1A.PCX", "UI\\ADBTND1B.PCX", 192, 136, 24, 60, 0,
                                    AdventureSiteScroll, 2));
  put_site_item(k++, picture_button(2003, -1, "UI\\ADBTNU1A.PCX", "UI\\ADBTNU2B.PCX", 192, 256, 24, 60, 0,
                                    AdventureSiteScroll, 3));
  put_site_item(k++, picture_button(2004, -1, "UI\\ADBTND1A.PCX", "UI\\ADBTND2B.PCX", 192, 316, 24, 60, 0,
                                    AdventureSiteScroll, 4));
  for (MenuDesc* d = menu_desc(MENU_SITE_CHOICE); d && k < d->count; ++k)
    d->items[k] = MenuItem{.id = 3000 + k, .text = -1, .tooltip = -1};
}

int item_of(intptr_t word) { return static_cast<int>(word & 0xFFFF); }

int ticked_count() {
  int n = 0;
  for (int i = 0; i < CANDIDATE_ROWS; ++i) n += SiteChoice.ticked[i] != 0;
  return n;
}

void refuse() { sound().play(SOUND_REFUSED, 0, -2); }

// The check boxes of the eight visible candidate rows.
void add_candidate_checks() {
  del_regions(ToggleCandidate, -1);
  for (int k = 0; k < VISIBLE_ROWS; ++k) add_region(160, 275 + 15 * k, 30, 14, 0, ToggleCandidate, k, 0, 0, -1);
}

// A character of a regent row, loaded for a look. A copy read from the
// character's files is released by the holder; the loaded game's own record
// stays as it is (releasing it would end its timed item effects).
struct Look {
  int handle = -1;
  explicit Look(int regent) {
    if (regent < 0 || regent >= REGENT_ROWS) return;
    const int id = regents[regent].character_id;
    if (id < 1000 || id > 2999) return;
    handle = adventures().LoadStats(id, -1);
  }
  ~Look() {
    if (handle >= 0 && !(handle > CHARACTER_TABLE_HANDLE && handle <= CharacterTableHandle(LAST_REGENT)))
      adventures().ReleaseCharacter(handle);
  }
  const uint8_t* record() const { return handle >= 0 ? adventures().CharacterRecordBytes(handle) : nullptr; }
};

// "F3" for a fighter of level 3, "Pr5" for a priest, "Monster" without a
// class; two classes joined with a slash.
std::string candidate_class_text(const uint8_t* r) {
  auto one = [r](int entry) {
    const int cls = r[95 + 6 * entry];
    std::string name = text_or(ClassNameText(cls), "?");
    name = name.substr(0, name.size() >= 2 && name[0] == 'P' ? 2 : 1);
    return name + std::to_string(CharacterEffectiveLevel(r, entry));
  };
  const int first = r[95], second = r[101];
  if (first > 127) return "Monster";
  if (second > 127) return one(0);
  return one(0) + "/" + one(1);
}

// The tier's word.
const char* tier_text(int tier) { return tier >= 1 && tier <= 4 ? text_or(577 + tier, "") : ""; }

bool read_description(int site, char* out, size_t size) {
  const char* stem = site_stem(site);
  if (!stem) return false;
  char name[96];
  std::snprintf(name, sizeof name, "%sTEXT\\%s.txt", szDataPrefix, stem);
  out[0] = '\0';
  return ReadTextIntoBuffer(name, out, size) > 0;
}

// The leading font and width codes of a description ("^F03^W395...") are
// set for the screen's box: a long text gets the small font. A text that
// does not begin with both codes keeps its characters and is given codes
// of its own in front.
std::string fit_description(char* text) {
  const size_t n = std::strlen(text);
  const bool coded = n >= 9 && text[0] == '^' && text[1] == 'F' && text[4] == '^' && text[5] == 'W';
  if (!coded) return std::string(n >= 850 ? "^F02" : "^F03") + "^W395" + text;
  const bool long_text = n >= 850;
  text[2] = '0';
  text[3] = long_text ? '2' : '3';
  text[6] = '3';
  text[7] = '9';
  text[8] = '5';
  return text;
}

void select_start_button(bool live) {
  SetItemTextColour(MENU_SITE_CHOICE, ITEM_START, live ? COLOUR_ROW : COLOUR_DEAD);
  enable_regions(ITEM_START, live ? 1 : 0);
}

void close_screen() {
  del_regions(ToggleCandidate, -1);
  SiteChoice.hintFlag = 0;
  cntModalMenus = 0;
  ClosePanel(MENU_SITE_CHOICE);
  pop_region_layer();
  fDomainRedraw = 1;
  RefreshPanels();
}

}  // namespace

void ListPartyCandidates() {
  SiteChoiceState& s = SiteChoice;
  for (int16_t& c : s.candidates) c = -1;
  int n = 0;
  auto add_led_by = [&](int unit) {
    for (int g = 1; g <= LAST_REGENT && n < CANDIDATE_ROWS; ++g)
      if (regents[g].led_unit == unit) s.candidates[n++] = static_cast<int16_t>(g);
  };
  const int u = led_unit(s.partyRegent), h = led_unit(home_regent());
  // A regent who leads no unit brings nobody with him.
  if (u >= 1) add_led_by(u);
  for (int j = 1; j < MAX_UNITS && n < CANDIDATE_ROWS; ++j) {
    const UnitRecord& r = units[j];
    if (!home_valid() || static_cast<int>(r.Realm()) != HomeRealm) continue;
    if (r.figure < 1000 || r.figure > 2999 || j == u || j == h) continue;
    add_led_by(j);
  }
  s.candidateCount = n;
}

}  // namespace adventure

// The inventory screen's gift goes to one of these: the list as the screen
// built it, or anew from the home realm's regent.
std::vector<int> AdventureFlow::PartyCandidates(bool from_home) {
  adventure::SiteChoiceState& s = adventure::SiteChoice;
  if (from_home || s.candidateCount <= 0) {
    s.partyRegent = static_cast<int16_t>(adventure::home_regent());
    adventure::ListPartyCandidates();
  }
  std::vector<int> rows;
  for (int i = 0; i < s.candidateCount && i < adventure::CANDIDATE_ROWS; ++i)
    if (s.candidates[i] >= 0) rows.push_back(s.candidates[i]);
  return rows;
}

namespace adventure {

void OpenAdventureSiteSelect() {
  SiteChoiceState& s = SiteChoice;
  // A full-screen panel over a layer of regions of its own; the map under
  // it counts one modal menu, which holds its clicks and keys.
  CloseMenu(MENU_GAME_ICON);
  push_region_layer();
  restore_screens_palette();
  lay_out_site_menu();
  SetItemHandler(MENU_SITE_CHOICE, 0, PaintAdventureSiteSelect, 0, 0);
  s.siteScroll = s.highlightedSite = s.candidateScroll = s.highlightedCandidate = 0;
  s.partyRegent = static_cast<int16_t>(ActingRegent);
  for (int32_t& t : s.ticked) t = 0;
  for (int16_t& x : s.sites) x = -1;
  ListPartyCandidates();
  s.siteCount = 0;
  for (int k = 0; k < SITE_COUNT && s.siteCount < SITE_ROWS; ++k)
    if (AdventureSiteTable[k].state == 1) s.sites[s.siteCount++] = static_cast<int16_t>(k);
  s.selectedSite = 0;
  cntModalMenus = 1;
  OpenPanel(MENU_SITE_CHOICE);
  // The game icon stays over the screen and on the realm map after it.
  OpenMenu(MENU_GAME_ICON);
  add_candidate_checks();
  AdventureSiteRowClicked((static_cast<intptr_t>(MENU_SITE_CHOICE) << 16) | ROW_FIRST_SITE, 0);
  // The first candidate goes: he is ticked from the start.
  if (s.candidateCount > 0) s.ticked[0] = 1;
  s.hint = 3541;
  s.lastHint = 3546;
  s.hintFlag = 1;
  RefreshPanels();
}

namespace {

intptr_t next_hint(intptr_t, intptr_t) {
  SiteChoiceState& s = SiteChoice;
  if (++s.hint >= s.lastHint) s.hintFlag = 0;
  RefreshPanels();
  return 0;
}

// A tutorial game's hints over the screen: the hint's own mark-up draws its
// marble box and names the button under it (more or done).
void paint_hint() {
  const SiteChoiceState& s = SiteChoice;
  del_regions(next_hint, -1);
  if (!s.hintFlag || !fTutorialGame) return;
  const char* hint = GetString(s.hint);
  if (!hint || !hint[0] || hint[0] == '~') return;
  hide_cursor();
  iLastPictureCode = -1;
  TextBoxRect = {0, 0, 0, 0};
  SetFont(2);
  PrintTextArgs(0, 0, COLOUR_TEXT, hint);
  const int kind = iLastPictureCode;
  const TextRect box = TextBoxRect;
  if (kind == 5 || kind == 6) {
    const int bx = box.x + box.w / 2 - 26, by = box.y + box.h - 20;
    if (const dv::Bitmap button = dv::load_picture("UI\\MARBBTNA.PCX", false, false))
      BlitBitmap(bx, by, button, 0, 0, button.width() < 99 ? button.width() : 99,
                 button.height() < 99 ? button.height() : 99);
    PrintTextCentred(bx + 26, by + 9, text_or(kind == 5 ? 3960 : 3961, kind == 5 ? "More" : "Done"), 125);
    add_region(bx, by, 52, 16, kind == 5 ? 'M' : 'D', next_hint, 0, 0, 0, -1);
  }
  show_cursor();
}

}  // namespace

intptr_t PaintAdventureSiteSelect(intptr_t, intptr_t) {
  const SiteChoiceState& s = SiteChoice;
  // The frame covers the whole screen, its last column and row included: a
  // blit that reaches the screen's edge stops one short of it, so they are
  // copied here from the frame (black where a smaller picture does not reach).
  {
    const dv::Bitmap frame = dv::load_picture("UI\\ADVPREP.PCX", true, false);
    const int fw = frame ? frame.width() : 0, fh = frame ? frame.height() : 0;
    for (int y = 0; y < SCREEN_H; ++y)
      BackBuffer[y * SCREEN_W + SCREEN_W - 1] =
          y < fh && fw >= SCREEN_W ? frame.pixels()[static_cast<size_t>(y) * fw + SCREEN_W - 1] : 0;
    for (int x = 0; x < SCREEN_W; ++x)
      BackBuffer[(SCREEN_H - 1) * SCREEN_W + x] =
          x < fw && fh >= SCREEN_H ? frame.pixels()[static_cast<size_t>(SCREEN_H - 1) * fw + x] : 0;
  }
  SetFont(2);
  for (int k = 0; k < VISIBLE_ROWS; ++k) {
    const int i = s.siteScroll + k;
    if (i >= SITE_ROWS || s.sites[i] < 0) continue;
    const int site = s.sites[i];
    const int y = 98 + 15 * k;
    PrintText(20, y, site_name(site), i == s.selectedSite ? COLOUR_SELECTED : COLOUR_ROW);
    PrintTextF(20, y, COLOUR_ROW, "^l%d%s", 170, tier_text(AdventureSiteTable[site].tier));
  }
  dv::Bitmap box[2] = {dv::load_picture("UI\\DCHECK1.PCX", true, false),
                       dv::load_picture("UI\\DCHECK2.PCX", true, false)};
  for (int k = 0; k < VISIBLE_ROWS; ++k) {
    const int j = s.candidateScroll + k;
    if (j >= CANDIDATE_ROWS || s.candidates[j] < 0) continue;
    const int g = s.candidates[j];
    if (regents[g].character_id == -1) continue;
    const Look look(g);
    const uint8_t* r = look.record();
    if (!r) continue;
    const int y = 273 + 15 * k;
    const bool alive = CharacterEffectiveHitPoints(r) > 0;
    const int colour = !alive ? COLOUR_DEAD : s.ticked[j] ? COLOUR_SELECTED : COLOUR_IDLE;
    PrintTextArgs(20, y, colour, "^F02%s ^F01(%s)",
                  {dv::FormatArg(RegentName(g).c_str()), dv::FormatArg(candidate_class_text(r).c_str())});
    const dv::Bitmap& b = box[s.ticked[j] ? 1 : 0];
    if (alive && b) BlitSprite(180, y + 2, b, 0, 0, b.width() < 20 ? b.width() : 20, b.height() < 20 ? b.height() : 20);
  }
  SetFont(2);
  const int entry = s.selectedSite >= 0 && s.selectedSite < SITE_ROWS ? s.sites[s.selectedSite] : -1;
  if (entry < 0) {
    PrintText(224, 281, text_or(600, "No new adventure sites are available at this time."), COLOUR_TEXT);
    paint_hint();
    return 0;
  }
  static char description[DESCRIPTION_SIZE];
  if (read_description(entry, description, sizeof description)) {
    const std::string fitted = fit_description(description);
    PrintText(224, 281, fitted.c_str(), COLOUR_TEXT);
  }
  if (const char* stem = site_stem(entry)) {
    char name[64];
    std::snprintf(name, sizeof name, "UI\\ADVSCN\\%s.pcx", stem);
    if (const dv::Bitmap pic = dv::load_picture(name, true, false))
      BlitOpaque(224, 52, pic, 0, 0, pic.width() < 400 ? pic.width() : 400, pic.height() < 220 ? pic.height() : 220);
  }
  paint_hint();
  return 0;
}

intptr_t AdventureSiteRowClicked(intptr_t word, intptr_t) {
  SiteChoiceState& s = SiteChoice;
  const int id = item_of(word);
  if (id >= ROW_FIRST_SITE && id < ROW_FIRST_SITE + VISIBLE_ROWS) {
    const int i = s.siteScroll + (id - ROW_FIRST_SITE);
    if (i >= SITE_ROWS || s.sites[i] < 0) {
      select_start_button(false);
    } else {
      select_start_button(true);
      s.highlightedSite = s.selectedSite = i;
    }
  } else if (id >= ROW_FIRST_CANDIDATE && id < ROW_FIRST_CANDIDATE + VISIBLE_ROWS) {
    const int k = s.candidateScroll + (id - ROW_FIRST_CANDIDATE);
    if (k < CANDIDATE_ROWS && s.candidates[k] >= 0) {
      s.highlightedCandidate = k;
      const int g = s.candidates[k];
      const int character = regents[g].character_id;
      const int unit = regents[g].led_unit;
      const int card_realm = LiveUnit(unit) ? static_cast<int>(units[unit].Realm()) : RegentRealm(g);
      // A left click opens the candidate's inventory prepared for the
      // adventure (spells memorised with + and -, gifts to the other
      // candidates), a right click the statistics card.
      if (iMouseButton == 2) {
        if (g >= 1 && g < REGENT_ROWS && character >= 1000 && character <= 2999)
          domain_screen().ShowStatCard(character, card_realm);
      } else if (iMouseButton != 0 && character >= 1000 && character <= 2999) {
        const int handle = adventures().LoadStats(character, -1);
        if (handle >= 0) {
          items().SetInventoryPrepMode(1);
          domain_screen().SetStatCardRealm(card_realm);
          items().ShowInventory(handle);
        }
      }
    }
  }
  RefreshPanels();
  return 0;
}

intptr_t AdventureSiteScroll(intptr_t word, intptr_t data) {
  SiteChoiceState& s = SiteChoice;
  FlashAdventureButton(MENU_SITE_CHOICE, item_of(word), false);
  const bool sites = data == 1 || data == 2;
  int32_t& scroll = sites ? s.siteScroll : s.candidateScroll;
  int32_t& lit = sites ? s.highlightedSite : s.highlightedCandidate;
  const int count = sites ? s.siteCount : s.candidateCount;
  if (data == 1 || data == 3) {
    if (scroll > 0) --scroll;
    if (lit > scroll + VISIBLE_ROWS - 1) lit = scroll + VISIBLE_ROWS - 1;
  } else {
    if (scroll < count - VISIBLE_ROWS) ++scroll;
    if (lit < scroll) lit = scroll;
  }
  if (sites) {
    s.selectedSite = lit;
    select_start_button(lit < SITE_ROWS && s.sites[lit] >= 0);
  }
  RefreshPanels();
  return 0;
}

intptr_t ToggleCandidate(intptr_t row, intptr_t) {
  SiteChoiceState& s = SiteChoice;
  const int i = s.candidateScroll + static_cast<int>(row);
  if (i < 0 || i >= CANDIDATE_ROWS || s.candidates[i] < 0) return 0;
  if (i == 0) {
    refuse();
  } else if (s.ticked[i]) {
    s.ticked[i] = 0;
  } else if (ticked_count() >= PARTY_MEMBERS) {
    refuse();
  } else {
    s.ticked[i] = 1;
  }
  RefreshPanels();
  return 0;
}

bool SiteSceneExists(int site) {
  const char* stem = site_stem(site);
  if (!stem || !stem[0]) return false;
  char path[32];
  std::snprintf(path, sizeof path, "scenes\\%.8s.scn", stem);
  return LocateFile(path) == 0;
}

bool RequestSiteScene(int first_unit, int site, int site_realm, int tier, int party_realm) {
  const char* stem = site_stem(site);
  if (!stem) return false;
  AdventureLaunch.chosenSite = static_cast<int16_t>(site);
  AdventureLaunch.sSiteKey = static_cast<int16_t>(AdventureSiteTable[site].place);
  AdventureLaunch.bSiteRealm = static_cast<uint8_t>(site_realm);
  AdventureLaunch.bPartyRealm = static_cast<uint8_t>(party_realm);
  AdventureLaunch.lSiteTier = tier;
  AdventureLaunch.homeArmy = static_cast<int16_t>(first_unit);
  BattleArmies.home = static_cast<int16_t>(first_unit);
  BattleArmies.enemy = -1;
  BattleArmies.flags = 0;
  BattleArmies.test = 0;
  lAdventureTreasure = lTreasureItems = 0;
  SceneRequest.kind = SCENE_EXPLORE;
  SceneRequest.firstStack = static_cast<int16_t>(first_unit);
  SceneRequest.secondStack = -1;
  SceneRequest.sceneRealm = static_cast<uint8_t>(site_realm);
  SceneRequest.secondRealm = 0;
  SceneRequest.variant = -1;
  char name[9];
  std::snprintf(name, sizeof name, "%.8s", stem);
  ::QueueSceneLoad(name, -1, 0);
  SceneRequest.loadingPanel = 1;
  return true;
}

intptr_t LaunchAdventure(intptr_t word, intptr_t) {
  SiteChoiceState& s = SiteChoice;
  FlashAdventureButton(MENU_SITE_CHOICE, item_of(word));
  if (iMouseButton == 2) return 0;
  const int entry = s.selectedSite >= 0 && s.selectedSite < SITE_ROWS ? s.sites[s.selectedSite] : -1;
  if (entry < 0) return 0;
  // The party: up to four ticked candidates who lead a unit.
  int party[PARTY_MEMBERS], n = 0;
  for (int i = 0; i < CANDIDATE_ROWS && n < PARTY_MEMBERS; ++i) {
    if (!s.ticked[i] || s.candidates[i] < 0) continue;
    const int u = regents[s.candidates[i]].led_unit;
    if (!LiveUnit(u)) continue;
    bool twice = false;
    for (int k = 0; k < n; ++k) twice = twice || party[k] == u;
    if (!twice) party[n++] = u;
  }
  if (n == 0) {
    refuse();
    return 0;
  }
  // A site whose scene cannot be opened is refused before anyone moves.
  if (!SiteSceneExists(entry)) {
    const char* stem = site_stem(entry);
    const std::string notice = std::string("The adventure cannot start: the scene file \"scenes\\") +
                               (stem ? stem : "") + ".scn\" is missing.";
    domain_screen().ShowNotice(notice.c_str());
    return 0;
  }
  // The scene is asked for before anyone moves: a site whose scene cannot
  // be asked for leaves the party where it is and the list open, rather
  // than the map taken down to wait for a scene that never comes.
  const AdventureSite& site = AdventureSiteTable[entry];
  if (!RequestSiteScene(party[0], entry, site.realm, site.tier, static_cast<int>(units[party[0]].Realm()))) {
    LogLineF("The adventure at site %d cannot start: its scene cannot be asked for", entry);
    domain_screen().ShowNotice("The adventure cannot start: its scene cannot be opened.");
    return 0;
  }
  ++ActionTurn;
  if (ActingCharacterState == 1) {
    ActingCharacterState = 2;
    ActingRegent = home_regent();
  }
  const int send = net() ? 1 : 0;
  int first = -1, last = -1;
  for (int k = 0; k < n; ++k) {
    const int u = party[k];
    const int from = static_cast<int>(units[StackHead(u)].province());
    MakeStack(u, send);
    UnitRecord& r = units[u];
    r.NextUnit = -1;
    if (first < 0) {
      first = u;
    } else {
      PublishMapField(MAP_UNIT, UF_NEXT_UNIT, last, u, send);
      PublishMapField(MAP_UNIT, UF_NOT_HEAD, u, 1, send);
    }
    // Each unit keeps the province it left: the survivors go back there.
    r.set_province(static_cast<uint32_t>(from));
    last = u;
  }
  AdventureSiteListClosed(true);
  close_screen();
  domain_screen().InitDomainTurn(0);
  return 0;
}

intptr_t LeaveAdventureSiteSelect(intptr_t word, intptr_t) {
  FlashAdventureButton(MENU_SITE_CHOICE, item_of(word));
  if (iMouseButton == 2) return 0;
  close_screen();
  AdventureSiteListClosed(false);
  return 0;
}

void ReturnPartyUnits() {
  const SiteChoiceState& s = SiteChoice;
  for (int i = 0; i < CANDIDATE_ROWS; ++i) {
    if (!s.ticked[i] || s.candidates[i] < 0) continue;
    const int u = regents[s.candidates[i]].led_unit;
    if (!LiveUnit(u) || units[u].province() != 0) continue;
    units[u].set_province(units[u].DestProvince());
    units[u].set_DestProvince(0);
  }
  fDomainRedraw = 1;
}

}  // namespace adventure
