// Diplomacy (action 7): the panel with its eleven rows, what a proposal is
// worth to its target, the three packed words that carry it to the target,
// and the hand-over of holdings and provinces its terms order. Also the
// stack of other realms' actions and offers aimed at the home realm with the
// opposition and offer screens, and the regency contest that the computer
// realms' contested actions run against their defender.
#pragma once
#include <cstdint>
#include <string>

#include "ui/regions.h"

// ---- tables ----
struct DiplomacyRowTexts {
  int32_t name;
  int32_t second;
};
constexpr int DIPLOMACY_ROWS = 11;  // rows 0..10 are shown
extern const DiplomacyRowTexts DiplomacyRows[13];
extern const int32_t CourtRollModifier[8];
extern const uint8_t UnitTypeValue[30];
extern const uint8_t PowerRegardBase[17];  // powers 35..51

// ---- the diplomacy state (part of the action turn's state) ----
extern int32_t BaseRegard;
extern int32_t DiplomacyState;  // 0 none, 1..3: relation row 0..2 chosen
extern uint32_t DiplomaticProposal[3];
// What the chosen terms are worth to the target (worked out on each paint).
extern int32_t DiplomacySum;
// A power held for the home realm while its bond is being talked over in a
// network game (0 none), and its stand toward the home realm before.
extern int32_t HeldPower, HeldPowerStatus;

// ---- the proposal ----
struct Proposal {
  int proposer = 0;         // 6 bits
  int state = 0;            // 2 bits: DiplomacyState
  int gold_asked = 0;       // 5 bits, gold bars once
  int province_asked = 0;   // 8 bits
  int holding_asked = 0;    // 10 bits, absolute index
  int tribute_asked = 0;    // 5 bits a turn
  int province_offered = 0; // 8 bits
  int holding_offered = 0;  // 10 bits
  int tribute_offered = 0;  // 5 bits
  int gold_offered = 0;     // 5 bits
  int regency = 0;          // 5 bits: low bits of the proposer's regency cost
};
// Writes the fields into the words, keeping the bits no field uses; a value
// keeps only its field's low bits.
void PackProposal(const Proposal& p, uint32_t words[3]);
Proposal UnpackProposal(const uint32_t words[3]);
// Whether a proposal of `proposer` to `target` names only things that exist
// and belong where the terms say (realms in range, provinces and holdings of
// the right owner, amounts a counter can reach). Logs the first fault.
bool ProposalValid(const Proposal& p, int target);

// ---- the worth of a proposal ----
// Regard needed for relation row 1 and 2 toward the target.
int AllianceThreshold(int target);
int BondThreshold(int target);
// Alignment affinity (target's regent's code as row, acting character's as
// column), 0 outside 1..9.
int Affinity(int target_code, int actor_code);
// The die target of a talk: court modifier + opposition - sum / 5 - bid +
// 20, kept to 1..21.
int DiplomacyDieTarget(int court_level, int opposition, int sum, int bid);
// The most the regency bid may reach.
int DiplomacyBidLimit(int court_level, int opposition, int sum);

// What the chosen rows are worth, worked out from the action turn's state
// (ActionTarget, the rows in ProvincePicks and FormChoices, BaseRegard, the
// acting regent).
struct DiplomacyWorth {
  int sum = 0;      // item bonus + affinity + base regard + every row's worth
  int offered = 0;  // the rows of positive worth
  int asked = 0;    // the rows of negative worth (0 or below)
  int needed = 0;   // regard needed
  int item_bonus = 0;
  int affinity = 0;
  bool any_row = false;
  bool rules_first_style = false;
};
DiplomacyWorth WorkOutDiplomacy();
bool DiplomacyRowDisabled(int row);

// ---- holdings and troops ----
int StackValue(int province, int realm);
void HandOverHolding(int holding, int new_owner, int send);
void ExchangeHoldings(int a, int b, int send);
// Every stack of the province's owner there changes to the new realm (a
// character-led stack only its troops), then the province's owner.
void HandOverProvince(int province, int new_owner, int send);

// ---- small lookups the talk screens share ----
// The name of the realm's regent ("" without one).
std::string RegentNameOf(int realm);
// The name text of a holding kind (3555.. by kind; 21 for another).
int HoldingKindText(int kind);
const char* ProvinceNameText(int province);
// A button of the regency panels: "UI\REGBTN2A.PCX" with its label, lit
// (colour 31, with a 68 x 28 region calling the handler) or dark (16).
void DrawRegencyButton(int x, int y, bool lit, int label, RegionHandler handler);
// The target value of a regency panel centred at (x, y), or further right
// beside the label just drawn: the number, or the chance in percent when
// chances are shown so.
void DrawRegencyTarget(int x, int y, int target);

// ---- the panel and its effects ----
// The panel's resolve step (the action menu's frame runs it before the
// paint): the target kept or dropped, the terms' costs and worth, the bid
// held to its limit, the target's answer (a player's over the network) and
// the roll with its outcome.
void ResolveDiplomacy(int x, int y, int height);
void PaintDiplomacy(int x, int y, int height);
// Whether the panel's list offers the realm as a target of the home realm.
bool DiplomacyTargetListed(int realm);
// The terms of the chosen rows carried out (a roll result of 1), or the
// refund of a failed talk (2).
void DiplomacySucceeded();
void DiplomacyFailed();
// Registers the panel with the action menu.
void InstallDiplomacyPanel();

// ---- others' actions, opposition and offers ----
#pragma pack(push, 1)
struct OpposedActionEntry {
  int32_t party;
  int32_t acting_realm;
  int32_t target_realm;
  int32_t code;
  int32_t province;  // offer: proposal word 1
  int32_t holding;   // offer: word 2
  int32_t value;     // offer: word 3
  int32_t result;    // 0 not rolled, 1 success, 2 failure, 3/4 shown
  uint8_t bid;
};
#pragma pack(pop)
static_assert(sizeof(OpposedActionEntry) == 33);
constexpr int OTHERS_STACK_SIZE = 8;
struct OthersActionStackT {
  OpposedActionEntry entry[OTHERS_STACK_SIZE + 1];  // 1..8
  int32_t top;                                      // 0 empty
};
extern OthersActionStackT OthersActionStack;
// A freshly decided roll of the entry (1 or 2) is sounded and marked shown
// (3 or 4); true once the outcome is shown.
bool ShowEntryOutcome(OpposedActionEntry& e);
extern int32_t CounterMade;
extern int32_t OppositionRollAllowed, OppositionCloseAllowed;

constexpr int MENU_COUNTER_NOTICE = 4;
constexpr int MENU_OPPOSITION = 32;
constexpr int MENU_OFFER = 41;

// A remote player's action (or offer, code 7) against the home realm;
// values are checked first and a bad push or one that finds the stack full
// is answered at once.
void PushOthersAction(int party, int code, int province, int holding, int value);
// A computer realm's offer to the home realm; false when it was not shown
// (the stack is full).
bool PushNPCOffer(int proposer, const uint32_t words[3]);
OpposedActionEntry* TopOthersAction();
// Places the regency panel (menu 32) that the opposition screen and the
// contest dialog share, with the paint routine of its frame.
void LayoutRegencyPanel(RegionHandler paint);
// The most the home realm's bid against an action may reach: 20 while the
// bid is below the regency and value + bid below 20, else the bid itself.
int OppositionBidLimit(int value, int bid, int regency);
int OthersActionTopRealm();
intptr_t PaintOpposition(intptr_t, intptr_t);
intptr_t RollOthersAction(intptr_t, intptr_t);
intptr_t CloseOppositionScreen(intptr_t, intptr_t);
intptr_t PaintOffer(intptr_t, intptr_t);
intptr_t AcceptOffer(intptr_t, intptr_t);
intptr_t CloseOfferScreen(intptr_t, intptr_t);
intptr_t CounterOffer(intptr_t, intptr_t);
int NPCResult(int accept);
intptr_t PaintCounterOffer(intptr_t menu_word, intptr_t realm);
// A timed action turn ran out: an open offer is refused, a pending
// opposition rolled, and their screens and the counter-offer notice closed.
void CloseOthersActionScreens();
// Opens the counter-offer notice (menu 4) for the realm.
void OpenCounterOfferNotice(int realm);

// ---- the regency contest ----
// SpendNPCRegency as the realm subsystem does it (the game state's
// SpendNPCRegency reaches it through RealmService): min(amount, regency)
// taken, the regency published with the send flag, the spend logged.
int TakeNPCRegency(int realm, int amount, int send);
extern int32_t ContestSpent;        // the home player's bid total
extern int32_t ContestCounterBids;  // the acting realm's counter-bids
extern int32_t ContestBase;         // 16 - the acting realm's opening spend
extern int32_t ContestWaiting;      // the dialog waits for a button
intptr_t NPCContestPaint(intptr_t, intptr_t);
intptr_t NPCContestBid(intptr_t, intptr_t);
intptr_t DoneNPCAction(intptr_t, intptr_t);

namespace dv {
void reset_diplomacy_state();
}
