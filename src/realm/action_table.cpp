// The action table, the cost check and payment, the action roll with its
// paced dice, and the small drawing routines the action panels share.
#include <algorithm>
#include <cstdio>

#include "domain/domain_draw.h"
#include "domain/domain_screen.h"
#include "gamestate/domain_turn.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "realm/actions.h"
#include "realm/realm_helpers.h"
#include "ui/draw.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

DomainActionInfo DomainActionTable[DOMAIN_ACTION_ROWS];
// Zero is compared like a class number, so under RollAction an action with 0 here costs an acting
// regent 3 on the target unless one of his two classes reads 0.
const uint8_t ActionAffinity[ACTION_CODES] = {0, 0, 4, 0, 8, 8, 0, 9, 6, 5, 1, 0, 0, 0, 0, 0, 10, 8, 6};
const uint8_t HoldingKindClass[8] = {1, 6, 4, 5, 1, 0, 0, 0};

int16_t ActionCode = 0;
int32_t ActionGoldCost = -2;
int32_t ActionRegencyCost = -2;
int32_t ActionGoldCredit = 0;
int32_t ActionSelection = 99;
int32_t ActionTarget = 0;
int32_t SelectionCount = 0;
int32_t CostsConfirmed = 0;
int32_t CancelEnabled = 0, DoneEnabled = 0;
int32_t RollIndex = -1;
int32_t ShownRollIndex = -1;
int32_t RollToPerform = 99;
int32_t OppositionRoll = 99;
int32_t RollTimer = 0, RollStarted = 0;
int32_t RollTextX = 0, RollTextY = 0;
uint8_t fRollResult[ROLL_ROWS + 1] = {};

namespace {

int default_show_percent() { return 0; }

// The dice picture, loaded on the first roll.
dv::Bitmap g_dice;
// Kept apart from g_dice so that a picture that fails to load is tried once, not again on each
// paint.
bool g_dice_tried = false;

const dv::Bitmap& dice_picture() {
  if (!g_dice_tried) {
    g_dice_tried = true;
    g_dice = dv::load_picture("UI\\DROLL_F.PCX", true, false);
  }
  return g_dice;
}

// Fills the table once before the program's entry.
struct TableInit {
  // The table has no initialiser of its own and sits in this same source, so nothing overwrites
  // these rows afterwards.
  TableInit() { BuildDomainActionTable(); }
} g_table_init;

}  // namespace

int (*ActionShowPercent)() = default_show_percent;

void BuildDomainActionTable() {
  static const int32_t desc[DOMAIN_ACTION_ROWS] = {0,    2900, 2901, 2916, 2902, 2903, 2904, 2905, 2906,
                                                   2907, 2908, 2917, 2909, 2910, 2911, 2912, 2913, 2914,
                                                   2915, 2918, 2919, 2920, 2921, 2922, 2923, 2924};
  static const int32_t more[DOMAIN_ACTION_ROWS] = {-1,  143, 144, 146, 148, 149, 150, 151, 152, 147, 153, 154, 155,
                                                   156, 157, 158, 159, 160, 116, 122, 6,   107, -1,  169, 4,   113};
  DomainActionTable[0] = {21, 0, -1};
  // Names run in sequence, row 1 at 4330 up to row 25 at 4354. Descriptions do not (row 3 is 2916,
  // row 4 is 2902), hence the lists.
  for (int c = 1; c < DOMAIN_ACTION_ROWS; ++c) DomainActionTable[c] = {4330 + c - 1, desc[c], more[c]};
}

void ReleaseRollPicture() {
  g_dice.reset();
  // Without this reset dice_picture would go on returning the emptied bitmap.
  g_dice_tried = false;
}

void SetCurrentAction(int code) { ActionCode = static_cast<int16_t>(code); }

// CostsConfirmed is set even when the check then fails. Modes other than 2 leave the realm's
// stores unchanged.
int ProcessGoldAndRegency(int mode) {
  CostsConfirmed = 1;
  if (!home_is_realm()) return 0;
  RealmRecord& r = realm[HomeRealm];
  // Costs are in gold bars and the treasury in tenths of one. Cost 5 with credit 2 needs 30, so a
  // treasury of 29 is refused. The 64-bit sum cannot overflow.
  if ((static_cast<int64_t>(ActionGoldCost) - ActionGoldCredit) * 10 > r.treasury) {
    if (mode != 3) play(32352);
    return 0;
  }
  if (static_cast<int64_t>(r.regency) < ActionRegencyCost) {
    if (mode != 3) play(32353);
    return 0;
  }
  if (mode != 2) return 1;
  int64_t regency = static_cast<int64_t>(r.regency) - ActionRegencyCost;
  int64_t treasury = r.treasury;
  // The credit goes in before the cost comes out and is zeroed so that it counts once. The cap
  // applies in between: 65530 plus a credit of 2 stops at 65535, and a cost of 5 then leaves
  // 65485.
  if (ActionCode == ACTION_REALM_SPELL && ActionSelection == 192 && ActionGoldCredit > 0) {
    treasury = std::clamp<int64_t>(treasury + static_cast<int64_t>(ActionGoldCredit) * 10, 0, 65535);
    ActionGoldCredit = 0;
  }
  treasury -= static_cast<int64_t>(ActionGoldCost) * 10;
  SetRealmRegency(HomeRealm, regency);
  SetRealmTreasury(HomeRealm, treasury);
  if (fVerbose)
    LogLineF("ProcessGoldAndRegency - HomeRealm:%s  regency:%04d", RealmNameText(HomeRealm),
             static_cast<int>(r.regency));
  // Published after the setters and read back through r, so the values sent are those the record
  // now holds.
  PublishMapField(MAP_REALM, RF_TREASURY, HomeRealm, r.treasury, 1);
  PublishMapField(MAP_REALM, RF_REGENCY, HomeRealm, r.regency, 1);
  return 1;
}

// Each point of target is worth 5% on a d20: target 1 gives 100%, 10 gives 55% and 21 gives 0%.
void RollTargetText(int target, char* out, int size) {
  if (ActionShowPercent())
    std::snprintf(out, static_cast<size_t>(size), "%d%%", 105 - 5 * target);
  else
    std::snprintf(out, static_cast<size_t>(size), "%d", target);
}

int FigureCentreBesideLabel(int cx, const char* figure) {
  // The label's end and the font are read before measuring, because the probe text carries its own
  // font code. With cx 100, a label ending at 90 and a figure 21 wide, half is 11 and the centre
  // moves to 105.
  const int label_end = dv::text_end_x();
  const int font = current_font();
  char probe[32];
  std::snprintf(probe, sizeof probe, "^F02%s", figure ? figure : "");
  const int half = (TextWidth(probe) + 1) / 2;
  if (font >= 0) SetFont(font);
  return std::max(cx, label_end + 4 + half);
}

int RollAction(int target, int x, int y) {
  // The results hold 128 rolls a frame; a panel asking for more ends the
  // game with its reason.
  if (RollIndex + 1 >= ROLL_ROWS) fatal_error("ERROR - index of fRollResult exceeded 127 in ACTNMENU\n");
  // The index rises on every call, thrown or not, so a panel must ask for its rolls in the same
  // order each frame to find the same results again.
  ++RollIndex;
  // A regent chosen to act works better at what suits his classes: the
  // acting regent's, whatever the pickers left in the target.
  if (ActingCharacterState == 1 && ValidRegent(ActingRegent) && ActionCode >= 0 && ActionCode < ACTION_CODES) {
    const RegentRecord& g = regents[ActingRegent];
    const int a = static_cast<int>(g.class1()), b = static_cast<int>(g.class2());
    // An affinity of 8 passes the general test and is judged by the holding kind below, so the two
    // penalties exclude each other and at most 3 is added. Code 4 with selection 2 wants class 4:
    // a regent of classes 1 and 6 goes from target 10 to 13, or 55% to 40%.
    const int f = ActionAffinity[ActionCode];
    const bool fits = f == a || f == b || f == 8 || f == 9 || (f == 10 && (a == 4 || a == 5 || b == 4 || b == 5));
    if (!fits) target += 3;
    if (f == 8 && ActionSelection >= 0 && ActionSelection < 8) {
      const int k = HoldingKindClass[ActionSelection];
      if (k != a && k != b) target += 3;
    }
  }
  // A target below 1 always succeeds and one above 20 never does (outside
  // the tutorial); a bid or a raise cannot wrap it round.
  target = std::clamp(target, 1, 21);
  // A result stays in the array across frames, so a roll met again is reported as old instead of
  // being thrown twice. Apart from spell selection 199, it also holds the selection count and
  // Cancel at zero.
  const int r = fRollResult[RollIndex];
  if (r == 1 || r == 2) {
    if (ActionCode == ACTION_REALM_SPELL && ActionSelection == 199) return 3;
    SelectionCount = 0;
    CancelEnabled = 0;
    return r == 1 && ActionCode == ACTION_INVESTIGATE ? 3 : 0;
  }
  if (RollIndex != RollToPerform) return 0;
  RollTextX = x;
  RollTextY = y;
  // The position must be set first, since the pacing step gives up while both coordinates are
  // zero. On the first roll this call starts the timer, and the die below is still thrown in the
  // same frame.
  StepRollPacing();
  // Scales a draw of 0 to 32767 to 1 to 20: 8192 gives 40960 >> 13 = 5, so a 6, and 32767 gives
  // 19, so a 20.
  const int die = ((game_rand() * 5) >> 13) + 1;
  fRollResult[ROLL_ROWS] = static_cast<uint8_t>(die);
  if (die >= target || fTutorialGame) {
    fRollResult[RollIndex] = 1;
    // This case returns before the success sound is played; its result is already stored.
    if (ActionCode == ACTION_INVESTIGATE && ActionSelection == 1) return 1;
    play(RollIndex == 0 ? 32367 : 32355);
  } else {
    fRollResult[RollIndex] = 2;
    play(RollIndex == 0 ? 32368 : 32356);
  }
  return fRollResult[RollIndex];
}

void StepRollPacing() {
  // Either every roll reached so far has been stepped past, or no roll has yet set a position.
  if (RollToPerform > RollIndex || (RollTextX == 0 && RollTextY == 0)) {
    OppositionRoll = 99;
    return;
  }
  const int32_t now = static_cast<int32_t>(get_ticks());
  if (RollToPerform == 0 && !RollStarted) {
    RollTimer = now + 27;
    play(8070);
    RollStarted = 1;
  }
  // While the die rests, RollToPerform stands still, which holds back the next roll in RollAction.
  // Started at tick 100, the first wait ends at 127.
  if (now < RollTimer) {
    OppositionRoll = 99;
    DoneEnabled = 0;
    return;
  }
  // OppositionRoll carries the index of the next roll until a later call sets it back to 99. Done
  // lights here and goes out again if another wait follows.
  RollTimer = now + 18;
  DoneEnabled = 1;
  ++RollToPerform;
  OppositionRoll = RollToPerform;
}

int ShowRollOutcome(int x, int y, int show) {
  // Counted even when show is 0, so that the paint's rows stay in step with the rolls RollAction
  // counted.
  ++ShownRollIndex;
  if (ShownRollIndex < 0 || ShownRollIndex >= ROLL_ROWS) return 0;
  const int r = fRollResult[ShownRollIndex];
  if (r != 1 && r != 2) return 0;
  if (show && !(ActionCode == ACTION_REALM_SPELL && ActionSelection == 199)) {
    // The dark copy, one pixel right and down, is printed first so that the coloured word lies
    // over its shadow.
    PrintText(x + 1, y + 6, text(r == 1 ? 3573 : 3575, r == 1 ? "Success" : "Failure"), 128);
    PrintText(x, y + 5, text(r == 1 ? 3574 : 3576, r == 1 ? "Success" : "Failure"), r == 1 ? 188 : 125);
  }
  return r;
}

void DrawRollDice() {
  // The dice stand where the last die fell while rolls are still due.
  if (RollToPerform > RollIndex || (RollTextX == 0 && RollTextY == 0)) return;
  const dv::Bitmap& dice = dice_picture();
  // If the picture could not be loaded the bitmap tests false and the roll goes on without dice.
  if (dice) BlitSprite(RollTextX - 75, RollTextY - 19, dice, 0, 0, dice.width(), dice.height());
}

// Setting RollToPerform to 99 puts it past the rolls in use, so StepRollPacing and DrawRollDice
// return early.
void EndOppositionWait() {
  CancelEnabled = 0;
  DoneEnabled = 0;
  SelectionCount = 1;
  RollToPerform = 99;
  OppositionRoll = 99;
}

// ---- drawing ----

intptr_t PageStep(intptr_t step, intptr_t first) {
  // The argument is the address of the list's first-row variable. Only the lower end is bounded
  // here; DrawPageButtons settles whether a step forward is offered.
  if (first) {
    int32_t* row = reinterpret_cast<int32_t*>(first);
    *row = std::max<int32_t>(1, *row + static_cast<int32_t>(step));
  }
  fDomainRedraw = 1;
  return 0;
}

namespace {
// A button of a dialog that paints itself every frame: the region from the
// last paint goes before the new one is added, so an open dialog holds one.
void add_once(int x, int y, int w, int h, RegionHandler handler, intptr_t data1, intptr_t data2) {
  del_layer_region(iRegionLayer, handler, data1, x, y, w, h);
  add_region(x, y, w, h, 0, handler, data1, data2, 0, -1);
}
}  // namespace

bool PageButtonsDue(int32_t first, int total, int per_page, int row) {
  if (per_page <= 0 || total <= per_page) return false;
  // Buttons belong under the last row of a page: with 25 entries at 10 a page, that is row 10, 20
  // or 25.
  if (row % per_page != 0 && row != total) return false;
  first = std::max<int32_t>(first, 1);
  return first >= 2 || total - per_page >= first;
}

// The regions keep the address in first, so the variable must outlive them. With 25 entries at 10
// a page, More is offered at 1 and 11 but not at 21, since 15 is less than 21.
int DrawPageButtons(int32_t* first, int total, int per_page, int row, int x, int y) {
  if (!first || per_page <= 0) return 0;
  if (*first < 1) *first = 1;
  if (!PageButtonsDue(*first, total, per_page, row)) return 0;
  int drew = 0;
  if (*first >= 2) {
    DrawBevelFrame(x + 10, y + 1, 50, 8, 0);
    add_once(x + 10, y + 1, 50, 8, PageStep, -per_page, reinterpret_cast<intptr_t>(first));
    PrintTextCentred(x + 35, y + 6, text(3571, "Back"), 128);
    drew = 1;
  }
  if (total - per_page >= *first) {
    DrawBevelFrame(x + 65, y + 1, 50, 8, 0);
    add_once(x + 65, y + 1, 50, 8, PageStep, per_page, reinterpret_cast<intptr_t>(first));
    PrintTextCentred(x + 90, y + 6, text(3572, "More"), 128);
    drew = 1;
  }
  return drew;
}

void DrawCounter(int x, int y, uint8_t* value, int low, int high, int mode) {
  if (!value) return;
  // Mode 2 stores an offset from low: low 3, high 8 and a byte of 2 show 5, with 5 as the byte's
  // top. Mode -1 stores a reduction of high: high 10 and a byte of 3 show 7, or 70%, and the top
  // of high - 1 keeps the target at 1 or more. Mode 0 shows no figure and allows 0 to 99.
  int upper = 99, lower = 0, shown = *value;
  if (mode == 2) {
    upper = high - low;
    shown = *value + low;
  } else if (mode == 1) {
    upper = high;
  } else if (mode == -1) {
    upper = high - 1;
    shown = high - *value;
  }
  if (mode != 0) {
    if (mode == -1) {
      // The target, or as a chance; the figure alone, so that it keeps to
      // the narrow room beside a row's level.
      PrintTextF(x + 2, y + 6, 128, "^F21^c%d", ActionShowPercent() ? 105 - 5 * shown : shown);
    } else {
      PrintTextF(x + 3, y + 6, 128, "^F02^c%d", shown);
    }
    x += 11;
  }
  if (*value < upper) {
    DrawBevelFrame(x, y - 1, 10, 4, 0);
    add_once(x - 6, y - 3, 18, 8, CounterUp, reinterpret_cast<intptr_t>(value), 0);
  } else {
    fill_rect(x, y - 1, 11, 4, 219);
  }
  if (*value > lower) {
    DrawBevelFrame(x, y + 6, 10, 4, 0);
    add_once(x - 6, y + 4, 18, 8, CounterDown, reinterpret_cast<intptr_t>(value), 0);
  } else {
    fill_rect(x, y + 6, 11, 4, 219);
  }
}
