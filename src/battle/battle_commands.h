// The player's command of the home army in a field battle: the battle
// panel's buttons and pages, selecting a unit on the panel's grid or on the
// battlefield, the marks of where it may march and what it may attack, the
// orders (march, engage, shoot, cast, withdraw, place a reserve, cancel),
// the order cursor, the two readiness cues and the battlefield choice.
//
// The panel's items (menu 16) are laid out at the battle's start; the move and
// target marks are kept in the grid buttons' flag bits 24 and 25; the
// battlefield choice is menu 17. A troop takes the field as the character of
// its figure's kind (UnitCharacterId), the default character when the
// installation has none.
#pragma once
#include <cstdint>

struct AvatarRecord;

constexpr int MENU_BATTLE_PANEL = 16;
constexpr int MENU_BATTLEFIELD_CHOICE = 17;
// The grid buttons are items 2..16 (cell index + 2); item 17 the page area.
constexpr int GRID_ITEM_FIRST = 2;
constexpr int PAGE_AREA_ITEM = 17;
// Flag bits of a grid button's mark.
constexpr uint32_t MARK_MOVE = 1u << 24;
constexpr uint32_t MARK_TARGET = 1u << 25;

// Where the selected unit came from: a cell 0..14, the home reserves, none.
constexpr int16_t ORIGIN_RESERVES = -1, ORIGIN_NONE = -2;

extern int16_t SelectedOrigin;
extern int16_t PathSearchUnit;
extern int16_t PrevPanelMode;
struct PathSearchParamsRecord {
  int32_t menu, row, column, steps;
};
extern PathSearchParamsRecord PathSearchParams;
extern int32_t CursorKind;

// Lays out menu 16's buttons (the table holds blank items for them).
void LayOutBattlePanel();
void SetBattlePanelMode(int menu, int mode);
intptr_t ShowReservesPage(intptr_t word, intptr_t data);
intptr_t ShowLeadersPage(intptr_t word, intptr_t data);
intptr_t ShowBattleGridView(intptr_t word, intptr_t data);
// The grid view of the camera, as the view button gives it (its help on a
// right click aside); the order pages keep their view.
void ShowGridView();
intptr_t SurrenderButton(intptr_t word, intptr_t data);
// The unit view of the camera around the inspected unit.
void ShowBattleUnitView();

intptr_t GridCellClick(intptr_t word, intptr_t data);
intptr_t ReservesAreaClick(intptr_t word, intptr_t data);
intptr_t WithdrawSelectedUnit(intptr_t word, intptr_t data);
intptr_t CancelBattleOrder(intptr_t word, intptr_t data);
intptr_t ChooseMagicOption(intptr_t word, intptr_t data);
bool RefreshMoveOptions(bool change_page);
int CanEnterCell(void* menu, int row, int column, int step, int* hit);
void UpdateBattleCursor();
void MissileReadyCue();
void SpellReadyCue();
// The battle's start: the tutorial's missile hint may show again.
void ResetReadyCues();

bool UnitReadyToShoot(const AvatarRecord* unit);
bool UnitReadyToCast(const AvatarRecord* unit);
// Whether some grid button carries the mark (MARK_MOVE or MARK_TARGET).
bool AnyGridMark(uint32_t mark);
// The page painter's part for pages 2..6.
void PaintOrderPage(int fx, int fy);

// The battlefield choice: menu 17 for the terrain letter, '0'..'3'; '0' at
// once for a letter without battlefields, and '0' when the program quits.
int RunBattleChoicePrompt(char terrain);
intptr_t ChooseBattlefield(intptr_t word, intptr_t data);
intptr_t PaintBattlefieldChoice(intptr_t word, intptr_t data);
