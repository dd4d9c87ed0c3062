// Seams between the game state and the parts of the program that are built
// elsewhere: the network session (filled by the multiplayer code) and the
// domain screen, sounds, pictures and panels (filled by their owners). Every
// entry has a default, so the game state works on its own as a
// single-player game that sends nothing and draws nothing.
#pragma once
#include <cstdint>

struct UnitRecord;
struct HoldingRecord;

// The network session. Defaults: no network game, nothing sent, no request.
struct MultiPlayerSeam {
  // While a network game runs (on the master and on every other machine).
  bool (*IsMultiPlayerGame)() = nullptr;
  // As IsMultiPlayerGame, and this machine is the master.
  bool (*IsMultiPlayerMaster)() = nullptr;
  // True when the realm is held by a player of the running network game.
  bool (*IsNetworkRealm)(int realm) = nullptr;
  // Polls the transport and applies every received game message.
  void (*LookForMessages)() = nullptr;
  // Game message 2: a map field, to all players (channel 99) or one player.
  int (*SendMapField)(int32_t table, int32_t field, int32_t index, int32_t value, int32_t channel) = nullptr;
  // Game message 4: a field query to the master.
  int (*AskMapField)(int32_t table, int32_t field, int32_t index) = nullptr;
  // Game message 8: unit index and its 14-byte record, to every player.
  void (*UnitMessage)(int32_t unit, const UnitRecord& record, const char* tag) = nullptr;
  // Game message 9: a holding index and its 20-byte record, to every player.
  void (*SendRealmAction)(int32_t holding, const HoldingRecord& record) = nullptr;
  // Game message 16: a realm request to the player holding the realm.
  void (*SendRequest)(int32_t kind, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t realm) = nullptr;
  // The received realm request: its kind (0 none), values 1..4 and sender.
  int32_t (*GetRequestKind)() = nullptr;
  int32_t (*GetRequestValue)(int n) = nullptr;
  int32_t (*GetRequestSender)() = nullptr;
  // Clears the whole request record, or only its kind.
  void (*ClearRequest)() = nullptr;
  void (*ClearRequestKind)() = nullptr;
  // Opens the two-button panel that answers a request of kind 1.
  void (*OpenRequestPanel)() = nullptr;
  // Ends a wait state and restores the cursor.
  void (*EndWait)() = nullptr;
};

MultiPlayerSeam& net_seam();
// Installs a session table; entries left null keep their defaults.
void set_net_seam(const MultiPlayerSeam& seam);
void reset_net_seam();

// What the game state asks of the screens and subsystems around it.
struct GameStateHooks {
  // Ask the domain screen for a repaint (SetDomainRedraw).
  void (*SetDomainRedraw)() = nullptr;
  // Draw link k of province p into the map picture (DrawProvinceLink).
  void (*DrawProvinceLink)(int province, int k) = nullptr;
  // Reload and redraw the realm map (RedrawRealmMap).
  void (*RedrawRealmMap)() = nullptr;
  // Take realms without provinces out of play (RemoveFallenRealms).
  void (*RemoveFallenRealms)(int a, int b, int send) = nullptr;
  // Load "UI\<stem>.PCX" and return its handle (-1 when it fails); release
  // a handle to purgeable.
  int16_t (*LoadPicture)(const char* stem) = nullptr;
  void (*ReleasePicture)(int16_t handle) = nullptr;
  // Domain events (PostDomainEvent).
  void (*PostDomainEvent)(int kind, int a, int b, int value) = nullptr;
  // Another player's action against the home realm (PushOthersAction).
  void (*PushOthersAction)(int sender, int kind, int v1, int v2, int v3) = nullptr;
  // The realm of the top entry of the others' action stack; -1 when empty.
  int (*OthersActionTopRealm)() = nullptr;
  // Items moved by another machine.
  void (*ApplyRemoteAddItem)(int v1, int v2, int v3) = nullptr;
  void (*ApplyRemoteRemoveItem)(int v1, int v2) = nullptr;
  // Regency a computer realm spends in opposition; returns what was taken.
  int (*SpendNPCRegency)(int realm, int amount, int flag) = nullptr;
  // Ends the wait for opposition of the current action.
  void (*EndOppositionWait)() = nullptr;
  // The difficulty option (0..2).
  int (*GameDifficulty)() = nullptr;
  // Draws the open value panels (during long waits).
  void (*DrawValuePanels)() = nullptr;
  // Pumps window messages during a wait.
  void (*PumpMessages)() = nullptr;
  // The domain map is up.
  bool (*DomainMapUp)() = nullptr;
  // Opens the defeat panel and waits until it closes or the program quits.
  void (*ShowDefeatPanelAndWait)() = nullptr;
  // Makes the regent the acting regent of the home realm.
  void (*SetActingRegent)(int regent) = nullptr;
  // Clears the domain screen's two join-selection words.
  void (*ClearJoinSelection)() = nullptr;
  // Makes the unit the domain screen's current unit.
  void (*SetCurrentUnit)(int unit) = nullptr;
  // Makes the acknowledgement sound of a unit icon the pending unit sound.
  void (*SetPendingUnitSound)(int icon) = nullptr;
};

GameStateHooks& gs_hooks();
// Installs hooks; entries left null keep their defaults.
void set_gs_hooks(const GameStateHooks& hooks);
void reset_gs_hooks();

// Convenience wrappers over the network seam.
namespace netseam {
inline bool IsMultiPlayerGame() { return net_seam().IsMultiPlayerGame(); }
inline bool IsMultiPlayerMaster() { return net_seam().IsMultiPlayerMaster(); }
inline bool IsNetworkRealm(int r) { return net_seam().IsNetworkRealm(r); }
}  // namespace netseam
