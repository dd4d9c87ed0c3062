// The party members' bodies (behaviour type 4), the missiles and burning
// corpses (type 10) and the riderless horses (type 14): their machines, the
// missiles' area hit, and joining the adventure party.
//
// Members join the party and read their trail steps through AdventureService
// (AddPartyMember, PartyTrailStep, RemovePartyMember, PartyMemberHandle).
#pragma once

struct AvatarRecord;

// The machines (AvatarThinkFn) of types 4, 10 and 14.
void AvatarThinkPartyMember(AvatarRecord* a, int code);
void AvatarThinkMissile(AvatarRecord* a, int code);
void AvatarThinkRiderlessHorse(AvatarRecord* a, int code);
// The area hit of a bursting missile: in a field battle its target alone
// (within 75), elsewhere every avatar with a character within 75 that the
// missile can see, the shooter included.
void MissileBlast(AvatarRecord* shooter, AvatarRecord* missile, int kind, int amount);
// The avatar becomes a party member: type 4, set up, listed in the party's
// member table (its trail step from there; without one it stands).
void JoinParty(AvatarRecord* a);
// Installs the three machines in the behaviour table.
void InstallPartyMissileMachines();

// What a member's body follows: a trail step or the viewer (x, y whole map
// units). Exposed for the tests.
struct FollowPose {
  int x, y, z, facing;
  int crouching;
  int floor;
  int walkThrough;
  int hitMark;
  int fallHeight;
  int fallStartZ;
};
// The pose the member follows this tick; false when it has none.
bool MemberFollowPose(const AvatarRecord* a, FollowPose* pose);
