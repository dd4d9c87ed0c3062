// dvplay's network game beyond the plain start: a game started from the
// host's saved game and the pace of frames that wait for the others.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The host (file: its saved game) or a joiner (file empty) of a network
// game started from a saved game: the host checks the file and sends the
// start mode; then, as the game's screens do, the start data, the saved
// game sent to every joiner and loaded on every machine, which are left in
// that game's realm choice. False (and why on stderr) when it did not
// happen.
bool StartSavedNetworkGame(const std::string& file);
// Whether the file is a saved game this machine can load, checked before a
// host opens its game (the game state stays as it is); why on stderr.
bool SavedGameLoadable(const std::string& file);

// Called after every frame of a network game: a frame that looked at a
// meeting of the machines without finding it complete rests on the
// network for the rest of the game's clock tick, as the game's own frames
// do, instead of running the next frame at once (four ticks once the wait
// has lasted half a second).
void PaceNetworkFrame();

// Measures this machine's waits at the meetings of the machines from here
// on: the longest a meeting kept it waiting, whether in the session's own
// wait or in frames that look at the meeting without waiting.
void WatchMeetingWaits();
uint64_t LongestMeetingWaitMs();
// Prints "net address A:P id ID" (this machine's socket and player id, once
// it has hosted or joined), for whoever watches the game from outside.
void PrintNetworkAddress();
// Prints "net waits: longest meeting wait W ms, refused D datagrams,
// dropped M messages" (datagrams the transport refused: strangers, forged
// senders, wrong sizes; game messages the session dropped).
void PrintNetworkWaits();

// The home player of a network game takes ms of real time before each of
// its actions, as a person at the map would (0: acts at once). While it
// thinks, its frames rest on the network as waiting frames do.
void SetPlayerThinkTime(unsigned ms);
// Called where the player would act: true while the player still thinks
// over this action turn's action.
bool PlayerThinking();

// The last meeting of a network game, before the game is written and left:
// from its completion on, the others leaving is the end of the game, not a
// departure to tell of (the master still polls while its GO goes out).
// game gets the saved game as it stood when the meeting completed (empty
// when it did not): the others' leaving after it, which gives their realms
// back to the computer here, is not part of the game that was played.
void MeetForTheLastTime(std::vector<uint8_t>* game);

// This machine's realm was defeated: its player leaves the network game as
// the defeat leaves it (the others see the player go and play on).
void LeaveLostNetworkGame();
