// Field battles as the rest of the game calls them. NullBattles is the game
// without the battle subsystem: a battle request is noted for the scene
// engine and the battle's scene queued, and nothing else happens.
#pragma once

class BattleService {
 public:
  virtual ~BattleService() = default;
  // The debug command's battle between two test armies.
  virtual void StartTestBattle(int home_army, int enemy_army) = 0;
};

class NullBattles : public BattleService {
 public:
  // Notes the request in BattleArmies (platform/seams.h) and queues the
  // battle scene "batlw".
  void StartTestBattle(int home_army, int enemy_army) override;
};

BattleService& battles();
// Installs the battle subsystem (nullptr: NullBattles); returns the one before.
BattleService* set_battles(BattleService* impl);
