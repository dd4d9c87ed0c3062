// The domain screen (the realm map in domain turns) as the game state and the
// rest of the game call it: bring it up or down, its frame, repaints and map
// codes, the acting regent, the current unit and selection, the panels the
// turn's rules open, and the screens shown over the map (notices, cards, the
// main panel, the defeat panel) with the modal wait's pass. It is the one way
// from the game state up; the shell installs the real one
// (shell/domain_hookup.h): the realm map of domain/realm_map.h with the
// front end's screens and the shell's pass.
// NullDomainScreen is the game without the realm map: nothing is up,
// nothing is drawn, no game is in progress, every notice and card passes and
// a modal wait's pass does nothing (a wait gives up after its own limit).
#pragma once
#include <cstdint>

class DomainScreen {
 public:
  virtual ~DomainScreen() = default;
  // Brings the realm map up (1 at start) or takes it down (0).
  virtual void InitDomainTurn(int flag) = 0;
  // One frame of the realm map (the frame tick while fDomainScreen is set).
  virtual void DomainScreenFrame() = 0;
  // The realm map repaints on its next frame.
  virtual void SetDomainRedraw() = 0;
  // Reloads and redraws the realm map; draws link k of province p into it.
  virtual void RedrawRealmMap() = 0;
  virtual void DrawProvinceLink(int province, int k) = 0;
  // The map codes of the text mark-up: the map's zoom back, a scroll.
  virtual void RestoreMapZoom() = 0;
  virtual void SetMapScroll(int x, int y) = 0;
  // The domain map is up (the save and load screens open only then).
  virtual bool DomainMapUp() = 0;
  // The map view's left edge on the screen (right of the side panel).
  virtual int MapLeftEdge() = 0;
  // A game is under way (a game can be saved only then), and its type (0..3).
  virtual bool GameInProgress() = 0;
  virtual int GameType() = 0;
  // Removes the map's regions under the main menu; the map's own frame puts
  // them back once the map is uncovered.
  virtual void RemoveMapRegions() = 0;
  // The main menu's New Game button (a region handler's result).
  virtual intptr_t DomainNewGame() = 0;
  // A timed action round stops counting the time spent in a dialog.
  virtual void ResumeRoundClock() = 0;
  // Opens the event dialog for entry `event` of the domain event queue (its
  // text is DomainEventText(event)) with the advisor (0..2).
  virtual void OpenEventDialog(int event, int advisor) = 0;
  // Opens the defeat panel and waits until it closes or the program quits.
  virtual void ShowDefeatPanelAndWait() = 0;
  // Makes the regent the acting regent of the home realm.
  virtual void SetActingRegent(int regent) = 0;
  // Clears the two join-selection words.
  virtual void ClearJoinSelection() = 0;
  // Makes the unit the current unit.
  virtual void SetCurrentUnit(int unit) = 0;
  // Makes the sound of a unit icon for the action (0 selected, 1 told to
  // move) the pending unit sound.
  virtual void SetPendingUnitSound(int icon, int action) = 0;
  // The picture of a map symbol ("UI\<stem>.PCX") the map draws for a unit
  // or holding: its handle (-1 when there is none), and its release.
  virtual int16_t LoadMapSymbol(const char* stem) = 0;
  virtual void ReleaseMapSymbol(int16_t handle) = 0;
  // After a saved game was loaded (the stacks regrouped and the turn words
  // reset): the domain screen rebuilds itself and re-enters the turn.
  virtual void GameLoaded() = 0;
  // A load sets the six panel switches and eighteen action-bar switches.
  virtual void ResetDomainSwitches() = 0;
  // A battle scene starts with no winner: the realm map withdraws no loser
  // of an earlier battle (the battle's end hands its result over in
  // BattleResult).
  virtual void ClearBattleWinner() = 0;
  // What the 3D scenes ask of the realm map's records. Without a game every
  // unit is alone in its stack, of realm 0, without a character.
  virtual int UnitRealm(int unit) = 0;
  virtual int NextUnitInStack(int unit) = 0;
  virtual int UnitCharacterId(int unit) = 0;
  virtual void SetUnitAvatar(int unit, int avatar) = 0;
  virtual int UnitAvatar(int unit) = 0;
  // A picture with a string-table text over it, presented.
  virtual void ShowPictureText(const char* picture, int text) = 0;
  // ---- what the turn's rules ask of the realm map's panels ----
  // The button of the region being dispatched shows pressed for a tick.
  virtual void PressFlash() = 0;
  // A click that asks for help (the right button) shows the help of that
  // domain action and answers true; any other click answers false.
  virtual bool HelpClick(int action) = 0;
  // The status line's message of the given kind, colour and values.
  virtual void StatusLine(int kind, int colour, int b, int d) = 0;
  // The realm map changed hands between realms a and b: their banners move
  // to what they still hold, and realms left without a province fall.
  virtual void RemoveFallenRealms(int a, int b) = 0;
  // ---- the battle of the home realm ----
  // The panels' colour remap is cleared before the battle's panels.
  virtual void ClearPanelRemap() = 0;
  // The battle-choice panel for BattleArmies (the field battle offered or
  // not): it answers into BattleChoice and clears fBattleChoiceWait. Close
  // takes it down when nobody answered.
  virtual void OpenBattleChoice(bool fight_offered) = 0;
  virtual void CloseBattleChoice() = 0;
  // The battle-result panel for BattleResult: its OK clears
  // fBattleResultWait.
  virtual void OpenBattleResult() = 0;
  virtual void CloseBattleResult() = 0;
  // ---- the network battle's start ----
  // A slot of map table 7 (the handshake slots) as this machine holds it, -1
  // none: where the battlefield chosen on the other machine arrives.
  virtual int HandshakeSlot(int slot) = 0;
  // A pass of the wait for the other machine's battlefield redraws the open
  // value panels.
  virtual void DrawValuePanels() = 0;
  // ---- the screens over the map and the modal wait ----
  // One pass of a modal wait: the frame goes on while a panel is open.
  virtual void IdleTick() = 0;
  // True while the main panel or the adventure-site choice covers the map.
  virtual bool MapCovered() = 0;
  // The main panel (the game has ended).
  virtual void ShowMainPanel() = 0;
  // The defeat panel drawn by the paint handler; waits until it is closed.
  virtual void ShowDefeatPanel(intptr_t (*paint)(intptr_t, intptr_t)) = 0;
  // The notice that a realm has fallen; waits until it is closed.
  virtual void ShowRealmFallenNotice(int realm) = 0;
  // A notice with a blank title, or with a title of its own; each waits
  // until it is closed.
  virtual void ShowNotice(const char* text) = 0;
  virtual void ShowTitledNotice(const char* title, const char* text) = 0;
  // The war card of a unit, and of a unit type (0..92) in a realm's colours.
  virtual void ShowUnitWarCard(int unit) = 0;
  virtual void ShowUnitTypeCard(int type, int realm) = 0;
  // A character's statistics card in a realm's colours.
  virtual void ShowStatCard(int character, int realm) = 0;
  // The realm whose colours the next statistics card wears: who opens an
  // inventory sets it for the inventory's flip over to the card, which
  // shows the card in the colours set last (ShowStatCardAsSet).
  virtual void SetStatCardRealm(int realm) = 0;
  virtual void ShowStatCardAsSet(int character) = 0;
  // The card of the record a character handle holds (as LoadStats gives):
  // what the character is now, a party member's wounds and the inventory's
  // changes, not what its file says. A realm below 0 keeps the colours set
  // last.
  virtual void ShowStatCardOfHandle(int character, int handle, int realm) = 0;
};

// The screens over the map and the modal wait's pass as a game nobody
// watches has them: each shows nothing and passes at once, nothing covers
// the map. Map is the interface itself or an implementation of the rest of
// it (the realm map).
template <class Map>
class NoScreensOverTheMap : public Map {
 public:
  void IdleTick() override {}
  bool MapCovered() override { return false; }
  void ShowMainPanel() override {}
  void ShowDefeatPanel(intptr_t (*)(intptr_t, intptr_t)) override {}
  void ShowRealmFallenNotice(int) override {}
  void ShowNotice(const char*) override {}
  void ShowTitledNotice(const char*, const char*) override {}
  void ShowUnitWarCard(int) override {}
  void ShowUnitTypeCard(int, int) override {}
  void ShowStatCard(int, int) override {}
  void SetStatCardRealm(int) override {}
  void ShowStatCardAsSet(int) override {}
  void ShowStatCardOfHandle(int, int, int) override {}
};

class NullDomainScreen final : public NoScreensOverTheMap<DomainScreen> {
 public:
  void InitDomainTurn(int) override {}
  void DomainScreenFrame() override {}
  void SetDomainRedraw() override {}
  void RedrawRealmMap() override {}
  void DrawProvinceLink(int, int) override {}
  void RestoreMapZoom() override {}
  void SetMapScroll(int, int) override {}
  bool DomainMapUp() override { return false; }
  bool GameInProgress() override { return false; }
  int GameType() override { return 0; }
  void RemoveMapRegions() override {}
  intptr_t DomainNewGame() override { return 0; }
  void ResumeRoundClock() override {}
  void OpenEventDialog(int, int) override {}
  void ShowDefeatPanelAndWait() override {}
  void SetActingRegent(int) override {}
  void ClearJoinSelection() override {}
  void SetCurrentUnit(int) override {}
  void SetPendingUnitSound(int, int) override {}
  int16_t LoadMapSymbol(const char*) override { return -1; }
  void ReleaseMapSymbol(int16_t) override {}
  void GameLoaded() override {}
  void ResetDomainSwitches() override {}
  int MapLeftEdge() override { return 0; }
  void ClearBattleWinner() override {}
  int UnitRealm(int unit) override { return 0; }
  int NextUnitInStack(int unit) override { return -1; }
  int UnitCharacterId(int unit) override { return 0; }
  void SetUnitAvatar(int unit, int avatar) override {}
  int UnitAvatar(int unit) override { return -1; }
  void ShowPictureText(const char* picture, int text) override {}
  int HandshakeSlot(int slot) override { return -1; }
  void DrawValuePanels() override {}
  void ClearPanelRemap() override {}
  void OpenBattleChoice(bool) override {}
  void CloseBattleChoice() override {}
  void OpenBattleResult() override {}
  void CloseBattleResult() override {}
  void PressFlash() override {}
  bool HelpClick(int) override { return false; }
  void StatusLine(int, int, int, int) override {}
  void RemoveFallenRealms(int, int) override {}
};

DomainScreen& domain_screen();
// Installs the domain screen (nullptr: NullDomainScreen); returns the one before.
DomainScreen* set_domain_screen(DomainScreen* impl);
// Whether a domain screen (or a stand-in for it) is installed.
bool domain_screen_installed();
