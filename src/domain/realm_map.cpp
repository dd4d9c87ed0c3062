#include "domain/realm_map.h"

#include <cstdio>

#include "domain/admin_panel.h"
#include "domain/advisors.h"
#include "domain/battle_panels.h"
#include "gamestate/arrival.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "domain/new_game.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/world.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/seams.h"
#include "gamestate/units.h"
#include "ui/colour_tables.h"
#include "ui/panels.h"

namespace {

bool g_started = false;

// The unit belongs to one of the two armies of the field battle requested.
bool in_battle_request(int unit) {
  if (!LiveUnit(BattleArmies.home) || !LiveUnit(BattleArmies.enemy)) return false;
  const int head = StackHead(unit);
  return head == StackHead(BattleArmies.home) || head == StackHead(BattleArmies.enemy);
}
int16_t g_unit_avatars[MAX_UNITS] = {};
struct AvatarTableInit {
  AvatarTableInit() {
    for (int16_t& a : g_unit_avatars) a = -1;
  }
} g_avatar_table_init;

class RealmMap : public DomainScreen {
 public:
  void InitDomainTurn(int flag) override {
    if (flag == 1 && !g_started) {
      // The program starts on the realm map of the initial world, with no
      // realm chosen yet.
      g_started = true;
      LoadInitialGame();
      iDomainPhase = DOMAIN_PHASE_OUTSIDE;
    }
    ::InitDomainTurn();
  }
  void DomainScreenFrame() override { ::DomainScreenFrame(); }
  void SetDomainRedraw() override { ::SetDomainRedraw(); }
  void RedrawRealmMap() override { ReloadRealmMap(); }
  void DrawProvinceLink(int province, int k) override { ::DrawProvinceLink(province, k); }
  void RestoreMapZoom() override { ::RestoreMapZoom(0, 0); }
  void SetMapScroll(int x, int y) override { ::SetMapScroll(x, y); }
  bool DomainMapUp() override { return fDomainScreen != 0; }
  int MapLeftEdge() override { return iPanelWidth; }
  bool GameInProgress() override { return fGameInProgress != 0; }
  int GameType() override { return iGameType; }
  void RemoveMapRegions() override { RemoveMapButtons(); }
  intptr_t DomainNewGame() override { return ::DomainNewGame(0); }
  void ResumeRoundClock() override { ::ResumeRoundClock(); }
  void OpenEventDialog(int event, int advisor) override { ::OpenEventDialog(event, advisor); }
  void ShowDefeatPanelAndWait() override { domain_services().ShowDefeatPanel(PaintRegentLostPanel); }
  void SetActingRegent(int regent) override { ActingRegent = regent; }
  void ClearJoinSelection() override { JoinPromptUnits[0] = JoinPromptUnits[1] = 0; }
  void SetCurrentUnit(int unit) override { iSelectedUnit = static_cast<int16_t>(unit); }
  void SetPendingUnitSound(int icon, int action) override {
    if (icon >= 0 && icon < 93) iPendingSound = domain_services().ThingSoundId(UnitSoundKind[icon], action);
  }
  // A unit's or holding's symbol picture: the handle a record keeps and the
  // map draws only when it is present.
  int16_t LoadMapSymbol(const char* stem) override { return LoadMapSymbolPicture(stem); }
  void ReleaseMapSymbol(int16_t h) override {
    if (h > 0) MemRelease(h);
  }
  void GameLoaded() override { EnterLoadedGame(); }
  // A loaded game starts with the six administration buttons lit and the
  // eighteen actions of the bar offered; the frames narrow them again.
  void ResetDomainSwitches() override {
    for (int i = 0; i < 6; ++i) AdminButtonLit[i] = 1;
    for (int code = 1; code < ACTION_CODES; ++code) ActionEnabled[code] = 1;
  }
  // The stacks a scene asks for: a unit's realm, the next unit of its stack
  // (-1 at the end), the character that leads it (0 for a troop), and the
  // avatar of its figure while the scene runs (kept beside the records, so
  // the map's pictures stay as they are).
  int UnitRealm(int unit) override { return LiveUnit(unit) ? static_cast<int>(units[unit].Realm()) : 0; }
  int NextUnitInStack(int unit) override {
    if (!LiveUnit(unit)) return -1;
    const int next = units[unit].NextUnit;
    return LiveUnit(next) ? next : -1;
  }
  int UnitCharacterId(int unit) override {
    if (!LiveUnit(unit)) return 0;
    const int figure = units[unit].figure;
    if (figure >= 1000 && figure <= 2999) return figure;
    // In a field battle every unit takes the field: a troop loads as the
    // character of its figure's kind, or as the default character when the
    // installation has none for that kind.
    if (!in_battle_request(unit)) return 0;
    if (figure > 0 && figure < 1000) {
      char name[40];
      for (const char* ext : {"avd", "ava"}) {
        std::snprintf(name, sizeof name, "scenes\\id%d.%s", figure, ext);
        if (FILE* f = CachedFopen(name, "rb")) {
          CachedFclose(f);
          return figure;
        }
      }
    }
    return 1999;
  }
  void SetUnitAvatar(int unit, int avatar) override {
    if (unit >= 0 && unit < MAX_UNITS) g_unit_avatars[unit] = static_cast<int16_t>(avatar);
  }
  int UnitAvatar(int unit) override { return unit >= 0 && unit < MAX_UNITS ? g_unit_avatars[unit] : -1; }
  // A battle scene starts with no winner, and a field battle's end names
  // the winner's stack the map withdraws the loser from.
  void SetBattleWinnerStack(int stack) override { BattleResult.winner = static_cast<int16_t>(stack); }
  // The network battle's wait for its battlefield: the picture centred over
  // the map area with its text, shown at once.
  void ShowPictureText(const char* picture, int text) override {
    ::ShowPictureText(picture, 1, text);
    present_frame();
  }
  int HandshakeSlot(int slot) override { return slot >= 0 && slot < HANDSHAKE_SLOTS ? HandshakeSlots[slot] : -1; }
  void PaintSidePanel(int phase) override { PaintDomainSidePanel(phase); }
  void DeletePanelRegions() override { DeleteAdminRegions(); }
  void PressFlash() override { ::PressFlash(); }
  bool HelpClick(int action) override { return ::HelpClick(action); }
  void ClearPanelRemap() override { ClearColourRemap(); }
  void OpenBattleChoice(bool fight_offered) override { OpenBattleChoicePanel(fight_offered); }
  void CloseBattleChoice() override { CloseBattleChoicePanel(); }
  void OpenBattleResult() override { OpenBattleResultPanel(); }
  void CloseBattleResult() override { CloseBattleResultPanel(); }
  void DrawValuePanels() override { ::DrawValuePanels(); }
  void StatusLine(int kind, int colour, int b, int d) override { DomainStatusLine(kind, colour, b, d); }
  void RemoveFallenRealms(int a, int b) override { ::RemoveFallenRealms(a, b, 1); }
};

RealmMap g_realm_map;

}  // namespace

DomainScreen& RealmMapScreen() { return g_realm_map; }

int32_t RealmMapRunningTotal = 0;

void EnterLoadedGame() {
  g_started = true;
  RealmMapRunningTotal = 0;
  iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  fRealmChosen = 1;
  fGameInProgress = 1;
  ActingRegent = HomeRealm >= 1 && HomeRealm < MATRIX_COLUMNS ? static_cast<int32_t>(realm[HomeRealm].regent()) : 0;
  if (fDomainScreen) ::InitDomainTurn();
  ::InitDomainTurn();
}

namespace dv {
void reset_realm_map() {
  g_started = false;
  RealmMapRunningTotal = 0;
}
}  // namespace dv
