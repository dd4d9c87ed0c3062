// The core item effects (healing, stones, oils, potions, rings, scrolls,
// missile items and wands, regeneration items, treasure) and the
// character powers.
#include <array>

#include "gamestate/charstore.h"
#include "items/effect_common.h"
#include "platform/log.h"

using namespace effects_detail;

namespace {

// ---- healing ----

uint32_t HealTargetItemHandler(uint32_t owner, int32_t argument, int32_t message) {
  // Nothing is picked while the domain screen is up or a field battle runs, and a message other
  // than USE has no meaning here.
  if (Away() || message != ITEM_USE) return ITEM_NOT_APPLICABLE;
  const uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  const int row = OwnerRow(owner);
  // The sign bit of the argument asks for the PriestTest class, but it counts only for rows whose
  // thingKind is 368; with the bit set on another row the picker opens for a user of whatever
  // class. The row is checked against ITEM_ROWS before it indexes the catalogue.
  if ((static_cast<uint32_t>(argument) & 0x80000000u) && row >= 0 && row < ITEM_ROWS &&
      ItemCatalogue[row].thingKind == 368 && !PriestTest(r))
    return ITEM_REFUSED;
  // Nobody is healed yet when this returns: the picker keeps the row and the argument, and
  // HealTargetPicked applies them once a member button is pressed.
  OpenHealTargetPicker(owner, argument);
  return ITEM_DONE;
}

// ---- stones, oils, potions ----

// Bits 16.. of a stone's argument choose these adjust slots.
constexpr int kStoneSlots[9] = {0, 3, 4, 1, 2, 5, 15, 6, 7};

// The bonus lasts as long as the stone is carried: PICKUP adds it and DROP takes the same amount
// away, with no timed effect involved. Both must therefore see the same argument.
uint32_t IounStoneHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) return ITEM_REFUSED;
  if (message != ITEM_PICKUP && message != ITEM_DROP) return ITEM_DONE;
  uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  // The low byte is signed, so a stone can also lower a slot: 0x02 gives +2 on pickup and -2 on
  // drop, 0xFF gives -1 and then +1.
  const int amount = message == ITEM_PICKUP ? LowByte(argument) : -LowByte(argument);
  // Each set bit counts, not just the first. Argument 0x00030001 has bits 16 and 17, so slots 0
  // and 3 both move by 1.
  for (int b = 0; b < 9; ++b)
    if (argument & (1 << (16 + b))) AddAdjustSlot(r, kStoneSlots[b], amount);
  return ITEM_DONE;
}

// A timed bonus on slots 24 and 25: USE adds the signed low byte to both, EXPIRE subtracts it. The
// argument is both the amount and part of what identifies the timed effect, so EXPIRE has to
// arrive with the value given on USE.
uint32_t OilHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  uint8_t* r = OwnerRecord(owner);
  // Only USE and EXPIRE touch the record, so other messages get their answer without one. When
  // EXPIRE finds the owner gone, OwnerGone still removes the timed effect, and there is no bonus
  // left to lower.
  if (!r && (message == ITEM_USE || message == ITEM_EXPIRE)) return OwnerGone(OilHandler, owner, argument, message);
  if (message == ITEM_USE) {
    // Registering comes before the slots change. If it fails, the refusal leaves the record as it
    // was; the other way round, a bonus could stay with no expiry to take it back.
    if (!Register(OilHandler, owner, argument)) return ITEM_REFUSED;
    AddAdjustSlot(r, 24, LowByte(argument));
    AddAdjustSlot(r, 25, LowByte(argument));
  } else if (message == ITEM_EXPIRE) {
    AddAdjustSlot(r, 24, -LowByte(argument));
    AddAdjustSlot(r, 25, -LowByte(argument));
    RemoveTimedEffect(OilHandler, owner, argument);
  }
  return ITEM_DONE;
}

// Same order as kStoneSlots except for bit 22, which leads to slot 8 here and to slot 15 there.
constexpr int kOverrideSlots[9] = {0, 3, 4, 1, 2, 5, 8, 6, 7};
// The lowest set bit wins and higher ones are ignored; -1 means that none of the first bits was
// set. Argument 0x00060012 has bits 17 and 18, so the result is kOverrideSlots[1], slot 3.
int FirstOverrideSlot(int32_t argument, int bits) {
  for (int b = 0; b < bits; ++b)
    if (argument & (1 << (16 + b))) return kOverrideSlots[b];
  return -1;
}

// Writes a value into an override slot instead of adding to an adjust slot. The low byte is taken
// unsigned, 0..255, and EXPIRE writes 0 instead of subtracting, so the amount given on USE need
// not be remembered.
uint32_t AbilityPotionHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  uint8_t* r = OwnerRecord(owner);
  if (!r && (message == ITEM_USE || message == ITEM_EXPIRE))
    return OwnerGone(AbilityPotionHandler, owner, argument, message);
  if (message == ITEM_USE) {
    // The class test stands before Register so that a refused drinker does not take up a timed
    // effect.
    if (!WarriorTest(r)) return ITEM_REFUSED;
    if (!Register(AbilityPotionHandler, owner, argument)) return ITEM_REFUSED;
    if (const int s = FirstOverrideSlot(argument, 7); s >= 0) SetOverrideSlot(r, s, argument & 0xFF);
  } else if (message == ITEM_EXPIRE) {
    if (const int s = FirstOverrideSlot(argument, 9); s >= 0) SetOverrideSlot(r, s, 0);
    RemoveTimedEffect(AbilityPotionHandler, owner, argument);
  }
  return ITEM_DONE;
}

// The bonus is a fixed 100 on slot 13; the argument adds nothing to it and only helps to identify
// the timed effect.
uint32_t BonusPotionHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  uint8_t* r = OwnerRecord(owner);
  if (!r && (message == ITEM_USE || message == ITEM_EXPIRE))
    return OwnerGone(BonusPotionHandler, owner, argument, message);
  if (message == ITEM_USE) {
    if (!WarriorTest(r)) return ITEM_REFUSED;
    // An avatar is needed to drink the potion but not for it to wear off: EXPIRE skips this test,
    // so the 100 points are taken back even if the owner has left the scene.
    if (CharacterAvatar(OwnerHandle(owner)) < 0) return ITEM_REFUSED;
    if (!Register(BonusPotionHandler, owner, argument)) return ITEM_REFUSED;
    AnnounceItemText(owner, 1060);
    SoundAtAvatar(owner, 2200, 1);
    AddAdjustSlot(r, 13, 100);
  } else if (message == ITEM_EXPIRE) {
    AnnounceItemText(owner, 1061);
    AddAdjustSlot(r, 13, -100);
    RemoveTimedEffect(BonusPotionHandler, owner, argument);
  }
  return ITEM_DONE;
}

// The ward group: bits 16..20 of the argument choose adjust slots 8..12;
// the amount is 1, or the argument's signed low byte for bit 19.
bool WardSlot(int32_t argument, int* slot, int* amount) {
  // Only the lowest ward bit is used, and the outputs stay untouched when there is none, so
  // callers must check the result. Argument 0x000800FB has bit 19: slot 11, amount -5 from the
  // signed byte 0xFB. Argument 0x00010005 has bit 16: slot 8, amount 1, low byte ignored.
  for (int b = 0; b < 5; ++b)
    if (argument & (1 << (16 + b))) {
      *slot = 8 + b;
      *amount = b == 3 ? LowByte(argument) : 1;
      return true;
    }
  return false;
}

// The members each party-bonus registration raised, by timed-effect slot.
std::array<std::array<int16_t, 4>, TIMED_EFFECT_SLOTS> g_party_raised;

// USE raises one ward slot on the party members present at that moment and notes who they were;
// EXPIRE lowers just those. The note is filed under the timed effect's slot index, so effects
// running side by side keep separate lists.
uint32_t PartyBonusHandler(uint32_t owner, int32_t argument, int32_t message) {
  EffectWorld& w = effect_world();
  if (w.FieldBattleRunning()) return ITEM_NOT_APPLICABLE;
  // With the domain screen up the item can still change hands, but it cannot be used.
  if (w.DomainScreenUp()) return message == ITEM_PICKUP || message == ITEM_DROP ? ITEM_DONE : ITEM_NOT_APPLICABLE;
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  int slot = -1, amount = 0;
  const bool has_slot = WardSlot(argument, &slot, &amount);
  // The ward's index, 0..4, also picks the message: bit 18 gives slot 10 and b = 2, so text 1070
  // on use and 1075 on expiry. Without a ward bit b is 0.
  const int b = has_slot ? slot - 8 : 0;
  if (message == ITEM_USE) {
    if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE;
    if (!Register(PartyBonusHandler, owner, argument)) return ITEM_REFUSED;
    // The index can be looked up only after Register has created the effect.
    const int at = FindTimedEffect(PartyBonusHandler, owner, argument);
    auto& raised = g_party_raised[static_cast<size_t>(at)];
    // Clears what an earlier effect left in the same slot; -1 marks an entry with no member.
    raised.fill(-1);
    int k = 0;
    // ForEachPartyAvatar visits at most four avatars, so k stays within the four entries. A member
    // without a record is neither raised nor noted, and without a ward bit the list stays empty.
    ForEachPartyAvatar([&](int a) {
      const int c = w.AvatarCharacter(a);
      uint8_t* m = w.Record(c);
      if (!m || !has_slot) return;
      AddAdjustSlot(m, slot, amount);
      raised[static_cast<size_t>(k++)] = static_cast<int16_t>(c);
    });
    // Only the message and sound depend on the user having an avatar; the members are raised
    // either way.
    if (CharacterAvatar(OwnerHandle(owner)) >= 0) {
      AnnounceItemText(owner, 1068 + b);
      SoundAtAvatar(owner, 2200, 1);
    }
  } else if (message == ITEM_EXPIRE) {
    // Exactly the members the use raised are lowered again, whoever stands
    // in the party now.
    const int at = FindTimedEffect(PartyBonusHandler, owner, argument);
    if (at >= 0) {
      // Entries of -1 are skipped, which also keeps slot from being used as -1 when the argument
      // had no ward bit. A member whose record is gone by now is passed over.
      for (int16_t c : g_party_raised[static_cast<size_t>(at)])
        if (uint8_t* m = c >= 0 ? w.Record(c) : nullptr) AddAdjustSlot(m, slot, -amount);
      g_party_raised[static_cast<size_t>(at)].fill(-1);
    }
    AnnounceItemText(owner, 1073 + b);
    // Must come after the lookup above: the timed effect is what leads to the list of raised
    // members.
    RemoveTimedEffect(PartyBonusHandler, owner, argument);
  }
  return ITEM_DONE;
}

// The ward bonus follows the ring on and off the finger. USE is answered without looking at the
// owner.
uint32_t BonusRingHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) return ITEM_SHOWN;
  // EXPIRE ends here too and changes nothing, so the bonus is given up only by UNEQUIP.
  if (message != ITEM_EQUIP && message != ITEM_UNEQUIP) return ITEM_DONE;
  uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  int slot = -1, amount = 0;
  if (message == ITEM_EQUIP) {
    // If no timed effect can be had, the ring is refused before a slot has changed.
    if (!Register(BonusRingHandler, owner, argument)) return ITEM_REFUSED;
    if (WardSlot(argument, &slot, &amount)) AddAdjustSlot(r, slot, amount);
  } else {
    if (WardSlot(argument, &slot, &amount)) AddAdjustSlot(r, slot, -amount);
    RemoveTimedEffect(BonusRingHandler, owner, argument);
  }
  return ITEM_DONE;
}

// Works opposite in sign to the potions: the amount is subtracted from slot 7 for the duration and
// added back on EXPIRE. A low byte of 2 gives -2 and later +2.
uint32_t ProtectionScrollHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  uint8_t* r = OwnerRecord(owner);
  if (!r && (message == ITEM_USE || message == ITEM_EXPIRE))
    return OwnerGone(ProtectionScrollHandler, owner, argument, message);
  if (message == ITEM_USE) {
    if (CharacterAvatar(OwnerHandle(owner)) < 0) return ITEM_REFUSED;
    if (!Register(ProtectionScrollHandler, owner, argument)) return ITEM_REFUSED;
    AnnounceItemText(owner, 1078);
    SoundAtAvatar(owner, 2200, 1);
    AddAdjustSlot(r, 7, -LowByte(argument));
  } else if (message == ITEM_EXPIRE) {
    AnnounceItemText(owner, 1079);
    AddAdjustSlot(r, 7, LowByte(argument));
    RemoveTimedEffect(ProtectionScrollHandler, owner, argument);
  }
  return ITEM_DONE;
}

// ---- missiles and wands ----

enum class Shot { Missile, Plasma, Lightning, Disabling };

// The common path of the four wand and missile handlers. In a field battle it only arms the
// battle's magic; in the scene it rolls damage and spawns a missile, or for Disabling acts on the
// avatar's target directly. Each refusal returns before finish, so a shot that did not happen
// costs no charge.
uint32_t Fire(Shot kind, uint32_t owner, int32_t argument, int32_t message) {
  EffectWorld& w = effect_world();
  if (w.DomainScreenUp()) return ITEM_NOT_APPLICABLE;
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message != ITEM_USE) return ITEM_DONE;
  const uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  const uint32_t arg = static_cast<uint32_t>(argument);
  // The sign bit restricts the item to those who pass WizardTest; it holds in battle as well as in
  // the scene.
  if ((arg & 0x80000000u) && !WizardTest(r)) return ITEM_REFUSED;
  const int handle = OwnerHandle(owner);
  const int row = OwnerRow(owner);
  // Only rows of class ITEM_MAGIC go through UseCharge and answer SHOWN; for other classes the
  // answer is DONE and no charge is touched here.
  auto finish = [&]() -> uint32_t {
    if (RowClass(owner) == ITEM_MAGIC) {
      UseCharge(row, handle);
      return ITEM_SHOWN;
    }
    return ITEM_DONE;
  };
  // The two tables run in parallel, indexed by argument bits 24..29: the battle type and the
  // scene's missile kind for the same shot. The last two entries share type 10 but differ in
  // missile kind.
  static const int kTypes[6] = {6, 7, 8, 9, 10, 10};
  static const int kKinds[6] = {501, 409, 411, 417, 419, 421};
  int first = -1;
  // The lowest set bit decides. With 0x06000000, bits 25 and 26 are set, first becomes 1, and the
  // shot is type 7 in battle and missile 409 in the scene.
  for (int b = 0; b < 6; ++b)
    if (arg & (1u << (24 + b))) {
      first = b;
      break;
    }
  if (w.FieldBattleRunning()) {
    if (kind == Shot::Disabling) return ITEM_NOT_APPLICABLE;
    // Plasma and Lightning ignore the kind bits. Their fixed types 8 and 9 match the table entries
    // of missiles 411 and 417, which they use in the scene, so both modes must be changed
    // together.
    const int type = kind == Shot::Plasma ? 8 : kind == Shot::Lightning ? 9 : first >= 0 ? kTypes[first] : -1;
    w.ArmBattleMagic(type, 3);
    return finish();
  }
  const int avatar = CharacterAvatar(handle);
  if (avatar < 0) return ITEM_NOT_APPLICABLE;
  if (kind == Shot::Disabling) {
    // Disabling rolls no dice and spawns no missile; it needs a live target and is refused without
    // one.
    const int target = w.AvatarTarget(avatar);
    if (target < 0 || !w.AvatarLive(target)) return ITEM_REFUSED;
    w.DisableAvatar(target);
    return finish();
  }
  // The argument packs the dice: count in bits 16..23, sides in bits 8..15, signed bonus in the
  // low byte. 0x01060604 is six dice of six sides plus 4.
  int count = static_cast<int>((arg >> 16) & 0xFF);
  // Bit 30 replaces the packed count with the user's level, at most 10: level 7 rolls 7 dice,
  // level 14 rolls 10. Missile takes the level of the class entry CasterClassIndex finds and is
  // refused if there is none; the wands use entry 0.
  if (arg & 0x40000000u) {
    int level = 0;
    if (kind == Shot::Missile) {
      const int entry = w.CasterClassIndex(handle, 1);
      if (entry < 0) return ITEM_REFUSED;
      level = CharacterEffectiveLevel(r, entry);
    } else {
      level = CharacterEffectiveLevel(r, 0);
    }
    count = level > 10 ? 10 : level;
  }
  const int damage = w.Roll(count, static_cast<int>((arg >> 8) & 0xFF), LowByte(argument));
  w.SetAvatarDamage(avatar, damage);
  const int missile = kind == Shot::Plasma ? 411 : kind == Shot::Lightning ? 417 : first >= 0 ? kKinds[first] : -1;
  if (missile >= 0) w.SpawnMissile(avatar, missile, damage);
  return finish();
}

// Handlers are registered as plain functions with no room for a shot kind, so each kind needs its
// own entry point.
uint32_t MissileItemHandler(uint32_t o, int32_t a, int32_t m) { return Fire(Shot::Missile, o, a, m); }
uint32_t PlasmaWandHandler(uint32_t o, int32_t a, int32_t m) { return Fire(Shot::Plasma, o, a, m); }
uint32_t LightningWandHandler(uint32_t o, int32_t a, int32_t m) { return Fire(Shot::Lightning, o, a, m); }
uint32_t DisablingWandHandler(uint32_t o, int32_t a, int32_t m) { return Fire(Shot::Disabling, o, a, m); }

// ---- regeneration items, treasure, carried objects, realm spells ----

uint32_t RegenerationItemHandler(uint32_t owner, int32_t argument, int32_t message) {
  // The domain screen is not tested, so a change of equipment made there still starts or stops the
  // regeneration; only a field battle blocks it.
  if (effect_world().FieldBattleRunning() || OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) return ITEM_SHOWN;
  // Start and stop are given the same handle and argument, so the argument must not change while
  // the item is worn.
  if (message == ITEM_EQUIP) StartRegeneration(OwnerHandle(owner), argument);
  if (message == ITEM_UNEQUIP) StopRegeneration(OwnerHandle(owner), argument);
  return ITEM_DONE;
}

// No mode or range test: whatever is neither USE nor EQUIP is accepted, so treasure can change
// hands at all times.
uint32_t PlainTreasureHandler(uint32_t, int32_t, int32_t message) {
  if (message == ITEM_USE) return ITEM_SHOWN;
  if (message == ITEM_EQUIP) return ITEM_REFUSED;
  return ITEM_DONE;
}

uint32_t CarryOnlyItemHandler(uint32_t, int32_t, int32_t message) {
  if (Away()) return ITEM_NOT_APPLICABLE;
  return message == ITEM_PICKUP || message == ITEM_DROP ? ITEM_DONE : ITEM_REFUSED;
}

// Answers 0 to every message and touches no state.
uint32_t RealmSpellItemHandler(uint32_t, int32_t, int32_t) { return 0; }

// ---- character powers ----

// A power's answer to what its row does not name: EQUIP refused, the rest
// of 1..7 done.
uint32_t PowerDefault(int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  return message == ITEM_EQUIP ? ITEM_REFUSED : ITEM_DONE;
}

// Slots and amount are template arguments because a handler has no parameter to carry them; each
// instantiation is a function of its own that can be registered separately. USE only shows text
// 1589, the bonus comes with PICKUP, and the argument is ignored.
template <int S1, int S2, int Amount>
uint32_t PassivePower(uint32_t owner, int32_t, int32_t message) {
  if (message == ITEM_USE) {
    AnnounceItemText(owner, 1589);
    return ITEM_SHOWN;
  }
  if (message == ITEM_PICKUP) {
    uint8_t* r = OwnerRecord(owner);
    if (!r) return ITEM_NOT_APPLICABLE;
    AddAdjustSlot(r, S1, Amount);
    // A second slot of -1 means that the power has only one, as for slot 42 below.
    if (S2 >= 0) AddAdjustSlot(r, S2, Amount);
    return ITEM_DONE;
  }
  return PowerDefault(message);
}
// Rows 210-212 keep their bonus when the power leaves.
constexpr auto Adjust45PowerHandler = PassivePower<45, 46, 1>;
constexpr auto Adjust42PowerHandler = PassivePower<42, -1, 1>;
constexpr auto Adjust24PowerHandler = PassivePower<24, 25, 1>;

uint32_t TextPowerHandler(uint32_t owner, int32_t, int32_t message) {
  if (message == ITEM_USE) {
    AnnounceItemText(owner, 1542);
    return ITEM_SHOWN;
  }
  return PowerDefault(message);
}

uint32_t NullPowerHandler(uint32_t, int32_t, int32_t) { return 0; }

// What the power gives depends on the regent's attribute bits and is settled at PICKUP: an item,
// one of two view modes, or nothing. The answer is DONE in each of these cases.
uint32_t RegentAttributePowerHandler(uint32_t owner, int32_t, int32_t message) {
  if (message == ITEM_USE) {
    AnnounceItemText(owner, 1589);
    return ITEM_SHOWN;
  }
  if (message != ITEM_PICKUP) return PowerDefault(message);
  const int handle = OwnerHandle(owner);
  if (!OwnerRecord(owner) || CharacterAvatar(handle) < 0) return ITEM_NOT_APPLICABLE;
  EffectWorld& w = effect_world();
  // A character without a regent row gives -1 here and so falls to the default case.
  switch (w.RegentAttributeBits(handle)) {
    case 0:
      if (Inventory* inv = CharacterInventoryOf(handle)) GiveItem(inv, 171);
      break;
    case 2: w.SetViewDarkSight(true); break;
    case 6: w.SetViewBrighten(true); break;
    default: break;
  }
  return ITEM_DONE;
}

// Here PICKUP and DROP move slot 12 up and down by 1. EXPIRE does not lower it while the owner's
// record exists; without the record it only frees the timed effect.
uint32_t TimedAdjust12PowerHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (message == ITEM_USE) {
    AnnounceItemText(owner, 1589);
    return ITEM_SHOWN;
  }
  if (message == ITEM_PICKUP || message == ITEM_DROP) {
    uint8_t* r = OwnerRecord(owner);
    if (!r) return ITEM_NOT_APPLICABLE;
    if (message == ITEM_PICKUP) {
      AddAdjustSlot(r, 12, 1);
      Register(TimedAdjust12PowerHandler, owner, argument);
    } else {
      AddAdjustSlot(r, 12, -1);
      RemoveTimedEffect(TimedAdjust12PowerHandler, owner, argument);
    }
    return ITEM_DONE;
  }
  if (message == ITEM_EXPIRE && !OwnerRecord(owner))
    return OwnerGone(TimedAdjust12PowerHandler, owner, argument, message);
  return PowerDefault(message);
}

// Set while UseCountPowerHandler gives out its own row, so that a PICKUP arriving for that gift
// returns at once instead of giving the item again without end.
bool g_use_count_guard = false;

uint32_t UseCountPowerHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  // 0x04000000 is healing kind 4, which restores all missing hit points.
  if (message == ITEM_USE) return ItemEffects::Heal(owner, 0x04000000, ITEM_USE);
  // Readying the power in a quick slot (EQUIP) is allowed: it is used from
  // there in the combat mode.
  if (message != ITEM_PICKUP) return ITEM_DONE;
  if (g_use_count_guard) return ITEM_DONE;
  Inventory* inv = CharacterInventoryOf(OwnerHandle(owner));
  if (!inv) return ITEM_NOT_APPLICABLE;
  const int row = OwnerRow(owner);
  g_use_count_guard = true;
  // The guard must be up around this call and down again after it, or later pickups would be
  // ignored.
  GiveItem(inv, row);
  g_use_count_guard = false;
  int uses = 0;
  // Lower arguments give more uses: 1 adds three, 2 adds two, 3 adds one.
  switch (argument) {
    case 1: uses = 3; break;
    case 2: uses = 2; break;
    case 3: uses = 1; break;
    default: return ITEM_NOT_APPLICABLE;
  }
  // The uses are added to the count of the item just given. The cap of 32767 is the largest signed
  // 16-bit value.
  InventoryCursor c = StartCursor(inv);
  if (SeekItem(c, row))
    for (int k = 0; k < uses; ++k)
      if (ItemInstanceOf(c.current)->count < 32767) ++ItemInstanceOf(c.current)->count;
  return ITEM_SHOWN;
}

// The rate is the constant 60 and the argument is ignored; start and stop have to pass the same
// value. The domain screen is handled first so that gaining or losing the power there still takes
// effect, while a field battle blocks it.
uint32_t RegenerationPowerHandler(uint32_t owner, int32_t, int32_t message) {
  EffectWorld& w = effect_world();
  const int handle = OwnerHandle(owner);
  if (w.DomainScreenUp()) {
    if (message == ITEM_PICKUP) StartRegeneration(handle, 60);
    if (message == ITEM_DROP) StopRegeneration(handle, 60);
    return ITEM_DONE;
  }
  if (w.FieldBattleRunning()) return ITEM_NOT_APPLICABLE;
  switch (message) {
    case ITEM_USE: AnnounceItemText(owner, 1589); return ITEM_SHOWN;
    case ITEM_PICKUP: StartRegeneration(handle, 60); return ITEM_DONE;
    case ITEM_DROP: StopRegeneration(handle, 60); return ITEM_DONE;
    default: return PowerDefault(message);
  }
}

// PICKUP and DROP cancel out, +50 and -50 on slot 11, so the power leaves no trace once it is
// gone.
uint32_t Adjust11PowerHandler(uint32_t owner, int32_t, int32_t message) {
  if (message == ITEM_USE) {
    AnnounceItemText(owner, 1589);
    return ITEM_SHOWN;
  }
  if (message == ITEM_PICKUP || message == ITEM_DROP) {
    uint8_t* r = OwnerRecord(owner);
    if (!r) return ITEM_NOT_APPLICABLE;
    AddAdjustSlot(r, 11, message == ITEM_PICKUP ? 50 : -50);
    return ITEM_DONE;
  }
  return PowerDefault(message);
}

// The detecting handler is looked up by name at each call, so the order in which families are
// registered does not matter. If the name is unknown the answer is 0.
uint32_t SecretLinesPowerHandler(uint32_t owner, int32_t argument, int32_t message) {
  const ItemHandler h = ItemEffectHandler("DetectSecretLinesHandler");
  return h ? h(owner, argument, message) : 0;
}
uint32_t FullMapPowerHandler(uint32_t owner, int32_t argument, int32_t message) {
  const ItemHandler h = ItemEffectHandler("FullMapHandler");
  return h ? h(owner, argument, message) : 0;
}

}  // namespace

// Heals the owner named in the owner word, which for the picker is the chosen member and not the
// user of the item. A fallen or unhurt owner, or one without an avatar, gets SHOWN with no sound
// and no change.
uint32_t ItemEffects::Heal(uint32_t owner, int32_t argument, int32_t message) {
  if (Away() || message != ITEM_USE) return ITEM_NOT_APPLICABLE;
  uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  if (CharacterAvatar(OwnerHandle(owner)) < 0) return ITEM_SHOWN;
  const int full = RecordFullHitPoints(r);
  const int effective = EffectiveHitPoints(r);
  // At 0 or below the member has fallen, and healing does not bring anyone back; that is the raise
  // picker's work.
  if (effective <= 0 || effective >= full) return ITEM_SHOWN;
  AnnounceItemText(owner, 1471);
  const uint32_t arg = static_cast<uint32_t>(argument);
  // Bits 24..27 choose how the lower 24 bits are read: 1 a percentage of full hit points, 2 a
  // plain number, 3 dice, 4 everything missing. Another value ends in fatal_error.
  const long kind = static_cast<long>((arg >> 24) & 0xF);
  int amount = 0;
  switch (kind) {
    case 1:
      SoundAtAvatar(owner, 2290, 0);
      // Worked out in 64 bits because a 24-bit factor times the hit points can overflow an int.
      // 0x01000019 is 25 percent: with 48 full hit points, 48 * 25 / 100 = 12. The division rounds
      // down.
      amount = static_cast<int>(static_cast<int64_t>(full) * static_cast<int64_t>(arg & 0xFFFFFF) / 100);
      break;
    case 2:
      SoundAtAvatar(owner, 2290, 0);
      amount = static_cast<int>(arg & 0xFFFFFF);
      break;
    case 3:
      SoundAtAvatar(owner, 2290, 0);
      // 0x03020801 rolls two dice of eight sides plus 1.
      amount = effect_world().Roll(static_cast<int>((arg >> 16) & 0xFF), static_cast<int>((arg >> 8) & 0xFF),
                                   LowByte(argument));
      break;
    case 4:
      SoundAtAvatar(owner, 2291, 0);
      amount = full - effective;
      break;
    default: fatal_error("bad Healing type %li passed to ItemEffects::Heal\n", kind);
  }
  // A negative dice bonus can bring the roll below zero; healing must not take hit points away.
  if (amount < 0) amount = 0;
  if (EffectiveHitPoints(r) < full) {
    int hp = RecordHitPoints(r) + amount;
    // Healing stops at full: 45 of 48 plus 12 is stored as 48.
    if (hp > full) hp = full;
    SetRecordHitPoints(r, hp);
  }
  return ITEM_DONE;
}

// Forgets who was raised without lowering their slots, so a party bonus still running would not be
// taken back at its expiry.
void ResetCoreEffectState() {
  for (auto& a : g_party_raised) a.fill(-1);
  g_use_count_guard = false;
}

// The strings are the keys under which ItemEffectHandler finds a handler, so a renamed function
// must keep its string.
void RegisterCoreEffectHandlers() {
  AddEffectHandler("ItemEffects::Heal", ItemEffects::Heal);
  AddEffectHandler("HealTargetItemHandler", HealTargetItemHandler);
  AddEffectHandler("IounStoneHandler", IounStoneHandler);
  AddEffectHandler("RegenerationItemHandler", RegenerationItemHandler);
  AddEffectHandler("MissileItemHandler", MissileItemHandler);
  AddEffectHandler("PlasmaWandHandler", PlasmaWandHandler);
  AddEffectHandler("LightningWandHandler", LightningWandHandler);
  AddEffectHandler("DisablingWandHandler", DisablingWandHandler);
  AddEffectHandler("OilHandler", OilHandler);
  AddEffectHandler("AbilityPotionHandler", AbilityPotionHandler);
  AddEffectHandler("BonusPotionHandler", BonusPotionHandler);
  AddEffectHandler("PartyBonusHandler", PartyBonusHandler);
  AddEffectHandler("BonusRingHandler", BonusRingHandler);
  AddEffectHandler("ProtectionScrollHandler", ProtectionScrollHandler);
  AddEffectHandler("PlainTreasureHandler", PlainTreasureHandler);
  AddEffectHandler("CarryOnlyItemHandler", CarryOnlyItemHandler);
  AddEffectHandler("RealmSpellItemHandler", RealmSpellItemHandler);
  AddEffectHandler("Adjust45PowerHandler", Adjust45PowerHandler);
  AddEffectHandler("Adjust42PowerHandler", Adjust42PowerHandler);
  AddEffectHandler("Adjust24PowerHandler", Adjust24PowerHandler);
  AddEffectHandler("TextPowerHandler", TextPowerHandler);
  AddEffectHandler("NullPowerHandler", NullPowerHandler);
  AddEffectHandler("SecretLinesPowerHandler", SecretLinesPowerHandler);
  AddEffectHandler("RegentAttributePowerHandler", RegentAttributePowerHandler);
  AddEffectHandler("TimedAdjust12PowerHandler", TimedAdjust12PowerHandler);
  AddEffectHandler("UseCountPowerHandler", UseCountPowerHandler);
  AddEffectHandler("RegenerationPowerHandler", RegenerationPowerHandler);
  AddEffectHandler("Adjust11PowerHandler", Adjust11PowerHandler);
  AddEffectHandler("FullMapPowerHandler", FullMapPowerHandler);
}
