// The magic items (flying and falling, light and dark sight, amulets,
// rings, cloaks, gauntlets, manuals, tomes, parchments, gold), the
// view-effect items (the automap's detectors and full map) and the
// artifacts.
#include <cstdio>
#include <cstring>

#include "items/effect_common.h"
#include "platform/log.h"

using namespace effects_detail;

namespace {

// ---- flying, falling, light, sight ----

void SetPartyFlag(int flag, bool on) {
  // The flag goes to the avatars of the whole party and not just to the owner's, so an effect that
  // one member starts or ends changes it for all of them.
  ForEachPartyAvatar([&](int a) { effect_world().SetAvatarFlag(a, flag, on); });
}

// A use registers the effect before it switches anything on, so a refused registration leaves
// party and viewer as they were. The expiry branch does not ask for the owner's record, so flag
// and viewer modes are given back even when the character no longer has one.
uint32_t FlyFloatHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (Away() || (message != ITEM_USE && message != ITEM_EXPIRE)) return ITEM_NOT_APPLICABLE;
  EffectWorld& w = effect_world();
  if (message == ITEM_USE) {
    if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE;
    // Register comes before the sound, the flag and the viewer calls because ITEM_REFUSED must
    // mean that nothing was changed.
    if (!Register(FlyFloatHandler, owner, argument)) return ITEM_REFUSED;
    SoundAtAvatar(owner, 2230, 1);
    SetPartyFlag(AVATAR_FLYING, true);
    w.SetViewerFloat(true);
    w.SetViewerFly(true);
    AnnounceItemText(owner, 1327);
  } else {
    SetPartyFlag(AVATAR_FLYING, false);
    w.SetViewerFloat(false);
    w.SetViewerFly(false);
    AnnounceItemText(owner, 1328);
    RemoveTimedEffect(FlyFloatHandler, owner, argument);
  }
  return ITEM_DONE;
}

// Works like FlyFloatHandler but leaves the viewer's float mode alone. The timed effect is keyed
// by handler, owner and argument, so the removal on expiry has to name the same three values as
// the registration.
uint32_t FlyHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (Away() || (message != ITEM_USE && message != ITEM_EXPIRE)) return ITEM_NOT_APPLICABLE;
  EffectWorld& w = effect_world();
  if (message == ITEM_USE) {
    if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE;
    if (!Register(FlyHandler, owner, argument)) return ITEM_REFUSED;
    SoundAtAvatar(owner, 2200, 1);
    SetPartyFlag(AVATAR_FLYING, true);
    AnnounceItemText(owner, 1038);
    w.SetViewerFly(true);
  } else {
    SetPartyFlag(AVATAR_FLYING, false);
    w.SetViewerFly(false);
    AnnounceItemText(owner, 1039);
    RemoveTimedEffect(FlyHandler, owner, argument);
  }
  return ITEM_DONE;
}

// Switches the party flag and the viewer's physics together; both feather fall handlers go through
// here so that the two cannot drift apart. The present jump strength is handed back unchanged,
// which keeps a running jump effect alive, while the other two values go to 1 and 13 when on and
// to 6 and 80 when off.
void SlowFall(bool on) {
  SetPartyFlag(AVATAR_SLOW_FALL, on);
  EffectWorld& w = effect_world();
  w.SetViewerPhysics(w.JumpStrength(), on ? 1 : 6, on ? 13 : 80);
}

// The worn form lasts until the ring is taken off and so registers no timed effect. Use, expiry,
// pickup and drop are answered as done without changing anything.
uint32_t FeatherFallRingHandler(uint32_t owner, int32_t, int32_t message) {
  if (Away() || OutOfRange(message) || message == ITEM_TICK) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_EQUIP) {
    const int a = CharacterAvatar(OwnerHandle(owner));
    if (a >= 0) {
      // The flag is shared with FeatherFallHandler and SlowFall switches it outright instead of
      // counting, so a second source is refused while one is on. A wearer without an avatar has no
      // flag to test and goes straight on to SlowFall.
      if (effect_world().AvatarFlag(a, AVATAR_SLOW_FALL)) return ITEM_REFUSED;
      AnnounceItemText(owner, 1066);
      SoundAtAvatar(owner, 2200, 1);
    }
    SlowFall(true);
  } else if (message == ITEM_UNEQUIP) {
    AnnounceItemText(owner, 1067);
    SlowFall(false);
  }
  return ITEM_DONE;
}

uint32_t FeatherFallHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (Away() || (message != ITEM_USE && message != ITEM_EXPIRE)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) {
    if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE;
    const int a = CharacterAvatar(OwnerHandle(owner));
    if (a >= 0 && effect_world().AvatarFlag(a, AVATAR_SLOW_FALL)) return ITEM_REFUSED;
    // Registered with or without an avatar, so that the fall is always
    // given back.
    if (!Register(FeatherFallHandler, owner, argument)) return ITEM_REFUSED;
    // Only the text and the sound depend on the avatar; the slow fall itself is switched on either
    // way.
    if (a >= 0) {
      AnnounceItemText(owner, 1066);
      SoundAtAvatar(owner, 2200, 1);
    }
    SlowFall(true);
  } else {
    AnnounceItemText(owner, 1067);
    SlowFall(false);
    RemoveTimedEffect(FeatherFallHandler, owner, argument);
  }
  return ITEM_DONE;
}

// Tests the field battle itself instead of calling Away, so putting the ring on and taking it off
// still work while the domain screen is up. No character record is needed, as only the view
// changes.
uint32_t DarkSightRingHandler(uint32_t owner, int32_t, int32_t message) {
  EffectWorld& w = effect_world();
  if (w.FieldBattleRunning()) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_EQUIP) {
    if (CharacterAvatar(OwnerHandle(owner)) >= 0) {
      AnnounceItemText(owner, 1349);
      SoundAtAvatar(owner, 2210, 1);
    }
    w.SetViewDarkSight(true);
    return ITEM_DONE;
  }
  if (message == ITEM_UNEQUIP) {
    AnnounceItemText(owner, 1350);
    w.SetViewDarkSight(false);
    return ITEM_DONE;
  }
  // Carrying the ring about has no effect of its own. Pickup and drop count as done only outside
  // the domain screen; there, as for use, tick and expiry anywhere, the answer is
  // ITEM_NOT_APPLICABLE.
  if (!w.DomainScreenUp() && (message == ITEM_PICKUP || message == ITEM_DROP)) return ITEM_DONE;
  return ITEM_NOT_APPLICABLE;
}

// Serves both charged items and other rows: the row class of the owner value decides whether a
// charge is spent. Expiry needs no record and undoes the brightening in any case.
uint32_t LightHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (Away() || (message != ITEM_USE && message != ITEM_EXPIRE)) return ITEM_NOT_APPLICABLE;
  EffectWorld& w = effect_world();
  if (message == ITEM_USE) {
    if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE;
    if (!Register(LightHandler, owner, argument)) return ITEM_REFUSED;
    if (CharacterAvatar(OwnerHandle(owner)) >= 0) {
      AnnounceItemText(owner, 1309);
      SoundAtAvatar(owner, 2210, 1);
    }
    w.SetViewBrighten(true);
    // A magic item pays one charge here, after the registration succeeded, so a refused use costs
    // nothing. It answers ITEM_SHOWN where other rows answer ITEM_DONE.
    if (RowClass(owner) == ITEM_MAGIC) {
      UseCharge(OwnerRow(owner), OwnerHandle(owner));
      return ITEM_SHOWN;
    }
    return ITEM_DONE;
  }
  AnnounceItemText(owner, 1310);
  w.SetViewBrighten(false);
  RemoveTimedEffect(LightHandler, owner, argument);
  return ITEM_DONE;
}

// ---- amulets, rings, cloaks, gauntlets ----

uint32_t ArmourAmuletHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  uint8_t* r = OwnerRecord(owner);
  // Use and expiry are the two messages that write to the record, so a missing one is handed to
  // OwnerGone together with this handler and its argument. The other messages may pass with a null
  // record because they never touch it.
  if (!r && (message == ITEM_USE || message == ITEM_EXPIRE))
    return OwnerGone(ArmourAmuletHandler, owner, argument, message);
  if (message == ITEM_USE) {
    if (!Register(ArmourAmuletHandler, owner, argument)) return ITEM_REFUSED;
    if (CharacterAvatar(OwnerHandle(owner)) >= 0) {
      AnnounceItemText(owner, 938);
      SoundAtAvatar(owner, 2090, 1);
    }
    // These two amounts must stay the exact opposites of the ones in the expiry branch. Slot 22
    // gets 1 and slot 7 gets -2 here, and later -1 and 2, so the sums return to where they were.
    AddAdjustSlot(r, 22, 1);
    AddAdjustSlot(r, 7, -2);
  } else if (message == ITEM_EXPIRE) {
    AnnounceItemText(owner, 939);
    AddAdjustSlot(r, 22, -1);
    AddAdjustSlot(r, 7, 2);
    RemoveTimedEffect(ArmourAmuletHandler, owner, argument);
  }
  return ITEM_DONE;
}

// The jump strength from before JumpAmuletHandler tripled it. There is one value for the whole
// party, not one per owner, and ResetMagicItemState sets it back to 0.
int32_t g_saved_jump = 0;

// Raises the whole party, not just the owner: each party avatar gets the jumping flag and its
// character's slot 22 goes up by 1. The viewer's jump strength is tripled and the old value kept
// for the expiry.
uint32_t JumpAmuletHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (Away() || OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  EffectWorld& w = effect_world();
  // Both directions run through the same walk over the party. An avatar whose character has no
  // record still has its flag switched and merely misses the slot change.
  auto members = [&](bool on) {
    ForEachPartyAvatar([&](int a) {
      w.SetAvatarFlag(a, AVATAR_JUMPING, on);
      if (uint8_t* m = w.Record(w.AvatarCharacter(a))) AddAdjustSlot(m, 22, on ? 1 : -1);
    });
  };
  if (message == ITEM_USE) {
    if (!OwnerRecord(owner)) return ITEM_NOT_APPLICABLE;
    const int a = CharacterAvatar(OwnerHandle(owner));
    // Refusing while the flag is on keeps an already raised strength from being saved as the
    // normal one. With strength 10 saved and 30 in force, a second use would otherwise save 30 and
    // set 90.
    if (a >= 0 && w.AvatarFlag(a, AVATAR_JUMPING)) return ITEM_REFUSED;
    if (!Register(JumpAmuletHandler, owner, argument)) return ITEM_REFUSED;
    if (a >= 0) {
      AnnounceItemText(owner, 942);
      SoundAtAvatar(owner, 2090, 1);
    }
    members(true);
    // The strength has to be saved before the next line overwrites it. A strength of 10 is kept
    // here, becomes 30, and is written back as 10 on expiry.
    g_saved_jump = w.JumpStrength();
    w.SetJumpStrength(3 * g_saved_jump);
  } else if (message == ITEM_EXPIRE) {
    AnnounceItemText(owner, 943);
    members(false);
    w.SetJumpStrength(g_saved_jump);
    RemoveTimedEffect(JumpAmuletHandler, owner, argument);
  }
  return ITEM_DONE;
}

// The jump strength found when a ring was put on, keyed by the wearer's handle, so that
// JumpRingHandler can restore it when the ring comes off.
KeyLongTable g_jump_ring;

// The worn counterpart of JumpAmuletHandler: it shares the AVATAR_JUMPING flag, but registers no
// timed effect, leaves the adjust slots alone and keeps the old strength per wearer.
uint32_t JumpRingHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (Away() || OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  EffectWorld& w = effect_world();
  const int handle = OwnerHandle(owner);
  if (message == ITEM_EQUIP) {
    const int a = CharacterAvatar(handle);
    if (a >= 0) {
      if (w.AvatarFlag(a, AVATAR_JUMPING)) return ITEM_REFUSED;
      AnnounceItemText(owner, 1305);
      SoundAtAvatar(owner, 2200, 0);
    }
    const int32_t now = w.JumpStrength();
    KeyAdd(g_jump_ring, handle, now);
    // A positive argument is the factor itself; zero or less falls back to 3. With a strength of
    // 8, argument 2 gives 16 and argument 0 gives 24.
    w.SetJumpStrength(argument > 0 ? argument * now : 3 * now);
    SetPartyFlag(AVATAR_JUMPING, true);
  } else if (message == ITEM_UNEQUIP) {
    AnnounceItemText(owner, 1306);
    // If nothing was saved for this wearer the strength is left alone, but the party flag is still
    // cleared below. The entry is removed after its value is used, since v points into the table.
    if (const int32_t* v = KeyGet(g_jump_ring, handle)) {
      w.SetJumpStrength(*v);
      KeyRemove(g_jump_ring, handle);
    }
    SetPartyFlag(AVATAR_JUMPING, false);
  }
  return ITEM_DONE;
}

// For objects that can be carried but do nothing: a use only shows a text and putting them on is
// refused.
uint32_t InertObjectHandler(uint32_t owner, int32_t, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) {
    AnnounceItemText(owner, 933);
    return ITEM_SHOWN;
  }
  return message == ITEM_EQUIP ? ITEM_REFUSED : ITEM_DONE;
}

// The answers a worn item shares: a use shows its text, messages other than
// putting it on and taking it off are done. The wearer's record when the
// message is one of those two; otherwise nullptr with *answer set.
uint8_t* WornItemRecord(uint32_t owner, int32_t message, int use_text, uint32_t* answer) {
  // The order of these tests matters: the record is looked up last, so a use shows its text even
  // when the owner has no record.
  if (OutOfRange(message)) {
    *answer = ITEM_NOT_APPLICABLE;
    return nullptr;
  }
  if (message == ITEM_USE) {
    AnnounceItemText(owner, use_text);
    *answer = ITEM_SHOWN;
    return nullptr;
  }
  if (message != ITEM_EQUIP && message != ITEM_UNEQUIP) {
    *answer = ITEM_DONE;
    return nullptr;
  }
  uint8_t* r = OwnerRecord(owner);
  // When a record is returned, *answer is left as the caller set it; each path that returns
  // nullptr has filled it in, so callers can return it directly.
  if (!r) *answer = ITEM_NOT_APPLICABLE;
  return r;
}

// The low byte of the argument is the strength of the protection, and the sign follows the
// message. Argument 2 puts -2 into slot 7 and 2 into slot 20 when the item is put on, and the
// reverse when it is taken off.
uint32_t ProtectionHandler(uint32_t owner, int32_t argument, int32_t message) {
  uint32_t answer = ITEM_DONE;
  uint8_t* r = WornItemRecord(owner, message, 960, &answer);
  if (!r) return answer;
  const int n = (argument & 0xFF) * (message == ITEM_EQUIP ? 1 : -1);
  AddAdjustSlot(r, 7, -n);
  AddAdjustSlot(r, 20, n);
  return ITEM_DONE;
}

// Changes slot 1 in two ways, a step of 1 in the adjust slot and a fixed 15 in the override slot.
// Taking the gauntlets off reverses the step and writes 0 to the override.
uint32_t GauntletsHandler(uint32_t owner, int32_t, int32_t message) {
  uint32_t answer = ITEM_DONE;
  uint8_t* r = WornItemRecord(owner, message, 963, &answer);
  if (!r) return answer;
  if (message == ITEM_EQUIP) {
    AddAdjustSlot(r, 1, 1);
    SetOverrideSlot(r, 1, 15);
  } else {
    SetOverrideSlot(r, 1, 0);
    AddAdjustSlot(r, 1, -1);
  }
  return ITEM_DONE;
}

uint32_t StrengthGauntletsHandler(uint32_t owner, int32_t, int32_t message) {
  uint32_t answer = ITEM_DONE;
  uint8_t* r = WornItemRecord(owner, message, 963, &answer);
  if (!r) return answer;
  bool fits = false;
  // One matching class is enough for a character with several. A wearer with none of them gets no
  // change but may still wear the gauntlets, as the answer is ITEM_DONE either way.
  for (int c : {0, 1, 2, 3, 6, 7}) fits = fits || RecordHasClass(r, c);
  // An override slot is written, not added to, so taking the gauntlets off sets 0 instead of
  // subtracting 23.
  if (fits) SetOverrideSlot(r, 0, message == ITEM_EQUIP ? 23 : 0);
  return ITEM_DONE;
}

// Bits 16 to 20 of the argument choose one of the adjust slots 8 to 12. With none of them set,
// wearing the ring changes nothing and is still answered as done.
uint32_t WardRingHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) return ITEM_SHOWN;
  if (message != ITEM_EQUIP && message != ITEM_UNEQUIP) return ITEM_DONE;
  uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  for (int b = 0; b < 5; ++b)
    if (argument & (1 << (16 + b))) {
      // Bit 19 alone takes its amount from the argument's low byte; the other four always count 1.
      // Argument 0x00080005 changes slot 11 by 5, while 0x00010005 changes slot 8 by 1. The break
      // lets only the lowest set bit act.
      const int amount = b == 3 ? LowByte(argument) : 1;
      AddAdjustSlot(r, 8 + b, message == ITEM_EQUIP ? amount : -amount);
      break;
    }
  return ITEM_DONE;
}

// ---- manuals ----

struct Manual {
  // The class a reader must have; it is tested together with the alignments, and both must match.
  int cls;
  // Any one of these three alignment values will do.
  int alignments[3];
  int pickup_text, drop_text, sound;
  // Adjust slots raised by 1 while the manual is carried; -1 marks an unused place.
  int slots[2];
};

// One instance per catalogue row, each with its own table entry and its own function address, so
// the timed effects of different manuals stay apart. The last entry of the table serves any row
// not named before it, here row 49. The manual works by being carried: pickup raises the slots and
// drop lowers them.
template <int Row>
uint32_t ManualHandler(uint32_t owner, int32_t argument, int32_t message) {
  static const Manual m = Row == 27   ? Manual{3, {1, 4, 7}, 1014, 1015, 2100, {4, 18}}
                          : Row == 28 ? Manual{3, {3, 6, 9}, 1018, 1019, 2110, {4, 18}}
                          : Row == 47 ? Manual{4, {2, 5, 8}, 1002, 1003, 2100, {17, -1}}
                          : Row == 48 ? Manual{4, {3, 6, 9}, 1006, 1007, 7015, {17, -1}}
                                      : Manual{4, {1, 4, 7}, 1010, 1011, 2200, {17, -1}};
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) {
    AnnounceItemText(owner, 1589);
    return ITEM_SHOWN;
  }
  // Putting the manual on, taking it off, ticks and expiry are done without any change, so the
  // raise does not end by expiry here but by a drop.
  if (message != ITEM_PICKUP && message != ITEM_DROP) return ITEM_DONE;
  uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  const bool has_class = RecordHasClass(r, m.cls);
  const int al = r[effrec::ALIGNMENT];
  const bool fits = has_class && (al == m.alignments[0] || al == m.alignments[1] || al == m.alignments[2]);
  auto raise = [&](int d) {
    for (int s : m.slots)
      if (s >= 0) AddAdjustSlot(r, s, d);
  };
  if (message == ITEM_PICKUP) {
    if (fits) {
      // The registration doubles as the mark that the raise was made, which the drop branch looks
      // for. If it fails there is no raise, no text and no sound, yet the pickup still counts as
      // done.
      if (Register(ManualHandler<Row>, owner, argument)) {
        AnnounceItemText(owner, m.pickup_text);
        SoundAtAvatar(owner, m.sound, 1);
        raise(1);
      }
    } else {
      // The reader learns which condition failed: 1020 for the right class with the wrong
      // alignment, 1021 for the wrong class.
      AnnounceItemText(owner, has_class ? 1020 : 1021);
    }
    return ITEM_DONE;
  }
  // Only a raise that was made is taken back.
  if (fits && FindTimedEffect(ManualHandler<Row>, owner, argument) >= 0) {
    AnnounceItemText(owner, m.drop_text);
    raise(-1);
    RemoveTimedEffect(ManualHandler<Row>, owner, argument);
  }
  return ITEM_DONE;
}

// ---- tomes, parchments, gold ----

int DrawSpell(int lo, int hi) {
  // Draws table entries until one lies within the level range and has an item row, so each fitting
  // spell is equally likely. The limit on tries ends the loop when nothing fits, and NO_ITEM_ROW
  // is returned.
  EffectWorld& w = effect_world();
  for (int tries = 0; tries < 100000; ++tries) {
    // Scales a 15-bit random number to 0 to 36 without a division: 16384 * 37 >> 15 is 18, and the
    // largest draw, 32767, gives 36.
    const int n = (w.Random15() * 37) >> 15;
    if (SpellTable[n].spellLevel >= lo && SpellTable[n].spellLevel <= hi && SpellItemRow(n) != NO_ITEM_ROW)
      return SpellItemRow(n);
  }
  return NO_ITEM_ROW;
}

// A use turns the tome into spell items in the owner's inventory. The record, the inventory and a
// caster class are all checked before anything is drawn, so a character who cannot use it receives
// nothing.
uint32_t SpellTomeHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message != ITEM_USE) return ITEM_DONE;
  EffectWorld& w = effect_world();
  const int handle = OwnerHandle(owner);
  Inventory* inv = CharacterInventoryOf(handle);
  if (!OwnerRecord(owner) || !inv) return ITEM_NOT_APPLICABLE;
  if (w.CasterClassIndex(handle, 1) < 0) {
    AnnounceItemText(owner, 1126);
    return ITEM_SHOWN;
  }
  const uint32_t a = static_cast<uint32_t>(argument);
  // The argument packs four bytes, from the top: realm switch, count, lowest level, highest level.
  // 0x00030104 means no realm spells and three draws from levels 1 to 4.
  const int realm = static_cast<int>(a >> 24), count = static_cast<int>((a >> 16) & 0xFF);
  const int lo = static_cast<int>((a >> 8) & 0xFF), hi = static_cast<int>(a & 0xFF);
  DebugTrace("pASC Num:%li  Low:%li  Hi:%li fRealm:%li\n", static_cast<long>(count), static_cast<long>(lo),
             static_cast<long>(hi), static_cast<long>(realm));
  if (realm) {
    // The product shifted by 13 runs from 0 to 11, so the rows are 192 to 203; a draw of 16384
    // gives 6 and row 198. This branch ignores the count. If the first item merely stacked, one
    // more is drawn and given, whatever its own answer is.
    if (GiveItem(inv, 192 + ((w.Random15() * 3) >> 13)) & ADD_STACKED) GiveItem(inv, 192 + ((w.Random15() * 3) >> 13));
  } else {
    for (int k = 0; k < count; ++k) {
      // Each of the count rounds gets the same single second draw when its first item stacked, so
      // a round gives at most two items.
      if (GiveItem(inv, DrawSpell(lo, hi)) & ADD_STACKED) GiveItem(inv, DrawSpell(lo, hi));
    }
  }
  AnnounceItemText(owner, 1125);
  return ITEM_DONE;
}

// Picking a parchment up is what reads it. The answer is ITEM_CONSUMED whether or not a panel was
// shown.
uint32_t ParchmentHandler(uint32_t, int32_t argument, int32_t message) {
  if (Away() || OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) return ITEM_SHOWN;
  if (message == ITEM_EQUIP) return ITEM_REFUSED;
  if (message != ITEM_PICKUP) return ITEM_DONE;
  EffectWorld& w = effect_world();
  if (w.SceneLoaded()) {
    // The argument is looked up through NoteText, and only a result of 2700 or more opens the
    // panel. Stifled messages keep the panel closed as well.
    const int t = w.NoteText(argument);
    if (t >= 2700 && !StifleMessages) w.ShowNotePanel(t);
  }
  return ITEM_CONSUMED;
}

// The pile turns into a number on the character's record; no message other than pickup applies to
// it.
uint32_t GoldPileHandler(uint32_t owner, int32_t argument, int32_t message) {
  if (Away() || message != ITEM_PICKUP) return ITEM_NOT_APPLICABLE;
  uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  uint32_t g = 0;
  // The gold is stored as four bytes, lowest first, and is put together by hand so that neither
  // alignment nor the machine's byte order matters. Bytes 2C 01 00 00 are 300; with an argument of
  // 50 the sum 350 goes back as 5E 01 00 00.
  for (int i = 0; i < 4; ++i) g |= static_cast<uint32_t>(r[effrec::GOLD + i]) << (8 * i);
  // The sum is unsigned, so a negative argument subtracts modulo 2^32 and an overflow wraps round
  // instead of being undefined.
  g += static_cast<uint32_t>(argument);
  for (int i = 0; i < 4; ++i) r[effrec::GOLD + i] = static_cast<uint8_t>(g >> (8 * i));
  return ITEM_SHOWN;
}

// ---- view effects ----

template <int Which, int On, int Off, bool Charge>
uint32_t DetectHandler(uint32_t owner, int32_t argument, int32_t message) {
  // Names this very instance, so that registering and removing use the same function address. Each
  // set of template arguments is a separate effect.
  constexpr auto self = DetectHandler<Which, On, Off, Charge>;
  if (Away() || OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  EffectWorld& w = effect_world();
  if (message == ITEM_USE) {
    // ToggleDetector flips a state instead of setting it, so each use must be matched by one
    // expiry. A use that cannot be registered therefore has to leave before the toggle.
    if (!Register(self, owner, argument)) return ITEM_REFUSED;
    AnnounceItemText(owner, On);
    if (!StifleMessages) w.PlaySound(2200, 1, -1);
    w.ToggleDetector(Which, argument);
    // Only instances built with Charge spend one, and then only when the owner value names a magic
    // item; the effect itself is the same either way.
    if (Charge && RowClass(owner) == ITEM_MAGIC) {
      UseCharge(OwnerRow(owner), OwnerHandle(owner));
      return ITEM_SHOWN;
    }
    return ITEM_DONE;
  }
  if (message == ITEM_EXPIRE) {
    AnnounceItemText(owner, Off);
    // The same call as in the use branch, with the same argument, turns the detector off again.
    w.ToggleDetector(Which, argument);
    RemoveTimedEffect(self, owner, argument);
  }
  return ITEM_DONE;
}

// The full map is set once and not registered as a timed effect, so no expiry here takes it back.
uint32_t FullMapHandler(uint32_t, int32_t, int32_t message) {
  if (Away() || OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) effect_world().SetFullAutomap(1);
  return ITEM_DONE;
}

// Gives a row the same 0 that a row without a handler answers, while the row still counts as
// having one.
uint32_t NoEffectHandler(uint32_t, int32_t, int32_t) { return 0; }

// ---- artifacts ----

struct Change {
  int slot;  // adjust slot, or 100 + n for override slot n
  int amount;
};
// One row's effect as data, read by ArtifactHandler and ApplyArtifact, so a new artifact needs an
// entry here and its registration, not a handler of its own.
struct Artifact {
  int row;
  // True when the changes hold while the item is worn, false when they hold while it is merely
  // carried.
  bool worn;
  // True when the changes are accompanied by an entry among the timed effects.
  bool timed;
  Change changes[5];
  // How many entries of changes are in use; the rest are zero and must not be applied, since slot
  // 0 is a real slot.
  int count;
};
// Row 127 sets override slot 5 to 18, because its slot number 105 is above 100; row 116 adds 3 to
// slot 24 and 5 to slot 25 while worn. Row 111 has no entry, so ArtifactHandler<111> would not
// compile.
constexpr Artifact kArtifacts[] = {
    {104, true, true, {{33, 1}}, 1},   {105, true, true, {{34, 1}}, 1},   {106, false, true, {{29, 1}}, 1},
    {107, false, true, {{42, 1}}, 1},  {108, false, true, {{43, 1}}, 1},  {109, false, true, {{38, -25}}, 1},
    {110, false, true, {{28, 5}}, 1},  {112, false, true, {{32, 1}}, 1},  {113, false, true, {{28, 14}}, 1},
    {114, false, true, {{28, 6}}, 1},  {115, false, true, {{31, 20}}, 1}, {116, true, false, {{24, 3}, {25, 5}}, 2},
    {117, true, true, {{27, 1}}, 1},   {118, false, true, {{35, 5}}, 1},  {119, false, true, {{37, 5}}, 1},
    {120, false, true, {{28, 2}}, 1},  {121, false, true, {{28, 1}}, 1},
    {122, false, false, {{24, 2}, {25, 2}, {42, 1}, {45, 1}, {46, 1}}, 5},
    {123, false, true, {{45, 1}}, 1},  {124, false, false, {{30, 1}}, 1}, {125, false, true, {{40, -1}}, 1},
    {126, false, true, {{39, -25}}, 1}, {127, false, true, {{105, 18}}, 1}, {128, false, false, {{41, 1}}, 1},
    {238, false, false, {{36, 5}}, 1},
};

// Evaluated at compile time by ArtifactHandler, where the nullptr for an unknown row trips the
// static_assert.
constexpr const Artifact* FindArtifact(int row) {
  for (const Artifact& a : kArtifacts)
    if (a.row == row) return &a;
  return nullptr;
}

// Adjust slots are undone by adding the opposite amount, override slots by writing 0. On and off
// must therefore come in pairs for the adjust slots.
void ApplyArtifact(uint8_t* r, const Artifact& a, bool on) {
  for (int i = 0; i < a.count; ++i) {
    const Change& c = a.changes[i];
    if (c.slot >= 100)
      SetOverrideSlot(r, c.slot - 100, on ? c.amount : 0);
    else
      AddAdjustSlot(r, c.slot, on ? c.amount : -c.amount);
  }
}

// The table entry decides which pair of messages switches the changes: equip and unequip for worn
// artifacts, pickup and drop for carried ones. Other messages leave the slots alone.
template <int Row>
uint32_t ArtifactHandler(uint32_t owner, int32_t argument, int32_t message) {
  constexpr const Artifact* a = FindArtifact(Row);
  static_assert(a != nullptr, "an artifact row of the table");
  constexpr auto self = ArtifactHandler<Row>;
  if (OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message == ITEM_USE) {
    if (Row == 116) {
      EffectWorld& w = effect_world();
      // The one roll serves both as the damage set on the avatar and as the value given to the
      // missile, so the two agree. Without an avatar nothing is launched, but the use still
      // answers ITEM_SHOWN.
      const int damage = w.Roll(1, 10, 5);
      const int av = CharacterAvatar(OwnerHandle(owner));
      if (av >= 0) {
        w.SetAvatarDamage(av, damage);
        w.SpawnMissile(av, 417, damage);
      }
      return ITEM_SHOWN;
    }
    AnnounceItemText(owner, 1589);
    return ITEM_SHOWN;
  }
  const int apply = a->worn ? ITEM_EQUIP : ITEM_PICKUP;
  const int undo = a->worn ? ITEM_UNEQUIP : ITEM_DROP;
  // The changes of a carried artifact already came with its pickup, so putting it on must not
  // apply them again.
  if (message == ITEM_EQUIP && !a->worn) return ITEM_SHOWN;
  if (message != apply && message != undo) {
    // An expiry does not undo the slots of a living owner, as the item is still held; only an
    // owner without a record is handed to OwnerGone.
    if (message == ITEM_EXPIRE && !OwnerRecord(owner)) return OwnerGone(self, owner, argument, message);
    return ITEM_DONE;
  }
  uint8_t* r = OwnerRecord(owner);
  if (!r) return ITEM_NOT_APPLICABLE;
  if (message == apply) {
    ApplyArtifact(r, *a, true);
    if (a->timed) {
      // Row 120 may be held several times by one owner, so each pickup looks for a free key. With
      // argument 5 and keys 5 and 6 taken, the new effect is stored under 7.
      int32_t key = argument;
      if (Row == 120)
        while (FindTimedEffect(self, owner, key) >= 0) ++key;
      AddTimedEffect(self, owner, key, EffectPower(Row, owner), 0);
    }
  } else {
    ApplyArtifact(r, *a, false);
    if (a->timed) RemoveTimedEffect(self, owner, argument);
  }
  return ITEM_DONE;
}

// Exists only during a field battle. Everyone gets the brighter view, and a priest also gets 2 in
// adjust slot 15.
uint32_t BattleCandleHandler(uint32_t owner, int32_t argument, int32_t message) {
  EffectWorld& w = effect_world();
  if (w.DomainScreenUp() || !w.FieldBattleRunning() || OutOfRange(message)) return ITEM_NOT_APPLICABLE;
  if (message != ITEM_USE && message != ITEM_EXPIRE) return ITEM_DONE;
  uint8_t* r = OwnerRecord(owner);
  if (!r) return OwnerGone(BattleCandleHandler, owner, argument, message);
  // The priest test is made afresh for each message and chooses both the text and the slot change,
  // so use and expiry take matching branches as long as its answer stays the same.
  const bool priest = PriestTest(r);
  if (message == ITEM_USE) {
    if (!Register(BattleCandleHandler, owner, argument)) return ITEM_REFUSED;
    if (priest) {
      AnnounceItemText(owner, 952);
      AddAdjustSlot(r, 15, 2);
    } else {
      AnnounceItemText(owner, 1309);
    }
    w.SetViewBrighten(true);
  } else {
    if (priest) {
      AnnounceItemText(owner, 953);
      AddAdjustSlot(r, 15, -2);
    } else {
      AnnounceItemText(owner, 1310);
    }
    RemoveTimedEffect(BattleCandleHandler, owner, argument);
    w.SetViewBrighten(false);
  }
  return ITEM_DONE;
}

}  // namespace

// Forgets the saved jump strengths only. It does not restore them, nor does it clear party flags
// or character slots.
void ResetMagicItemState() {
  g_jump_ring = KeyLongTable{};
  g_saved_jump = 0;
}

// Ties each handler to the name by which it can be found. Template handlers exist only for the
// rows and detectors listed here, so a new one needs its own line.
void RegisterMagicItemHandlers() {
  AddEffectHandler("FlyFloatHandler", FlyFloatHandler);
  AddEffectHandler("FlyHandler", FlyHandler);
  AddEffectHandler("FeatherFallRingHandler", FeatherFallRingHandler);
  AddEffectHandler("FeatherFallHandler", FeatherFallHandler);
  AddEffectHandler("DarkSightRingHandler", DarkSightRingHandler);
  AddEffectHandler("LightHandler", LightHandler);
  AddEffectHandler("ArmourAmuletHandler", ArmourAmuletHandler);
  AddEffectHandler("JumpAmuletHandler", JumpAmuletHandler);
  AddEffectHandler("JumpRingHandler", JumpRingHandler);
  AddEffectHandler("InertObjectHandler", InertObjectHandler);
  AddEffectHandler("ProtectionHandler", ProtectionHandler);
  AddEffectHandler("GauntletsHandler", GauntletsHandler);
  AddEffectHandler("StrengthGauntletsHandler", StrengthGauntletsHandler);
  AddEffectHandler("WardRingHandler", WardRingHandler);
  AddEffectHandler("PriestManualHandler", ManualHandler<27>);
  AddEffectHandler("PriestManual2Handler", ManualHandler<28>);
  AddEffectHandler("WizardManualHandler", ManualHandler<47>);
  AddEffectHandler("WizardManual2Handler", ManualHandler<48>);
  AddEffectHandler("WizardManual3Handler", ManualHandler<49>);
  AddEffectHandler("SpellTomeHandler", SpellTomeHandler);
  AddEffectHandler("ParchmentHandler", ParchmentHandler);
  AddEffectHandler("GoldPileHandler", GoldPileHandler);
  AddEffectHandler("DetectThingsHandler", DetectHandler<DETECT_THINGS, 1141, 1142, true>);
  AddEffectHandler("DetectObjectsHandler", DetectHandler<DETECT_OBJECTS, 1442, 1443, false>);
  AddEffectHandler("DetectUndeadHandler", DetectHandler<DETECT_UNDEAD, 1418, 1419, false>);
  AddEffectHandler("DetectMagicHandler", DetectHandler<DETECT_MAGIC, 1422, 1423, true>);
  AddEffectHandler("DetectSpecialsHandler", DetectHandler<DETECT_SPECIALS, 1438, 1439, false>);
  AddEffectHandler("DetectSecretLinesHandler", DetectHandler<DETECT_SECRET_LINES, 1157, 1158, true>);
  AddEffectHandler("FullMapHandler", FullMapHandler);
  AddEffectHandler("NoEffectHandler", NoEffectHandler);
  AddEffectHandler("BattleCandleHandler", BattleCandleHandler);
  // Static, so the built names keep their storage after this function returns. The calls below
  // fill 24 of the 25 places, as row 238 uses a literal; the longest name, Artifact128Handler,
  // takes 19 bytes of the 24.
  static char names[25][24];
  int i = 0;
  auto add = [&](int row, ItemHandler h) {
    if (row == 238) {
      AddEffectHandler("AdjustTomeHandler", h);
      return;
    }
    std::snprintf(names[i], sizeof names[i], "Artifact%dHandler", row);
    AddEffectHandler(names[i++], h);
  };
  add(104, ArtifactHandler<104>);
  add(105, ArtifactHandler<105>);
  add(106, ArtifactHandler<106>);
  add(107, ArtifactHandler<107>);
  add(108, ArtifactHandler<108>);
  add(109, ArtifactHandler<109>);
  add(110, ArtifactHandler<110>);
  add(112, ArtifactHandler<112>);
  add(113, ArtifactHandler<113>);
  add(114, ArtifactHandler<114>);
  add(115, ArtifactHandler<115>);
  add(116, ArtifactHandler<116>);
  add(117, ArtifactHandler<117>);
  add(118, ArtifactHandler<118>);
  add(119, ArtifactHandler<119>);
  add(120, ArtifactHandler<120>);
  add(121, ArtifactHandler<121>);
  add(122, ArtifactHandler<122>);
  add(123, ArtifactHandler<123>);
  add(124, ArtifactHandler<124>);
  add(125, ArtifactHandler<125>);
  add(126, ArtifactHandler<126>);
  add(127, ArtifactHandler<127>);
  add(128, ArtifactHandler<128>);
  add(238, ArtifactHandler<238>);
}
