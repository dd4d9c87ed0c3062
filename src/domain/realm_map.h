// The realm map as the rest of the game reaches it: the DomainScreen
// interface over the domain turn, the domain screen and the map view.
#pragma once
#include <cstdint>

#include "platform/services/domain_screen.h"

// The realm map's part of the DomainScreen. Its first bring-up (flag 1 at
// start) puts the initial world in place with no realm chosen. The screens
// shown over the map (notices, cards, the main panel, the defeat panel) and
// the modal wait's pass belong to the front end and the shell: the shell's
// DomainScreen derives from this one and answers them
// (shell/domain_hookup.cpp). The realm map keeps its state in the game's
// records and its own globals, so every instance is the same map.
class RealmMap : public DomainScreen {
 public:
  void InitDomainTurn(int flag) override;
  void DomainScreenFrame() override;
  void SetDomainRedraw() override;
  void RedrawRealmMap() override;
  void DrawProvinceLink(int province, int k) override;
  void RestoreMapZoom() override;
  void SetMapScroll(int x, int y) override;
  bool DomainMapUp() override;
  int MapLeftEdge() override;
  bool GameInProgress() override;
  int GameType() override;
  void RemoveMapRegions() override;
  intptr_t DomainNewGame() override;
  void ResumeRoundClock() override;
  void OpenEventDialog(int event, int advisor) override;
  void ShowDefeatPanelAndWait() override;
  void SetActingRegent(int regent) override;
  void ClearJoinSelection() override;
  void SetCurrentUnit(int unit) override;
  void SetPendingUnitSound(int icon, int action) override;
  int16_t LoadMapSymbol(const char* stem) override;
  void ReleaseMapSymbol(int16_t h) override;
  void GameLoaded() override;
  void ResetDomainSwitches() override;
  int UnitRealm(int unit) override;
  int NextUnitInStack(int unit) override;
  int UnitCharacterId(int unit) override;
  void SetUnitAvatar(int unit, int avatar) override;
  int UnitAvatar(int unit) override;
  void ClearBattleWinner() override;
  void ShowPictureText(const char* picture, int text) override;
  int HandshakeSlot(int slot) override;
  void PressFlash() override;
  bool HelpClick(int action) override;
  void ClearPanelRemap() override;
  void OpenBattleChoice(bool fight_offered) override;
  void CloseBattleChoice() override;
  void OpenBattleResult() override;
  void CloseBattleResult() override;
  void DrawValuePanels() override;
  void StatusLine(int kind, int colour, int b, int d) override;
  void RemoveFallenRealms(int a, int b) override;
};
// A loaded game enters the domain turn at its administration.
void EnterLoadedGame();
// The realm map's running total of gold handed out by the debug line's CASH
// (in tenths of a gold bar, as the treasury), cleared when a game is loaded
// and when a tutorial game starts.
extern int32_t RealmMapRunningTotal;

namespace dv {
void reset_realm_map();
}
