/*
 * Shows the game options in pages of up to four rows and lets the player step their values with -
 * and + buttons. The page table ties each row to an option number, which value_of reads from
 * GameOptions and a stepper's click passes to StepOption. Edits act on GameOptions itself while
 * the panel is open: opening takes a snapshot, Cancel puts it back, and OK applies and saves the
 * record as it stands. Each paint also rebuilds the steppers' click regions.
 */
#include "frontend/options_panel.h"

#include <cstdio>
#include <cstring>

#include "frontend/frontend_helpers.h"
#include "frontend/menu_table.h"
#include "frontend/message_panel.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/bitmap.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "ui/regions.h"
#include "platform/services/sound.h"
#include "platform/services/adventures.h"
#include "platform/services/net_session.h"
#include "ui/popups.h"

// Both the current page and the item id of its button; it outlives the panel, which reopens on the
// page last used.
int32_t iOptionsPage = OPTIONS_FIRST_PAGE;

namespace {
constexpr int COLOUR_TEXT = 173, COLOUR_LOCKED = 13, COLOUR_TITLE = 31;
const char kStepperA[] = "UI\\I_ADSUBA.PCX";
const char kStepperB[] = "UI\\I_ADSUBB.PCX";

// The volumes are kept apart from the snapshot because Cancel must also hand them to the sound
// service.
int16_t g_saved_music = 6, g_saved_effects = 8;
// The options in force when the panel opened: Cancel gives them back, so
// that a change cancelled there takes no effect where the game reads an
// option itself (battle pace and skill, the adventure frequency, the
// difficulty).
GameOptionsRecord g_saved_options;
MemHandle g_stepper_a = -1, g_stepper_b = -1;

// Setting the handles to -1 makes a repeated call harmless; without it a picture would be released
// twice.
void release_pictures() {
  if (g_stepper_a >= 0) MemRelease(g_stepper_a);
  if (g_stepper_b >= 0) MemRelease(g_stepper_b);
  g_stepper_a = g_stepper_b = -1;
}

// A text of the string table, empty when it is absent.
void copy_text(char* out, int size, int id) { std::snprintf(out, size, "%s", text(id)); }

// The numbers are those StepOption takes, so a new option needs the same number in both places. An
// unknown one reads as 0.
int value_of(int option) {
  const GameOptionsRecord& o = GameOptions;
  switch (option) {
    case 0: return o.cDifficulty;
    case 1: return o.cBattleDifficulty;
    case 2: return o.cBattleSpeed;
    case 3: return o.cAdventureFrequency;
    case 4: return o.lCombatMode;
    case 5: return o.sCombatSpeed;
    case 6: return o.lManualTargeting;
    case 7: return o.sSoundRange;
    case 8: return o.sMusicVolume;
    case 9: return o.sSoundVolume;
    case 10: return o.cAmbientSounds;
    case 11: return o.sViewShrink;
    case 12: return o.lAutoDetail;
    case 13: return o.sFullScreen;
    case 14: return o.lShowPercent;
    case 15: return o.lRulesLevel;
    default: return 0;
  }
}

// A row: label text, the option, how its value reads, and whether a network
// game locks it.
enum class Shows { Offset, Number, NumberOrOff, OnOff, Score, NonZero, IsZero, Ambient };
struct Row {
  int label;
  int option;
  Shows shows;
  int base;  // first value text
  bool locked_in_network;
  bool stepper;
};
// A page has room for four rows; count tells how many are filled, since the rest are zeroed and
// would read as option 0.
struct Page {
  int title;
  Row rows[4];
  int count;
};
// The order must follow the page buttons' ids, as page_of indexes by the distance from the first.
// Rows may share an option: the second row of the first page shows option 0 again as a score,
// without a stepper, and follows the row above it. The last page repeats options found on earlier
// pages.
const Page kPages[6] = {
    {3323,
     {{3324, 0, Shows::Offset, 3317, true, true},
      {3325, 0, Shows::Score, 0, true, false},
      {3326, 14, Shows::Offset, 3327, false, true},
      {3310, 15, Shows::Offset, 3311, true, true}},
     4},
    {3329, {{3330, 1, Shows::Offset, 3317, true, true}, {3331, 2, Shows::Offset, 3320, true, true}}, 2},
    {3332,
     {{3333, 3, Shows::Offset, 3317, false, true},
      {3334, 4, Shows::NonZero, 3335, false, true},
      {3337, 5, Shows::Number, 0, false, true},
      {3338, 6, Shows::IsZero, 3339, false, true}},
     4},
    {3341,
     {{3342, 7, Shows::Number, 0, false, true},
      {3343, 8, Shows::NumberOrOff, 3316, false, true},
      {3344, 9, Shows::NumberOrOff, 3316, false, true},
      {3345, 10, Shows::Ambient, 3346, false, true}},
     4},
    {3348,
     {{3349, 11, Shows::Offset, 3353, false, true},
      {3350, 12, Shows::OnOff, 0, false, true},
      {3351, 13, Shows::OnOff, 0, false, true}},
     3},
    {3359,
     {{3342, 7, Shows::Number, 0, false, true},
      {3345, 10, Shows::Ambient, 3346, false, true},
      {3349, 11, Shows::Offset, 3353, false, true},
      {3350, 12, Shows::OnOff, 0, false, true}},
     4},
};

const Page* page_of(int page) {
  return page >= OPTIONS_FIRST_PAGE && page <= OPTIONS_LAST_PAGE ? &kPages[page - OPTIONS_FIRST_PAGE] : nullptr;
}

void value_text(const Row& r, char* out, int size) {
  const int v = value_of(r.option);
  // Offset adds the value to the base text: difficulty 2 with base 3317 reads text 3319. Score
  // turns the same 2 into "500)", whose opening bracket is in the label. NonZero and IsZero pick
  // between base and base + 1 in opposite senses: for 0, NonZero gives base and IsZero base + 1.
  switch (r.shows) {
    case Shows::Offset: copy_text(out, size, r.base + v); break;
    case Shows::Number: std::snprintf(out, size, "%d", v); break;
    case Shows::NumberOrOff:
      if (v == 0)
        copy_text(out, size, r.base);
      else
        std::snprintf(out, size, "%d", v);
      break;
    case Shows::OnOff: copy_text(out, size, v ? 3314 : 3315); break;
    case Shows::Score: std::snprintf(out, size, "%d)", 300 + 100 * v); break;
    case Shows::NonZero: copy_text(out, size, r.base + (v != 0)); break;
    case Shows::IsZero: copy_text(out, size, r.base + (v == 0)); break;
    case Shows::Ambient: copy_text(out, size, v == 0 ? 3346 : 3347); break;
  }
}
}  // namespace

// False means no such page or row, and the outputs are then untouched. The option and stepper
// pointers may be null, the two text buffers may not. A row locked in a network game reports no
// stepper there, although its table entry has one.
bool OptionRowTexts(int page, int row, char* label, int label_size, char* value, int value_size, int* option,
                    bool* stepper) {
  const Page* p = page_of(page);
  if (!p || row < 0 || row >= p->count) return false;
  const Row& r = p->rows[row];
  if (r.shows == Shows::Score)
    std::snprintf(label, label_size, "(%s", text(r.label));
  else
    copy_text(label, label_size, r.label);
  value_text(r, value, value_size);
  if (option) *option = r.option;
  if (stepper) *stepper = r.stepper && !(r.locked_in_network && multiplayer());
  return true;
}

// The arguments are the two data values DrawOptionStepper gave the region: the option number and
// -1 or 1.
intptr_t StepOptionHandler(intptr_t option, intptr_t delta) {
  StepOption(static_cast<int32_t>(option), static_cast<int32_t>(delta));
  return 0;
}

void DrawOptionStepper(int x, int y, int row, int option) {
  // Rows are 20 apart, so row 0 is at y + 109 and row 3 at y + 169. PaintOptionsPanel uses the
  // same spacing for its texts, and the two must change together.
  const int sy = y + row * 20 + 109;
  // Without the picture the signs and click regions are still made, so the options can still be
  // stepped.
  const BitmapHeader* pic = g_stepper_a >= 0 ? static_cast<const BitmapHeader*>(MemDeref(g_stepper_a)) : nullptr;
  const int bx[2] = {x + 331, x + 344};
  const char* labels[2] = {"-", "+"};
  for (int i = 0; i < 2; ++i) {
    if (pic) BlitSprite(bx[i], sy, pic, 0, 0, 12, 18);
    PrintTextCentred(bx[i] + 6, sy + 9, labels[i], COLOUR_TEXT);
    add_region(bx[i], sy, 12, 18, 0, StepOptionHandler, option, i == 0 ? -1 : 1, 0, -1);
  }
}

intptr_t PaintOptionsPanel(intptr_t, intptr_t) {
  int x = 0, y = 0;
  if (GetItemPos(MENU_OPTIONS, 0, &x, &y) != 0) return -1;
  SetFont(13);
  PrintTextF(x + 55, y + 23, COLOUR_TITLE, "^N%s", text(3300));
  for (int id = OPTIONS_FIRST_PAGE; id <= OPTIONS_LAST_PAGE; ++id) SetItemPressed(MENU_OPTIONS, id, id == iOptionsPage);
  // The steppers' regions are added anew at each paint. Without this removal they would pile up,
  // and those of a longer page would still take clicks on a shorter one.
  del_regions(StepOptionHandler, 0);
  SetFont(2);
  const Page* p = page_of(iOptionsPage);
  if (!p) return 0;
  PrintText(x + 164, y + 81, text(p->title), COLOUR_TITLE);
  char label[256], value_buf[256];
  for (int r = 0; r < p->count; ++r) {
    int option = 0;
    bool stepper = false;
    OptionRowTexts(iOptionsPage, r, label, sizeof label, value_buf, sizeof value_buf, &option, &stepper);
    const Row& row = p->rows[r];
    const int ry = y + 110 + 20 * r;
    // The lock greys only the label; the value keeps the normal colour.
    const int colour = row.locked_in_network && multiplayer() ? COLOUR_LOCKED : COLOUR_TEXT;
    if (row.option == 13) {  // a two-line label
      PrintText(x + 164, ry - 5, label, colour);
      PrintText(x + 164, ry + 5, text(3352), colour);
    } else {
      PrintText(x + 164, ry, label, colour);
    }
    // Right-aligned to end at x + 324, 7 pixels short of the minus button. The width depends on
    // the font set above.
    PrintText(x + 324 - TextWidth(value_buf), ry, value_buf, COLOUR_TEXT);
    if (stepper) DrawOptionStepper(x, y, r, option);
  }
  return 0;
}

intptr_t OpenOptionsPanel(intptr_t, intptr_t) {
  // Mouse button 2 brings up a description in a two-button notice instead of the options.
  if (iMouseButton == 2) {
    ShowMessagePanel(137, 138, 27, nullptr, 0);
    return 0;
  }
  lShowPercentPanel = GameOptions.lShowPercent;
  // The settings in force, where the game changes them without the panel:
  // the rules level of the game under way (a new, loaded or network game
  // sets it) and the full screen of F2. OK keeps them as they are.
  GameOptions.lRulesLevel = RulesLevel();
  GameOptions.sFullScreen = static_cast<int16_t>(iDisplayMode == 1 ? 1 : 0);
  // The view size as the player left it with [ and ] in an adventure.
  if (const int menu = adventures().IsCombatMenuOn(); menu >= 0)
    GameOptions.sViewShrink = static_cast<int16_t>(menu ? GetViewSteps() + 1 : 0);
  g_saved_music = GameOptions.sMusicVolume;
  g_saved_effects = GameOptions.sSoundVolume;
  for (int i = 0; i < GAME_OPTION_COUNT; ++i) StepOption(i, 0);
  // Taken after the updates above, so Cancel returns to the settings in force and not to an
  // outdated record. The volumes were noted before the zero steps and override this copy on
  // Cancel.
  g_saved_options = GameOptions;
  // Frees pictures still held from an earlier opening before their handles are overwritten.
  release_pictures();
  g_stepper_a = GetResource(kStepperA, 1);
  g_stepper_b = GetResource(kStepperB, 1);
  if (iOptionsPage < OPTIONS_FIRST_PAGE || iOptionsPage > OPTIONS_LAST_PAGE) iOptionsPage = OPTIONS_FIRST_PAGE;
  OpenMenu(MENU_OPTIONS);
  return 0;
}

intptr_t CancelOptions(intptr_t id_word, intptr_t) {
  FlashMenuButton(MENU_OPTIONS, static_cast<int>(id_word & 0xFFFF));
  del_regions(StepOptionHandler, 0);
  // Restoring the record alone would leave the sound service at the volumes tried out in the
  // panel, so both are also sent to it.
  GameOptions = g_saved_options;
  GameOptions.sMusicVolume = g_saved_music;
  sound().set_music_volume(g_saved_music);
  GameOptions.sSoundVolume = g_saved_effects;
  sound().set_effects_volume(g_saved_effects);
  release_pictures();
  CloseMenu(MENU_OPTIONS);
  RefreshMenus();
  return 0;
}

// GameOptions already holds the player's choices, so nothing is copied; the panel is closed and
// the menus refreshed before the options are applied and saved.
intptr_t AcceptOptions(intptr_t id_word, intptr_t) {
  FlashMenuButton(MENU_OPTIONS, static_cast<int>(id_word & 0xFFFF));
  del_regions(StepOptionHandler, 0);
  release_pictures();
  CloseMenu(MENU_OPTIONS);
  RefreshMenus();
  ApplyGameOptions();
  SaveGameOptions();
  return 0;
}

// The panel stays open and nothing is saved yet: OK keeps the defaults, Cancel still goes back to
// the snapshot.
intptr_t DefaultOptions(intptr_t id_word, intptr_t) {
  FlashMenuButton(MENU_OPTIONS, static_cast<int>(id_word & 0xFFFF));
  // A network game keeps the difficulty and the battle settings all its
  // machines agreed on at the start.
  const GameOptionsRecord before = GameOptions;
  SetDefaultGameOptions();
  if (multiplayer()) {
    GameOptions.cDifficulty = before.cDifficulty;
    GameOptions.cBattleDifficulty = before.cBattleDifficulty;
    GameOptions.cBattleSpeed = before.cBattleSpeed;
  }
  for (int i = 0; i < GAME_OPTION_COUNT; ++i) StepOption(i, 0);
  // Set after the zero steps, so these two values stand as written. The rules level stays that of
  // the game under way, in a network or not.
  GameOptions.sFullScreen = 0;
  GameOptions.lRulesLevel = RulesLevel();
  return 0;
}

intptr_t SelectOptionsPage(intptr_t id_word, intptr_t) {
  const int id = static_cast<int>(id_word & 0xFFFF);
  // Other ids are ignored, so iOptionsPage stays a valid page; the rows change when
  // PaintOptionsPanel next runs.
  if (id < OPTIONS_FIRST_PAGE || id > OPTIONS_LAST_PAGE) return 0;
  FlashMenuButton(MENU_OPTIONS, id);
  iOptionsPage = id;
  return 0;
}

namespace dv {
void reset_options_panel() {
  iOptionsPage = OPTIONS_FIRST_PAGE;
  // Forgets the handles without releasing them, unlike release_pictures, so pictures still held
  // must be released first.
  g_stepper_a = g_stepper_b = -1;
}
}  // namespace dv
