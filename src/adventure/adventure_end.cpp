// The end of an adventure: victory or defeat, the treasure cashed in and
// shared as experience, the home realm paid, the report panels, the site's
// reward in the realms' regard, and the party's units brought back in line
// with who survived. Also the confirmation of the exploring key E and the
// note panel.
#include <cstdio>
#include <string>

#include "actors/avatars.h"
#include "adventure/adventure_flow.h"
#include "adventure/adventure_helpers.h"
#include "adventure/characters.h"
#include "adventure/party.h"
#include "adventure/scenarios.h"
#include "engine3d/render.h"
#include "engine3d/scene.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "gamestate/admin.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "items/inventory.h"
#include "platform/display.h"
#include "platform/seams.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "platform/services/net_session.h"
#include "platform/services/realm.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "ui/menu.h"
#include "ui/text.h"

int32_t lAdventureTreasure = 0;
int32_t lTreasureItems = 0;

namespace adventure {

namespace {

constexpr int COLOUR_TITLE = 31, COLOUR_LINE = 1;
// The reports' Done button; the note panel's text box and Done button.
constexpr int REPORT_DONE = 1, NOTE_TEXT = 1, NOTE_DONE = 2;
int32_t fRegentLost = 0;
bool g_end_asked = false;
bool g_end_pending = false;

bool down(const AvatarRecord* a) { return !a || IsAvatarOutOfAction(a); }

uint8_t* record_of(int character) { return character >= 0 ? adventures().CharacterRecordBytes(character) : nullptr; }

int32_t read32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
void write32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

bool is_rogue(const uint8_t* r) {
  for (int e = 0; e < 2; ++e) {
    const int cls = r[95 + 6 * e];
    if (cls == 6 || cls == 7) return true;
  }
  return false;
}

// A member's name: its own, or the name of its thing kind.
std::string member_name(const uint8_t* r) {
  char name[33] = {0};
  for (int i = 0; i < 32 && r[114 + i]; ++i) name[i] = static_cast<char>(r[114 + i]);
  if (name[0]) return name;
  const int kind = r[3] | r[4] << 8;
  if (TTypes && kind >= 0 && kind < TTYPE_ROWS) return text_or(kind_row_text(TTypes[kind]), "");
  return "";
}


void full_resolution() {
  set_full_resolution();
  if (current_scene()) render_view(0);
}

void open_report(int menu, RegionHandler paint, RegionHandler close, int music) {
  SetItemHandler(menu, 0, paint, 0, 0);
  SetItemHandler(menu, REPORT_DONE, close, REPORT_DONE, 'D');
  SetItemText(menu, REPORT_DONE, 114, 221);
  sound().stop_all();
  sound().resume_music();
  sound().play_music(music);
  sound().suspend_music();
  MusicTrack = 5;
  OpenMenu(menu);
}

void paint_report(intptr_t word, bool victory) {
  const int menu = static_cast<int>(word >> 16);
  int x = 0, y = 0;
  if (GetItemPos(menu, 0, &x, &y) != 0) return;
  SetFont(4);
  const int title = victory ? 307 : 308;
  PrintText(x + 60, y + 20, text_or(title, victory ? "Victory" : "Defeat"), COLOUR_TITLE);
  SetFont(3);
  PrintTextArgs(x + 27, y + 100, COLOUR_LINE, text_or(2278, "The adventure ends in %s."),
                {dv::FormatArg(text_or(victory ? 2279 : 2280, victory ? "victory" : "defeat"))});
  int line = y + 150;
  if (!victory && fRegentLost) {
    PrintText(x + 27, line, text_or(2290, "Your regent has fallen."), COLOUR_LINE);
    return;
  }
  // The closing lines and the treasure follow whenever anyone came back,
  // a member without a character of its own too.
  bool anyone = false;
  for (int16_t h : g_party.members) {
    if (h == -1) continue;
    const AvatarRecord* a = PartyMemberRecord(h);
    const uint8_t* r = a ? record_of(a->character) : nullptr;
    if (!r) {
      anyone = anyone || !down(a);
      continue;
    }
    const std::string name = member_name(r);
    if (down(a)) {
      PrintTextArgs(x + 27, line, COLOUR_LINE, text_or(2282, "%s has fallen."), {dv::FormatArg(name.c_str())});
      PrintText(x + 27, line + 15, text_or(2283, ""), COLOUR_LINE);
      line += 30;
    } else {
      anyone = true;
      PrintTextArgs(x + 27, line, COLOUR_LINE, text_or(2281, "%s returns."), {dv::FormatArg(name.c_str())});
      line += 15;
    }
  }
  if (!anyone) return;
  PrintText(x + 27, line, text_or(2284, ""), COLOUR_LINE);
  PrintText(x + 27, line + 15, text_or(2285, ""), COLOUR_LINE);
  if (lAdventureTreasure > 0) {
    PrintTextArgs(x + 27, line + 30, COLOUR_LINE, text_or(2291, "Treasure items: %ld"),
                  {dv::FormatArg(static_cast<long>(lTreasureItems))});
    PrintTextArgs(x + 27, line + 45, COLOUR_LINE, text_or(2288, "Treasure: %ld (%.1f gold bars)"),
                  {dv::FormatArg(static_cast<long>(lAdventureTreasure)),
                   dv::FormatArg(static_cast<double>(lAdventureTreasure) * 0.0005)});
    PrintText(x + 27, line + 60, text_or(2289, ""), COLOUR_LINE);
  }
}

void close_report(intptr_t word, bool victory) {
  const int menu = static_cast<int>(word >> 16), id = static_cast<int>(word & 0xFFFF);
  full_resolution();
  if (victory) {
    // The other machines mark the site's holding done too.
    const int h = MarkHoldingOfKind(AdventureLaunch.sSiteKey);
    if (h >= 0 && net_session().IsMultiPlayerGame()) net_session().SendRealmAction(h, places[h]);
  }
  FlashAdventureButton(menu, id);
  CloseMenu(menu);
  RefreshMenus();
  if (victory) ApplySiteKeyRewards(AdventureLaunch.sSiteKey, AdventureLaunch.bPartyRealm);
  ReturnPartyUnits();
  ForEachPartyMember(RestoreHitPointsPredicate);
  EndScene();
  // In a network game the adventure was the player's action, asked of the
  // others as a realm request: the action ends, and the adventure taken
  // from the action menu is recorded as the home regent's.
  NetSession& n = net_session();
  if (n.IsMultiPlayerGame() && n.OwnRequestPending()) {
    realm_actions().AdvanceActionTurn();
    if (ActingCharacterState == 1) {
      ActingCharacterState = 2;
      ActingRegent = ValidRealm(HomeRealm) ? static_cast<int32_t>(realm[HomeRealm].regent()) : 0;
    }
    n.ClearRequest();
  }
}

// Regard of realm r for realm c, changed and kept within 0..150; published
// both ways (only one way for a realm beyond the matrix's columns).
void change_regard(int r, int c, int change) {
  if (!ValidRealm(r) || c < 0 || c >= MATRIX_COLUMNS) return;
  int v = RealmReaction[r][c] + change;
  if (v > 150) v = 150;
  if (v < 0) v = 0;
  const int send = net_session().IsMultiPlayerGame() ? 1 : 0;
  PublishMapField(MAP_REACTION, r, c, v, send);
  if (r < MATRIX_COLUMNS && ValidRealm(c)) PublishMapField(MAP_REACTION, c, r, v, send);
}

}  // namespace

void ApplySiteKeyRewards(int site_key, int party_realm) {
  struct Reward {
    int key, realm, change;
  };
  static const Reward kRewards[] = {{5, 20, 15},  {7, 16, 10},  {7, 14, 10},  {7, 12, 10},  {7, 20, 10},
                                    {7, 27, 10},  {11, 4, 15},  {11, 34, 15}, {11, 6, 15},  {16, 34, 25},
                                    {29, 10, 20}, {56, 36, 25}, {56, 15, 10}, {61, 6, 10},  {63, 25, 35}};
  const int c = party_realm;
  if (site_key == 12) {
    for (int r : {30, 4}) {
      // Not allied: below 5 in both directions.
      if (RelationLevel(r, c) < 5 && RelationLevel(c, r) < 5) change_regard(r, c, -35);
    }
    return;
  }
  for (const Reward& w : kRewards)
    if (w.key == site_key) change_regard(w.realm, c, w.change);
}

void EndAdventure(int send) {
  const int carried = adventures().PartyCarriesThing(get_quest_thing_type());
  full_resolution();
  fRegentLost = 0;
  int living = 0;
  const int home_regent = ValidRealm(HomeRealm) ? static_cast<int>(realm[HomeRealm].regent()) : -1;
  for (int16_t h : g_party.members) {
    if (h == -1) continue;
    const AvatarRecord* a = PartyMemberRecord(h);
    if (!down(a)) {
      ++living;
      continue;
    }
    if (!a || a->character < 0) continue;
    for (int g = 1; g < 93; ++g) {
      if (regents[g].led_unit < 1 || CHARACTER_TABLE_HANDLE + g != a->character) continue;
      if (g == home_regent) fRegentLost = 1;
      break;
    }
  }
  lAdventureTreasure = lTreasureItems = 0;
  if (living >= 1) {
    int32_t gold = 0;
    for (int16_t h : g_party.members) {
      const AvatarRecord* a = h == -1 ? nullptr : PartyMemberRecord(h);
      uint8_t* r = a ? record_of(a->character) : nullptr;
      if (!r) continue;
      gold += read32(r + 110);
      write32(r + 110, 0);
      lTreasureItems += CashInTreasure(RecordInventory(r));
    }
    lAdventureTreasure = gold + lTreasureItems;
    for (int16_t h : g_party.members) {
      const AvatarRecord* a = h == -1 ? nullptr : PartyMemberRecord(h);
      const uint8_t* r = a && !down(a) ? record_of(a->character) : nullptr;
      if (!r) continue;
      const int32_t share = is_rogue(r) ? lAdventureTreasure * 2 / living : lAdventureTreasure / living;
      adventures().GainExperience(a->character, share, true);
    }
    // Only a realm of the map gets paid (none in the scenario mode); the
    // other machines of a network game learn of the pay at once.
    if (HomeRealm >= 1 && HomeRealm <= 51) {
      int64_t t = static_cast<int64_t>(realm[HomeRealm].treasury) + lAdventureTreasure / 200;
      if (t > 65535) t = 65535;
      if (t < 0) t = 0;
      PublishMapField(MAP_REALM, RF_TREASURY, HomeRealm, static_cast<int32_t>(t), 1);
      AdminTreasury += lAdventureTreasure / 200;
    }
  }
  NetSession& n = net_session();
  const bool tell = n.IsMultiPlayerGame() && (send == 1 || n.OwnRequestPending());
  if (living >= 1 && !fRegentLost && carried) {
    if (tell) n.SendAdventureEnd();
    const int32_t bonus = AdventureLaunch.lSiteTier * 10000;
    for (int16_t h : g_party.members) {
      const AvatarRecord* a = h == -1 ? nullptr : PartyMemberRecord(h);
      if (a && !down(a) && record_of(a->character)) adventures().GainExperience(a->character, bonus / living, true);
    }
    // A won scenario counts when its screen opens again.
    if (iGameType == GAME_TYPE_ADVENTURE_SCENARIOS) ScenarioWon = 1;
    open_report(MENU_VICTORY, VictoryReportPaint, CloseVictoryReport, 112);
  } else {
    if (tell) n.SendAdventureEnd();
    open_report(MENU_DEFEAT, DefeatReportPaint, CloseDefeatReport, 118);
  }
  // The home realm's regent fell: the player leaves the network game quietly.
  if (n.IsMultiPlayerGame() && fRegentLost) n.StopNetworkGame();
}

intptr_t VictoryReportPaint(intptr_t word, intptr_t) {
  paint_report(word, true);
  return 0;
}
intptr_t DefeatReportPaint(intptr_t word, intptr_t) {
  paint_report(word, false);
  return 0;
}
intptr_t CloseVictoryReport(intptr_t word, intptr_t) {
  close_report(word, true);
  return 0;
}
intptr_t CloseDefeatReport(intptr_t word, intptr_t) {
  close_report(word, false);
  return 0;
}

void SettlePartyUnits(int first_unit) {
  const int net = net_session().IsMultiPlayerGame() ? 1 : 0;
  DomainScreen& map = domain_screen();
  struct Survivor {
    int unit, province;
  } survivors[PARTY_MEMBERS];
  int n = 0;
  const bool queued = SceneRequest.loadPending != 0;
  // Where the party came from: its followers carry no province of their own.
  int home_province = 0;
  if (ValidUnit(first_unit) && first_unit > 0) {
    home_province = static_cast<int>(units[first_unit].province());
    if (!home_province) home_province = static_cast<int>(units[first_unit].DestProvince());
  }
  int u = first_unit;
  for (int guard = 0; ValidUnit(u) && u > 0 && guard < MAX_UNITS; ++guard) {
    const int avatar = map.UnitAvatar(u);
    const AvatarRecord* a = avatar >= 0 ? PartyMemberRecord(avatar) : nullptr;
    const bool fallen = avatar >= 0 && down(a);
    const int next = units[u].NextUnit;
    const int next_province = ValidUnit(next) && next > 0 ? static_cast<int>(units[next].province()) : 0;
    if (queued) {
      if (fallen) {
        const int head = DeleteUnit(u, net, 0);
        if (ValidUnit(next) && next > 0 && ValidUnit(head) && head > 0)
          PublishMapField(MAP_UNIT, UF_PROVINCE, head, next_province, net);
        u = head;
      } else {
        u = next;
      }
      continue;
    }
    const int province = static_cast<int>(units[u].province());
    const int rest = MakeStack(u, net);
    if (ValidUnit(next) && next > 0 && rest != -1 && ValidUnit(rest))
      PublishMapField(MAP_UNIT, UF_PROVINCE, rest, next_province, net);
    if (fallen) {
      DeleteUnit(u, net, 0);
    } else if (n < PARTY_MEMBERS) {
      const int dest = static_cast<int>(units[u].DestProvince());
      survivors[n++] = {u, province ? province : dest ? dest : home_province};
    }
    u = rest;
  }
  for (int i = 0; i < n; ++i) {
    const int v = survivors[i].unit;
    units[v].set_province(0);
    // A survivor that finds no stack of its realm there heads one of its own.
    if (!JoinStackInProvince(v, survivors[i].province, net)) {
      units[v].set_not_head(0);
      units[v].NextUnit = -1;
      PublishMapField(MAP_UNIT, UF_PROVINCE, v, survivors[i].province, net);
    } else if (net && units[v].not_head()) {
      // Appended behind a head that rates as high (the realm's other regent
      // heading the stack), v becomes a member by local writes, and the
      // province cleared above is not published either: the other machines
      // kept v heading a stack of its own while their chain of the joined
      // stack ran through it. The whole record tells them.
      SendUnitMessage(v, "JOIN UNITS SUB");
    }
  }
  for (int k = 0; k < MAX_UNITS; ++k) map.SetUnitAvatar(k, -1);
}

namespace {
intptr_t confirm_end(intptr_t word, intptr_t data) {
  const int menu = static_cast<int>(word >> 16), id = static_cast<int>(word & 0xFFFF);
  FlashAdventureButton(menu, id);
  CloseMenu(MENU_CONFIRM);
  SetItemText(MENU_CONFIRM, QUESTION_TEXT, -1, 1);
  g_end_asked = true;
  if (data != QUESTION_YES) return 0;
  SCENE* s = current_scene();
  if (s && s->kind == SCENE_COMBAT) {
    SetScenePhase(s, PHASE_LEAVE);
    if (s->handler) s->handler(s);
  }
  // The report opens once the dialog has gone (its closing gives the
  // screen back as it was before the dialog).
  g_end_pending = true;
  return 0;
}

intptr_t close_note(intptr_t word, intptr_t) {
  FlashAdventureButton(MENU_NOTE, static_cast<int>(word & 0xFFFF));
  CloseMenu(MENU_NOTE);
  RefreshMenus();
  return 0;
}

intptr_t paint_note(intptr_t, intptr_t text) {
  // The text box's place on the screen (the frame's place is in it). The
  // note is printed as it stands: its line breaks, or a wrap width for the
  // box, are the text's own codes.
  int x = 0, y = 0;
  if (GetItemPos(MENU_NOTE, NOTE_TEXT, &x, &y) != 0) return 0;
  SetFont(7);
  PrintText(x, y, text_or(static_cast<int>(text), ""), 204);
  return 0;
}
}  // namespace

void RunPendingEnd() {
  if (!g_end_pending || IsMenuOpen(MENU_CONFIRM) || MenuClosingMark(MENU_CONFIRM)) return;
  g_end_pending = false;
  adventures().EndAdventure(0);
}

void ConfirmEndAdventure() {
  if (IsMenuOpen(MENU_CONFIRM)) return;
  SetItemHandler(MENU_CONFIRM, 0, nullptr, 0, 0);
  // The question box's items; each answer's data is its item.
  SetItemText(MENU_CONFIRM, QUESTION_TEXT, 251, 1);
  SetItemText(MENU_CONFIRM, QUESTION_YES, 23, 221);
  SetItemHandler(MENU_CONFIRM, QUESTION_YES, confirm_end, QUESTION_YES, 'Y');
  SetItemText(MENU_CONFIRM, QUESTION_CANCEL, 27, 221);
  SetItemHandler(MENU_CONFIRM, QUESTION_CANCEL, confirm_end, QUESTION_CANCEL, 'C');
  OpenMenu(MENU_CONFIRM);
}

void ShowNotePanel(int text) {
  SetItemHandler(MENU_NOTE, 0, paint_note, text, 0);
  SetItemHandler(MENU_NOTE, NOTE_DONE, close_note, 0, 13);
  OpenMenu(MENU_NOTE);
}

}  // namespace adventure
