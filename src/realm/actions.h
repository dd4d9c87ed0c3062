// The home realm's domain actions: the table of the 25 action codes, the
// cost check and payment, the d20 action roll with its paced dice, the
// shared block of choices that the pickers change, the holding records the
// actions create, the action menu (menu 1) and the pass confirmation
// (menu 55), the action-turn advance with the acting character's
// allowances, and the Act, Done and Cancel buttons with the effects they
// apply.
#pragma once
#include <cstdint>

#include "domain/domain_draw.h"  // DrawBevelFrame
#include "gamestate/domain_turn.h"

// ---- the action table ----
struct DomainActionInfo {
  int32_t NameText;
  int32_t DescriptionText;
  int32_t MoreHelpValue;  // data word of the help panel's second button, -1 none
};
static_assert(sizeof(DomainActionInfo) == 12);
constexpr int DOMAIN_ACTION_ROWS = 26;
extern DomainActionInfo DomainActionTable[DOMAIN_ACTION_ROWS];
// Regent class that suits each action code 0..18 (8: from the holding kind,
// 9: none needed, 10: class 4 or 5).
extern const uint8_t ActionAffinity[ACTION_CODES];
extern const uint8_t HoldingKindClass[8];
void BuildDomainActionTable();

// ---- the action-turn state ----
extern int16_t ActionCode;
extern int32_t ActionGoldCost;     // gold bars; -2: the menu is freshly opened
extern int32_t ActionRegencyCost;  // -2 as above
extern int32_t ActionGoldCredit;
extern int32_t ActionSelection;  // 99 none
extern int32_t ActionTarget;     // realm or regent, 0 none
extern int32_t SelectionCount;
extern int32_t CostsConfirmed;
extern int32_t CancelEnabled, DoneEnabled;
extern int32_t RollIndex;       // the last roll the frame's resolve step reached
extern int32_t ShownRollIndex;  // the last roll the panel's paint showed
extern int32_t RollToPerform;   // 99: rolls not started
extern int32_t OppositionRoll;  // 99: none
extern int32_t RollTimer, RollStarted;
extern int32_t RollTextX, RollTextY;
constexpr int ROLL_ROWS = 128;
extern uint8_t fRollResult[ROLL_ROWS + 1];  // 0 not thrown, 1 success, 2 failure; [128] the last die

// ---- the choices of the action panels ----
extern uint8_t ActionProvince;
extern int32_t ActionUnit;
extern int32_t FormChoices[9];
extern int32_t OpenForm;
extern int32_t UnitList[20];
extern uint8_t TargetFlags[16];
extern int32_t TargetFlagCount;
extern int32_t PickCounter;
extern uint8_t ExtraGold;
extern uint8_t ExtraAmount;
extern uint8_t ProvincePicks[207][4];
// First rows shown of the panels' paged lists.
extern int32_t FirstRow[3];
extern int32_t MusterPanelFlag;  // the muster panel's own flag
extern int32_t RaiseListCount;   // the list count of the level-raise panel

// ---- action turns ----
extern int16_t LastActionTurn;
extern int32_t Type26Mustered;
// The action turn in which the pass question (menu 55) was asked; 0 none.
extern int32_t PassQuestionTurn;
extern int32_t MusterRefresh;

// ---- holdings ----
extern const uint8_t HoldingKindSymbol[6];
extern const int8_t HoldingSlotDX[10];
extern const int8_t HoldingSlotDY[10];

// ---- costs and the roll ----
void SetCurrentAction(int code);
// 1 affordable (and in mode 2 paid), 0 not. Modes: 1 check and sound the
// failure, 2 also pay, 3 check silently.
int ProcessGoldAndRegency(int mode);
// The next roll of the panel's resolve step (RollIndex counts them from -1
// each frame): 0 nothing new, 1 thrown now and succeeded, 2 thrown now and
// failed, 3 decided earlier in a case the caller skips. A target is clamped
// to 1..21. (x, y) is where the panel shows the roll: the dice stand there
// while the next are due.
int RollAction(int target, int x, int y);
// The pace of the dice: the first falls at once with the rattle, each next
// one 27 ticks (then 18) later; Done lights once the last has fallen. The
// action menu steps it once a button as its frame is resolved.
void StepRollPacing();
// The paint's side of a roll row (ShownRollIndex counts them from -1 each
// paint): the word of a decided roll at (x, y) when show is set. Returns
// the roll's result, 0 while it is not thrown. Changes nothing of the game.
int ShowRollOutcome(int x, int y, int show);
// The dice picture where the last die fell while further rolls are due.
void DrawRollDice();
// Frees the dice picture (loaded again on the next roll).
void ReleaseRollPicture();
void EndOppositionWait();
// The text a panel shows for a roll's target: the number, or the chance.
void RollTargetText(int target, char* out, int size);
// Where to centre a figure in font 2 meant to be centred at cx, beside the
// label the last PrintText drew on its left: at cx, or further right so that
// a space stays between them ("Target 100%", not "Target100%").
int FigureCentreBesideLabel(int cx, const char* figure);
// Whether chances are shown in percent (the game option); set by the shell.
extern int (*ActionShowPercent)();

// ---- drawing shared by the action panels ----
int DrawPageButtons(int32_t* first, int total, int per_page, int row, int x, int y);
// Whether DrawPageButtons draws a button at this row (the page is full):
// what a resolve step needs to follow the rows a page shows.
bool PageButtonsDue(int32_t first, int total, int per_page, int row);
intptr_t PageStep(intptr_t step, intptr_t first);
void DrawCounter(int x, int y, uint8_t* value, int low, int high, int mode);

// ---- pickers (region handlers) ----
intptr_t PickTarget(intptr_t n, intptr_t right_click);
intptr_t PickProvince(intptr_t p, intptr_t);
intptr_t PickFormValue(intptr_t value, intptr_t row);
intptr_t PickTargetFlag(intptr_t flag, intptr_t caster);
intptr_t ToggleProvinceMark(intptr_t entry, intptr_t byte);
intptr_t PickSelection(intptr_t value, intptr_t);
intptr_t PickUnit(intptr_t unit, intptr_t);
intptr_t PickListUnit(intptr_t unit, intptr_t slot);
intptr_t CounterUp(intptr_t byte, intptr_t);
intptr_t CounterDown(intptr_t byte, intptr_t);
intptr_t PickCountUp(intptr_t, intptr_t);
intptr_t PickCountDown(intptr_t, intptr_t);
intptr_t ToggleByte(intptr_t byte, intptr_t value);
intptr_t ShowUnitPortrait(intptr_t type, intptr_t realm);
// Deletes every picker region of the current layer.
void RemovePickerRegions();

// ---- holding bookkeeping ----
// 1 created, 0 no free record.
int CreateHolding(int kind_index, int value1, int value2, int province, int owner, int send);
int FindLinkedHoldings(int province, int holding, int owner);
extern int32_t LinkedHoldingFound;  // the holding of the best level FindLinkedHoldings met
void ClearHoldingLink(int holding);
void SyncRegencySpentInOpposition(int target);

// ---- the action menu ----
constexpr int MENU_ACTION = 1;
constexpr int MENU_PASS = 55;
// Lays out menu 1 (or for code 11 menu 55) and opens it.
void OpenActionMenu(int code);
// The menu's frame, as the menu calls it each time it is drawn: the
// resolve step, then the paint.
intptr_t ActionMenuPanel(intptr_t menu_word, intptr_t code);
// The resolve step of the menu's frame: the fresh state of an opening, the
// panel's rolls with their outcomes (its resolve routine) and the pace of
// the dice. Everything of the frame that changes the game happens here.
void ResolveActionMenu(int code);
// The menu's paint: title, panel, dice and button captions; it changes
// nothing of the game.
void PaintActionMenu(int code);
void ResetActionTurnState();
void CloseActionMenu();
intptr_t ClosePassScreen(intptr_t, intptr_t);
intptr_t PassAction(intptr_t, intptr_t);
void AdvanceActionTurn();
// The panel of an action code inside the menu (x, y, height); each panel
// module registers its panels here at start-up. A code without one paints
// only the menu's heading and buttons.
using ActionPanelFn = void (*)(int x, int y, int height);
void SetActionPanel(int code, ActionPanelFn panel);
// The resolve routine of an action code's panel (same arguments): what the
// panel settles each frame before it is painted (costs, the Act button, the
// rolls and their outcomes) without drawing. A panel that settles nothing
// has none.
void SetActionResolve(int code, ActionPanelFn resolve);

// ---- the buttons and the effects ----
intptr_t CancelAction(intptr_t, intptr_t);
intptr_t ActOnAction(intptr_t, intptr_t);
intptr_t ApplyAction(intptr_t, intptr_t);
void ForceEndActionTurn();
void UpdateRelationWeb(int a, int b, int from_player);
// The realm spell in ActionSelection, applied (part of ApplyAction).
void ApplyRealmSpell();

// ---- the realm subsystem as the game state calls it ----
// The action phase's walks (DoNPCAction): 1 when a battle scene started.
int RealmActionWalk();
extern int32_t MovementPhaseFlag;
// Installs the realm subsystem's service.
void InstallRealmActions();

namespace dv {
void reset_realm_actions_state();
}
