// The option panels of the province and holding actions (source links,
// roads, trade routes, muster, loyalty; rule, new holdings, castles,
// contests, claims) and the rules behind them. A panel that settles
// something has a resolve routine, run by the action menu's frame before the
// paint: it works out costs and targets and throws the rolls, applying each
// result as its die falls. The paint routine lists the choices and shows the
// targets and the words of the rolls, and changes nothing of the game. The
// rules are plain functions that work without drawing.
#pragma once
#include <cstdint>

// Puts the panels of these actions into the action menu.
void RegisterOptionPanels();

// ---- the panels (x, y: the left and top of the panel below the title) ----
void PaintSourceLinkPanel(int x, int y, int height);     // 9
void PaintRoadPanel(int x, int y, int height);           // 3
void PaintTradeRoutePanel(int x, int y, int height);     // 18
void PaintMusterPanel(int x, int y, int height);         // 15
void PaintLoyaltyPanel(int x, int y, int height);        // 2
void PaintRulePanel(int x, int y, int height);           // 17
void PaintCreateHoldingPanel(int x, int y, int height);  // 5
void PaintCastlePanel(int x, int y, int height);         // 10
void PaintContestHoldingPanel(int x, int y, int height); // 4
void PaintClaimPanel(int x, int y, int height);          // 12

// ---- their resolve steps (the same arguments as the paints) ----
void ResolveSourceLinkPanel(int x, int y, int height);
void ResolveRoadPanel(int x, int y, int height);
void ResolveMusterPanel(int x, int y, int height);
void ResolveTradeRoutePanel(int x, int y, int height);
void ResolveLoyaltyPanel(int x, int y, int height);
void ResolveRulePanel(int x, int y, int height);
void ResolveCreateHoldingPanel(int x, int y, int height);
void ResolveCastlePanel(int x, int y, int height);
void ResolveContestHoldingPanel(int x, int y, int height);
void ResolveClaimPanel(int x, int y, int height);
// One row of the loyalty panel: its roll (dice at (x, y)) and, on a
// success, the owner's regard or grudge and the published loyalty; a
// thrown raise or lower is marked done in the row's choice.
void ResolveLoyaltyRoll(int province, int choice, int target, int x, int y);

// ---- shared by the panels ----
// Rows the rule panel listed in its last paint.
extern int32_t RuleRowCount;
// Minimum province level and gold cost by unit type 0..26.
extern const uint8_t UnitTypeMinLevel[27];
extern const uint8_t UnitTypeGoldCost[27];
// Signed byte of the acting regent's character record (0 without one).
int ActingCharacterByte(int offset);
// One roll row of a panel's resolve step: asks the realms concerned (by
// province or holding) to oppose before the die is due, throws it through
// RollAction and, when it was thrown now, reports the outcome to those
// realms and charges what they spent. Returns RollAction's result (1
// success now).
struct RollParty {
  int province;
  int holding;
};
int ThrowPanelRoll(int code, int target, const RollParty* parties, int count, int x, int y);
// Sets a holding's level with its map symbol (published).
void SetHoldingLevel(int holding, int level);

// ---- source links (9) ----
// The home realm's source holding in the province (the last in the chain), 0 none.
int HomeSourceIn(int province);
// Whether source a may be linked to source b: neither names the other and
// a has a free route value.
bool SourceLinkOffered(int a, int b);
int SourceLinkTarget(int level_a);
// Publishes b into a's first free route value; false when none is free.
bool LinkSource(int a, int b);

// ---- roads (3) ----
// Whether a road may be laid from the first province to province j.
bool RoadOffered(int first, int j);
// Gold cost of a road between a and b for the acting regent.
int RoadCost(int a, int b);

// ---- trade routes (18) ----
// Route values of guilds touching each province (index by province).
void CountTradeRoutes(uint8_t counts[207]);
// The home realm's guild of the province when its road network reaches a
// different terrain; 0 otherwise.
int TradeGuildIn(int province);
bool TradeRouteStart(int province, const uint8_t counts[207]);
bool TradeRouteEnd(int guild, int first, int j);
int TradeRouteTarget(int guild_level);

// ---- muster (15) ----
bool MusterTypeOffered(int province, int type, int asked_total, bool has_item111);
// The largest count the counter of a type may reach.
int MusterLimit(int province, int type, int count, int asked_total);
int MusterGold();

// ---- loyalty (2) ----
int LoyaltyTarget(int province, int gold_bid, int regency_bid);
// Whether the raise (choice 2) or lower (choice 3) button is offered.
bool LoyaltyButtonShown(int loyalty, int choice);

// ---- rule (17) ----
// Home levels of law, guild, temple and source in the province (-1 none)
// and the holdings.
void HomeHoldingLevels(int province, int levels[4], int holdings[4]);
bool RuleRoom(int province, int kind_index);
bool RuleProvinceOffered(int province);
void RuleProvinceSucceeded(int province);
void RuleHoldingSucceeded(int holding, bool room);

// ---- new holdings (5) ----
int CreateHoldingTarget(int province);

// ---- castles (10) ----
int CastleOf(int province);

// ---- contest (4) ----
int HomeStrengthIn(int province);
int ContestTarget(int province, int holding);
void ContestSucceeded(int province, int holding);

// ---- claim (12) ----
bool ClaimOffered(int province);
int ClaimGoldCost();
int ClaimTarget();
void ClaimSucceeded(int province);
