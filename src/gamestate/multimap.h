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

// Network channel that reaches every player.
constexpr int32_t CHANNEL_ALL = 99;

// Regency that computer realms spent in opposition to the current action.
extern int32_t OppositionRegency;
// The last roll target a computer realm was asked to oppose.
extern int32_t LastOppositionTarget;

// Writes one field (indexes out of range and unknown fields do nothing).
void SetMapField(int32_t table, int32_t field, int32_t index, int32_t value);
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
bool ReceiveMapFieldMessage(const uint8_t* data, size_t size);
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
bool ReceiveHoldingRecord(int32_t holding, const uint8_t* data, size_t size);
// The map symbol of a holding's picture by its kind and level (0 = none).
int HoldingSymbol(int kind, int level);
