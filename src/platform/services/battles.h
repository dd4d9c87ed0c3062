// Field battles as the rest of the game calls them. NullBattles is the game
// without the battle subsystem: a battle request is noted for the scene
// engine and the battle's scene queued, and nothing else happens; no field
// battle is offered and the unit-type table reads as zeros.
#pragma once

class BattleService {
 public:
  virtual ~BattleService() = default;
  // The debug command's battle between two test armies.
  virtual void StartTestBattle(int home_army, int enemy_army) = 0;
  // Whether a battle on the realm map can be fought as a field battle scene;
  // without field battles every battle is resolved automatically.
  virtual bool FieldBattlesAvailable() = 0;
  // Column 0..8 of a unit type's row of the battle unit-type table (types
  // 0..92); 0 outside the table or without one.
  virtual int UnitTypeColumn(int type, int column) = 0;
  // Whether the battle-scenario set-up has a screen to open; without one the
  // tutorial menu says so and the game on the realm map stays as it was.
  virtual bool ScenariosAvailable() = 0;
  // Opens the battle-scenario set-up screen (when it is not open).
  virtual void BattleScenarioScreen() = 0;
  // What the 3D scenes ask of the field battle. Without it no battle is
  // active, the battle scene's start, frame and end do nothing, and the
  // battlefield prompt picks variant '0'.
  virtual bool BattleActive() = 0;
  virtual void BattleSceneStart() = 0;
  virtual void BattleSceneEnd() = 0;
  virtual void BattleFrame() = 0;
  virtual void MakeBattleUnits(int first_unit) = 0;
  // The player's choice of battlefield for a terrain letter: '0'..'3'.
  virtual int BattleChoicePrompt(char terrain) = 0;
  // The 3 x 5 blocked cells of the battle grid.
  virtual void ClearBattleExceptions() = 0;
  virtual void SetBattleException(int row, int column, int value) = 0;
  // ---- field battle rules ----
  // The spell (type and power) of a magic order, handed from the item that
  // casts it to the order that carries it out.
  virtual void SetBattleMagic(int type, int result) = 0;
};

class NullBattles final : public BattleService {
 public:
  // Notes the request in BattleArmies (platform/seams.h) and queues the
  // battle scene "batlw".
  void StartTestBattle(int home_army, int enemy_army) override;
  bool FieldBattlesAvailable() override { return false; }
  int UnitTypeColumn(int type, int column) override { return 0; }
  bool ScenariosAvailable() override { return false; }
  void BattleScenarioScreen() override {}
  bool BattleActive() override { return false; }
  void BattleSceneStart() override {}
  void BattleSceneEnd() override {}
  void BattleFrame() override {}
  void MakeBattleUnits(int first_unit) override {}
  int BattleChoicePrompt(char terrain) override { return '0'; }
  void ClearBattleExceptions() override {}
  void SetBattleException(int row, int column, int value) override {}
  void SetBattleMagic(int type, int result) override {}
};

BattleService& battles();
// Installs the battle subsystem (nullptr: NullBattles); returns the one before.
BattleService* set_battles(BattleService* impl);
