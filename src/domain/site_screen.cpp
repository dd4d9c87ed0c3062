#include "domain/site_screen.h"

#include "gamestate/gamestate_helpers.h"
#include "platform/services/adventures.h"
#include "platform/services/items.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "domain/admin_panel.h"
#include "domain/advisors.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "domain/new_game.h"
#include "gamestate/domain_turn.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "gamestate/world.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/safe_format.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

int32_t SiteScreenMode = SITE_PARTY;
int32_t iSiteHolding = 0;
int16_t PartyCandidates[PARTY_CANDIDATES + 1] = {-1};
int8_t PartyChosen[PARTY_CANDIDATES] = {};
int32_t nPartyChosen = 0;
int32_t iSiteCountdown = 0;
int32_t fBattleSelectWait = 0, iBattleSelectWait2 = 0;

namespace {

constexpr int COLOUR_BOX = 16;
constexpr int NARROW = 192, WIDE = 352;
constexpr int SITE_ROW_H = 14, LIST_TOP = 40;

// The regent who acts for the home realm when the screen opened.
int32_t g_party_regent = 0;
bool g_widened = false;
int16_t g_party_head = 0;
char g_site_text[REPORT_TEXT_SIZE] = {};
int g_site_text_holding = -1;

int ruler() { return home_valid() ? static_cast<int>(realm[HomeRealm].regent()) : 0; }
int led_unit_of(int regent) { return ValidRegent(regent) ? regents[regent].led_unit : 0; }

// The unit that the acting regent leads, and the ruler's unit when another
// regent acts.
int acting_unit() { return led_unit_of(g_party_regent); }
int ruler_unit() {
  const int r = ruler();
  return r != g_party_regent ? led_unit_of(r) : 0;
}

void left_column(int on) {
  for (int id = REGION_ADMIN; id <= REGION_PANEL3; ++id) enable_regions(id, on);
}

// The left column's states when the site list opened, given back when the
// player returns to the map (-1: not known, switched on).
int8_t g_left_states[REGION_PANEL3 - REGION_ADMIN + 1] = {-1, -1, -1, -1, -1, -1, -1};

void keep_left_column() {
  for (int id = REGION_ADMIN; id <= REGION_PANEL3; ++id)
    g_left_states[id - REGION_ADMIN] = static_cast<int8_t>(regions_enabled(id));
}

void restore_left_column() {
  for (int id = REGION_ADMIN; id <= REGION_PANEL3; ++id) {
    int8_t& kept = g_left_states[id - REGION_ADMIN];
    enable_regions(id, kept != 0 ? 1 : 0);
    kept = -1;
  }
}

// The buttons wear the parchment face of the realm choice's buttons (a
// light box without it), so that their dark words read.
constexpr int COLOUR_BUTTON_FACE = 3;

void button(int x, int y, int id, intptr_t kind, intptr_t holding) {
  if (!DrawButtonFace(x, y, 84, 28)) fill_rect(x, y, 84, 28, COLOUR_BUTTON_FACE);
  SetFont(2);
  PrintTextCentred(x + 42, y + 14, text(id), COLOUR_BUTTON);
  add_region(x, y, 84, 28, 0, AdventureScreenButton, kind, holding, 0, -1);
}

void draw_check_box(int x, int y, bool set) {
  fill_rect(x, y, 12, 12, COLOUR_BOX);
  if (set) fill_rect(x + 3, y + 3, 6, 6, COLOUR_TEXT);
}

void remove_regions() {
  for (RegionHandler h : {AdventureScreenButton, TogglePartyMember, ShowPartyMemberCard, ChooseAdventureSite})
    del_regions(h, -1);
}

const char* holding_name(int h) { return ValidHolding(h) ? GameNameText(places[h].name) : nullptr; }

const char* place_name(int h) {
  const char* n = ValidHolding(h) ? PlaceNameText(static_cast<int>(places[h].key())) : nullptr;
  return n ? n : holding_name(h);
}

void paint_party() {
  SetFont(8);
  PrintTextF(10, 5, COLOUR_TITLE, "^F08%s", text(2021));
  const int ruling = ruler_unit();
  int y = LIST_TOP;
  for (int row = 0; row < PARTY_CANDIDATES && PartyCandidates[row] > 0; ++row, y += SITE_ROW_H) {
    const int u = PartyCandidates[row];
    const char* name = UnitDisplayName(u);
    SetFont(2);
    if (u == ruling)
      PrintTextF(10, y, COLOUR_TEXT, "^T2%s", name ? name : "");
    else
      PrintTextF(10, y, COLOUR_TEXT, "%s", name ? name : "");
    add_region(10, y, 130, SITE_ROW_H, 0, ShowPartyMemberCard, u, 0, 0, -1);
    draw_check_box(150, y, PartyChosen[row] != 0);
    add_region(145, y - 1, 30, 12, 0, TogglePartyMember, row, 0, 0, -1);
  }
  button(10, 440, 2024, 1, 0);
  if (!network_game()) button(98, 440, 2025, 2, 0);
}

void paint_list() {
  SetFont(8);
  PrintTextF(10, 5, COLOUR_TITLE, "^F08%s", text(2026));
  int y = LIST_TOP, listed = 0;
  for (int h = 1; h < HOLDING_COUNT; ++h) {
    // A named holding marked available whose site is on offer.
    if (places[h].name == 0 || !places[h].available()) continue;
    const int s = SiteOfHolding(h);
    if (s < 0 || AdventureSiteTable[s].state != 1) continue;
    SetFont(2);
    PrintTextF(10, y, COLOUR_TEXT, "%s", place_name(h) ? place_name(h) : "");
    add_region(10, y, 170, SITE_ROW_H, 0, ChooseAdventureSite, h, 0, 0, -1);
    y += SITE_ROW_H;
    ++listed;
  }
  if (listed == 0) {
    SetFont(2);
    PrintText(10, y, "^W130No new adventure sites are available at this time.", COLOUR_TEXT);
  }
  if (!network_game()) button(10, 440, 2025, 2, 0);
  button(98, 440, 29, 5, 0);
}

void paint_site() {
  const int h = iSiteHolding;
  SetFont(8);
  PrintTextF(10, 5, COLOUR_TITLE, "^F08%s", place_name(h) ? place_name(h) : "");
  if (g_site_text_holding != h) {
    g_site_text_holding = h;
    g_site_text[0] = '\0';
    if (const char* stem = holding_name(h)) {
      char name[96];
      std::snprintf(name, sizeof name, "%sTEXT\\%s.txt", szDataPrefix, stem);
      ReadTextIntoBuffer(name, g_site_text, sizeof g_site_text);
    }
  }
  SetFont(2);
  // The description is data: drawn as it stands.
  const std::string body = std::string("^F02^W330") + g_site_text;
  const int height = PrintTextArgs(10, 40, COLOUR_TEXT, body.c_str());
  if (SiteLiesWithFriends(h)) {
    const std::string warn = std::string("^F02^W330") + text(2029);
    PrintTextArgs(10, 40 + height + 8, COLOUR_TEXT, warn.c_str());
  }
  if (SiteScreenMode == SITE_DESCRIPTION) button(10, 440, 2024, 3, h);
}

// Whether anyone is chosen to go: the acting regent's unit, unless it is
// gone from the map.
bool party_chosen() {
  for (int row = 0; row < PARTY_CANDIDATES && PartyCandidates[row] > 0; ++row)
    if (PartyChosen[row] && LiveUnit(PartyCandidates[row])) return true;
  return false;
}

// Takes a unit out of its stack by direct writes: a member's predecessor
// takes its next unit; a head's next unit heads the rest and takes the
// province. The rest keeps its order and its head.
void cut_from_stack(int u) {
  UnitRecord& r = units[u];
  const int next = r.NextUnit;
  if (!r.not_head()) {
    if (next > 0 && next < MAX_UNITS) {
      units[next].set_not_head(0);
      units[next].set_province(r.province());
    }
  } else {
    const int head = StackHead(u);
    int before = head;
    for (int steps = 0; before > 0 && before < MAX_UNITS && units[before].NextUnit != u && steps < MAX_UNITS; ++steps)
      before = units[before].NextUnit;
    if (before > 0 && before < MAX_UNITS && units[before].NextUnit == u)
      units[before].NextUnit = static_cast<int16_t>(next);
  }
  r.NextUnit = -1;
  r.set_not_head(0);
}

// The party, the first four chosen in list order, cut out of its stacks and
// chained behind its head by direct writes, leaves the map.
void form_party() {
  int chosen[PARTY_MOST], n = 0;
  for (int row = 0; row < PARTY_CANDIDATES && PartyCandidates[row] > 0 && n < PARTY_MOST; ++row)
    if (PartyChosen[row] && LiveUnit(PartyCandidates[row])) chosen[n++] = PartyCandidates[row];
  if (n == 0) return;
  const int head = chosen[0];
  const int head_province = static_cast<int>(units[StackHead(head)].province());
  int last = 0;
  for (int i = 0; i < n; ++i) {
    const int u = chosen[i];
    const int from = static_cast<int>(units[StackHead(u)].province());
    cut_from_stack(u);
    UnitRecord& r = units[u];
    if (i == 0) {
      r.set_DestProvince(static_cast<uint32_t>(from ? from : head_province));
    } else {
      units[last].NextUnit = static_cast<int16_t>(u);
      r.set_DestProvince(units[head].DestProvince());
      r.set_not_head(1);
    }
    r.NextUnit = -1;
    last = u;
  }
  for (int i = 0; i < n; ++i) units[chosen[i]].set_province(0);
  g_party_head = static_cast<int16_t>(head);
}

void back_to_map() {
  restore_left_column();
  iDomainPhase = DOMAIN_PHASE_MAP;
  SetDomainPanelMode(DOMAIN_PHASE_MAP, 0);
  if (ActingCharacterState == 1) {
    ActingRegent = ruler();
    ActingCharacterState = 0;
  }
  remove_regions();
  fDomainRedraw = fPanelRepaint = 1;
}

void set_off(int holding) {
  AdventureService& adv = adventures();
  // The site record whose stem is the holding's name gives the realm and
  // the tier (realm 23, tier 0 without one).
  int site_realm = 23, tier = 0;
  const char* stem = holding_name(holding);
  for (int k = 0; stem && k < SITE_COUNT; ++k) {
    const char* ks = GameNameText(AdventureSiteTable[k].stem);
    if (ks && std::strncmp(ks, stem, 8) == 0) {
      site_realm = AdventureSiteTable[k].realm;
      tier = AdventureSiteTable[k].tier;
      break;
    }
  }
  if (!adv.AdventuresAvailable()) {
    // Nobody sets off: the party stays where it stood, the action is not
    // spent, and the player is told why.
    const char* where = place_name(holding);
    std::string notice = dv::SafeFormat(text(2030), {dv::FormatArg(where ? where : "")});
    if (notice.empty()) notice = "Adventures are not part of this version of the game.";
    back_to_map();
    domain_screen().ShowNotice(notice.c_str());
    return;
  }
  // Nobody to send: nothing is spent.
  if (!party_chosen()) {
    back_to_map();
    return;
  }
  // What the go spends, given back when the adventure cannot begin.
  const int32_t turn = ActionTurn, state = ActingCharacterState, acting = ActingRegent;
  ++ActionTurn;
  if (ActingCharacterState == 1) {
    ActingCharacterState = 2;
    ActingRegent = ruler();
  }
  form_party();
  const int head = g_party_head;
  if (!adv.LaunchPartyAdventure(head, site_realm, tier, static_cast<int>(units[head].Realm()), holding)) {
    // The site's scene cannot be opened: the party is back where it stood
    // and the action is not spent.
    ActionTurn = turn;
    ActingCharacterState = state;
    ActingRegent = acting;
    const char* where = place_name(holding);
    const std::string notice = std::string("The adventure at ") + (where ? where : "the site") +
                               " cannot begin: the site's scene cannot be found.";
    back_to_map();
    domain_screen().ShowNotice(notice.c_str());
    return;
  }
  restore_left_column();
  remove_regions();
  InitDomainTurn();
}

}  // namespace

bool SiteLiesWithFriends(int holding) {
  const int s = SiteOfHolding(holding);
  if (s < 0 || !home_valid()) return false;
  const int r = AdventureSiteTable[s].realm;
  return r != 15 && r >= 1 && r < MATRIX_COLUMNS && RelationLevel(r, HomeRealm) > 2;
}

int SiteOfHolding(int holding) {
  if (!ValidHolding(holding) || places[holding].name == 0) return -1;
  const int key = static_cast<int>(places[holding].key());
  for (int s = 0; s < SITE_COUNT; ++s)
    if (AdventureSiteTable[s].place == key) return s;
  return -1;
}

void ListPartyCandidates() {
  int n = 0;
  auto add = [&](int u) {
    if (n >= PARTY_CANDIDATES || !LiveUnit(u)) return;
    for (int i = 0; i < n; ++i)
      if (PartyCandidates[i] == u) return;
    PartyCandidates[n] = static_cast<int16_t>(u);
    PartyChosen[n] = 0;
    ++n;
  };
  add(acting_unit());
  add(ruler_unit());
  for (int u = 1; u < MAX_UNITS && n < PARTY_CANDIDATES; ++u) {
    const UnitRecord& r = units[u];
    if (static_cast<int>(r.Realm()) != HomeRealm || r.province() == 0) continue;
    if (r.figure >= 1000 && r.figure <= 2999) add(u);
  }
  PartyCandidates[n] = -1;
  for (int i = n; i < PARTY_CANDIDATES; ++i) PartyChosen[i] = 0;
  nPartyChosen = 0;
  if (n > 0 && PartyCandidates[0] == acting_unit()) {
    PartyChosen[0] = 1;
    nPartyChosen = 1;
  }
}

void AdventureSiteListClosed(bool launched) {
  (void)launched;
  remove_regions();
  back_to_map();
}

void EnterAdventureSiteList() {
  SiteScreenMode = SITE_PARTY;
  g_party_regent = ActingRegent;
  g_widened = false;
  g_site_text_holding = -1;
  iDomainPhase = DOMAIN_PHASE_SITE_LIST;
  keep_left_column();
  left_column(0);
  ListPartyCandidates();
  adventures().OpenAdventureSiteSelect();
  fDomainRedraw = fPanelRepaint = 1;
}

bool PaintAdventureScreen() {
  const bool wide = SiteScreenMode == SITE_DESCRIPTION || SiteScreenMode == SITE_COUNTDOWN;
  const int width = wide ? WIDE : NARROW;
  if (iPanelWidth != width) {
    iPanelWidthTarget = width;
    return false;
  }
  remove_regions();
  const DomainPictures& pics = domain_pictures();
  if (pics.panel_bk) BlitOpaque(0, 0, pics.panel_bk, WIDE - iPanelWidth, 0, iPanelWidth, 480);
  switch (SiteScreenMode) {
    case SITE_PARTY: paint_party(); break;
    case SITE_LIST: paint_list(); break;
    default: paint_site(); break;
  }
  present_rect(0, 0, 0, iPanelWidth, 480, 0);
  return true;
}

void AdventureScreenStep() {
  if (SiteScreenMode != SITE_COUNTDOWN) return;
  // The sounds stop once the description has widened for the countdown.
  if (!g_widened) {
    g_widened = true;
    sound().stop_all();
  }
  if (--iSiteCountdown > 0) {
    fPanelRepaint = 1;
    return;
  }
  AdventureScreenButton(3, iSiteHolding);
}

namespace {
// The adventure's decision in a network game: a player whose own request
// opened the adventure chooses the site; every other player goes where the
// decision that answered it names (value 2), 0 when none has come.
constexpr int32_t ADVENTURE_REQUEST = 1;
int decided_holding() {
  if (net_session().GetDecisionKind() != ADVENTURE_REQUEST || net_session().GetDecisionValue(1) == 0) return 0;
  const int h = net_session().GetDecisionValue(2);
  return ValidHolding(h) ? h : 0;
}
}  // namespace

intptr_t AdventureScreenButton(intptr_t kind, intptr_t holding) {
  switch (kind) {
    case 1:
      if (network_game() && !net_session().OwnRequestPending()) {
        // Decided by the player who asked: the site is taken at once. Without
        // a decision there is nothing to take, and the list opens as alone.
        if (const int h = decided_holding()) {
          net_session().ClearRequest();
          return ChooseAdventureSite(h, SITE_AUTO_START);
        }
      }
      SiteScreenMode = SITE_LIST;
      break;
    case 2:
      if (network_game()) break;
      ReleaseRealmChoicePictures();
      back_to_map();
      return 0;
    case 3:
      ReleaseRealmChoicePictures();
      set_off(static_cast<int>(holding));
      return 0;
    case 4: SiteScreenMode = SITE_DESCRIPTION; break;
    case 5: SiteScreenMode = SITE_PARTY; break;
    default: break;
  }
  fDomainRedraw = fPanelRepaint = 1;
  return 0;
}

intptr_t TogglePartyMember(intptr_t row, intptr_t) {
  if (row < 0 || row >= PARTY_CANDIDATES || PartyCandidates[row] <= 0) return 0;
  const int u = PartyCandidates[row];
  // The acting regent always goes; the ruler stays home while another acts.
  if (u == acting_unit() || u == ruler_unit()) return 0;
  if (PartyChosen[row]) {
    PartyChosen[row] = 0;
    --nPartyChosen;
  } else if (nPartyChosen < PARTY_MOST) {
    PartyChosen[row] = 1;
    ++nPartyChosen;
  }
  fPanelRepaint = 1;
  return 0;
}

// A candidate's name opens the inventory of the character leading the unit
// in preparation mode: spells memorised for the adventure, gifts to the
// other candidates.
intptr_t ShowPartyMemberCard(intptr_t unit, intptr_t) {
  if (iMouseButton == 2 || !LiveUnit(static_cast<int>(unit))) return 0;
  const int figure = units[unit].figure;
  if (figure < 1000 || figure > 2999) return 0;
  const int character = adventures().LoadStats(figure, -1);
  if (character < 0) return 0;
  items().SetInventoryPrepMode(1);
  domain_screen().SetStatCardRealm(static_cast<int>(units[unit].Realm()));
  items().ShowInventory(character);
  return 0;
}

intptr_t ChooseAdventureSite(intptr_t holding, intptr_t how) {
  if (!ValidHolding(static_cast<int>(holding))) return 0;
  iSiteHolding = static_cast<int32_t>(holding);
  if (how == SITE_AUTO_START || iMouseButton != 2) {
    // The player who asked the others tells them the site.
    if (network_game() && net_session().OwnRequestPending())
      net_session().SendDecision(ADVENTURE_REQUEST, 1, static_cast<int32_t>(holding), 0, 0, 0);
    SiteScreenMode = SITE_COUNTDOWN;
    iSiteCountdown = 2;
    g_widened = false;
  } else {
    SiteScreenMode = SITE_DESCRIPTION;
  }
  fDomainRedraw = fPanelRepaint = 1;
  return 0;
}

// ---- the party's scouts (menu 42) ----

namespace {

bool is_scout(int u) {
  for (int g = 1; g < REGENT_ROWS; ++g) {
    if (regents[g].led_unit != u) continue;
    const int a = static_cast<int>(regents[g].class1()), b = static_cast<int>(regents[g].class2());
    return a == 3 || a == 4 || b == 3 || b == 4;
  }
  return false;
}

intptr_t scout_card(intptr_t unit, intptr_t) {
  if (LiveUnit(static_cast<int>(unit)))
    domain_screen().ShowStatCard(units[unit].figure, static_cast<int>(units[unit].Realm()));
  return 0;
}

}  // namespace

void ShowPartyScouts(int head) {
  MenuDesc* d = menu_desc(MENU_PARTY_SCOUTS);
  if (!d || !d->items || d->count < 3 || !LiveUnit(head)) return;
  g_party_head = static_cast<int16_t>(head);
  SetItemHandler(MENU_PARTY_SCOUTS, 0, PaintPartyClassList, head, 0);
  SetItemHandler(MENU_PARTY_SCOUTS, 1, CloseBattleSelect, MENU_PARTY_SCOUTS, 'D');
  SetItemHandler(MENU_PARTY_SCOUTS, 2, CloseBattleSelect, MENU_PARTY_SCOUTS, VK_ESCAPE);
  fBattleSelectWait = 1;
  iBattleSelectWait2 = 1;
  OpenMenu(MENU_PARTY_SCOUTS);
}

intptr_t PaintPartyClassList(intptr_t, intptr_t) {
  int x = 0, y = 0;
  if (GetItemPos(MENU_PARTY_SCOUTS, 0, &x, &y) != 0) return -1;
  del_regions(scout_card, -1);
  SetFont(8);
  PrintTextF(x + 15, y + 15, COLOUR_TITLE, "^F08%s", text(2022));
  SetFont(2);
  const std::string intro = std::string("^F02^W280") + text(2023);
  int row_y = y + 40 + PrintTextArgs(x + 15, y + 40, COLOUR_TEXT, intro.c_str()) + 6;
  ForEachStackUnit(g_party_head, [&](int u) {
    if (!is_scout(u)) return;
    const char* name = UnitDisplayName(u);
    PrintTextF(x + 15, row_y, COLOUR_TEXT, "%s", name ? name : "");
    add_region(x + 15, row_y, 200, SITE_ROW_H, 0, scout_card, u, 0, 0, -1);
    row_y += SITE_ROW_H;
  });
  return 0;
}

intptr_t CloseBattleSelect(intptr_t id_word, intptr_t) {
  const int menu = static_cast<int>(id_word >> 16), id = static_cast<int>(id_word & 0xFFFF);
  if (menu == MENU_PARTY_SCOUTS && id > 0) {
    for (int on = 1; on >= 0; --on) {
      SetItemPressed(MENU_PARTY_SCOUTS, id, on);
      RefreshMenus();
      present_frame();
      wait_ticks(4);
    }
  }
  del_regions(scout_card, -1);
  if (IsMenuOpen(MENU_PARTY_SCOUTS)) CloseMenu(MENU_PARTY_SCOUTS);
  fBattleSelectWait = 0;
  iBattleSelectWait2 = 0;
  return 0;
}

namespace dv {
void reset_site_screen_state() {
  SiteScreenMode = SITE_PARTY;
  iSiteHolding = 0;
  PartyCandidates[0] = -1;
  std::memset(PartyChosen, 0, sizeof PartyChosen);
  nPartyChosen = 0;
  iSiteCountdown = 0;
  fBattleSelectWait = iBattleSelectWait2 = 0;
  g_party_regent = 0;
  g_widened = false;
  g_party_head = 0;
  g_site_text[0] = '\0';
  g_site_text_holding = -1;
}
}  // namespace dv
