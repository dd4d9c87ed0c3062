// The option panels of the actions aimed at realms, units and characters:
// the realm spells (16), investigation and assassination (8), declaring war
// (6), recruiting (13), choosing the acting character (14) and the
// confirmation of taking no action (11). The rules each panel applies live
// in the functions below, which tests call without drawing; the paint
// routines only draw, register the pickers and call them.
#pragma once
#include <cstdint>

// Registers the paint routines of codes 6, 8, 13, 14 and 16 with the action
// menu.
void InstallRealmPanels();

// ---- realm spells (action 16) ----
constexpr int REALM_SPELL_FIRST_ROW = 192;
constexpr int REALM_SPELL_LAST_ROW = 209;
struct RealmSpellInfoRecord {
  int16_t NameText;
  int16_t MinPower;
};
static_assert(sizeof(RealmSpellInfoRecord) == 4);
extern const RealmSpellInfoRecord RealmSpellInfo[19];
extern const uint8_t RealmSpellSummonType[4];
// The realm-spell number of catalogue row 192..209 (0..8, 10..18); -1 else.
int RealmSpellNumber(int row);

struct RealmSpellCaster {
  int regent = 0;  // 0: nobody can cast
  int cls = 0;     // class code 4, 5 or 7
  int level = 0;
};
// The caster of the home realm's spells: the ruling regent, or the chosen
// acting regent; regent 0 when it has no casting class or no character.
RealmSpellCaster FindRealmSpellCaster();
// Holding kind the caster works through (111 sources, 103 temples).
int CasterHoldingKind(const RealmSpellCaster& c);
// The home realm's source or temple (by the caster's class) in province p;
// 0 none (the last one of the chain when there are several).
int CasterHolding(const RealmSpellCaster& c, int p);
// The caster's power in province p: the best linked source level, or the
// home temple's level.
int CasterPower(const RealmSpellCaster& c, int p);
// Extra regency a spell on province p costs while the province is shielded.
int ShieldCost(int p);
// The neighbours of p by link index, up to the first empty link; returns
// how many.
int SpellNeighbours(int p, int out[7]);
// How many further targets a spell may take at the caster's level.
int SpellTargetAllowance(int row, int level);
// Whether the spell of the row stands greyed for the caster in province p.
bool SpellGreyed(const RealmSpellCaster& c, int row, int p);
// The gold and regency of the chosen spell (ActionSelection) on
// ActionProvince with the current choices, the province's shield included.
struct SpellCost {
  int gold = 0;
  int regency = 0;
};
SpellCost RealmSpellCost(const RealmSpellCaster& c);
// Spell 199's reveal around province p: every hidden unit of another
// in-play realm within a distance drawn anew for each unit loses its hidden
// bit on this machine; the first 17 go into UnitList. Returns how many.
int RevealHiddenUnits(int p);
// The frame's resolve step: the scrying's die and the units it reveals.
void ResolveRealmSpellPanel(int x, int y, int height);
void PaintRealmSpellPanel(int x, int y, int height);

// ---- investigation and assassination (action 8) ----
extern int32_t AssassinDefence;
extern int32_t AssassinUnitRealm;
extern char AssassinUnitName[32];
extern int32_t AssassinDie;
extern int32_t AssassinStart;
extern int32_t AssassinSoundStep;
extern int32_t AssassinFirstDie;
// The defence of a unit against an assassin.
int AssassinationDefence(int unit);
// The second die's target from the first die's margin over its target.
int AssassinKillTarget(int first_die, int target, int defence);
// The first roll's target in province p (the home guild there helps).
int InvestigationTarget(int p);
// Units of province p an investigation lists (or an assassin may aim at),
// in stack order; returns how many were written (at most max).
int InvestigatedUnits(int p, bool assassin, bool see_hidden, int* out, int max);
// The timed second stage of an assassination at clock tick now: its
// sounds, the second die at 150 ticks and its outcome.
void AssassinationStage(uint32_t now);
// The frame's resolve step: costs, the first roll, the victim kept for the
// words after it, the units an investigation uncovers and the assassin's
// timed second stage.
void ResolveInvestigationPanel(int x, int y, int height);
void PaintInvestigationPanel(int x, int y, int height);

// ---- declaring war (action 6) ----
bool WarTargetOffered(int r);
void ResolveDeclareWarPanel(int x, int y, int height);
void PaintDeclareWarPanel(int x, int y, int height);

// ---- recruiting (action 13) ----
extern int32_t CandidatesShown;
// The affinity of a candidate's alignment code toward the ruler's.
int RecruitAffinity(int candidate_code, int ruler_code);
// How many character-led units the home realm may field.
int RecruitLimit();
// The home realm's character-led units other than the ruler's own.
int CharacterLedUnits();
// Fills the empty offer from the regents 69..116 (true when it was empty).
bool BuildRecruitCandidates();
// The refresh between action turns: drops and refills offers.
void RefreshRecruitCandidates();
void ResolveRecruitPanel(int x, int y, int height);
void PaintRecruitPanel(int x, int y, int height);

// ---- the acting character (action 14) ----
bool ActingCharacterOffered(int regent);
void ResolveActingCharacterPanel(int x, int y, int height);
void PaintActingCharacterPanel(int x, int y, int height);

// ---- taking no action (menu 55) ----
intptr_t PaintPassConfirm(intptr_t menu_word, intptr_t);

namespace dv {
void reset_realm_panels_state();
}
