// dvplay --field: domain turns in which every battle of the home realm is
// fought in the field. The battle prompt (menu 43) is answered Fight, the
// battlefield choice (menu 17) takes --variant, the battle runs on the
// game's own frame tick with dvplay's battle autopilot playing the home army,
// and the end panel is answered; then the turns go on.
#pragma once
#include <string>
#include <vector>

struct FieldPilot {
  bool idle = false;   // the autopilot only places reserves
  bool check = false;  // the battle invariants each frame
  long frames = 20000; // a battle's frame limit
  int variant = 0;     // the battlefield taken on menu 17
  void (*autopilot)(bool idle) = nullptr;
  bool (*check_battle)(std::string* why) = nullptr;
};

// Installs the answers to the battle prompts: the realm map's services
// whose idle pass (the prompts' wait loops) answers them.
void StartFieldRuns(const FieldPilot& pilot);

enum class FieldFrame {
  Map,     // the realm map's frame: the domain turn's drivers go on
  Battle,  // a field battle's frame (or its way back to the map)
  Failed,  // the battle broke an invariant or ran past the frame limit
};

// After each frame tick: plays and watches the field battle under way;
// prints "battle turn T won|lost frames F home S/F enemy S/F hash X" once
// the realm map has taken its result (T is the turn being played).
FieldFrame FieldBattleFrame(int turn);

// At a battle's end panel: a line for each unit of either army that fell
// ("home|enemy unit U destroyed") or joined another ("... merged").
void PrintFallenUnits();

// The two armies' stacks and realms as a battle starts, kept for its loser's
// line: a stack that fell whole is no longer in the battle's result.
struct BattleSides {
  int home = 0, home_realm = 0, enemy = 0, enemy_realm = 0;
};
BattleSides RememberBattleSides();
// After the realm map has taken the result: "loser U of realm R FATE" (kept,
// destroyed, withdrawn or stays), the losing side as the battle began when
// its stack fell whole.
void PrintBattleLoser(const BattleSides& start, bool won);

// A stack of the unit types in the province for the realm; its head, or 0
// when the unit table is full.
int RaiseStack(const std::vector<int>& types, int province, int owner);
// The units of a stack from its head, at most a stack's 15.
std::vector<int> StackUnits(int head);
// An army's standing strength (fallen units count none) and full strength.
struct ArmySum {
  int strength = 0, full = 0;
};
ArmySum SumArmy(int head);

// The battles fought so far.
int FieldBattlesFought();

// At the start of the home realm's administration, once a turn: the first
// home stack beside a stack of a realm at war with it is ordered there, by
// a selection and a click on the realm map (T is the turn being played,
// as in the battle line). Prints "march turn T unit U
// from P to Q" (" refused" when the map turned the order down).
void FieldMarch(int turn);
