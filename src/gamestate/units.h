// Units and stacks: every change to units[] that alters stacks. A stack is a
// chain through NextUnit ending at -1; its head has the not-head bit clear
// and carries the stack's province and movement, its members have the
// not-head bit set and province 0. Every walk along a chain stops after
// MAX_UNITS steps, so a chain that loops (from a damaged file or a peer)
// cannot hang the game.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gamestate/records.h"

// Calls visit(x) for each unit of the chain that starts at u (u included)
// and returns how many were visited; stops at -1, at an index outside the
// table or after MAX_UNITS steps.
template <class F>
int ForEachStackUnit(int u, F&& visit) {
  int count = 0;
  while (u > 0 && u < MAX_UNITS && count < MAX_UNITS) {
    const int next = units[u].NextUnit;
    visit(u);
    ++count;
    u = next;
  }
  return count;
}

// The weight that decides which unit heads a stack.
int LeaderRating(int unit);

int RequestUnitsIndex(int* index, int fSend);
int CreateUnit(int province, int type, int figure, int realm, int send);
int DeleteUnit(int unit, int send, int check_leader);
int SplitTooBigStack(int head, int send);
int JoinUnits(int a, int b, int send);
int CheckLeader(int head, int send);
void TransportUnit(int unit, int province, int send);
// Takes a unit out of its stack as a stack of its own: a head hands the
// stack to its next unit (sent with head_tag in a network game) and the
// leader is chosen anew, a follower takes its head's province. Returns the
// unit that followed it, or the stack's new leader.
int DetachFromStack(int unit, int send, const char* head_tag);
// DetachFromStack, then the unit's own record sent as "MAKE STACK2".
int MakeStack(int unit, int send);
bool JoinStackInProvince(int unit, int province, int send);
int StackHead(int unit);
int StackLength(int unit);
int UnitPathProvince(int unit);
bool FriendlyUnitInProvince(int realm, int province);
void RevealUnitsInProvince(int province);
int CheckRegentLost();
void MoveUnitUp(int unit, int head);
void JoinStacksByPlayer(int a, int b);
// Joins every pair of stacks of one realm in one province and splits the
// stacks that are too long (after a load or a new game).
void RegroupStacks();

// ---- unit messages ----
constexpr size_t UNIT_MESSAGE_SIZE = 18;  // i32 unit, then the 14-byte record
void EncodeUnitMessage(int32_t unit, const UnitRecord& rec, uint8_t out[UNIT_MESSAGE_SIZE]);
// Sends the unit's record to every player (in a network game).
void SendUnitMessage(int unit, const char* tag);
// Applies a unit message from another machine. The unit index, the realms,
// the icon, the provinces, the route steps and the next-unit link are checked
// first; a message that fails a check changes nothing and returns false. The
// picture handle and the hidden bit are never taken from the message.
[[nodiscard]] bool ReceiveUnitMessage(const uint8_t* data, size_t size);
