// The battle unit-type table: for every unit type (a unit record's icon,
// 0..92) its combat group, march rate, defence, melee, charge and missile
// attacks, morale class, magic attack and description text. Constant data,
// read through the nine column accessors.
#pragma once
#include <cstdint>

#include "platform/services/battles.h"

constexpr int BATTLE_UNIT_TYPES = 93;
constexpr int BATTLE_UNIT_COLUMNS = 9;
extern const int16_t BattleUnitTypeTable[BATTLE_UNIT_TYPES][BATTLE_UNIT_COLUMNS];

// Column n of the type's row; 0 for a type outside the table.
int GetUnitTypeCol0(int type);
int GetUnitTypeCol1(int type);
int GetUnitTypeCol2(int type);
int GetUnitTypeCol3(int type);
int GetUnitTypeCol4(int type);
int GetUnitTypeCol5(int type);
int GetUnitTypeCol6(int type);
int GetUnitTypeCol7(int type);
int GetUnitTypeTextId(int type);

// The battle unit-type table and the battle grid's blocked cells as the
// battle service answers them; the field battles the shell installs
// (FieldBattles, battle_scene.h) add the played battle.
class TableBattles : public BattleService {
 public:
  int UnitTypeColumn(int type, int column) override;
  void ClearBattleExceptions() override;
  void SetBattleException(int row, int column, int value) override;
  void SetBattleMagic(int type, int result) override;
};
