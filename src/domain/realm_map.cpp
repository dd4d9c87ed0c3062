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
#include "platform/services/domain_screen.h"
#include "platform/services/sound.h"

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

}  // namespace

void RealmMap::InitDomainTurn(int flag) {
  if (flag == 1 && !g_started) {
    // The program starts on the realm map of the initial world, with no
    // realm chosen yet.
    g_started = true;
    LoadInitialGame();
    iDomainPhase = DOMAIN_PHASE_OUTSIDE;
  }
  ::InitDomainTurn();
}
void RealmMap::DomainScreenFrame() { ::DomainScreenFrame(); }
void RealmMap::SetDomainRedraw() { ::SetDomainRedraw(); }
void RealmMap::RedrawRealmMap() { ReloadRealmMap(); }
void RealmMap::DrawProvinceLink(int province, int k) { ::DrawProvinceLink(province, k); }
void RealmMap::RestoreMapZoom() { ::RestoreMapZoom(0, 0); }
void RealmMap::SetMapScroll(int x, int y) { ::SetMapScroll(x, y); }
bool RealmMap::DomainMapUp() { return fDomainScreen != 0; }
int RealmMap::MapLeftEdge() { return iPanelWidth; }
bool RealmMap::GameInProgress() { return fGameInProgress != 0; }
int RealmMap::GameType() { return iGameType; }
void RealmMap::RemoveMapRegions() { RemoveMapButtons(); }
intptr_t RealmMap::DomainNewGame() { return ::DomainNewGame(0); }
void RealmMap::ResumeRoundClock() { ::ResumeRoundClock(); }
void RealmMap::OpenEventDialog(int event, int advisor) { ::OpenEventDialog(event, advisor); }
void RealmMap::ShowDefeatPanelAndWait() { ShowDefeatPanel(PaintRegentLostPanel); }
void RealmMap::SetActingRegent(int regent) { ActingRegent = regent; }
void RealmMap::ClearJoinSelection() { JoinPromptUnits[0] = JoinPromptUnits[1] = 0; }
void RealmMap::SetCurrentUnit(int unit) { iSelectedUnit = static_cast<int16_t>(unit); }
void RealmMap::SetPendingUnitSound(int icon, int action) {
  if (icon >= 0 && icon < 93) iPendingSound = sound().thing_sound_id(UnitSoundKind[icon], action);
}
// A unit's or holding's symbol picture: the handle a record keeps and the
// map draws only when it is present.
int16_t RealmMap::LoadMapSymbol(const char* stem) { return LoadMapSymbolPicture(stem); }
void RealmMap::ReleaseMapSymbol(int16_t h) {
  if (h > 0) MemRelease(h);
}
void RealmMap::GameLoaded() { EnterLoadedGame(); }
// A loaded game starts with the six administration buttons lit and the
// eighteen actions of the bar offered; the frames narrow them again.
void RealmMap::ResetDomainSwitches() {
  for (int i = 0; i < 6; ++i) AdminButtonLit[i] = 1;
  for (int code = 1; code < ACTION_CODES; ++code) ActionEnabled[code] = 1;
}
// The stacks a scene asks for: a unit's realm, the next unit of its stack
// (-1 at the end), the character that leads it (0 for a troop), and the
// avatar of its figure while the scene runs (kept beside the records, so
// the map's pictures stay as they are).
int RealmMap::UnitRealm(int unit) { return LiveUnit(unit) ? static_cast<int>(units[unit].Realm()) : 0; }
int RealmMap::NextUnitInStack(int unit) {
  if (!LiveUnit(unit)) return -1;
  const int next = units[unit].NextUnit;
  return LiveUnit(next) ? next : -1;
}
int RealmMap::UnitCharacterId(int unit) {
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
void RealmMap::SetUnitAvatar(int unit, int avatar) {
  if (unit >= 0 && unit < MAX_UNITS) g_unit_avatars[unit] = static_cast<int16_t>(avatar);
}
int RealmMap::UnitAvatar(int unit) { return unit >= 0 && unit < MAX_UNITS ? g_unit_avatars[unit] : -1; }
// A battle scene starts with no winner; the battle's end writes the whole
// result (the winner's stack the map withdraws the loser from) itself.
void RealmMap::ClearBattleWinner() { BattleResult.winner = 0; }
// The network battle's wait for its battlefield: the picture centred over
// the map area with its text, shown at once.
void RealmMap::ShowPictureText(const char* picture, int text) {
  ::ShowPictureText(picture, 1, text);
  present_frame();
}
int RealmMap::HandshakeSlot(int slot) { return slot >= 0 && slot < HANDSHAKE_SLOTS ? HandshakeSlots[slot] : -1; }
void RealmMap::PressFlash() { ::PressFlash(); }
bool RealmMap::HelpClick(int action) { return ::HelpClick(action); }
void RealmMap::ClearPanelRemap() { ClearColourRemap(); }
void RealmMap::OpenBattleChoice(bool fight_offered) { OpenBattleChoicePanel(fight_offered); }
void RealmMap::CloseBattleChoice() { CloseBattleChoicePanel(); }
void RealmMap::OpenBattleResult() { OpenBattleResultPanel(); }
void RealmMap::CloseBattleResult() { CloseBattleResultPanel(); }
void RealmMap::DrawValuePanels() { ::DrawValuePanels(); }
void RealmMap::StatusLine(int kind, int colour, int b, int d) { DomainStatusLine(kind, colour, b, d); }
void RealmMap::RemoveFallenRealms(int a, int b) { ::RemoveFallenRealms(a, b, 1); }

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
