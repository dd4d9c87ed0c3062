// The panels of the actions aimed at another realm, at a unit or at the
// home realm's characters: investigation with its timed assassination (8),
// declaring war (6), recruiting (13), choosing the acting character (14),
// and the confirmation of taking no action (menu 55). Their registration
// with the action menu is here too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "domain/admin_panel.h"
#include "domain/advisors.h"
#include "gamestate/charstore.h"
#include "domain/domain_draw.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/province_rules.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/random.h"
#include "platform/timers.h"
#include "realm/actions.h"
#include "realm/panel_kit.h"
#include "realm/realm_helpers.h"
#include "realm/realm_panels.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/regions.h"
#include "ui/text.h"

int32_t AssassinDefence = 0;
int32_t AssassinUnitRealm = 0;
char AssassinUnitName[32] = {};
int32_t AssassinDie = 0;
int32_t AssassinStart = 0;
int32_t AssassinSoundStep = 0;
int32_t AssassinFirstDie = 0;
int32_t CandidatesShown = 0;

namespace {

// What an assassin's victim is worth in the fight: 1 + the gold its type
// costs to muster.
constexpr uint8_t kUnitTypeGoldCost[27] = {0, 2, 4, 2, 1, 2, 0, 2, 6, 4, 4, 4, 3, 4,
                                           6, 4, 4, 8, 4, 4, 1, 1, 4, 2, 3, 4, 4};
// Regent class names by class code.
constexpr int kClassNameText[8] = {21, 710, 711, 715, 709, 716, 713, 714};
// Affinity of alignments, [candidate][ruler]; above 50 a value stands for
// value - 100.
constexpr uint8_t kAffinityTable[10][10] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       {0, 15, 5, 85, 10, 0, 80, 0, 90, 70}, {0, 5, 15, 5, 0, 10, 0, 90, 0, 90},
    {0, 85, 5, 15, 80, 0, 10, 70, 90, 0}, {0, 10, 0, 80, 15, 5, 85, 10, 0, 80}, {0, 0, 10, 0, 5, 15, 5, 0, 10, 0},
    {0, 80, 0, 10, 85, 5, 15, 80, 0, 10}, {0, 0, 90, 70, 10, 0, 80, 15, 5, 85}, {0, 90, 0, 90, 0, 10, 0, 5, 15, 5},
    {0, 70, 90, 0, 80, 0, 10, 85, 5, 15},
};
// The second stage's timed sounds: ticks after the first die, sound.
constexpr int kStageSounds[9][2] = {{25, 10001}, {38, 10011}, {45, 10005}, {58, 10012}, {65, 10008},
                                    {70, 10114}, {75, 10135}, {90, 9080},  {120, 32357}};
constexpr int STAGE_DIE_TICKS = 150;
constexpr int STAGE_LATE_TICKS = 180;
// The keys of the confirmation's two buttons.
constexpr int VK_C = 67, VK_O = 79;

// The kill target and the victim's province, fixed when the first die
// succeeded.
int32_t g_kill_target = 0;
int32_t g_victim_province = 0;

const SavedCharacter* character(int g) { return g >= 1 && g < REGENT_COUNT ? StoredCharacter(g) : nullptr; }
int char_byte(const SavedCharacter* c, int offset) {
  return c ? static_cast<int>(static_cast<int8_t>(c->record[static_cast<size_t>(offset)])) : 0;
}

std::string regent_name(int g) {
  std::string n = RegentName(g);
  return n.empty() ? "Regent " + std::to_string(g) : n;
}

const char* class_name(int code) { return text(kClassNameText[code & 7], ""); }

// "%s %d / %s %d" or "%s %d" with the regent's classes; nothing without one.
void print_classes(int x, int y, int g) {
  const RegentRecord& r = regents[g];
  const int c1 = static_cast<int>(r.class1()), c2 = static_cast<int>(r.class2());
  if (c1 == 0 && c2 == 0) return;
  if (c2)
    PrintTextArgs(x, y, 128, "%s %d / %s %d",
                  {class_name(c1), static_cast<int>(r.level1()), class_name(c2), static_cast<int>(r.level2())});
  else
    PrintTextArgs(x, y, 128, "%s %d", {class_name(c1), static_cast<int>(r.level1())});
}

int higher_level(int g) { return static_cast<int>(std::max(regents[g].level1(), regents[g].level2())); }

int unit_province(int u) {
  const int head = StackHead(u);
  return head > 0 ? static_cast<int>(units[head].province()) : 0;
}

int home_guild_level(int p) {
  int g = 0;
  if (!real_province(p)) return 0;
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) {
    if (static_cast<int>(places[h].kind()) == SYM_GUILD && static_cast<int>(places[h].owner()) == HomeRealm)
      g = std::max(g, static_cast<int>(places[h].level()));
  });
  return g;
}

void realm_row(int x, int y, int w, int h, bool pressed, int r, int colour) {
  DrawBevelFrame(x, y, w, h, pressed ? 1 : 0);
  DrawRealmShield(x + 2, y, r);
  // In the panel's font, whatever a heading left set, fitted to the row.
  PrintFittedText(x + 16, y + (h >= 12 ? 2 : 1), colour, 2, DomainRealmName(r), w - 18);
  SetFont(2);
}

// The target shown beside a roll row, and below it the regency bid, the
// regency the action will cost, up to the bid that keeps the target at 1.
void roll_row(int x, int y, int target, int bid_limit) {
  PrintText(x, y, text(3580, "Target"), 128);
  char shown[16];
  RollTargetText(std::clamp(target, 1, 21), shown, sizeof shown);
  PrintTextF(FigureCentreBesideLabel(x + 66, shown), y + 6, 128, "^F02^c%s", shown);
  if (ActingCharacterState != 1) {
    PrintText(x, y + 16, text(3548, "Bid"), 128);
    PrintText(x, y + 24, text(3549, "regency"), 128);
    DrawCounter(x + 75, y + 18, &ExtraAmount, 0, bid_limit, 1);
  }
}

}  // namespace

// ---- investigation and assassination ----

int AssassinationDefence(int unit) {
  if (!LiveUnit(unit)) return 1;
  const int icon = static_cast<int>(units[unit].Icon());
  if (icon >= SYM_FIRST_PORTRAIT) {
    for (int g = 0; g <= LAST_REGENT; ++g)
      if (regents[g].led_unit == unit) return std::max(1, higher_level(g));
    return 1;
  }
  return 1 + (icon >= 0 && icon < 27 ? kUnitTypeGoldCost[icon] : 0);
}

int AssassinKillTarget(int first_die, int target, int defence) {
  const int margin = (first_die - target) / 2 + 3;
  return std::clamp(defence - margin + 10, 1, 21);
}

int InvestigationTarget(int p) {
  const int level = real_province(p) ? static_cast<int>(province[p].level()) : 0;
  return OppositionRegency + 20 - level - home_guild_level(p) - ExtraAmount;
}

int InvestigatedUnits(int p, bool assassin, bool see_hidden, int* out, int max) {
  int n = 0;
  if (!real_province(p)) return 0;
  for (int u = 1; u < MAX_UNITS && n < max; ++u) {
    const UnitRecord& head = units[u];
    if (head.not_head() || head.Realm() == 0 || static_cast<int>(head.province()) != p) continue;
    if (head.DestProvince() != 0) continue;
    if (assassin) {
      if (head.hidden() && !see_hidden) continue;
      const int icon = static_cast<int>(head.Icon()), r = static_cast<int>(head.Realm());
      if (icon >= SYM_FIRST_PORTRAIT && icon <= 58 && r < REALM_COUNT && realm[r].player_held()) continue;
    }
    ForEachStackUnit(u, [&](int m) {
      const int r = static_cast<int>(units[m].Realm());
      if (n < max && r != HomeRealm && in_play(r)) out[n++] = m;
    });
  }
  return n;
}

void AssassinationStage(uint32_t now) {
  if (AssassinStart == 0) return;
  const int n = static_cast<int>(now - static_cast<uint32_t>(AssassinStart));
  if (AssassinSoundStep < 9 && n > kStageSounds[AssassinSoundStep][0]) play(kStageSounds[AssassinSoundStep++][1]);
  if (n > STAGE_DIE_TICKS && AssassinDie == 0) {
    AssassinDie = ((game_rand() * 20) >> 15) + 1;
    if (AssassinDie < g_kill_target) {
      play(32356);
    } else {
      play(32355);
      const int victim_realm = LiveUnit(ActionUnit) ? static_cast<int>(units[ActionUnit].Realm()) : AssassinUnitRealm;
      PostRealmEvent(victim_realm, 1097, HomeRealm, g_victim_province, 0);
      MarkHostileAct(victim_realm, HomeRealm, 1);
      if (LiveUnit(ActionUnit)) DeleteUnit(ActionUnit, 1, 1);
    }
    return;
  }
  if (n > STAGE_LATE_TICKS && AssassinDie != 0 && AssassinDie < g_kill_target && AssassinSoundStep < 10) {
    ++AssassinSoundStep;
    if (ActionUnit == 267 || ActionUnit == 268 || ActionUnit == 285) play(32225);
  }
}

void ResolveInvestigationPanel(int x, int y, int height) {
  ActionGoldCost = ActionRegencyCost = 0;
  SelectionCount = 0;
  const int p = ActionProvince;
  if (ActionTarget == 0 || !real_province(p)) return;
  const int mode = ActionSelection;
  if (mode == 1 && !LiveUnit(ActionUnit) && fRollResult[0] == 0) {
    ActionUnit = 0;
  } else if (mode == 1 && AssassinDie == 0 && fRollResult[0] == 0) {
    // The victim as the strike finds him, kept for the words after it.
    AssassinDefence = AssassinationDefence(ActionUnit);
    AssassinUnitRealm = static_cast<int>(units[ActionUnit].Realm());
    std::snprintf(AssassinUnitName, sizeof AssassinUnitName, "%s", UnitDisplayName(ActionUnit));
  }
  if (mode != 0 && !(mode == 1 && ActionUnit != 0)) return;
  ActionGoldCost = 1;
  ActionRegencyCost = ExtraAmount;
  const int affordable = ProcessGoldAndRegency(CostsConfirmed ? 3 : 1);
  const int target = InvestigationTarget(p);
  SelectionCount = affordable && RollToPerform == 99 ? 1 : 0;
  const int r = RollAction(target, x + 75, y + height - 72);
  if (r == 0 && fRollResult[0] == 0) {
    AssassinDie = AssassinStart = AssassinSoundStep = 0;
  } else if (mode == 1 && r == 1) {
    play(32357);
    AssassinStart = static_cast<int32_t>(get_ticks());
    if (AssassinStart == 0) AssassinStart = 1;
    AssassinSoundStep = 0;
    AssassinFirstDie = fRollResult[ROLL_ROWS];
    g_kill_target = AssassinKillTarget(AssassinFirstDie, std::clamp(target, 1, 21), AssassinDefence);
    g_victim_province = unit_province(ActionUnit);
  }
  if (fRollResult[0] == 1 && mode == 0) {
    // The province's armies, their hidden ones shown on this machine.
    int list[64] = {};
    const int n = InvestigatedUnits(p, false, true, list, 64);
    for (int i = 0; i < n; ++i) units[list[i]].set_hidden(0);
  }
  if (fRollResult[0] == 1 && mode == 1 && AssassinStart != 0) {
    AssassinationStage(get_ticks());
    if (AssassinDie == 0) {
      DoneEnabled = 0;
      // Keeps the dice pacing from lighting Done before the second die.
      RollTimer = std::max<int32_t>(RollTimer, static_cast<int32_t>(get_ticks()) + 2);
    } else {
      DoneEnabled = 1;
    }
  }
}

void PaintInvestigationPanel(int x, int y, int height) {
  del_regions(PageStep, 0);
  const SavedCharacter* actor = character(ActingRegent);
  const bool see_hidden = char_byte(actor, 56) > 0;
  if (ActionTarget == 0) {
    PrintTextF(x, y, 128, "^F00%s", text(3640, "Realm"));
    int i = 0;
    for (int r = 1; r < MATRIX_COLUMNS; ++r) {
      if (!realm[r].in_play() || r == WILD_REALM) continue;
      const int cx = x + 160 * (i / 16), ry = y + 12 + 15 * (i % 16);
      realm_row(cx, ry, 145, 10, false, r, 128);
      add_region(cx, ry, 145, 10, 0, PickTarget, r, 0, 0, -1);
      ++i;
    }
    PrintText(x, y + height - 45, text(3662, "Choose a realm to spy on."), 128);
    return;
  }
  const int t = ActionTarget;
  PrintTextF(x, y, 128, "^F00%s", text(3641, "Realm"));
  realm_row(x, y + 12, 145, 12, true, t, 125);
  add_region(x, y + 12, 145, 12, 0, PickTarget, t, 0, 0, -1);
  const int p = ActionProvince;
  if (!real_province(p) && t >= 1 && t < REALM_COUNT) {
    // The small font keeps the realm's figures inside the panel's right
    // column.
    SetFont(0);
    PrintTextArgs(x + 160, y + 14, 128, text(3642, "Gold %d, muster %d, regency %d"),
                  {static_cast<int>(realm[t].treasury), static_cast<int>(realm[t].MusterAllowance),
                   static_cast<int>(realm[t].regency)});
    SetFont(2);
  }
  int ry = y + 30;
  PrintTextF(x, ry, 128, "^F00%s", text(3643, "Province"));
  ry += 12;
  if (!real_province(p)) {
    std::vector<int> rows;
    for (int q = 1; q <= LAST_PROVINCE; ++q)
      if (static_cast<int>(province[q].owner()) == t && province[q].honest() == 0) rows.push_back(q);
    int32_t& first = FirstRow[0];
    if (first < 1 || first > static_cast<int>(rows.size())) first = 1;
    for (int i = first; i <= static_cast<int>(rows.size()); ++i) {
      const int q = rows[static_cast<size_t>(i - 1)];
      const int qy = ry + 15 * (i - first);
      DrawBevelFrame(x, qy, 145, 10, 0);
      PrintText(x + 16, qy + 1, real_province_name(q), 128);
      add_region(x, qy, 145, 10, 0, PickProvince, q, 0, 0, -1);
      if (DrawPageButtons(&first, static_cast<int>(rows.size()), 15, i, x, qy + 11)) break;
    }
  } else {
    DrawBevelFrame(x, ry, 145, 12, 1);
    DrawRealmShield(x + 2, ry, static_cast<int>(province[p].owner()));
    PrintText(x + 16, ry + 2, real_province_name(p), 125);
    add_region(x, ry, 145, 12, 0, PickProvince, p, 0, 0, -1);
    ry += 20;
    // The mode: investigate or assassinate.
    PrintTextF(x, ry, 128, "^F00%s", text(3646, "Mission"));
    for (int m = 0; m < 2; ++m) {
      const int my = ry + 12 + 16 * m;
      DrawBevelFrame(x, my, 145, 12, ActionSelection == m ? 1 : 0);
      PrintText(x + 4, my + 2, text(3648 + m, m ? "Assassinate" : "Investigate"), 128);
      add_region(x, my, 145, 12, 0, PickSelection, m, 0, 0, -1);
    }
    ry += 48;
    const int mode = ActionSelection;
    if (mode == 1 && !LiveUnit(ActionUnit) && fRollResult[0] == 0) {
      PrintTextF(x + 160, y, 128, "^F00%s", text(3650, "Units"));
      int list[64] = {};
      const int n = InvestigatedUnits(p, true, see_hidden, list, 64);
      int32_t& first = FirstRow[1];
      if (first < 1 || first > n) first = 1;
      for (int i = first; i <= n; ++i) {
        const int u = list[i - 1];
        const int uy = y + 15 + 15 * (i - first);
        DrawBevelFrame(x + 160, uy, 145, 10, 0);
        DrawRealmShield(x + 162, uy, static_cast<int>(units[u].Realm()));
        PrintText(x + 176, uy + 1, UnitDisplayName(u), 128);
        add_region(x + 160, uy, 145, 12, 0, PickUnit, u, 0, 0, -1);
        if (DrawPageButtons(&first, n, 10, i, x + 160, uy + 11)) break;
      }
    } else if (mode == 1) {
      PrintTextF(x, ry, 128, "^F00%s", text(3651, "Victim"));
      DrawBevelFrame(x, ry + 12, 145, 12, 1);
      DrawRealmShield(x + 2, ry + 12, AssassinUnitRealm);
      PrintText(x + 16, ry + 14, AssassinUnitName, 125);
      add_region(x, ry + 12, 145, 12, 0, PickUnit, 0, 0, 0, -1);
    }
    if (mode == 0 || (mode == 1 && ActionUnit != 0)) {
      // The roll.
      const int level = static_cast<int>(province[p].level()), guild = home_guild_level(p);
      const int target = InvestigationTarget(p);
      const int roll_y = y + height - 72;
      // Narrowed to the left column, clear of the costs beside it.
      if (mode == 1) PrintFittedText(x, roll_y - 12, 128, 0, text(3652, "The assassin strikes first:"), 155);
      roll_row(x, roll_y, target, OppositionRegency - level - guild + 19);
      ShowRollOutcome(x + 75, roll_y, 1);
      if (fRollResult[0] == 1 && mode == 0) {
        // The province's armies, their hidden ones among them.
        PrintTextF(x + 160, y, 128, "^F00%s", text(3650, "Units"));
        int list[64] = {};
        const int n = InvestigatedUnits(p, false, true, list, 64);
        int32_t& first = FirstRow[1];
        if (first < 1 || first > n) first = 1;
        for (int i = first; i <= n; ++i) {
          const int u = list[i - 1];
          const int uy = y + 15 + 18 * (i - first);
          DrawRealmShield(x + 162, uy, static_cast<int>(units[u].Realm()));
          PrintText(x + 176, uy + 2, UnitDisplayName(u), 128);
          if (DrawPageButtons(&first, n, 10, i, x + 160, uy + 14)) break;
        }
      }
      if (fRollResult[0] == 1 && mode == 1 && AssassinStart != 0) {
        const int margin = (AssassinFirstDie - std::clamp(target, 1, 21)) / 2 + 3;
        PrintText(x + 160, y, text(3653, "The first strike"), 128);
        PrintText(x + 160, y + 15, text(3654, "Margin"), 128);
        PrintText(x + 295, y + 19, text(3655, ""), 128);
        PrintText(x + 160, y + 25, text(AssassinFirstDie % 2 ? 3656 : 3657, ""), 128);
        PrintTextF(x + 295, y + 31, 128, "^c%d", margin);
        PrintText(x + 160, y + 43, text(3658, "Defence"), 128);
        PrintText(x + 295, y + 47, text(3655, ""), 128);
        DrawRealmShield(x + 162, y + 53, AssassinUnitRealm);
        PrintTextF(x + 176, y + 53, 128, "^F02%s", AssassinUnitName);
        PrintTextF(x + 295, y + 59, 128, "^c%d", AssassinDefence);
        PrintText(x + 160, y + 74, text(3659, "To kill"), 128);
        char kill[16];
        RollTargetText(g_kill_target, kill, sizeof kill);
        PrintTextF(x + 295, y + 76, 128, "^c%s", kill);
        if (AssassinDie != 0) {
          const bool killed = AssassinDie >= g_kill_target;
          PrintText(x + 296, y + 89, text(killed ? 3573 : 3575, killed ? "Success" : "Failure"), 128);
          PrintText(x + 295, y + 88, text(killed ? 3574 : 3576, killed ? "Success" : "Failure"), killed ? 188 : 125);
        }
      }
      if (RollToPerform != 99) RemovePickerRegions();
    }
  }
  // The costs, in the panel's font whatever a list's heading left set, so
  // that they read alike before and after the die.
  SetFont(2);
  PrintTextArgs(x + 160, y + height - 85, 128, text(3585, "Gold: %d"), {1});
  PrintTextArgs(x + 223, y + height - 72, 128, text(3660, "Regency: %d"), {static_cast<int>(ExtraAmount)});
  PrintText(x + 160, y + height - 57, text(3661, ""), 128);
}

// ---- declaring war ----

bool WarTargetOffered(int r) {
  if (r < 1 || r >= MATRIX_COLUMNS || r == HomeRealm || r == 3 || r == WILD_REALM) return false;
  return realm[r].in_play() && RelationLevel(HomeRealm, r) < 5;
}

void ResolveDeclareWarPanel(int x, int y, int height) {
  (void)x, (void)y, (void)height;
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = 1;
  SelectionCount = 0;
  DoneEnabled = ActionTarget != 0 && WarTargetOffered(ActionTarget) ? 1 : 0;
}

void PaintDeclareWarPanel(int x, int y, int height) {
  del_regions(PageStep, 0);
  PrintText(x, y + height - 48, text(3663, "War costs the realm the regard of its friends."), 128);
  // Two columns inside the panel's 305 pixels, the rows closer together
  // when there are many, all above the closing text. The names are in
  // their relation's colour, light enough for the dark bars.
  int offered = 0;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) offered += WarTargetOffered(r);
  const int per_column = std::max(1, (offered + 1) / 2);
  const int pitch = std::clamp((height - 48 - 14) / per_column, 13, 18);
  int i = 0;
  for (int r = 1; r < MATRIX_COLUMNS; ++r) {
    if (!WarTargetOffered(r)) continue;
    const int cx = x + 160 * (i / per_column), ry = y + pitch * (i % per_column);
    realm_row(cx, ry, 145, 12, ActionTarget == r, r, RelationColour(r, HomeRealm));
    add_region(cx, ry, 145, 12, 0, PickTarget, r, 0, 0, -1);
    ++i;
  }
}

// ---- recruiting ----

int RecruitAffinity(int candidate_code, int ruler_code) {
  if (candidate_code < 0 || candidate_code > 9 || ruler_code < 0 || ruler_code > 9) return 0;
  int v = kAffinityTable[candidate_code][ruler_code];
  if (v > 50) v -= 100;
  return v / 2;
}

int RecruitLimit() {
  const int g = ruling_regent();
  const SavedCharacter* c = character(g);
  int i = 0;
  if (c && c->record[10] != 0) {
    i = std::clamp(char_byte(c, 10) + char_byte(c, 20), 1, 25);
    const int cap = char_byte(c, 67);
    if (cap != 0 && ((cap <= 10 && i >= cap) || (cap > 10 && i < cap))) i = cap;
  }
  return i + (g >= 1 && g < REGENT_ROWS ? static_cast<int>(regents[g].attribute2()) : 0);
}

int CharacterLedUnits() {
  const int ruler = ruling_regent();
  const int own = ruler >= 1 && ruler < REGENT_ROWS ? regents[ruler].led_unit : 0;
  int n = 0;
  for (int u = 1; u < MAX_UNITS; ++u)
    if (LiveUnit(u) && static_cast<int>(units[u].Realm()) == HomeRealm && u != own && units[u].figure >= 1000) ++n;
  return n;
}

namespace {

int alignment(int g) {
  const SavedCharacter* c = character(g);
  return c ? c->record[14] : 0;
}

bool recruitable_id(int id) { return (id >= 1001 && id <= 1998) || (id >= 2000 && id <= 2999); }

// The d100 test of a candidate of another realm (the home realm's own
// always come).
bool willing(int g) {
  if (RegentRealm(g) == HomeRealm) return true;
  const int a = RecruitAffinity(alignment(g), alignment(ruling_regent()));
  return ((game_rand() * 100) >> 15) < a + 20;
}

bool in_offer(int g) {
  for (uint8_t s : RecruitCandidates)
    if (s == g) return true;
  return false;
}

}  // namespace

bool BuildRecruitCandidates() {
  for (uint8_t s : RecruitCandidates)
    if (s != 0) return false;
  int offered = 0;
  for (int g = 69; g <= LAST_REGENT && offered < 8; ++g) {
    const RegentRecord& r = regents[g];
    const int realm_of = RegentRealm(g);
    if (!recruitable_id(r.character_id) || realm_of < 1 || realm_of > 34 || r.led_unit > 0) continue;
    if (willing(g)) RecruitCandidates[offered++] = static_cast<uint8_t>(g);
  }
  return true;
}

void RefreshRecruitCandidates() {
  for (uint8_t& s : RecruitCandidates) {
    if (s != 0) {
      if (s > LAST_REGENT || regents[s].led_unit > 0 || (game_rand() * 25) < 81920) s = 0;
      continue;
    }
    if ((game_rand() * 25) >= 409600) continue;
    for (int g = 69; g <= LAST_REGENT; ++g) {
      const RegentRecord& r = regents[g];
      const int realm_of = RegentRealm(g);
      // A regent of no realm may come as well.
      if (in_offer(g) || realm_of < 0 || realm_of >= MATRIX_COLUMNS || r.icon < SYM_FIRST_PORTRAIT || r.led_unit > 0)
        continue;
      if (willing(g)) {
        s = static_cast<uint8_t>(g);
        break;
      }
    }
  }
}

namespace {
// Whether the resolve step built the first offer this frame: its names are
// shown without their choice.
bool g_offer_built = false;
}  // namespace

void ResolveRecruitPanel(int x, int y, int height) {
  (void)x, (void)y, (void)height;
  ActionGoldCost = ActionRegencyCost = 0;
  const int ruler = ruling_regent();
  const int ruler_unit = ruler >= 1 && ruler < REGENT_ROWS ? regents[ruler].led_unit : 0;
  ActionProvince = static_cast<uint8_t>(LiveUnit(ruler_unit) ? unit_province(ruler_unit) : 0);
  CancelEnabled = 1;
  SelectionCount = 0;
  DoneEnabled = 0;
  g_offer_built = false;
  if (RecruitLimit() < CharacterLedUnits()) {
    MusterRefresh = 1;
    return;
  }
  // The candidate chosen this frame (ActionSelection's 99 "none" is also a
  // regent index that may be on offer).
  int chosen_regent = 0;
  if (BuildRecruitCandidates()) {
    g_offer_built = true;
  } else {
    if (MusterRefresh == 0) RefreshRecruitCandidates();
    ActionSelection = 99;
    for (uint8_t g : RecruitCandidates) {
      if (!g || g > LAST_REGENT) continue;
      if (ActionTarget != 0 && ActionTarget == regents[g].character_id) ActionSelection = chosen_regent = g;
    }
  }
  CandidatesShown = 0;
  for (uint8_t g : RecruitCandidates) CandidatesShown |= g != 0;
  if (chosen_regent) ActionGoldCost = higher_level(chosen_regent);
  MusterRefresh = 1;
  DoneEnabled = chosen_regent && ProcessGoldAndRegency(CostsConfirmed ? 3 : 1) ? 1 : 0;
}

void PaintRecruitPanel(int x, int y, int height) {
  del_regions(PageStep, 0);
  if (RecruitLimit() < CharacterLedUnits()) {
    PrintText(x, y, text(3688, "The realm cannot keep another leader."), 125);
    return;
  }
  PrintText(x, y, text(3689, "Candidate"), 128);
  PrintText(x + 155, y, text(3690, "Classes"), 128);
  if (g_offer_built) {
    int i = 0;
    for (uint8_t g : RecruitCandidates)
      if (g) PrintText(x + 16, y + 20 + 20 * i++, regent_name(g).c_str(), 128);
  } else {
    int i = 0;
    for (uint8_t g : RecruitCandidates) {
      if (!g || g > LAST_REGENT) continue;
      const int ry = y + 20 + 20 * i++;
      const bool chosen = ActionTarget != 0 && ActionTarget == regents[g].character_id;
      DrawBevelFrame(x, ry, 145, 12, chosen ? 1 : 0);
      add_region(x, ry, 145, 12, 0, PickTarget, regents[g].character_id, 0, 0, -1);
      PrintText(x + 12, ry + 2, regent_name(g).c_str(), 128);
      print_classes(x + 165, ry + 2, g);
    }
  }
  PrintTextArgs(x, y + height - 60, 128, text(3585, "Gold: %d"), {ActionGoldCost});
  PrintText(x, y + height - 45, text(3691, ""), 128);
  if (IsMenuOpen(14) || IsMenuOpen(15)) RemovePickerRegions();
}

// ---- the acting character ----

bool ActingCharacterOffered(int g) {
  if (g < 0 || g > LAST_REGENT || g == ruling_regent()) return false;
  return RegentRealm(g) == HomeRealm && regents[g].led_unit > 0;
}

void ResolveActingCharacterPanel(int x, int y, int height) {
  (void)x, (void)y, (void)height;
  ActionGoldCost = ActionRegencyCost = 0;
  CancelEnabled = 1;
  SelectionCount = 0;
  DoneEnabled = ActionTarget != 0 && ActingCharacterOffered(ActionTarget) ? 1 : 0;
}

void PaintActingCharacterPanel(int x, int y, int height) {
  del_regions(PageStep, 0);
  PrintText(x, y, text(3705, "Regent"), 128);
  PrintText(x + 150, y, text(3690, "Classes"), 128);
  std::vector<int> rows;
  for (int g = 0; g <= LAST_REGENT; ++g)
    if (ActingCharacterOffered(g)) rows.push_back(g);
  int32_t& first = FirstRow[0];
  if (first < 1 || first > static_cast<int>(rows.size())) first = 1;
  for (int i = first; i <= static_cast<int>(rows.size()); ++i) {
    const int g = rows[static_cast<size_t>(i - 1)];
    const int ry = y + 20 + 20 * (i - first);
    DrawBevelFrame(x, ry, 130, 12, ActionTarget == g ? 1 : 0);
    add_region(x, ry, 130, 12, 0, PickTarget, g, 0, 0, -1);
    PrintText(x + 2, ry + 2, regent_name(g).c_str(), 128);
    print_classes(x + 150, ry + 2, g);
    if (DrawPageButtons(&first, static_cast<int>(rows.size()), 10, i, x, ry + 13)) break;
  }
  PrintText(x, y + height - 45, text(3706, "The chosen regent takes the next action."), 128);
}

// ---- taking no action ----

intptr_t PaintPassConfirm(intptr_t, intptr_t) {
  int x = 0, y = 0, w = 0, h = 0;
  if (GetItemPos(MENU_PASS, 0, &x, &y) != 0 || GetItemSize(MENU_PASS, 0, &w, &h) != 0) return -1;
  del_regions(ClosePassScreen, 0);
  del_regions(PassAction, 0);
  PrintTextCentred(x + w / 2, y + (h - 24) / 2, text(3692, "Take no action this round?"), 128);
  const dv::Bitmap button = dv::load_picture("UI\\RELMBTNA.PCX", true, false);
  for (int i = 1; i <= 2; ++i) {
    const int cx = x + w * i / 3, bx = cx - 44, by = y + h - 24;
    if (button)
      BlitSprite(bx, by, button, 0, 0, button.width(), button.height());
    else
      DrawBevelFrame(bx, by, 88, 20, 0);
    add_region(bx, by, 88, 20, i == 1 ? VK_C : VK_O, i == 1 ? ClosePassScreen : PassAction, 0, 0, 0, -1);
    PrintTextF(cx, y + h - 14, 31, "^F02^c%s", text(i == 1 ? 27 : 25, i == 1 ? "Cancel" : "OK"));
  }
  // Escape has always confirmed the pass; it still does.
  add_region(x, y, 0, 0, VK_ESCAPE, PassAction, 0, 0, 0, -1);
  return 0;
}

// ---- registration ----

void InstallRealmPanels() {
  SetActionPanel(ACTION_DECLARE_WAR, PaintDeclareWarPanel);
  SetActionPanel(ACTION_INVESTIGATE, PaintInvestigationPanel);
  SetActionPanel(ACTION_RECRUIT, PaintRecruitPanel);
  SetActionPanel(ACTION_CHOOSE_REGENT, PaintActingCharacterPanel);
  SetActionPanel(ACTION_REALM_SPELL, PaintRealmSpellPanel);
  SetActionResolve(ACTION_DECLARE_WAR, ResolveDeclareWarPanel);
  SetActionResolve(ACTION_INVESTIGATE, ResolveInvestigationPanel);
  SetActionResolve(ACTION_RECRUIT, ResolveRecruitPanel);
  SetActionResolve(ACTION_CHOOSE_REGENT, ResolveActingCharacterPanel);
  SetActionResolve(ACTION_REALM_SPELL, ResolveRealmSpellPanel);
}

namespace dv {
void reset_realm_panels_state() {
  AssassinDefence = AssassinUnitRealm = AssassinDie = AssassinStart = AssassinSoundStep = AssassinFirstDie = 0;
  std::memset(AssassinUnitName, 0, sizeof AssassinUnitName);
  CandidatesShown = 0;
  g_kill_target = g_victim_province = 0;
}
}  // namespace dv
