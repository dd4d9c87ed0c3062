#include "battle/battle_scene.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "actors/avatars.h"
#include "battle/battle_commands.h"
#include "battle/battle_helpers.h"
#include "battle/battle_messages.h"
#include "battle/battle_scenario.h"
#include "battle/battle_state.h"
#include "battle/grid.h"
#include "battle/units.h"
#include "engine3d/camera.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/thing_anim.h"
#include "engine3d/thing_kinds.h"
#include "engine3d/things.h"
#include "engine3d/view_window.h"
#include "engine3d/viewer.h"
#include "gamestate/arrival.h"
#include "gamestate/charstore.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/seams.h"
#include "platform/services/domain_screen.h"
#include "platform/services/adventures.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/colour_tables.h"
#include "ui/draw.h"
#include "ui/ui_hooks.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/popups.h"
#include "ui/regions.h"
#include "ui/text.h"

int32_t BattleHomeRealm = 0, BattleEnemyRealm = 0;
int32_t EndTestCounter = 0, IdleCountdown = 300;
int32_t VictoryAnnounced = 0, DefeatAnnounced = 0;
int32_t AdventureRealm = 0;

namespace {
constexpr int MENU_VICTORY_PANEL = 34;
constexpr int MENU_DEFEAT_PANEL = 35;
constexpr int STACK_LIMIT = 15;

bool g_idle_cue = false, g_enemy_half_cue = false, g_home_half_cue = false;
int32_t g_ambience_tag = -1;
// What the battle changes for its length and gives back at its end: the
// chat box's shown state; and the chat box's height the view was last
// fitted to (negative while the box is hidden).
int g_chat_was_shown = 0, g_chat_height = -1;
// The very-low-resolution animation switch and the view's half resolution
// while it moves, as they were before the battle.
int32_t g_saved_very_low_res = 0, g_saved_auto_detail = 0;

// The units of a stack in order, at most the stack limit.
std::vector<int> stack_units(int first) {
  std::vector<int> out;
  DomainScreen& map = domain_screen();
  for (int u = first; u > 0 && static_cast<int>(out.size()) < STACK_LIMIT; u = map.NextUnitInStack(u)) {
    if (std::find(out.begin(), out.end(), u) != out.end()) break;
    out.push_back(u);
  }
  return out;
}

intptr_t grow_view(intptr_t, intptr_t) { return GrowViewStep(); }
intptr_t shrink_view(intptr_t, intptr_t) { return ShrinkViewStep(); }

bool fallen_state(int s) { return s == 20 || s == 23 || s == 24; }

void redraw_panels() {
  BattleRedraw = 1;
  RefreshPanels();
}

// Each live battle unit of the scene.
template <class F>
void for_each_battle_unit(F&& visit) {
  SCENE* s = current_scene();
  if (!s) return;
  for (int16_t h : s->AvatarTable)
    if (AvatarRecord* a = battle_unit(h)) visit(a);
}

bool on_grid_or_reserves(const AvatarRecord* a) {
  const int side = UnitSide(a);
  for (int c = 0; c < GRID_CELLS; ++c) {
    const BattleCell& cell = BattleGrid[c];
    if ((side == SIDE_HOME ? cell.home : cell.enemy) == a->handle) return true;
  }
  return FindInReserves(side, a->handle) >= 0;
}

// Units lost from both the grid and the reserves go back to the reserves.
void put_strays_back() {
  for_each_battle_unit([](AvatarRecord* a) {
    if (a->handle == SelectedUnit || !IsAvatarActive(a) || a->area.battle.strength <= 0) return;
    if (on_grid_or_reserves(a)) return;
    // Only the home army's strays are announced: the other machine puts its
    // own strays back itself.
    if (UnitSide(a) == SIDE_HOME) SendToReserves(a);
    MarchOffGrid(a);
    AddToReserves(UnitSide(a), a->handle);
    BattleRedraw = 1;
  });
}

// The victory or defeat panel through the front end, which opens it with
// its music; the button's text is the battle's. A panel already open keeps
// its music and takes the report and handler again.
void show_panel(int menu, RegionHandler report, RegionHandler finish) {
  SetItemText(menu, 1, 114, 221);
  if (IsMenuOpen(menu)) {
    SetItemHandler(menu, 0, report, 0, 0);
    SetItemHandler(menu, 1, finish, 1, 'D');
    return;
  }
  if (menu == MENU_VICTORY_PANEL)
    front_end().ShowVictoryPanel(report, finish);
  else
    front_end().ShowDefeatPanel(report, finish);
}

// Closes a panel after its button has shown pressed and released, each
// for 4 ticks on a presented frame, as the menus' own buttons do.
void close_with_button(int menu, int item) {
  FlashMenuButton(menu, item);
  if (IsMenuOpen(menu)) CloseMenu(menu);
  RefreshMenus();
}

int first_unit_realm(int unit) { return unit > 0 ? domain_screen().UnitRealm(unit) : 0; }

// Against another machine: every message still queued for a unit of either
// army is counted into the field (the losses the other machine decided
// before its last word), so that the armies are consolidated on the
// strengths both machines gave them.
void settle_messages() {
  if (!OpponentPresent()) return;
  for (int first : {static_cast<int>(BattleArmies.home), static_cast<int>(BattleArmies.enemy)})
    for (int u : stack_units(first)) SettleUnitMessages(StackUnitAvatar(u));
}

void settle_field() {
  if (!OpponentPresent()) return;
  settle_messages();
  ConsolidateArmy(BattleArmies.home);
  ConsolidateArmy(BattleArmies.enemy);
}

// The battle's result reaches the realm map in one record: the stacks, their
// realms, and the mark that a result waits to be applied.
void hand_result_to_map(int winner, int loser) {
  BattleResult.winner = static_cast<int16_t>(winner);
  BattleResult.loser = static_cast<int16_t>(loser);
  BattleResult.winner_realm = static_cast<int16_t>(first_unit_realm(winner));
  BattleResult.loser_realm = static_cast<int16_t>(first_unit_realm(loser));
  BattleResult.winner_losses = BattleResult.loser_losses = 0;
  BattleResultPending = 1;
}

// A victory over an army led by a unit of type 60 yields item 233 to the
// character of the home regent's own unit (none without such a unit).
constexpr int kSpoilLeaderType = 60, kSpoilItem = 233;
void give_victory_spoil() {
  const int first = BattleArmies.enemy;
  if (first <= 0 || first >= MAX_UNITS || static_cast<int>(units[first].Icon()) != kSpoilLeaderType) return;
  const int led = RealmRegentUnit(BattleHomeRealm);
  if (led <= 0 || led >= MAX_UNITS) return;
  int32_t id = units[led].figure;
  if (id < 1000) {
    if (BattleHomeRealm <= 0 || BattleHomeRealm >= REALM_COUNT) return;
    const int g = static_cast<int>(realm[BattleHomeRealm].regent());
    id = ValidRegent(g) ? regents[g].character_id : 0;
  }
  if (id < 1000) return;
  const int c = adventures().LoadStats(id, -1);
  if (c == -1) return;
  items().GiveItem(c, kSpoilItem);
  adventures().ReleaseCharacter(c);
}

// The text ids of a unit type's card name and full name.
int card_name_text(int type) {
  if (type <= 0 || type > 92) return 21;
  if (type <= 29) return 3830 + type;
  if (type <= 59) return 3860;
  if (type <= 62) return 3861 + (type - 60);
  if ((type >= 70 && type <= 73) || type == 81 || type == 82 || type == 87) return 3865;
  if (type == 76 || type == 77 || type == 84) return 3866;
  return 3864;
}
}  // namespace

int UnitTypeCardName(int type) { return card_name_text(type); }
int UnitTypeName(int type) { return type <= 0 || type > 92 ? 21 : card_name_text(type) + 36; }

int StrengthBarLength(int strength, int full, int width) {
  if (full <= 0 || strength <= 0) return 0;
  return std::clamp(strength * 100 / full * width / 100, 0, width);
}

void DrawUnitCard(int unit, int x, int y) {
  const AvatarRecord* a = battle_unit(unit);
  if (!a) return;
  const BattleUnitArea& u = a->area.battle;
  // The card's picture in the colours of its army's realm.
  if (u.cardPicture >= 0) {
    SetColourRemap((IsHomeArmyAvatar(a) ? BattleHomeRealm : BattleEnemyRealm) % 35);
    BlitBitmap(x + 1, y + 1, u.cardPicture, 0, 0, 16, 28);
    ClearColourRemap();
  }
  const int b = StrengthBarLength(u.strength, u.fullStrength, 30);
  const int p = b * 100 / 30;
  int bar = p >= 51 ? 197 : p >= 26 ? 151 : 125;
  int frame = 16, ink = 31;
  if (a->state == 5) {
    bar -= 10;
    frame = 1;
    ink = 16;
  } else if (a->state == 9) {
    frame = ink = 31;
  } else if (UnitSide(a) == SIDE_HOME && u.deployed && (UnitReadyToShoot(a) || UnitReadyToCast(a))) {
    ink = 151;
  }
  fill_rect(x + 19, y + 8, 32, 8, frame);
  if (b > 0) fill_rect(x + 20, y + 9, b, 6, bar);
  SetFont(0);
  PrintTextArgs(x + 18, y + 1, ink, text(card_name_text(u.unitType)).c_str());
}

namespace {
// A leader's portrait, "UI\PORTS_L\LG<stem>.PCX" by the stem of its thing
// kind; the last two asked for are kept while the page is drawn frame after
// frame.
const dv::Bitmap* leader_portrait(int kind) {
  struct Kept {
    std::string name;
    dv::Bitmap picture;
  };
  static Kept kept[2];
  static int next = 0;
  const char* stem = thing_type_name(kind);
  if (!*stem) return nullptr;
  const std::string name = std::string("UI\\PORTS_L\\LG") + stem + ".PCX";
  for (const Kept& k : kept)
    if (k.name == name) return k.picture ? &k.picture : nullptr;
  Kept& k = kept[next++ & 1];
  k.name = name;
  k.picture = dv::load_picture(name, true, false);
  return k.picture ? &k.picture : nullptr;
}

// The name of an army's leader: the name in its character record, or the
// name of its thing kind when the record holds none.
std::string leader_name(const AvatarRecord* a) {
  std::string n;
  if (const uint8_t* r = avatar_character(a))
    for (int i = 0; i < 32 && r[charrec::NAME + i]; ++i) n.push_back(static_cast<char>(r[charrec::NAME + i]));
  if (n.empty() && a->kind >= 0 && a->kind < ttypes_row_count()) n = text(kind_row_text(TTypes[a->kind]));
  return n;
}

// The leaders page: for each army its leader (the avatar of its stack's
// first unit) with the portrait in the realm's colours, the leader's and the
// realm's names, and the strengths of its units on the field and in
// reserve; the enemy's in the upper half in red, the home army's in the
// lower in blue.
void paint_leaders_page(int fx, int fy) {
  struct Side {
    int first, realm, sums_side;
    int portrait_x, portrait_y, realm_y, sums_y, colour;
  };
  const Side sides[2] = {{BattleArmies.enemy, BattleEnemyRealm, 1, 8, 33, 32, 38, 125},
                         {BattleArmies.home, BattleHomeRealm, 0, 265, 7, 82, 88, 77}};
  for (const Side& s : sides) {
    const bool enemy = s.first == BattleArmies.enemy;
    const AvatarRecord* leader = s.first > 0 ? avatar_record(domain_screen().UnitAvatar(s.first)) : nullptr;
    if (leader) {
      if (const dv::Bitmap* p = leader_portrait(leader->kind)) {
        SetColourRemap(s.realm % 35);
        BlitBitmap(fx + s.portrait_x, fy + s.portrait_y, *p, 0, 0, std::min(66, p->width()),
                   std::min(100, p->height()));
        ClearColourRemap();
      }
      SetFont(6);
      const std::string name = leader_name(leader);
      if (enemy)
        PrintTextArgs(fx + 9, fy + 8, s.colour, "%s", {name.c_str()});
      else
        PrintTextArgs(fx + 328 - TextWidth(name.c_str()), fy + 116, s.colour, "%s", {name.c_str()});
    }
    SetFont(3);
    if (const char* realm_name = RealmNameText(s.realm))
      PrintTextCentred(fx + 168, fy + s.realm_y, realm_name, s.colour);
    const SideSums g = SumBattleSide(0, s.sums_side), r = SumBattleSide(1, s.sums_side);
    PrintTextArgs(fx + 81, fy + s.sums_y, s.colour, text(2178).c_str(), {g.count, g.strength, g.fullStrength});
    PrintTextArgs(fx + 81, fy + s.sums_y + 14, s.colour, text(2179).c_str(), {r.count, r.strength, r.fullStrength});
  }
}

// At full resolution the view window is a column narrower and a row shorter
// than its margins leave it, and the panel's picture stops a column and a
// row short of the screen's edges: with no view step in force (whose
// surround fills the screen) the column at the screen's right edge, the row
// between the view and the panel and the screen's last row would keep the
// white of the battle's first clear screen; they are drawn black.
void paint_screen_rim(int panel_y) {
  if (!fFullRes || GetViewSteps() != 0) return;
  const int top = std::max(ViewRect.y, 0), right = ViewRect.x + ViewRect.width;
  const int below = ViewRect.y + ViewRect.height;
  if (right < 0 || right >= SCREEN_W || below < top || below >= SCREEN_H) return;
  // What another open menu covers (the victory and defeat panels stand
  // across the row above the panel) is that menu's and stays as it is.
  struct Box {
    int x0, y0, x1, y1;
  };
  std::vector<Box> covered;
  for (int slot = 0; slot < MAX_OPEN_MENUS; ++slot) {
    const int menu = OpenMenuSlots[slot];
    int x = 0, y = 0, w = 0, h = 0;
    if (menu == -1 || menu == MENU_BATTLE_PANEL || (GetItemFlags(menu, 0) & MF_HIDDEN)) continue;
    if (GetItemPos(menu, 0, &x, &y) != 0 || GetItemSize(menu, 0, &w, &h) != 0) continue;
    covered.push_back({x, y, x + w, y + h});
  }
  auto black_rows = [&covered](int x0, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x < SCREEN_W; ++x) {
        const bool under = std::any_of(covered.begin(), covered.end(),
                                       [&](const Box& b) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; });
        if (!under) BackBuffer[y * SCREEN_W + x] = 0;
      }
    present_rect(0, x0, y0, SCREEN_W - x0, y1 - y0 + 1, 0);
  };
  black_rows(right, top, SCREEN_H - 1);
  if (below < panel_y) black_rows(0, below, panel_y - 1);
  black_rows(0, SCREEN_H - 1, SCREEN_H - 1);
}
}  // namespace

// The battle panel: the cards of the grid on the right, the home reserves
// (page 0), the two armies' leaders (page 1) or the inspected unit and the
// orders (pages 2 to 6) on the left.
intptr_t PaintBattlePanel(intptr_t, intptr_t) {
  int fx = 0, fy = 316;
  GetItemPos(MENU_BATTLE_PANEL, 0, &fx, &fy);
  paint_screen_rim(fy);
  static const int kColX[GRID_COLS] = {338, 398, 458, 518, 578};
  static const int kRowY[GRID_ROWS] = {93, 49, 5};
  for (int r = 0; r < GRID_ROWS; ++r)
    for (int c = 0; c < GRID_COLS; ++c) {
      const BattleCell& cell = BattleGrid[r * GRID_COLS + c];
      DrawUnitCard(cell.home, fx + kColX[c], fy + kRowY[r] + 22);
      DrawUnitCard(cell.enemy, fx + kColX[c], fy + kRowY[r]);
    }
  // The other machine moves units at any time: the marks are fresh.
  const bool network_order_page = BattlePanelMode >= 3 && BattlePanelMode <= 6 && net_session().IsMultiPlayerGame();
  if (network_order_page) RefreshMoveOptions(false);
  if (BattlePanelMode >= 2) {
    PaintOrderPage(fx, fy);
    if (network_order_page) BattleRedraw = 1;
  } else if (BattlePanelMode == 1) {
    paint_leaders_page(fx, fy);
  } else {
    SetFont(4);
    PrintTextCentred(fx + 168, fy + 25, text(2147).c_str(), 31);
    static const int kSlotX[5] = {6, 70, 134, 198, 262};
    static const int kSlotY[3] = {37, 62, 87};
    for (int i = 0; i < 15; ++i) DrawUnitCard(BattleReserves[SIDE_HOME][i], fx + kSlotX[i % 5], fy + kSlotY[i / 5]);
  }
  return 0;
}

bool UnitFallen(int avatar) {
  const AvatarRecord* a = avatar_record(avatar);
  if (!a) return false;
  return fallen_state(a->state) || (a->state == 3 && fallen_state(a->savedState));
}

AvatarRecord* StackUnitAvatar(int unit) { return battle_unit(domain_screen().UnitAvatar(unit)); }

void LayoutBattleChat(bool keep_view_steps) {
  FrontEndScreens& fe = front_end();
  const int h = fe.ChatBoxHeight();
  g_chat_height = fe.ChatBoxShown() ? h : -h;
  if (fe.ChatBoxShown()) {
    fe.SetChatBoxPosition(0, 0);
    fe.ShowChatBox();
    set_view_margins(0, 0, h, 164);
  } else {
    fe.HideChatBox();
    set_view_margins(0, 0, 0, 164);
  }
  if (!keep_view_steps) RestoreViewSteps();
  BattleRedraw = 1;
}

void BattleSceneStart() {
  // The figures take their battle forms while the battle runs: one alias
  // step, then the battle figure that stands for a character's kind.
  g_saved_very_low_res = fVeryLowResAnims;
  fVeryLowResAnims = 1;
  ResetBattleValues();
  ApplyScenarioBattleValues();
  BattleHomeRealm = first_unit_realm(BattleArmies.home);
  BattleEnemyRealm = first_unit_realm(BattleArmies.enemy);
  sound().suspend_music();
  ClearColourRemap();
  fBattleActive = 1;
  fViewLive = 1;
  BattleRedraw = 1;
  SelectedUnit = InspectedUnit = -1;
  SelectedOrigin = ORIGIN_NONE;
  PathSearchUnit = -1;
  PrevPanelMode = 0;
  CursorKind = 0;
  ResetReadyCues();
  // The battle is drawn at full resolution while the view moves: the
  // player's switch waits for the battle's end.
  g_saved_auto_detail = viewerAutoDetail;
  viewerAutoDetail = 0;
  if (g_saved_auto_detail && !fFullRes) set_full_resolution();
  // The game's hot keys, and the view-size keys.
  if (ui_hooks().register_hot_keys) ui_hooks().register_hot_keys();
  bind_key(0xDD, grow_view, 0, 0);
  bind_key(0xDB, shrink_view, 0, 0);
  ClearBattleGrid();
  // A panel in the layer of the battle's hot keys, drawn when asked. It
  // opens before its first page is set, so that the page takes the order
  // buttons' regions down with their pictures.
  LayOutBattlePanel();
  SetItemHandler(MENU_BATTLE_PANEL, 0, PaintBattlePanel, 0, 0);
  OpenPanel(MENU_BATTLE_PANEL);
  // The battle opens on the reserves page in the grid view, its button
  // pressed; no page of the last battle holds the view back.
  BattlePanelMode = -1;
  ShowGridView();
  SetBattlePanelMode(MENU_BATTLE_PANEL, 0);
  MagicOption = -1;
  EnemyUnitsAtStart = 0;
  CombatSeen = 0;
  UnitPlaced = 0;
  EndTestCounter = 0;
  IdleCountdown = 300;
  sound().set_sound_radii(5000, 10000);
  g_ambience_tag = sound().play(50000, 0, -3);
  g_idle_cue = g_enemy_half_cue = g_home_half_cue = false;
  VictoryAnnounced = DefeatAnnounced = 0;
  BeginBattleMessages();
  // Dark until the battle's first picture, which the frame tick fades in.
  fade_out(100);
  iSceneFade = 2;
  // The chat box across the top, the 3D view below it and above the panel.
  g_chat_was_shown = front_end().ChatBoxShown();
  LayoutBattleChat(true);
  front_end().ClearChatBox();
}

void BattleSceneEnd() {
  fVeryLowResAnims = g_saved_very_low_res;
  BattleHomeRealm = 0;
  InspectedUnit = -1;
  // The timed effects wait until the realm map lets them go on.
  items().HoldTimedEffects(true);
  BattleViewMode = 0;
  fBattleActive = 0;
  fViewLive = 0;
  viewerAutoDetail = g_saved_auto_detail;
  fBattlePaused = 0;
  sound().set_sound_radii(100, 200);
  sound().stop(50000, g_ambience_tag);
  g_ambience_tag = -1;
  ClosePanel(MENU_BATTLE_PANEL);
  SetItemHandler(MENU_BATTLE_PANEL, 0, nullptr, 0, 0);
  set_view_margins(0, 0, 0, 0);
  unbind_key(0xDD, nullptr);
  unbind_key(0xDB, nullptr);
  SelectedUnit = PathSearchUnit = -1;
  SelectedOrigin = ORIGIN_NONE;
  CursorKind = 0;
  // The chat box as the realm map had it.
  front_end().HideChatBox();
  if (g_chat_was_shown) front_end().ShowChatBox();
  g_chat_height = -1;
}

bool FieldBattles::BattleActive() { return fBattleActive != 0; }

void FieldBattles::StartTestBattle(int home_army, int enemy_army) {
  BattleArmies = {static_cast<int16_t>(home_army), static_cast<int16_t>(enemy_army), 0, 1};
  BattleSceneVariant = -1;
  BattleSceneRealm = first_unit_realm(enemy_army);
  BattleResult.winner = BattleResult.loser = 0;
  BattleResultPending = 1;
  scenes().QueueSceneLoad("batlw", -1, 1);
}

int FieldBattles::BattleChoicePrompt(char terrain) { return RunBattleChoicePrompt(terrain); }

namespace {
// The strength tests of the battle's frame, the first that applies (H and
// E the home and enemy strengths on the grid): true when the battle ended.
bool strength_tests(int H, int E, bool not_adventure) {
  if (E == 0 && H == 0) {
    if (++EndTestCounter > 10 && not_adventure) {
      CombatSeen = 0;
      VictoryEnd();
      return true;
    }
  } else if (E == 0) {
    if (++EndTestCounter > 10) {
      CombatSeen = 0;
      VictoryEnd();
      return true;
    }
  } else if (!g_enemy_half_cue && 2 * E < H) {
    if (++EndTestCounter > 10) {
      g_enemy_half_cue = true;
      BattleSound(32003, 3, -12);
    }
  } else if (4 * E < H) {
    if (++EndTestCounter > 20) {
      CombatSeen = 0;
      VictoryEnd();
      return true;
    }
  } else if (!g_home_half_cue && 2 * H < E) {
    if (++EndTestCounter > 10) {
      g_home_half_cue = true;
      BattleSound(32011, 3, -12);
    }
  } else if (4 * H < E) {
    if (++EndTestCounter > 20) {
      CombatSeen = 0;
      DefeatEnd();
      return true;
    }
  } else {
    EndTestCounter = 0;
  }
  return false;
}
}  // namespace

void BattleFrame() {
  // The clock moves on unless paused.
  StepBattleClock();
  put_strays_back();
  // The chat box grew or shrank (or was shown or hidden).
  if (front_end().ChatBoxHeight() * (front_end().ChatBoxShown() ? 1 : -1) != g_chat_height) LayoutBattleChat(false);
  // The sounds of units ready to shoot or cast.
  MissileReadyCue();
  SpellReadyCue();
  // The camera: the grid view's pitch stays in 95..160.
  if (BattleViewMode == 1 && InspectedUnit >= 0) {
    if (const AvatarRecord* a = avatar_record(InspectedUnit); a && dv::thing_slot_ok(a->thing)) {
      const ThingRecord& t = mythings[a->thing];
      set_camera_follow(camView, t.x, t.y + 150, 0, INT32_MAX, INT32_MAX, 1);
    }
  } else {
    camView.pitch = std::clamp<int32_t>(camView.pitch, 95, 160);
  }
  update_camera(camView, read_move_keys());
  // The panel is kept open and drawn again when what it shows changed, and
  // the cursor updated.
  OpenPanel(MENU_BATTLE_PANEL);
  if (BattleRedraw) {
    BattleRedraw = 0;
    fRedrawPanels = 1;
  }
  UpdateBattleCursor();
  // The other machine's end reaches this one even when none of its units
  // takes messages any more (all fallen, or none standing in its cell).
  const int32_t wins_before = OpponentWinsSeen;
  TakeBattleWins();
  if (OpponentWinsSeen != wins_before) return;
  // The strength left on each side.
  const SideSums home_grid = SumBattleSide(0, 0);
  const SideSums enemy_grid = SumBattleSide(0, 1);
  const SideSums enemy_res = SumBattleSide(1, 1);
  const int H = home_grid.strength, E = enemy_grid.strength, Ef = enemy_grid.fullStrength;
  const int R = enemy_res.strength, Rf = enemy_res.fullStrength;
  const bool not_adventure = BattleHomeRealm != AdventureRealm;
  // Victory when the enemy is gone, or down to a quarter on the grid and in reserve.
  if (((E == 0 && Rf == 0) || (R * 4 < Rf && E * 4 < Ef)) && not_adventure) {
    VictoryEnd();
    return;
  }
  // A cue when no unit has been placed for a while.
  if (!g_idle_cue && !UnitPlaced && --IdleCountdown <= 0) {
    g_idle_cue = true;
    BattleSound(32018, 2, -12);
  }
  // Once fighting has begun, the strength tests may end the battle.
  if (CombatSeen && strength_tests(H, E, not_adventure)) return;
  // The battle lesson's opening hints, counted on the end tests'
  // counter.
  if (TutorialGame()) {
    if (HintOpeningPending && ++EndTestCounter > 5) {
      HintOpeningPending = 0;
      EndTestCounter = 0;
      BattleHint(3536);
    }
    if (!HintOpeningPending && HintOrdersPending && ++EndTestCounter > 10) {
      HintOrdersPending = 0;
      EndTestCounter = 0;
      BattleHint(3537);
    }
  }
}

void VictoryEnd() {
  redraw_panels();
  if (!VictoryAnnounced) {
    VictoryAnnounced = 1;
    BattleSound(32000, 3, -12);
    if (battle_link.send) battle_link.send(BM_WIN, -1, 1, 0, 0, OpponentId);
    give_victory_spoil();
  }
  settle_messages();
  ConsolidateArmy(BattleArmies.home);
  ConsolidateArmy(BattleArmies.enemy);
  show_panel(MENU_VICTORY_PANEL, VictoryReport, FinishVictory);
}

void DefeatEnd() {
  redraw_panels();
  if (!DefeatAnnounced) {
    if (battle_link.send) battle_link.send(BM_WIN, -1, 0, 0, 0, OpponentId);
    DefeatAnnounced = 1;
    BattleSound(32014, 3, -12);
  }
  settle_messages();
  ConsolidateArmy(BattleArmies.home);
  ConsolidateArmy(BattleArmies.enemy);
  show_panel(MENU_DEFEAT_PANEL, DefeatReport, FinishDefeat);
}

void ConsolidateArmy(int first_unit) {
  const std::vector<int> stack = stack_units(first_unit);
  for (size_t i = 0; i < stack.size(); ++i) {
    AvatarRecord* u = StackUnitAvatar(stack[i]);
    if (!u || UnitFallen(u->handle) || IsLeaderUnit(stack[i])) continue;
    BattleUnitArea& ub = u->area.battle;
    for (size_t j = i + 1; j < stack.size() && ub.strength < ub.fullStrength; ++j) {
      AvatarRecord* v = StackUnitAvatar(stack[j]);
      if (!v || v->area.battle.unitType != ub.unitType || v->state == 20 || v->state == 23) continue;
      if (v->area.battle.strength + ub.strength < ub.fullStrength) {
        ub.strength = static_cast<int16_t>(ub.strength + v->area.battle.strength);
        v->state = 23;
      }
    }
    if (ub.strength < ub.fullStrength / 4) u->state = 20;
  }
}

int RemoveFallenUnits(int first_unit) {
  const std::vector<int> stack = stack_units(first_unit);
  int survivor = 0;
  const bool logged = fVerbose && net_session().IsMultiPlayerGame();
  for (int u : stack) {
    const AvatarRecord* a = StackUnitAvatar(u);
    if (!a || !LiveUnit(u)) continue;
    const bool dies = UnitFallen(a->handle) && !IsRegentUnit(u);
    if (logged)
      LogLineF("Battles - %s %s", text(UnitTypeName(a->area.battle.unitType)).c_str(), dies ? "Died" : "Survived");
    if (dies) {
      domain_screen().SetUnitAvatar(u, -1);
      DeleteUnit(u, 1, 1);
    } else if (!survivor) {
      survivor = u;
    }
  }
  return survivor && LiveUnit(survivor) ? StackHead(survivor) : 0;
}

namespace {
// The units' lines of the victory and defeat panels: 13 pixels apart.
constexpr int kReportLineStep = 13;

// One unit's line of a report at y; returns the y of the next line.
int print_report_line(int x, int y, const std::string& line, const std::string& name) {
  PrintTextArgs(x, y, 1, line.c_str(), {name.c_str()});
  return y + kReportLineStep;
}
}  // namespace

intptr_t VictoryReport(intptr_t, intptr_t) {
  int fx = 0, fy = 0;
  GetItemPos(MENU_VICTORY_PANEL, 0, &fx, &fy);
  PrintTextArgs(fx + 60, fy + 20, 31, text(307, "Victory").c_str());
  int used = 0;
  for (int16_t r : BattleReserves[SIDE_ENEMY])
    if (r != -1) ++used;
  SetFont(7);
  const std::string realm_name = RealmNameText(BattleEnemyRealm) ? RealmNameText(BattleEnemyRealm) : "";
  PrintTextArgs(fx + 15, fy + 80, 1, text(2209).c_str(), {realm_name.c_str(), EnemyUnitsAtStart - used});
  SetFont(3);
  int y = fy + 144;
  for (int u : stack_units(BattleArmies.home)) {
    const AvatarRecord* a = StackUnitAvatar(u);
    if (!a) continue;
    const std::string name = text(UnitTypeName(a->area.battle.unitType), "");
    const int first = a->state == 23 ? 2205 : 2210;
    const int second = a->state == 20 ? 2212 : a->state == 23 ? 2208 : 2211;
    y = print_report_line(fx + 15, y, text(first) + text(second), name);
  }
  return 0;
}

intptr_t DefeatReport(intptr_t, intptr_t) {
  int fx = 0, fy = 0;
  GetItemPos(MENU_DEFEAT_PANEL, 0, &fx, &fy);
  PrintTextArgs(fx + 60, fy + 20, 31, text(308, "Defeat").c_str());
  SetFont(3);
  const std::string realm_name = RealmNameText(BattleEnemyRealm) ? RealmNameText(BattleEnemyRealm) : "";
  PrintTextArgs(fx + 15, fy + 80, 1, text(2203).c_str(), {realm_name.c_str()});
  int y = fy + 130;
  for (int u : stack_units(BattleArmies.home)) {
    const AvatarRecord* a = StackUnitAvatar(u);
    if (!a) continue;
    const std::string name = text(UnitTypeName(a->area.battle.unitType), "");
    int first = 2205, second = 2207;
    if (FindInReserves(SIDE_HOME, a->handle) >= 0)
      second = a->state == 23 ? 2208 : 2206;
    else if (IsRegentUnit(u))
      first = 2210, second = 2206;
    else if (a->state == 23)
      second = 2208;
    y = print_report_line(fx + 15, y, text(first) + text(second), name);
  }
  return 0;
}

// Against another machine the victor's machine settles the field for both:
// it waits for the loser's Win (every message the loser sent before it is
// then queued here), counts them, and deletes the fallen of both armies,
// which the unit messages of the realm map carry to the loser's machine
// ahead of the result (request 199).
intptr_t FinishVictory(intptr_t, intptr_t) {
  close_with_button(MENU_VICTORY_PANEL, 1);
  if (OpponentPresent()) {
    AwaitOpponentConcession();
    settle_field();
  }
  for (const BattleCell& c : BattleGrid)
    if (AvatarRecord* a = battle_unit(c.enemy)) a->state = 20;
  const int winner = RemoveFallenUnits(BattleArmies.home);
  const int loser = RemoveFallenUnits(BattleArmies.enemy);
  SendBattleResultRequest(loser, winner);
  hand_result_to_map(winner, loser);
  EndScene();
  return 0;
}

// The units the report gives as lost with the field (every home unit
// outside the reserves but the regent's and the merged ones: those on the
// grid and those on their way to it) are marked here rather than by the
// report's paint, so that the result never waits on a paint.
intptr_t FinishDefeat(intptr_t, intptr_t) {
  close_with_button(MENU_DEFEAT_PANEL, 1);
  for (int u : stack_units(BattleArmies.home)) {
    AvatarRecord* a = StackUnitAvatar(u);
    if (!a || FindInReserves(SIDE_HOME, a->handle) >= 0) continue;
    if (!IsRegentUnit(u) && a->state != 23) a->state = 20;
  }
  int loser = 0, winner = 0;
  if (OpponentPresent()) {
    // The victor's machine deletes the fallen of both armies and tells this
    // one before its result: this machine keeps what the victor kept. Its
    // own view of the field (settled for the report) decides only when no
    // result comes.
    settle_field();
    int l = 0, w = 0;
    if (AwaitBattleResult(&l, &w) == BATTLE_RESULT_TAKEN) {
      loser = l, winner = w;
    } else {
      loser = RemoveFallenUnits(BattleArmies.home);
      winner = RemoveFallenUnits(BattleArmies.enemy);
    }
  } else {
    loser = RemoveFallenUnits(BattleArmies.home);
    winner = RemoveFallenUnits(BattleArmies.enemy);
    // The first survivors stand for the armies whatever the wait's end (a
    // fallen head is deleted by now).
    int l = loser, w = winner;
    if (AwaitBattleResult(&l, &w) == BATTLE_RESULT_TAKEN) loser = l, winner = w;
  }
  hand_result_to_map(winner, loser);
  EndScene();
  return 0;
}

intptr_t ConfirmSurrender(intptr_t, intptr_t data) {
  close_with_button(5, static_cast<int>(data));
  RefreshMenus();
  if (data != 2) return 0;
  DefeatAnnounced = 1;
  if (battle_link.send) battle_link.send(BM_WIN, -1, 0, 0, 0, OpponentId);
  redraw_panels();
  settle_messages();
  ConsolidateArmy(BattleArmies.home);
  ConsolidateArmy(BattleArmies.enemy);
  show_panel(MENU_DEFEAT_PANEL, DefeatReport, FinishDefeat);
  return 0;
}

intptr_t OfferSurrender(intptr_t, intptr_t) {
  SetItemHandler(5, 0, nullptr, 0, 0);
  SetItemText(5, 1, 2202, 1);
  SetItemHandler(5, 2, ConfirmSurrender, 2, 'Y');
  SetItemText(5, 2, 23, 221);
  SetItemHandler(5, 3, ConfirmSurrender, 3, 'C');
  SetItemText(5, 3, 27, 221);
  OpenMenu(5);
  return 0;
}

bool PlaceReserveUnit(int avatar, int column) {
  AvatarRecord* a = battle_unit(avatar);
  if (!a || UnitSide(a) != SIDE_HOME || column < 0 || column >= GRID_COLS) return false;
  if (FindInReserves(SIDE_HOME, a->handle) < 0 || CellBlocked(0, column) ||
      GetBattleCell(0, static_cast<int16_t>(column), 1) != -1) {
    BattleSound(8015, 0, -2);
    return false;
  }
  RemoveFromReserves(SIDE_HOME, a->handle);
  BattleUnitArea& b = a->area.battle;
  b.row = 0;
  b.col = static_cast<int16_t>(column);
  b.stepRow = b.stepCol = 0;
  b.cellX = HomeCellCentres[column].x;
  b.cellY = HomeCellCentres[column].y;
  b.moveSpeed = 40;
  b.deployed = 1;
  SetBattleCell(0, static_cast<int16_t>(column), 1, a->handle);
  UnitPlaced = 1;
  BattleSound(8200, 0, -2);
  return true;
}

FieldBattles& field_battles() {
  static FieldBattles b;
  InstallBattleMachines();
  return b;
}
