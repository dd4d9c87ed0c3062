// The per-frame drivers of an adventure scene: the exploring frame (threats
// that start a fight, the leader's replacement), the combat frame (the end
// of a fight, turn-based rounds, the real-time start delay, the retreat),
// preparing the members for a fight and releasing them after it.
#include <algorithm>
#include <new>

#include "actors/avatars.h"
#include "adventure/adventure_flow.h"
#include "adventure/combat.h"
#include "adventure/party.h"
#include "engine3d/collision.h"
#include "engine3d/fixed_math.h"
#include "engine3d/scene.h"
#include "engine3d/things.h"
#include "engine3d/viewer.h"
#include "gamestate/charstore.h"
#include "platform/bearing.h"
#include "platform/services/items.h"
#include "ui/panels.h"

namespace combat {

namespace {
// Runs an adventure scene one frame at a time. PartyExploreFrame looks for a threatened member and
// switches to the combat kind; CombatPhaseFrame then lets the avatars think, steps a retreat or a
// round, and asks for the end once the idle deadline has passed. Either of them finishes an action
// whose target has been picked. PrepareMembersForCombat and ReleaseMemberFromCombat are a pair:
// the first keeps a member's facing and click handler in its slot, the second puts them back.
// StartRetreat copies the recorded trail, and StepRetreat uses it up one step a frame.
bool down_state(int s) { return s == AS_DEAD || s == AS_DISABLED || s == AS_SPENT; }

AvatarRecord* scene_avatar_of_thing(int32_t thing) {
  int16_t* slots = scene_avatar_slots();
  if (!slots || thing < 0) return nullptr;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1) continue;
    AvatarRecord* a = avatar_record(slots[i]);
    if (a && a->thing == thing) return a;
  }
  return nullptr;
}

void clear_targeting_state() {
  fTargetPending = 0;
  lTargetThing = -1;
  sTargetActor = -1;
  fTargetMode = 0;
}

// A member's item waits for its target and the target has been picked.
void finish_targeted_action(bool combat_kind) {
  AvatarRecord* actor = avatar_record(sTargetActor);
  AvatarRecord* found = scene_avatar_of_thing(lTargetThing);
  if (!actor) {
    clear_targeting_state();
    return;
  }
  if (combat_kind) {
    if (CombatRecord* r = record()) {
      r->endTime = now() + 100;
      r->updateTime = now();
    }
    SetAvatarStance(actor, 6);
    SetCombatAnimation(actor, 6);
  }
  if (lTargetThing != actor->thing && dv::thing_slot_ok(actor->thing) && dv::thing_slot_ok(lTargetThing)) {
    ThingRecord& me = mythings[actor->thing];
    const ThingRecord& t = mythings[lTargetThing];
    me.facing = approx_angle_to(me.x, me.y, t.x, t.y, 3);
  }
  // A thing without an avatar, a missile or the actor itself gives target -1, and the action goes
  // on without a target.
  if (found && found != actor && found->behaviourType != BEHAVIOUR_MISSILE)
    SetAvatarTarget(actor, found->handle);
  else
    SetAvatarTarget(actor, -1);
  actor->attacksLeft = 1;
  clear_targeting_state();
  // Outside a fight the item is used here at once; in a fight stance 6 set above carries the
  // order. The reset before it touches none of the member's fields, so pendingQuickSlot still
  // holds the slot.
  if (!combat_kind && actor->character != -1 && actor->behaviourType == BEHAVIOUR_PARTY_MEMBER)
    items().UseQuickSlot(actor->character, actor->area.member.pendingQuickSlot);
}

void refresh_slots() {
  int changed = 0;
  // The |= does not short-circuit, so a change in one slot does not keep the later slots from
  // being refreshed.
  for (int s = 0; s < COMBAT_SLOTS; ++s) changed |= RefreshMemberSlot(s);
  static int32_t last_drawn = -1;
  if (changed || last_drawn != iCurrentSlot) {
    last_drawn = iCurrentSlot;
    fRedrawPanels = 1;
  }
}

void restore_remap(AvatarRecord* a) {
  if (!a) return;
  SetAvatarRemap(a, a->remapGroup);
  a->remapRestoreTime = 0xFFFFFFFFu;
  if (AvatarRecord* t = avatar_record(a->target)) {
    SetAvatarRemap(t, t->remapGroup);
    t->remapRestoreTime = 0xFFFFFFFFu;
  }
}

// The leader is down: the next living member takes the view.
void promote_leader() {
  int first = -1;
  for (int i = 0; i < PARTY_MEMBERS; ++i)
    if (g_party.members[i] != -1) {
      first = i;
      break;
    }
  if (first < 0) return;
  AvatarRecord* old = avatar_record(g_party.members[first]);
  // The first occupied party entry is taken as the leader. When it is alive this ends the check,
  // and since the swap at the end puts the living member there, a replacement happens once per
  // loss.
  if (!old || !IsMemberDown(old)) return;
  AvatarRecord* next = nullptr;
  for (int i = first + 1; i < PARTY_MEMBERS && !next; ++i) {
    AvatarRecord* m = avatar_record(g_party.members[i]);
    if (m && !IsMemberDown(m)) next = m;
  }
  if (!next) return;
  if (fInCombatMode) {
    const int slot = SlotOfMember(next->handle);
    if (slot >= 0) SelectSlot(slot);
    restore_remap(avatar_record(memberSlots[0].member));
    restore_remap(CurrentMember());
    SwapMemberSlots(0, iCurrentSlot);
    SelectSlot(0);
  }
  const int old_handle = old->handle;
  g_party.leader = g_party.viewerAvatar = next->handle;
  viewer.body.thing = next->thing;
  viewer.body.flying = next->bit(AB_FLYING) ? 1 : 0;
  if (dv::thing_slot_ok(next->thing)) {
    const ThingRecord& t = mythings[next->thing];
    teleport_viewer(t.x, t.y, t.z, t.facing, 0);
  }
  SwapPartyMembers(old_handle, next->handle);
}

bool round_busy() {
  int16_t* slots = scene_avatar_slots();
  if (!slots) return false;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1) continue;
    const AvatarRecord* a = avatar_record(slots[i]);
    if (!a || a->target == -1) continue;
    if (a->state == AS_SPENT) return true;
    if ((a->state == AS_COMBAT || a->state == AS_SPECIAL) && a->attacksLeft > 0) return true;
  }
  return false;
}
}  // namespace

int IsMemberThreatened(AvatarRecord* a) { return a && a->attackerCount > 0; }
int IsMemberUsingItem(AvatarRecord* a) { return a && a->state == AS_SPECIAL; }
int IsMemberFighting(AvatarRecord* a) {
  return a && (a->state == AS_MOVING || a->state == AS_COMBAT) && a->target != -1;
}
bool IsMemberDown(const AvatarRecord* a) {
  // A missing record counts as down, and a paused avatar is judged by the state it was paused in.
  if (!a) return true;
  return down_state(a->state) || (a->state == AS_PAUSED && down_state(a->savedState));
}

void SwitchToCombatKind() {
  SCENE* s = current_scene();
  if (!s || s->kind == SCENE_COMBAT) return;
  s->kind = SCENE_COMBAT;
  SetScenePhase(s, PHASE_ENTER);
  // The handler is run at once instead of on the next frame; the kind is set first, so a nested
  // call returns at the test above.
  if (s->handler) s->handler(s);
}

void RequestCombatEnd() {
  SCENE* s = current_scene();
  if (s && s->kind == SCENE_COMBAT) SetScenePhase(s, PHASE_LEAVE);
}

void PartyExploreFrame() {
  adventure::RunPendingEnd();
  if (fTargetPending == 1 && lTargetThing != -1) finish_targeted_action(false);
  CombatRecord* r = record();
  if (r && AnyPartyMember(IsMemberThreatened)) {
    if (r->retreatFlag == 1) {
      // During a retreat a threat is tolerated for ten threatened frames; the eleventh clears the
      // flag, and the next threatened frame starts the fight.
      if (++r->holdCount > 10) {
        r->holdCount = 0;
        r->retreatFlag = 0;
      }
    } else {
      SwitchToCombatKind();
    }
  } else {
    promote_leader();
  }
  CombatRoundTimer();
  if (fInCombatMode) {
    refresh_slots();
    if (fCommandBarDirty) RefreshCommandBar();
  }
}

void CombatPhaseFrame() {
  adventure::RunPendingEnd();
  if (!InCombatKind()) return;
  CombatRecord* r = record();
  // While an item waits for its target the function returns before the deadline and round tests,
  // so neither the fight nor the round can run out during the choice.
  if (fTargetPending == 1) {
    if (r) ShiftCombatTimers(*r);
    CombatCameraFrame();
    if (lTargetThing == -1) {
      ThinkAllAvatars(-1);
      if (fInCombatMode) refresh_slots();
    } else {
      finish_targeted_action(true);
    }
    return;
  }
  if (fCommandBarDirty) RefreshCommandBar();
  ThinkAllAvatars(-1);
  if (!InCombatKind()) return;  // the scene ended under the avatars
  r = record();
  if (!r) return;
  if (fInCombatMode) refresh_slots();
  if (r->retreatFlag == 1) {
    int floor_kind = -1;
    // A 0 means that the path is used up or blocked, and either one ends the fight.
    if (StepRetreat(*r, viewer, &floor_kind) == 1) {
      StepPartyTrail(viewer, floor_kind);
      CombatCameraFrame();
    } else {
      RequestCombatEnd();
    }
    CombatRoundTimer();
    return;
  }
  CombatCameraFrame();
  if (AnyPartyMember(IsMemberThreatened) || AnyPartyMember(IsMemberUsingItem) || AnyPartyMember(IsMemberFighting)) {
    r->endTime = now() + 100;
    r->updateTime = now();
  } else {
    r->updateTime = now();
    // The last busy frame sets the deadline 100 ahead: busy at 2000 gives 2100, and an idle frame
    // at 2101 is the first that can ask for the end.
    if (static_cast<uint32_t>(r->endTime) < static_cast<uint32_t>(now())) RequestCombatEnd();
  }
  if (fTurnBased == 1) {
    if (fRoundRunning == 1) {
      bool ends = true;
      if (round_busy()) {
        r->updateTime = now();
        ends = static_cast<uint32_t>(r->roundTimeout) < static_cast<uint32_t>(now());
      }
      if (ends) {
        ThinkAllAvatars(AS_PAUSE_REQUEST);
        if (int16_t* slots = scene_avatar_slots())
          for (int i = 0; i < AVATAR_SLOTS; ++i)
            if (AvatarRecord* a = slots[i] == -1 ? nullptr : avatar_record(slots[i])) a->engagement = 255;
        for (auto& slot : memberSlots) {
          AvatarRecord* m = avatar_record(slot.member);
          // Orders do not carry over to the next round: the living members go back to stance 1,
          // and the bar is refreshed on a later frame.
          if (m && !IsMemberDown(m)) SetAvatarStance(m, 1);
        }
        fRoundRunning = 0;
        fCommandBarDirty = 1;
      }
    }
  } else if (fStartDelay) {
    // Counts frames and fires below zero: a delay of 3 goes 2, 1, 0, -1 and resumes the avatars on
    // the fourth frame.
    if (--lStartDelay < 0) {
      fStartDelay = 0;
      if (int16_t* slots = scene_avatar_slots())
        for (int i = 0; i < AVATAR_SLOTS; ++i) {
          if (slots[i] == -1) continue;
          AvatarRecord* a = avatar_record(slots[i]);
          if (!a) continue;
          RunAvatarThink(a, AS_RESUME);
          if ((a = avatar_record(slots[i]))) UpdateMeleeInitiative(a);
        }
    }
  }
  CombatRoundTimer();
}

void PrepareMembersForCombat() {
  bool all_idle = true;
  for (const auto& slot : memberSlots) {
    AvatarRecord* m = avatar_record(slot.member);
    // One waiting item makes the whole party start in stance 1; the choice by class below needs
    // nobody waiting.
    if (m && m->behaviourType == BEHAVIOUR_PARTY_MEMBER && m->area.member.pendingQuickSlot != 255) all_idle = false;
  }
  for (auto& slot : memberSlots) {
    AvatarRecord* m = avatar_record(slot.member);
    if (!m) continue;
    slot.keptFacing = dv::thing_slot_ok(m->thing) ? mythings[m->thing].facing : 0;
    slot.keptState = m->state;
    // Without this test a second preparation would save MemberClicked as the handler to restore,
    // and the member's own one would be lost.
    if (m->onLeftPick != MemberClicked) {
      slot.savedClick = m->onLeftPick;
      m->onLeftPick = MemberClicked;
    }
    slot.shownState = m->state;
    slot.shownSaved = m->savedState;
    slot.shownResult = m->hitAmount;
    slot.shownAttackers = m->attackerCount;
    if (IsMemberDown(m)) {
      slot.shownQuick.fill(-1);
      continue;
    }
    if (const uint8_t* rec = avatar_character(m)) {
      // The adjustment is a signed byte: 20 hit points with 0xFD stored give 20 - 3 = 17.
      slot.shownHitPoints = CharacterField16(rec, charrec::HIT_POINTS) + static_cast<int8_t>(rec[charrec::ADJUST + charrec::ADJ_HIT_POINTS]);
      for (int q = 0; q < 6; ++q) slot.shownQuick[q] = items().GetQuickSlot(m->character, q);
    }
    if (m->state == AS_COMBAT || m->state == AS_SPECIAL) continue;
    if (IsMemberThreatened(m)) {
      SetAvatarStance(m, 1);
    } else if (m->character == -1) {
      // keeps its stance
    } else if (!all_idle) {
      SetAvatarStance(m, 1);
    } else {
      const uint8_t* rec = avatar_character(m);
      bool warrior = false;
      for (int k = 0; rec && k < 2; ++k) {
        const int cls = rec[charrec::CLASSES + k * charrec::CLASS_ENTRY_SIZE];
        // One class numbered 0 to 2 in either entry is enough for stance 2: classes 5 and 1 give
        // 2, classes 5 and 7 give 1.
        warrior = warrior || cls <= 2;
      }
      SetAvatarStance(m, warrior ? 2 : 1);
    }
  }
  int16_t* slots = scene_avatar_slots();
  if (!slots) return;
  for (int i = 0; i < AVATAR_SLOTS; ++i) {
    if (slots[i] == -1) continue;
    AvatarRecord* a = avatar_record(slots[i]);
    if (!a || SlotOfMember(a->handle) >= 0 || !IsAvatarActive(a) || a->onLeftPick ||
        a->behaviourType == BEHAVIOUR_MISSILE)
      continue;
    a->onLeftPick = TargetAvatarClicked;
  }
}

void ReleaseMemberFromCombat(int slot) {
  if (slot < 0 || slot >= COMBAT_SLOTS) return;
  CombatMemberSlot& s = memberSlots[slot];
  AvatarRecord* m = avatar_record(s.member);
  if (!m) return;
  if (!IsMemberDown(m)) {
    m->state = 7;
    if (dv::thing_slot_ok(m->thing)) mythings[m->thing].facing = s.keptFacing;
  }
  // Restored only if the handler is still the one set for the fight, so one installed meanwhile
  // survives.
  if (m->onLeftPick == MemberClicked) m->onLeftPick = s.savedClick;
  s.savedClick = nullptr;
  if (int16_t* slots = scene_avatar_slots())
    for (int i = 0; i < AVATAR_SLOTS; ++i) {
      if (slots[i] == -1) continue;
      AvatarRecord* a = avatar_record(slots[i]);
      if (a && a != m && a->target == m->handle) SetAvatarTarget(a, -1);
    }
  m->attackerCount = 0;
  if (AvatarRecord* t = avatar_record(m->target)) {
    if (t->attackerCount > 0) --t->attackerCount;
    SetAvatarTarget(m, -1);
  } else if (m->target != -1) {
    m->target = -1;
  }
}

void StartRetreat(CombatRecord& r, int viewer_avatar, int32_t* out_angle) {
  // Without a trail the length is 0 and no path is made; the flag is still set, so the first
  // StepRetreat returns 0 and the fight ends.
  r.retreatLength = g_party.trail >= 0 ? static_cast<int16_t>(std::min<int>(g_party.recordedSteps, TRAIL_STEPS)) : 0;
  delete[] r.retreatPath;
  r.retreatPath = nullptr;
  if (r.retreatLength > 0) {
    r.retreatPath = new (std::nothrow) ViewerState[r.retreatLength];
    // With no memory for the path there is no retreat: the flag is 0 and the fight goes on.
    if (!r.retreatPath) {
      r.retreatFlag = 0;
      r.retreatPosition = r.retreatLength;
      return;
    }
  }
  r.holdCount = 0;
  r.retreatFlag = 1;
  const AvatarRecord* v = avatar_record(viewer_avatar);
  if (r.retreatPath) CopyTrailSteps(r.retreatPath, r.retreatLength, v ? v->thing : -1, r.retreatFloorKinds.data());
  r.retreatPosition = 0;
  if (out_angle && r.retreatPath) *out_angle = r.retreatPath[0].body.facing;
}

int StepRetreat(CombatRecord& r, ViewerState& v, int* floor_kind) {
  if (r.retreatFlag != 1) return 0;
  if (!r.retreatPath) return 0;
  bool blocked = false;
  if (r.retreatPosition < r.retreatLength) {
    const ViewerState& step = r.retreatPath[r.retreatPosition];
    const int32_t dz = step.body.z - v.body.z;
    // A viewer that does not fly can climb half its height in a step: at height 100 a rise of 50
    // passes and 51 blocks.
    if (v.body.flying == 0 && v.body.height / 2 < dz) {
      blocked = true;
    } else {
      MovingBody probe = v.body;
      // The test runs on a copy without a thing, so the viewer itself is not moved by it.
      probe.thing = -1;
      MoveDelta d{step.body.x - v.body.x, step.body.y - v.body.y, 0};
      int32_t line = 0, dist = 0;
      if (try_move(probe, d, 0, &line, &dist) != MOVE_FREE) blocked = true;
    }
    if (!blocked) {
      // The viewer takes the step's body whole but for its fly flag: the
      // height and the crouch it was recorded with go together, or a
      // standing viewer would end half its height without crouching.
      const int32_t flying = v.body.flying, thing = v.body.thing;
      v.body = step.body;
      v.body.flying = flying;
      v.body.thing = thing;
      v.body.fallHeight = 0;
      if (floor_kind) *floor_kind = r.retreatFloorKinds[static_cast<size_t>(r.retreatPosition)];
      ++r.retreatPosition;
      return 1;
    }
  }
  // An obstacle clears the flag, so a threat can start the fight again at once. At the end of the
  // path it stays 1, and PartyExploreFrame then tolerates threats for a while. The path is freed
  // either way, and a further call returns 0 before any step.
  if (blocked) r.retreatFlag = 0;
  delete[] r.retreatPath;
  r.retreatPath = nullptr;
  return 0;
}

}  // namespace combat
