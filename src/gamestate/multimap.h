// The one write path for shared game-state fields: every field of every
// record has a (table, field) number; SetMapField writes one with its width
// and side effects, GetMapField reads it back, PublishMapField writes it and,
// in a network game, sends it to the other machines. Also the requests for
// free record slots and the computer's opposition bids.
#pragma once
#include <cstddef>
#include <cstdint>

// MapTable numbers.
enum MapTable : int32_t {
  MAP_REALM = 0,
  MAP_REGENT = 1,
  MAP_PROVINCE = 2,
  MAP_HOLDING = 3,
  MAP_UNIT = 4,
  MAP_REACTION = 5,
  MAP_STATUS = 6,
  MAP_HANDSHAKE = 7,
  MAP_SITE = 8,
  MAP_PAIR = 9,
};

// The fields of each record table, by number.
enum RealmField : int32_t {
  RF_BANNER_X = 1,
  RF_BANNER_Y = 2,
  RF_BANNER_SCALE = 3,
  RF_NAME_STYLE = 4,
  RF_NAME_EFFECT = 5,
  RF_REGENT = 6,
  RF_UNITS_SHOWN = 7,
  RF_HOLDINGS_SHOWN = 8,
  RF_SELECTABLE = 9,
  RF_PLAYER_HELD = 10,
  RF_REGENCY = 11,
  RF_TREASURY = 12,
  RF_COURT = 13,
  RF_SPARE = 14,
  RF_INCOME = 15,
  RF_SCENE_FLAGS = 16,  // RealmSceneFlags
};
enum RegentField : int32_t {
  GF_REALM = 1,
  GF_ATTRIBUTE1 = 2,
  GF_CLASS1 = 3,
  GF_LEVEL1 = 4,
  GF_CLASS2 = 5,
  GF_LEVEL2 = 6,
  GF_ATTRIBUTE2 = 7,
  GF_ATTRIBUTE3 = 8,
  GF_REGENCY_CAP = 9,
  GF_LED_UNIT = 10,
  GF_CHARACTER = 11,
  GF_ICON = 12,
};
enum ProvinceField : int32_t {
  PF_X = 1,
  PF_Y = 2,
  PF_OWNER = 3,
  PF_LEVEL = 4,
  PF_BASE_LEVEL = 5,
  PF_SOURCE_POTENTIAL = 6,
  PF_TAX_LEVEL = 7,
  PF_LOYALTY = 8,
  PF_CONTESTED = 9,
  PF_REALM2 = 10,
  PF_PILLAGE = 11,
  PF_CONTEST = 12,
  PF_BLESSED = 13,
  PF_BLIGHTED = 14,
  PF_HONEST = 15,
  PF_WARD = 16,
  PF_SPELL2 = 17,
  PF_WARD_REALM = 18,
  PF_FLAG1 = 19,  // FLAG1..FLAG6: six one-bit flags
  PF_FLAG2 = 20,
  PF_FLAG3 = 21,
  PF_FLAG4 = 22,
  PF_FLAG5 = 23,
  PF_FLAG6 = 24,
  PF_MUSTER_COUNT = 25,
  PF_TERRAIN = 26,
  PF_LINK1 = 27,  // LINK1..LINK7: the kinds of the seven links
  PF_LINK2 = 28,
  PF_LINK3 = 29,
  PF_LINK4 = 30,
  PF_LINK5 = 31,
  PF_LINK6 = 32,
  PF_LINK7 = 33,
  PF_FIRST_HOLDING = 34,
  PF_MAP_CHANGED = 35,  // a command: the realm map changed hands
};
enum HoldingField : int32_t {
  HF_X = 0,
  HF_Y = 1,
  HF_OWNER = 2,
  HF_LEVEL = 3,
  HF_KIND = 4,
  HF_ROUTE1 = 5,
  HF_ROUTE2 = 6,
  HF_ROUTE3 = 7,
  HF_VISIT_MARK = 8,
  HF_CONTESTED = 9,
  HF_AVAILABLE = 10,
  HF_KEY = 11,
  HF_NEXT = 12,
  HF_NAME = 13,
  HF_SYMBOL = 14,  // writes the picture of a map symbol
};
enum UnitField : int32_t {
  UF_PROVINCE = 0,
  UF_REALM = 1,
  UF_REALM2 = 2,
  UF_ICON = 3,
  UF_MARK29 = 4,
  UF_MARK30 = 5,
  UF_NOT_HEAD = 6,
  UF_HIDDEN = 7,
  UF_MARK1 = 8,
  UF_MARK2 = 9,
  UF_ACTED = 10,
  UF_UPKEEP_GOLD = 11,
  UF_UPKEEP_REGENCY = 12,
  UF_MOVE_COUNT = 13,
  UF_DEST_PROVINCE = 14,
  UF_DEST_PATH1 = 15,
  UF_DEST_PATH2 = 16,
  UF_DEST_PATH3 = 17,
  UF_FIGURE = 18,
  UF_NEXT_UNIT = 19,
  UF_SYMBOL = 20,  // writes the picture of a map symbol
  UF_PICTURE = 21,
};
// The handshake slots (table MAP_HANDSHAKE: the field is the slot, the index
// is not used): the answer words of the network requests. A slot that
// carries an answer is set back to -1 once used.
enum HandshakeSlot : int32_t {
  HS_ANSWER0 = 0,             // set back to -1 after each publish
  HS_ANSWER1 = 1,             // set back to -1 after each publish
  HS_FREE_UNIT = 2,           // the master's free unit slot
  HS_FREE_HOLDING = 3,        // the master's free holding slot
  HS_NEVER_DECLARED_WAR = 4,  // the home realm has not declared war yet
  HS_OPPOSITION = 5,          // the value of an opposed action
  HS_DIPLOMACY_TARGET = 6,    // the realm a diplomatic action is aimed at
};
// The fields of an adventure site (table MAP_SITE).
enum SiteField : int32_t {
  SF_STATE = 2,
};

// Network channel that reaches every player.
constexpr int32_t CHANNEL_ALL = 99;

// Regency that computer realms spent in opposition to the current action.
extern int32_t OppositionRegency;
// The last roll target a computer realm was asked to oppose.
extern int32_t LastOppositionTarget;

// Writes one field (indexes out of range and unknown fields do nothing).
void SetMapField(int32_t table, int32_t field, int32_t index, int32_t value);
// A watcher told of every write SetMapField takes, with the value as given,
// before it is stored; nullptr for none. Used by the game-state checks.
using MapFieldWatch = void (*)(int32_t table, int32_t field, int32_t index, int32_t value);
void SetMapFieldWatch(MapFieldWatch watch);
// Local writes (no message) of a realm's gold and regency as worked out in
// wide arithmetic; the field writer clamps them (gold to 0..65535, regency
// outside 0..32767 to 0).
void SetRealmTreasury(int r, int64_t value);
void SetRealmRegency(int r, int64_t value);
// Reads one field; BAD_MAP_FIELD for a table, field or index it does not know.
int32_t GetMapField(int32_t table, int32_t field, int32_t index);
// SetMapField, then in a network game with send set the map-field message to
// all players; slots 0 and 1 of the handshake table go back to -1 after a
// network write. Returns 1.
int PublishMapField(int32_t table, int32_t field, int32_t index, int32_t value, int32_t send);
// Reads a field that only the master may answer (handshake slots 2 and 3).
int16_t RemoteGetMapField(int32_t table, int32_t field, int32_t index);
// A free holding slot, reserved with the placeholder owner; HOLDING_COUNT
// when none is free.
int RequestPlacesIndex(int* index, int send);

// Opposition.
void AnswerOpposedAction(int kind, int unused1, int unused2, int value);
void RequestOpposition(int kind, int province, int holding, int value);
int32_t WaitOpposedAnswer(int kind);
int32_t OpposeAction(int kind, int province, int holding, int value, int unused1 = 0, int unused2 = 0);
// Regency a computer realm spends in opposition; returns what was taken
// (the realm subsystem's SpendNPCRegency, through RealmService).
int SpendNPCRegency(int realm, int amount, int send);
bool IsPlayerRealm(int r);
void DispatchRealmRequest();

// ---- messages from other machines ----
// Wire sizes of the payloads.
constexpr size_t MAP_FIELD_MESSAGE_SIZE = 16;  // {table, index, field, value}
constexpr size_t FIELD_QUERY_SIZE = 12;        // {table, index, field}

struct MapFieldMessage {
  int32_t table, index, field, value;
};
void EncodeMapFieldMessage(const MapFieldMessage& m, uint8_t out[MAP_FIELD_MESSAGE_SIZE]);
void EncodeFieldQuery(int32_t table, int32_t field, int32_t index, uint8_t out[FIELD_QUERY_SIZE]);
// Applies a received map-field message (game message 2) after checking it:
// the table, field and index must name a field, the value must lie in that
// field's range, and fields that would take a name index or a memory handle
// are refused. Returns false (and changes nothing) when the message is
// refused.
[[nodiscard]] bool ReceiveMapFieldMessage(const uint8_t* data, size_t size);
// True when a field write received from another machine is acceptable.
bool MapFieldAcceptableFromPeer(int32_t table, int32_t field, int32_t index, int32_t value);
// The master's answer to a field query (game message 4): false when the
// query is malformed or names no readable field.
bool AnswerFieldQuery(const uint8_t* data, size_t size, MapFieldMessage* answer);
// Applies a holding record from another machine (game message 9): the
// holding index, the owner, the kind and the chain link are checked first;
// the name and the picture stay this machine's own (the picture is made anew
// from the kind and level when they change).
constexpr size_t HOLDING_RECORD_SIZE = 20;
[[nodiscard]] bool ReceiveHoldingRecord(int32_t holding, const uint8_t* data, size_t size);
// The map symbol of a holding's picture by its kind and level (0 = none).
int HoldingSymbol(int kind, int level);
