// The spells that strike (missiles, impacts, slaying and disabling), the
// spells that change a body or the party for a while (jump, strength,
// armour, shrinking, curses, wards, resistance, sight), and the spells of
// the scene (the automap's lines and quest marker, opening locks, pacifying
// a monster, raising a fallen member). In a field battle the striking
// spells only arm the battle's magic; its next target pick releases it.
#include <algorithm>

#include "gamestate/charstore.h"
#include "items/effect_common.h"
#include "platform/dice.h"

using namespace effects_detail;

namespace {

// These are the kinds handed to CasterClassIndex to ask which class entry of a character casts the
// spell. They are not the class numbers that RecordHasClass takes.
constexpr int kWizard = 1, kPriest = 0;

// The fixed dice of the striking spells; the touches replace the bonus and
// the fire missile the count.
constexpr DiceRecord kFourMissilesDice{10, 4, 0};
constexpr DiceRecord kAreaSmiteDice{5, 8, 0};
constexpr DiceRecord kSaveHalfBlastDice{6, 8, 0};
constexpr DiceRecord kTouchWoundDice{1, 6, 0};
constexpr DiceRecord kShockTouchDice{1, 8, 0};
constexpr DiceRecord kFireMissileDice{0, 6, 0};

// Rolls a record from the dice table above through the effect world, so these rolls come from the
// same source as the direct Roll calls in the handlers.
int RollDice(const DiceRecord& d) { return effect_world().Roll(d.count, d.sides, d.bonus); }
// The record is taken by value, so the shared constant stays as it is and the caller gets a
// changed copy. The count is narrowed to a signed byte, which the caster levels of at most 20 fit.
DiceRecord WithCount(DiceRecord d, int count) {
  d.count = static_cast<int8_t>(count);
  return d;
}
// Same copy rule as WithCount, for the bonus. The touches pass at most 20 here, well inside a
// signed byte.
DiceRecord WithBonus(DiceRecord d, int bonus) {
  d.bonus = static_cast<int8_t>(bonus);
  return d;
}

// The caster level of a kind of spell: the effective level of the class
// entry casting it (1..20), 0 without one.
int CasterLevel(int handle, int kind) {
  // The clamp keeps 0 free as the sign for "no such entry": an effective level of 0 counts as 1
  // and one of 25 counts as 20. Callers can therefore tell a weak caster from a character who
  // cannot cast this kind at all.
  EffectWorld& w = effect_world();
  const int entry = w.CasterClassIndex(handle, kind);
  const uint8_t* r = w.Record(handle);
  if (entry < 0 || entry > 1 || !r) return 0;
  return std::clamp(CharacterEffectiveLevel(r, entry), 1, 20);
}

// Used where a spell must be refused to the wrong class. Going on with level 0 instead would roll
// without dice or give an empty bonus.
bool HasCasterEntry(int handle, int kind) {
  const int e = effect_world().CasterClassIndex(handle, kind);
  return e == 0 || e == 1;
}

// The live target of an avatar, -1 none.
int TargetOf(int avatar) {
  // An avatar may still name a target that is no longer live, so the stored index is checked again
  // on each call. Handlers take -1 as the reason to refuse the spell.
  EffectWorld& w = effect_world();
  const int t = w.AvatarTarget(avatar);
  return t >= 0 && w.AvatarLive(t) ? t : -1;
}

// The result can be null, and both callers test it before reading hit points or alignment from it.
uint8_t* AvatarRecordBytes(int avatar) {
  EffectWorld& w = effect_world();
  return w.Record(w.AvatarCharacter(avatar));
}

bool MessageInTwoToSeven(int32_t m) { return m >= 2 && m <= 7; }

// ---- the striking spells ----

enum BattleRule {
  BATTLE_COLUMN,       // USE arms the column, 2..7 done
  BATTLE_USE_ONLY,     // USE arms the column, every other message not applicable
  BATTLE_EVERY,        // USE arms the column, every message done
  BATTLE_NOT_APPLICABLE,
};

// The frame every striking spell shares: true when it answered the message
// (the answer in *out); false for a use in an adventure.
bool StrikeFrame(int32_t message, BattleRule rule, int type, int result, uint32_t* out) {
  EffectWorld& w = effect_world();
  // The domain screen is tested before the battle, so it wins if both are up and no magic is armed
  // there.
  if (w.DomainScreenUp()) {
    *out = ITEM_NOT_APPLICABLE;
    return true;
  }
  if (w.FieldBattleRunning()) {
    if (rule == BATTLE_NOT_APPLICABLE) {
      *out = ITEM_NOT_APPLICABLE;
    } else if (message == ITEM_USE) {
      // Type and result go to the battle as given by the handler. No dice are rolled, and the
      // owner's record is not looked at on this path.
      w.ArmBattleMagic(type, result);
      *out = ITEM_DONE;
    } else if (rule == BATTLE_EVERY) {
      *out = ITEM_DONE;
    } else {
      *out = rule == BATTLE_COLUMN && MessageInTwoToSeven(message) ? ITEM_DONE : ITEM_NOT_APPLICABLE;
    }
    return true;
  }
  // Leaves *out untouched, so a caller may read the answer only when the frame returned true.
  if (message == ITEM_USE) return false;
  *out = MessageInTwoToSeven(message) ? ITEM_DONE : ITEM_NOT_APPLICABLE;
  return true;
}

// Expands to early returns inside a handler and relies on its parameters being named message and
// owner. What follows it in a handler runs only for USE in an adventure with an owner record
// present. The last statement has no semicolon, so the place of use must supply it.
#define STRIKE_FRAME(rule, type, result)                                            \
  if (uint32_t answer = 0; StrikeFrame(message, rule, type, result, &answer)) return answer; \
  if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE

// A missile of the kind with the roll, the roll kept as the caster's damage.
void Throw(int avatar, int kind, int32_t roll, int32_t carried) {
  // The damage kept on the caster and the damage carried by the missile are separate numbers. They
  // are equal for ordinary missiles and differ for SlaySpellHandler.
  EffectWorld& w = effect_world();
  w.SetAvatarDamage(avatar, roll);
  w.SpawnMissile(avatar, kind, carried);
}

// Dart, bolt and blast: a wizard's missile with dice by the wizard level (a
// caster without a wizard's entry throws as a first-level one).
uint32_t WizardMissile(uint32_t owner, int kind, int sound, int count, int sides, int bonus) {
  // The dice are rolled before the avatar is checked, so a caster without an avatar in the scene
  // still uses up a roll, and the spell still answers done. A sound of 0 means the missile is
  // thrown silently.
  const int avatar = CharacterAvatar(OwnerHandle(owner));
  const int roll = effect_world().Roll(count, sides, bonus);
  if (avatar >= 0) {
    if (sound) SoundAtAvatar(owner, sound, 0);
    Throw(avatar, kind, roll, roll);
  }
  return ITEM_DONE;
}

// Lifts the 0 that CasterLevel gives without a wizard's entry to 1, so dart, bolt and blast always
// have at least one die.
int WizardLevelAtLeastOne(uint32_t owner) { return std::max(1, CasterLevel(OwnerHandle(owner), kWizard)); }

uint32_t DartSpellHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_COLUMN, 6, 3);
  // One die for every two levels, rounded up and capped at five, with the same number as bonus.
  // Level 7 gives (7+1)/2 = 4, so 4d4+4 or 8 to 20; from level 9 on it stays at 5d4+5.
  const int n = std::min((WizardLevelAtLeastOne(owner) + 1) / 2, 5);
  return WizardMissile(owner, 413, 0, n, 4, n);
}

uint32_t BoltSpellHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_COLUMN, 8, 3);
  const int L = WizardLevelAtLeastOne(owner);
  // One d4 and two points for each level: a fifth-level wizard rolls 5d4+10, which is 15 to 30.
  // The level clamp limits this to 20d4+40.
  return WizardMissile(owner, 411, 2160, L, 4, 2 * L);
}

uint32_t BlastSpellHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_COLUMN, 8, 4);
  // One d6 for each level with no bonus, so level 6 rolls 6 to 36.
  return WizardMissile(owner, 423, 0, WizardLevelAtLeastOne(owner), 6, 0);
}

uint32_t FireMissileHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_COLUMN, 7, 4);
  const int handle = OwnerHandle(owner);
  const int avatar = CharacterAvatar(handle);
  if (avatar < 0) return ITEM_NOT_APPLICABLE;
  // Unlike dart, bolt and blast, this missile is refused to a caster without a wizard's entry. The
  // check also guarantees a level of at least 1 for the count, which is 0 in the constant.
  if (!HasCasterEntry(handle, kWizard)) return ITEM_REFUSED;
  const int roll = RollDice(WithCount(kFireMissileDice, CasterLevel(handle, kWizard)));
  Throw(avatar, 409, roll, roll);
  return ITEM_DONE;
}

uint32_t FourMissilesHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_COLUMN, 6, 4);
  const int avatar = CharacterAvatar(OwnerHandle(owner));
  if (avatar < 0) return ITEM_NOT_APPLICABLE;
  EffectWorld& w = effect_world();
  int32_t sum = 0;
  // Each missile rolls its own 10d4 and carries 10 to 40. SpawnMissile is called directly because
  // Throw would overwrite the caster's damage on each turn; the sum, 40 to 160, is stored once
  // after the loop.
  for (int i = 0; i < 4; ++i) {
    const int roll = RollDice(kFourMissilesDice);
    sum += roll;
    w.SpawnMissile(avatar, 409, roll);
  }
  w.SetAvatarDamage(avatar, sum);
  return ITEM_DONE;
}

uint32_t SlaySpellHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_COLUMN, 10, 4);
  const int handle = OwnerHandle(owner);
  const int avatar = CharacterAvatar(handle);
  if (avatar < 0) return ITEM_DONE;
  // The target is checked before sound and dice, so a refused spell leaves no trace. A caster with
  // no avatar, in contrast, gets "done" and nothing happens.
  if (TargetOf(avatar) < 0) return ITEM_REFUSED;
  const int roll = effect_world().Roll(CasterLevel(handle, kWizard), 6, 0);
  SoundAtAvatar(owner, 1060, 0);
  // The missile carries its own certain death, not the roll.
  Throw(avatar, 421, roll, 1000);
  return ITEM_DONE;
}

uint32_t KillWeakHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_COLUMN, 10, 4);
  const int avatar = CharacterAvatar(OwnerHandle(owner));
  if (avatar < 0) return ITEM_DONE;
  const int target = TargetOf(avatar);
  if (target < 0) return ITEM_REFUSED;
  SoundAtAvatar(owner, 2110, 0);
  // There is no saving throw and no missile: a target with 60 effective hit points dies at once,
  // one with 61 is untouched. The spell answers done in both cases, as it does when the target has
  // no record.
  if (const uint8_t* t = AvatarRecordBytes(target); t && EffectiveHitPoints(t) <= 60)
    effect_world().KillAvatar(target, avatar);
  return ITEM_DONE;
}

uint32_t SlayTargetHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_USE_ONLY, 10, 4);
  const int avatar = CharacterAvatar(OwnerHandle(owner));
  if (avatar < 0) return ITEM_DONE;
  const int target = TargetOf(avatar);
  if (target < 0) return ITEM_REFUSED;
  EffectWorld& w = effect_world();
  // Missile and sound depend on the target failing its saving throw. A target that saves sees
  // nothing, yet the spell still counts as done.
  if (!w.SavingThrow(w.AvatarCharacter(target), 4, 0)) {
    w.SpawnMissile(avatar, 419, 10000);
    SoundAtAvatar(owner, 2200, 0);
  }
  return ITEM_DONE;
}

uint32_t SaveHalfBlastHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_USE_ONLY, 7, 3);
  const int avatar = CharacterAvatar(OwnerHandle(owner));
  if (avatar < 0) return ITEM_DONE;
  const int target = TargetOf(avatar);
  if (target < 0) return ITEM_REFUSED;
  EffectWorld& w = effect_world();
  // 6d8 gives 6 to 48, and a successful save halves it rounding down, so 27 becomes 13. The
  // halving comes before SetAvatarDamage so that the damage kept on the caster and the damage of
  // the impact agree. The impact hits directly, with no missile flying.
  int damage = RollDice(kSaveHalfBlastDice);
  SoundAtAvatar(owner, 8290, 0);
  if (w.SavingThrow(w.AvatarCharacter(target), 4, 0)) damage >>= 1;
  w.SetAvatarDamage(avatar, damage);
  w.MissileImpact(avatar, target, 409, damage);
  return ITEM_DONE;
}

uint32_t AreaSmiteHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_COLUMN, 10, 4);
  const uint8_t* caster = OwnerRecord(owner);
  const int avatar = CharacterAvatar(OwnerHandle(owner));
  if (avatar < 0) return ITEM_DONE;
  EffectWorld& w = effect_world();
  SoundAtAvatar(owner, 2100, 0);
  // Walks the scene's avatar slots and strikes live avatars at a distance of 0 to 300; a negative
  // distance is skipped. No target needs to be chosen, so this spell is not refused for the lack
  // of one.
  for (int slot = 0; slot < 800; ++slot) {
    const int a = w.SceneAvatar(slot);
    if (a < 0 || !w.AvatarLive(a)) continue;
    const int32_t d = w.AvatarDistance(avatar, a);
    if (d < 0 || d > 300) continue;
    const uint8_t* r = AvatarRecordBytes(a);
    if (!r) continue;
    // The deadly amount is the default and stands for the undead and for weak victims. It is
    // replaced by dice only for the living who pass the strength test below.
    int32_t damage = 10000;
    if (!w.AvatarUndead(a)) {
      // Among the living, those who share the caster's alignment are spared. The undead never
      // reach this test, so their alignment does not protect them.
      if (r[effrec::ALIGNMENT] == caster[effrec::ALIGNMENT]) continue;
      const int count = static_cast<int8_t>(r[88]), bonus = static_cast<int8_t>(r[90]);
      // Both bytes are read as signed and the bonus counts a quarter, cut toward zero. A count of
      // 4 with bonus 3 gives 4 and the full 10000; with bonus 4 it gives 5, and the victim takes
      // 5d8 instead.
      if (count + bonus / 4 >= 5) {
        damage = RollDice(kAreaSmiteDice);
        // Only rolled damage is kept on the caster, and each later roll replaces the one before.
        // The 10000 of an outright kill is passed to the impact alone.
        w.SetAvatarDamage(avatar, damage);
      }
    }
    w.MissileImpact(avatar, a, 419, damage);
  }
  return ITEM_DONE;
}

uint32_t BattleOnlySpellHandler(uint32_t owner, int32_t, int32_t message) {
  // Calls the frame directly instead of the macro, because its answer counts only on the domain
  // screen or in a battle. In an adventure this spell has no effect and answers done to any
  // message, even those the frame would call not applicable.
  if (uint32_t answer = 0; StrikeFrame(message, BATTLE_COLUMN, 11, 0, &answer)) {
    return effect_world().FieldBattleRunning() || effect_world().DomainScreenUp() ? answer : ITEM_DONE;
  }
  (void)owner;
  return ITEM_DONE;
}

// A target failing its saving throw is put out of action (undead only for
// the one spell).
uint32_t DisableTarget(uint32_t owner, bool undead_only) {
  const int avatar = CharacterAvatar(OwnerHandle(owner));
  if (avatar < 0) return ITEM_DONE;
  const int target = TargetOf(avatar);
  if (target < 0) return ITEM_REFUSED;
  EffectWorld& w = effect_world();
  // A living target of the undead spell is not an error: the spell is spent without effect and
  // without a saving throw.
  if (undead_only && !w.AvatarUndead(target)) return ITEM_DONE;
  if (!w.SavingThrow(w.AvatarCharacter(target), 4, 0)) {
    // The sound comes from the target's thing, not from the caster, so SoundAtAvatar, which takes
    // the owner, does not fit. StifleMessages is therefore tested right here.
    if (!StifleMessages) w.PlaySoundAt(20560, 0, w.AvatarThing(target));
    w.DisableAvatar(target);
  }
  return ITEM_DONE;
}

uint32_t DisableUndeadHandler(uint32_t owner, int32_t, int32_t message) {
  // Nothing is armed under this rule, so the type and result are unused and passed as 0.
  STRIKE_FRAME(BATTLE_NOT_APPLICABLE, 0, 0);
  return DisableTarget(owner, true);
}

uint32_t DisableTargetHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_NOT_APPLICABLE, 0, 0);
  return DisableTarget(owner, false);
}

uint32_t TouchWoundHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_NOT_APPLICABLE, 0, 0);
  const int handle = OwnerHandle(owner);
  const int avatar = CharacterAvatar(handle);
  if (avatar < 0) return ITEM_DONE;
  const int target = TargetOf(avatar);
  if (target < 0) return ITEM_REFUSED;
  EffectWorld& w = effect_world();
  // The bonus is half the priest level, rounded down: level 9 gives 1d6+4, which is 5 to 10.
  // Without a priest's entry the level is 0 and the plain d6 remains.
  const int damage = RollDice(WithBonus(kTouchWoundDice, CasterLevel(handle, kPriest) / 2));
  SoundAtAvatar(owner, 8215, 0);
  w.SetAvatarDamage(avatar, damage);
  w.MissileImpact(avatar, target, 501, damage);
  return ITEM_DONE;
}

uint32_t ShockTouchHandler(uint32_t owner, int32_t, int32_t message) {
  STRIKE_FRAME(BATTLE_NOT_APPLICABLE, 0, 0);
  const int handle = OwnerHandle(owner);
  const int avatar = CharacterAvatar(handle);
  if (avatar < 0) return ITEM_DONE;
  const int target = TargetOf(avatar);
  if (target < 0) return ITEM_REFUSED;
  SoundAtAvatar(owner, 2300, 0);
  if (!HasCasterEntry(handle, kWizard)) return ITEM_REFUSED;
  EffectWorld& w = effect_world();
  // Here the whole wizard level is the bonus, so level 12 gives 1d8+12, or 13 to 20.
  const int damage = RollDice(WithBonus(kShockTouchDice, CasterLevel(handle, kWizard)));
  w.SetAvatarDamage(avatar, damage);
  w.MissileImpact(avatar, target, 417, damage);
  return ITEM_DONE;
}

uint32_t UndeadBaneHandler(uint32_t owner, int32_t argument, int32_t message) {
  // Must come before the frame, which would judge this message by the 2..7 rule instead. On the
  // domain screen and in a battle the frame still gives the answer.
  if (message == ITEM_EXPIRE && !effect_world().DomainScreenUp() && !effect_world().FieldBattleRunning())
    return ITEM_NOT_APPLICABLE;
  STRIKE_FRAME(BATTLE_EVERY, 7, 4);
  const int handle = OwnerHandle(owner);
  const int avatar = CharacterAvatar(handle);
  if (avatar < 0) return ITEM_NOT_APPLICABLE;
  // The argument packs the dice: bits 16 to 23 the count, bits 8 to 15 the sides, the low byte the
  // bonus. 0x00060802 is 6d8+2. With bit 30 set the count is the priest level, at least 1, so
  // 0x40000600 cast at level 7 is 7d6. It is read as unsigned so that the shifts do not depend on
  // the sign.
  const uint32_t a = static_cast<uint32_t>(argument);
  const int count = (a & 0x40000000u) ? std::max(1, CasterLevel(handle, kPriest)) : static_cast<int>((a >> 16) & 0xFF);
  const int sides = static_cast<int>((a >> 8) & 0xFF);
  EffectWorld& w = effect_world();
  const int roll = w.Roll(count, sides, LowByte(argument));
  const int target = TargetOf(avatar);
  if (target < 0) return ITEM_NOT_APPLICABLE;
  // Used up on the living too; only the undead are struck.
  if (w.AvatarUndead(target)) Throw(avatar, 417, roll, roll);
  return ITEM_DONE;
}

// ---- the body and party spells ----

// Not applicable on the realm map or in a field battle; in an adventure USE
// and EXPIRE go to the spell, 3..7 are done.
bool BodyFrame(int32_t message, uint32_t* out, bool dark_sight = false) {
  // Away is asked first, so even an expiry is answered with "not applicable" there and does not
  // reach the spell.
  if (Away()) {
    *out = ITEM_NOT_APPLICABLE;
    return true;
  }
  // False means the spell itself must act; *out is then not written. A handler behind this frame
  // sees no other messages, which is why a plain else after the USE branch can stand for EXPIRE.
  if (message == ITEM_USE || message == ITEM_EXPIRE) return false;
  const bool done = dark_sight ? message == 3 : message >= 3 && message <= 7;
  *out = done ? ITEM_DONE : ITEM_NOT_APPLICABLE;
  return true;
}

// Declares r in the body of the handler, so it can be used once per function, and it needs
// parameters named owner, argument and message. A vanished owner is passed to OwnerGone with the
// handler itself, since handler, owner and argument together name the timed effect.
#define BODY_FRAME(self)                                                               \
  if (uint32_t answer = 0; BodyFrame(message, &answer)) return answer;             \
  uint8_t* r = OwnerRecord(owner);                                                      \
  if (!r) return OwnerGone(self, owner, argument, message)

// A change of the caster's record (or the view) for the effect's time.
struct AdjustSpell {
  int startText, endText, sound, soundRange;
  // Called with on true at the start and false at the end, with the same argument. The second call
  // must undo exactly what the first did, because nothing else restores the record.
  void (*change)(uint8_t* r, int32_t argument, bool on);
};

uint32_t RunAdjustSpell(ItemHandler self, const AdjustSpell& s, uint32_t owner, int32_t argument, int32_t message,
                        uint8_t* r) {
  if (message == ITEM_USE) {
    // Registering comes first: if it fails, nothing has been changed yet and the refusal needs no
    // undoing. Changing the record before it could leave a bonus that no effect ever takes away.
    if (!Register(self, owner, argument)) return ITEM_REFUSED;
    AnnounceItemText(owner, s.startText);
    SoundAtAvatar(owner, s.sound, s.soundRange);
    s.change(r, argument, true);
  } else {
    AnnounceItemText(owner, s.endText);
    s.change(r, argument, false);
    RemoveTimedEffect(self, owner, argument);
  }
  return ITEM_DONE;
}

uint32_t HitBonusHandler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(HitBonusHandler);
  // The lambda captures nothing, so it converts to the plain function pointer the struct holds.
  // One static record therefore serves all calls, and the record to change arrives as a parameter.
  static const AdjustSpell s{1428, 1429, 2200, 0, [](uint8_t* rec, int32_t, bool on) {
                               AddAdjustSlot(rec, 24, on ? 1 : -1);
                               AddAdjustSlot(rec, 25, on ? 1 : -1);
                             }};
  return RunAdjustSpell(HitBonusHandler, s, owner, argument, message, r);
}

uint32_t ArmourOverrideHandler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(ArmourOverrideHandler);
  static const AdjustSpell s{1364, 1365, 2270, 0,
                             [](uint8_t* rec, int32_t, bool on) { SetOverrideSlot(rec, 7, on ? 2 : 0); }};
  return RunAdjustSpell(ArmourOverrideHandler, s, owner, argument, message, r);
}

uint32_t MagicResistanceSpellHandler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(MagicResistanceSpellHandler);
  // Adds 100 to the slot and later subtracts 100 instead of writing a fixed value, so changes made
  // to the slot by other effects in between are kept.
  static const AdjustSpell s{1406, 1407, 2200, 0,
                             [](uint8_t* rec, int32_t, bool on) { AddAdjustSlot(rec, 11, on ? 100 : -100); }};
  return RunAdjustSpell(MagicResistanceSpellHandler, s, owner, argument, message, r);
}

uint32_t DarkSightHandler(uint32_t owner, int32_t argument, int32_t message) {
  // The frame is called directly because BODY_FRAME cannot pass the dark sight flag. With it, 3 is
  // the single other message answered as done.
  if (uint32_t answer = 0; BodyFrame(message, &answer, true)) return answer;
  uint8_t* r = OwnerRecord(owner);
  if (!r) return OwnerGone(DarkSightHandler, owner, argument, message);
  // This change acts on the view, not on the character, so the lambda ignores the record it is
  // given.
  static const AdjustSpell s{1349, 1350, 2210, 1,
                             [](uint8_t*, int32_t, bool on) { effect_world().SetViewDarkSight(on); }};
  return RunAdjustSpell(DarkSightHandler, s, owner, argument, message, r);
}

uint32_t Override9Handler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(Override9Handler);
  if (message == ITEM_USE) {
    if (!Register(Override9Handler, owner, argument)) return ITEM_REFUSED;
    SoundAtAvatar(owner, 2200, 0);
    AnnounceItemText(owner, argument == 2 ? 1379 : 1378);
    // An argument of 2 selects the value 4 and its own start text; any other argument gives 3.
    // Both forms share the end text, and writing 0 ends the override.
    SetOverrideSlot(r, 9, argument == 2 ? 4 : 3);
  } else {
    AnnounceItemText(owner, 1380);
    SetOverrideSlot(r, 9, 0);
    RemoveTimedEffect(Override9Handler, owner, argument);
  }
  return ITEM_DONE;
}

uint32_t PartyWardHandler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(PartyWardHandler);
  (void)r;
  EffectWorld& w = effect_world();
  const bool on = message == ITEM_USE;
  if (on) {
    // One timed effect, held by the caster, stands for the whole party, so the party's members are
    // not registered one by one.
    if (!Register(PartyWardHandler, owner, argument)) return ITEM_REFUSED;
    AnnounceItemText(owner, 1459);
    SoundAtAvatar(owner, 2200, 0);
  } else {
    AnnounceItemText(owner, 1460);
  }
  // Start and end share this loop, differing only in sign. Members whose record cannot be found
  // are skipped.
  ForEachPartyAvatar([&](int a) {
    if (uint8_t* m = w.Record(w.AvatarCharacter(a))) AddAdjustSlot(m, 10, on ? 2 : -2);
  });
  if (!on) RemoveTimedEffect(PartyWardHandler, owner, argument);
  return ITEM_DONE;
}

// The priest's armour: override 7 set, adjust 7 lowered by a share of the
// priest level.
uint32_t PriestArmour(ItemHandler self, uint32_t owner, int32_t argument, int32_t message, uint8_t* r, int code,
                      int divisor, int start, int end) {
  const int handle = OwnerHandle(owner);
  if (message == ITEM_USE) {
    // Checked before registering, so a character without a priest's entry does not take up an
    // effect slot.
    if (!HasCasterEntry(handle, kPriest)) return ITEM_REFUSED;
    if (!Register(self, owner, argument)) return ITEM_REFUSED;
    AnnounceItemText(owner, start);
    SoundAtAvatar(owner, 2200, 0);
    SetOverrideSlot(r, 7, code);
    // The division rounds down: a tenth-level priest gets 10/4 = 2 from the first armour and 10/3
    // = 3 from the second. Below the divisor the share is 0 and the override alone remains.
    AddAdjustSlot(r, 7, -(CasterLevel(handle, kPriest) / divisor));
  } else {
    AnnounceItemText(owner, end);
    SetOverrideSlot(r, 7, 0);
    AddAdjustSlot(r, 7, CasterLevel(handle, kPriest) / divisor);
    RemoveTimedEffect(self, owner, argument);
  }
  return ITEM_DONE;
}

uint32_t PriestArmourHandler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(PriestArmourHandler);
  return PriestArmour(PriestArmourHandler, owner, argument, message, r, 6, 4, 1434, 1435);
}

uint32_t PriestArmour2Handler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(PriestArmour2Handler);
  return PriestArmour(PriestArmour2Handler, owner, argument, message, r, 5, 3, 1452, 1453);
}

// An entry keyed by character handle, taking the place of a stale one that
// an effect dropped without its message (a game loaded) left behind.
template <typename V>
int KeyPut(KeyValueTable<V>& t, int key, V value) {
  if (KeyGet(t, key)) return KeySet(t, key, value);
  return KeyAdd(t, key, value);
}

// The jump strength from before the spell, keyed by the caster's handle.
KeyLongTable g_jump_table;
// The strength roll a character received, keyed by handle. It must be remembered because the end
// of the spell has to take away the very number that was rolled.
KeyLongTable g_strength_table;

uint32_t JumpSpellHandler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(JumpSpellHandler);
  (void)r;
  EffectWorld& w = effect_world();
  const int handle = OwnerHandle(owner);
  auto party = [&](bool on) { ForEachPartyAvatar([&](int a) { w.SetAvatarFlag(a, AVATAR_JUMPING, on); }); };
  if (message == ITEM_USE) {
    const int a = CharacterAvatar(handle);
    // Refused while the caster is already jumping. Otherwise the raised strength would be saved as
    // the normal one: from 10 a first cast makes 30, and a second would store 30 and go on to 90.
    if (a >= 0 && w.AvatarFlag(a, AVATAR_JUMPING)) return ITEM_REFUSED;
    if (!Register(JumpSpellHandler, owner, argument)) return ITEM_REFUSED;
    AnnounceItemText(owner, 1305);
    SoundAtAvatar(owner, 2200, 0);
    const int32_t current = w.JumpStrength();
    KeyPut(g_jump_table, handle, current);
    // The argument is a factor on the current strength, with 3 used when it is zero or negative.
    // From 10, an argument of 2 gives 20 and an argument of 0 gives 30.
    w.SetJumpStrength(argument > 0 ? argument * current : 3 * current);
    party(true);
  } else {
    AnnounceItemText(owner, 1306);
    // Without a saved value the strength is left alone, but the party's flags are cleared and the
    // effect is removed all the same.
    if (const int32_t* saved = KeyGet(g_jump_table, handle)) {
      w.SetJumpStrength(*saved);
      KeyRemove(g_jump_table, handle);
    }
    party(false);
    RemoveTimedEffect(JumpSpellHandler, owner, argument);
  }
  return ITEM_DONE;
}

// The strength die by the member's classes: d8 for a warrior's, d6 for a
// priest's or rogue's, d4 otherwise.
int StrengthDieSides(const uint8_t* r) {
  // The order decides for a member with several classes: the best die wins, so classes 2 and 6
  // together give a d8.
  for (int cls : {0, 1, 2})
    if (RecordHasClass(r, cls)) return 8;
  for (int cls : {3, 6, 7})
    if (RecordHasClass(r, cls)) return 6;
  return 4;
}

uint32_t StrengthSpellHandler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(StrengthSpellHandler);
  const int handle = OwnerHandle(owner);
  if (message == ITEM_USE) {
    if (!Register(StrengthSpellHandler, owner, argument)) return ITEM_REFUSED;
    const int roll = effect_world().Roll(1, StrengthDieSides(r), 0);
    AnnounceItemText(owner, 1339);
    SoundAtAvatar(owner, 2280, 0);
    AddAdjustSlot(r, 0, roll);
    // Keeps the roll for the expiry: a 5 adds 5 now and subtracts 5 later. Rolling again at the
    // end would leave the slot off by the difference.
    KeyPut(g_strength_table, handle, static_cast<int32_t>(roll));
  } else {
    AnnounceItemText(owner, 1340);
    if (const int32_t* roll = KeyGet(g_strength_table, handle)) {
      AddAdjustSlot(r, 0, -*roll);
      KeyRemove(g_strength_table, handle);
    }
    RemoveTimedEffect(StrengthSpellHandler, owner, argument);
  }
  return ITEM_DONE;
}

// One flag for the whole party, because the spell scales all party avatars and the single viewer
// together.
bool g_shrunk = false;

uint32_t ShrinkHandler(uint32_t owner, int32_t argument, int32_t message) {
  BODY_FRAME(ShrinkHandler);
  (void)r;
  EffectWorld& w = effect_world();
  if (message == ITEM_USE) {
    // A second shrinking would take its percentage of the already reduced viewer size, so it is
    // refused whoever casts it.
    if (g_shrunk) {
      AnnounceItemText(owner, 1588);
      return ITEM_REFUSED;
    }
    if (!Register(ShrinkHandler, owner, argument)) return ITEM_REFUSED;
    ForEachPartyAvatar([&](int a) { w.SetThingScale(w.AvatarThing(a), argument); });
    int32_t radius = 0, height = 0;
    w.ViewerSize(&radius, &height);
    // The argument is a percentage, and the avatars get the same one as their scale. With 50, a
    // viewer of radius 16 and height 70 becomes 8 and 35.
    w.SetViewerSize(radius * argument / 100, height * argument / 100);
    g_shrunk = true;
    AnnounceItemText(owner, 1056);
  } else {
    ForEachPartyAvatar([&](int a) { w.SetThingScale(w.AvatarThing(a), 100); });
    // The full size is set outright, not worked back from the percentage, as the division above
    // drops remainders: 30 percent of 16 is 4, and 4 scaled back up would give 13.
    w.SetViewerSize(16, 70);
    g_shrunk = false;
    RemoveTimedEffect(ShrinkHandler, owner, argument);
    AnnounceItemText(owner, 1057);
  }
  return ITEM_DONE;
}

// ---- curses ----

// Who a caster cursed: the avatar and its character, so that the curse is
// lifted from the right record even after the avatar left the scene.
struct CurseEntry {
  // -1 marks a free entry, so a default-built entry is an empty one and assigning CurseEntry{}
  // releases the place.
  int16_t caster = -1;
  int16_t avatar = -1;
  int16_t character = -1;
};
struct CurseTable {
  CurseEntry entries[10];
};
// One table for each of the two curse handlers, so a caster can have a curse of either kind
// running without one overwriting the other's victim.
CurseTable g_curses, g_spell_curses;

// Also finds a free place when called with -1, since free entries carry that as their caster. Null
// then means that the ten places are taken.
CurseEntry* FindCurse(CurseTable& t, int caster) {
  for (CurseEntry& e : t.entries)
    if (e.caster == caster) return &e;
  return nullptr;
}

// The two calls mirror each other: 4 off adjust 24 and 4 onto adjust 7 with bit 0 of byte 146 set,
// then the reverse. The other bits of that byte are left alone.
void CurseChange(uint8_t* r, bool on) {
  AddAdjustSlot(r, 24, on ? -4 : 4);
  AddAdjustSlot(r, 7, on ? 4 : -4);
  if (on)
    r[146] |= 1;
  else
    r[146] &= static_cast<uint8_t>(~1);
}

uint32_t Curse(ItemHandler self, CurseTable& table, uint32_t owner, int32_t argument, int32_t message) {
  EffectWorld& w = effect_world();
  const int caster = OwnerHandle(owner);
  if (message == ITEM_USE) {
    if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE;
    const int avatar = CharacterAvatar(caster);
    if (avatar < 0) return ITEM_DONE;
    const int target = TargetOf(avatar);
    if (target < 0) return ITEM_REFUSED;
    const int character = w.AvatarCharacter(target);
    uint8_t* t = w.Record(character);
    if (!t) return ITEM_REFUSED;
    // The entry must have a place before anything changes; one left by an
    // effect that ended without its message gives its place up.
    CurseEntry* e = FindCurse(table, caster);
    // An entry whose effect no longer runs is emptied here, and the next line then looks for a
    // free place, which may be this one or an earlier one. Without this a caster's leftover entry
    // would keep a place occupied.
    if (e && FindTimedEffect(self, owner, argument) < 0) *e = CurseEntry{};
    if (!e || e->caster == -1) e = FindCurse(table, -1);
    if (!e) return ITEM_REFUSED;
    if (!Register(self, owner, argument)) return ITEM_REFUSED;
    *e = {static_cast<int16_t>(caster), static_cast<int16_t>(target), static_cast<int16_t>(character)};
    AnnounceItemText(owner, 1319);
    SoundAtAvatar(owner, 9111, 0);
    // Changes the victim's record, not the caster's. It comes after the entry is written, so the
    // expiry knows whose record to set right.
    CurseChange(t, true);
    return ITEM_DONE;
  }
  // EXPIRE
  RemoveTimedEffect(self, owner, argument);
  CurseEntry* e = FindCurse(table, caster);
  if (!e) return ITEM_REFUSED;
  // Copied out because the entry is freed at once, while its avatar and character are still needed
  // for finding the victim.
  const CurseEntry entry = *e;
  *e = CurseEntry{};
  // A table character keeps its record; another one only while its avatar
  // still shows it.
  const bool present = w.InCharacterTable(entry.character) ||
                       (w.AvatarLive(entry.avatar) && w.AvatarCharacter(entry.avatar) == entry.character);
  if (uint8_t* t = present ? w.Record(entry.character) : nullptr) {
    AnnounceItemText(owner, 1320);
    CurseChange(t, false);
  }
  return ITEM_DONE;
}

uint32_t CurseHandler(uint32_t owner, int32_t argument, int32_t message) {
  // The macro is not used because an expiry has to reach Curse even if the caster's record is
  // gone: the record to restore is the victim's. Curse checks the caster itself on USE.
  if (uint32_t answer = 0; BodyFrame(message, &answer)) return answer;
  return Curse(CurseHandler, g_curses, owner, argument, message);
}

uint32_t CurseSpellHandler(uint32_t owner, int32_t argument, int32_t message) {
  EffectWorld& w = effect_world();
  // The battle must be handled before BodyFrame, which would answer "not applicable" there. With
  // the domain screen up this block is skipped and BodyFrame gives the answer.
  if (!w.DomainScreenUp() && w.FieldBattleRunning()) {
    if (message == ITEM_USE) {
      w.ArmBattleMagic(11, 0);
      return ITEM_DONE;
    }
    return MessageInTwoToSeven(message) ? ITEM_DONE : ITEM_NOT_APPLICABLE;
  }
  if (uint32_t answer = 0; BodyFrame(message, &answer)) return answer;
  return Curse(CurseSpellHandler, g_spell_curses, owner, argument, message);
}

// ---- the scene's spells ----

uint32_t MapSwitchSpell(ItemHandler self, void (EffectWorld::*set)(int), int start, int end, uint32_t owner,
                        int32_t argument, int32_t message) {
  // The two map spells differ only in their texts and in the switch passed as a pointer to a
  // member function, which is called with 1 at the start and 0 at the end.
  if (uint32_t answer = 0; BodyFrame(message, &answer)) return answer;
  if (!OwnerRecord(owner)) return OwnerGone(self, owner, argument, message);
  EffectWorld& w = effect_world();
  if (message == ITEM_USE) {
    if (!Register(self, owner, argument)) return ITEM_REFUSED;
    AnnounceItemText(owner, start);
    SoundAtAvatar(owner, 2200, 0);
    (w.*set)(1);
  } else {
    AnnounceItemText(owner, end);
    (w.*set)(0);
    RemoveTimedEffect(self, owner, argument);
  }
  return ITEM_DONE;
}

uint32_t RevealMapHandler(uint32_t owner, int32_t argument, int32_t message) {
  return MapSwitchSpell(RevealMapHandler, &EffectWorld::SetMapAllLines, 1467, 1468, owner, argument, message);
}

uint32_t QuestMarkerHandler(uint32_t owner, int32_t argument, int32_t message) {
  return MapSwitchSpell(QuestMarkerHandler, &EffectWorld::SetMapQuestMarker, 1331, 1332, owner, argument, message);
}

uint32_t OpenLockHandler(uint32_t, int32_t, int32_t message) {
  if (Away()) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) {
    // The spell acts at once, with no timed effect and no look at the owner. It answers done
    // whatever the call achieved.
    effect_world().OpenLineInView(250000);
    return ITEM_DONE;
  }
  return MessageInTwoToSeven(message) ? ITEM_DONE : ITEM_NOT_APPLICABLE;
}

// The behaviour to give back, keyed by the pacified character and not by the caster. An entry must
// exist as long as the effect runs, as the old behaviour is stored nowhere else here.
KeyByteTable g_pacified;

// Declared ahead because PacifyRunning compares the handlers in the effect table with this
// function's address.
uint32_t PacifyHandler(uint32_t owner, int32_t argument, int32_t message);

// Whether a pacify effect runs for the character.
bool PacifyRunning(int character) {
  // Compares the handler and the character but not the row or argument, so a pacify from a
  // different item on the same target counts as running too.
  for (int i = 0; i < TIMED_EFFECT_SLOTS; ++i) {
    const TimedEffect& e = TimedEffectTable()[i];
    if (e.active && e.handler == PacifyHandler && OwnerHandle(static_cast<uint32_t>(e.owner)) == character)
      return true;
  }
  return false;
}

uint32_t PacifyHandler(uint32_t owner, int32_t argument, int32_t message) {
  EffectWorld& w = effect_world();
  if (w.DomainScreenUp()) return ITEM_NOT_APPLICABLE;
  if (w.FieldBattleRunning()) {
    // In a battle every message is answered with done, and USE alone arms the magic.
    if (message == ITEM_USE) w.ArmBattleMagic(10, 3);
    return ITEM_DONE;
  }
  if (message == ITEM_USE) {
    if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE;
    const int avatar = CharacterAvatar(OwnerHandle(owner));
    if (avatar < 0) return ITEM_DONE;
    const int target = TargetOf(avatar);
    if (target < 0) return ITEM_REFUSED;
    const int character = w.AvatarCharacter(target);
    if (character < 0 || !w.Record(character)) return ITEM_REFUSED;
    const int row = OwnerRow(owner);
    // The effect is registered under the target's name with the caster's item row. The expiry
    // therefore arrives with the target as its owner, which is how it finds the entry in the
    // table.
    const uint32_t theirs = OwnerWord(character, row);
    // A second pacify of a pacified target would give back type 13 at its
    // end: refused, as is one the table has no room for. An entry left by
    // an effect dropped without its message (a game loaded) gives way.
    if (KeyGet(g_pacified, character) && !PacifyRunning(character)) KeyRemove(g_pacified, character);
    if (KeyGet(g_pacified, character)) {
      // The popup appears only if this same item and argument already runs on the target. In other
      // cases the text announcement alone explains the refusal.
      if (FindTimedEffect(PacifyHandler, theirs, argument) >= 0 && !StifleMessages)
        w.ShowPopup(ItemNameText(row), 1588);
      AnnounceItemText(owner, 1355);
      return ITEM_REFUSED;
    }
    // Room is looked for before the effect is added. Otherwise the effect could start with no
    // place to keep the behaviour that its end must restore.
    bool has_free = false;
    for (const auto& e : g_pacified.entries) has_free = has_free || e.key == -1;
    if (!has_free) {
      AnnounceItemText(owner, 1355);
      return ITEM_REFUSED;
    }
    if (!AddTimedEffect(PacifyHandler, theirs, argument, EffectPower(row, owner), 0)) {
      AnnounceItemText(owner, 1355);
      return ITEM_REFUSED;
    }
    AnnounceItemText(owner, 1356);
    SoundAtAvatar(owner, 2200, 0);
    // The behaviour is read before PacifyAvatar changes it. In the reverse order the pacified
    // state would be saved and given back at the end.
    KeyAdd(g_pacified, character, static_cast<uint8_t>(w.AvatarBehaviour(target)));
    w.PacifyAvatar(target);
    return ITEM_DONE;
  }
  if (message == ITEM_EXPIRE) {
    const int character = OwnerHandle(owner);
    // Without an entry the slot is still freed, or it would expire again
    // every frame.
    RemoveTimedEffect(PacifyHandler, owner, argument);
    const uint8_t* type = KeyGet(g_pacified, character);
    if (!type) return ITEM_NOT_APPLICABLE;
    // KeyGet returns a pointer into the table, so the value is copied before KeyRemove frees the
    // entry.
    const int behaviour = *type;
    KeyRemove(g_pacified, character);
    AnnounceItemText(owner, 1357);
    // If the target has no avatar in the scene there is nothing to restore, but its entry has
    // already been dropped, so the place can be used again.
    if (const int a = CharacterAvatar(character); a >= 0) w.RestoreAvatarBehaviour(a, behaviour);
    return ITEM_DONE;
  }
  return MessageInTwoToSeven(message) ? ITEM_DONE : ITEM_NOT_APPLICABLE;
}

uint32_t RaiseDeadHandler(uint32_t owner, int32_t, int32_t message) {
  if (Away()) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) {
    const uint8_t* r = OwnerRecord(owner);
    if (!r) return ITEM_NOT_APPLICABLE;
    if (!PriestTest(r)) return ITEM_REFUSED;
    // Only the picker is opened here, with the caster and the item row handed over. The answer is
    // "shown" instead of "done" because no member has been raised yet at this point.
    OpenRaiseTargetPicker(OwnerHandle(owner), OwnerRow(owner));
    return ITEM_SHOWN;
  }
  return MessageInTwoToSeven(message) ? ITEM_DONE : ITEM_NOT_APPLICABLE;
}

}  // namespace

// Ties the handlers of the unnamed namespace to the names they are registered under. A new spell
// handler has to be added here as well, since nothing outside can refer to it directly.
void RegisterSpellHandlers() {
  AddEffectHandler("DartSpellHandler", DartSpellHandler);
  AddEffectHandler("BoltSpellHandler", BoltSpellHandler);
  AddEffectHandler("BlastSpellHandler", BlastSpellHandler);
  AddEffectHandler("SlaySpellHandler", SlaySpellHandler);
  AddEffectHandler("FourMissilesHandler", FourMissilesHandler);
  AddEffectHandler("FireMissileHandler", FireMissileHandler);
  AddEffectHandler("KillWeakHandler", KillWeakHandler);
  AddEffectHandler("SlayTargetHandler", SlayTargetHandler);
  AddEffectHandler("SaveHalfBlastHandler", SaveHalfBlastHandler);
  AddEffectHandler("AreaSmiteHandler", AreaSmiteHandler);
  AddEffectHandler("BattleOnlySpellHandler", BattleOnlySpellHandler);
  AddEffectHandler("DisableUndeadHandler", DisableUndeadHandler);
  AddEffectHandler("DisableTargetHandler", DisableTargetHandler);
  AddEffectHandler("TouchWoundHandler", TouchWoundHandler);
  AddEffectHandler("ShockTouchHandler", ShockTouchHandler);
  AddEffectHandler("UndeadBaneHandler", UndeadBaneHandler);
  AddEffectHandler("JumpSpellHandler", JumpSpellHandler);
  AddEffectHandler("StrengthSpellHandler", StrengthSpellHandler);
  AddEffectHandler("ArmourOverrideHandler", ArmourOverrideHandler);
  AddEffectHandler("PriestArmourHandler", PriestArmourHandler);
  AddEffectHandler("PriestArmour2Handler", PriestArmour2Handler);
  AddEffectHandler("ShrinkHandler", ShrinkHandler);
  AddEffectHandler("CurseHandler", CurseHandler);
  AddEffectHandler("CurseSpellHandler", CurseSpellHandler);
  AddEffectHandler("PartyWardHandler", PartyWardHandler);
  AddEffectHandler("MagicResistanceSpellHandler", MagicResistanceSpellHandler);
  AddEffectHandler("HitBonusHandler", HitBonusHandler);
  AddEffectHandler("Override9Handler", Override9Handler);
  AddEffectHandler("DarkSightHandler", DarkSightHandler);
  AddEffectHandler("RevealMapHandler", RevealMapHandler);
  AddEffectHandler("QuestMarkerHandler", QuestMarkerHandler);
  AddEffectHandler("OpenLockHandler", OpenLockHandler);
  AddEffectHandler("PacifyHandler", PacifyHandler);
  AddEffectHandler("RaiseDeadHandler", RaiseDeadHandler);
}

// Forgets the saved values without applying them: jump strength, viewer size and records stay as
// they are. Calling it while these effects still run would leave their expiry with nothing to
// restore from, for example a strength roll that is never subtracted.
void ResetSpellState() {
  g_jump_table = KeyLongTable{};
  g_strength_table = KeyLongTable{};
  g_curses = CurseTable{};
  g_spell_curses = CurseTable{};
  g_pacified = KeyByteTable{};
  g_shrunk = false;
}


