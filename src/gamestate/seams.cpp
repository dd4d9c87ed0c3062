#include "gamestate/seams.h"

#include <algorithm>

#include "gamestate/events.h"
#include "gamestate/records.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/timers.h"

namespace {

// ---- network defaults: a single-player game ----
bool no_game() { return false; }
bool no_realm(int) { return false; }
void nothing() {}
int no_send_field(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int no_ask(int32_t, int32_t, int32_t) { return 0; }
void no_unit_message(int32_t, const UnitRecord&, const char*) {}
void no_holding_message(int32_t, const HoldingRecord&) {}
void no_request(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t no_kind() { return 0; }
int32_t no_value(int) { return 0; }
int32_t no_sender() { return 0; }

MultiPlayerSeam default_net() {
  MultiPlayerSeam s;
  s.IsMultiPlayerGame = no_game;
  s.IsMultiPlayerMaster = no_game;
  s.IsNetworkRealm = no_realm;
  s.LookForMessages = nothing;
  s.SendMapField = no_send_field;
  s.AskMapField = no_ask;
  s.UnitMessage = no_unit_message;
  s.SendRealmAction = no_holding_message;
  s.SendRequest = no_request;
  s.GetRequestKind = no_kind;
  s.GetRequestValue = no_value;
  s.GetRequestSender = no_sender;
  s.ClearRequest = nothing;
  s.ClearRequestKind = nothing;
  s.OpenRequestPanel = nothing;
  s.EndWait = nothing;
  return s;
}

MultiPlayerSeam g_net = default_net();

// ---- hook defaults ----
void no_link(int, int) {}
void no_fallen(int, int, int) {}
int16_t no_picture(const char*) { return -1; }
void no_release(int16_t) {}
void post_event(int kind, int a, int b, int v) { PostDomainEvent(kind, a, b, v); }
void no_push(int, int, int, int, int) {}
int no_top() { return -1; }
void no_add_item(int, int, int) {}
void no_remove_item(int, int) {}
// Stand-in until the regency contest is built: a computer realm gives what
// it has, up to the amount.
int spend_own_regency(int r, int amount, int) {
  if (r < 0 || r >= REALM_COUNT || amount <= 0) return 0;
  int taken = std::min<int>(amount, realm[r].regency);
  realm[r].regency = static_cast<uint16_t>(realm[r].regency - taken);
  return taken;
}
int difficulty_one() { return 1; }
void pump() { pump_messages(); }
bool map_down() { return false; }
void no_int(int) {}

GameStateHooks default_hooks() {
  GameStateHooks h;
  h.SetDomainRedraw = nothing;
  h.DrawProvinceLink = no_link;
  h.RedrawRealmMap = nothing;
  h.RemoveFallenRealms = no_fallen;
  h.LoadPicture = no_picture;
  h.ReleasePicture = no_release;
  h.PostDomainEvent = post_event;
  h.PushOthersAction = no_push;
  h.OthersActionTopRealm = no_top;
  h.ApplyRemoteAddItem = no_add_item;
  h.ApplyRemoteRemoveItem = no_remove_item;
  h.SpendNPCRegency = spend_own_regency;
  h.EndOppositionWait = nothing;
  h.GameDifficulty = difficulty_one;
  h.DrawValuePanels = nothing;
  h.PumpMessages = pump;
  h.DomainMapUp = map_down;
  h.ShowDefeatPanelAndWait = nothing;
  h.SetActingRegent = no_int;
  h.ClearJoinSelection = nothing;
  h.SetCurrentUnit = no_int;
  h.SetPendingUnitSound = no_int;
  return h;
}

GameStateHooks g_hooks = default_hooks();

#define DV_TAKE(f) \
  if (src.f) dst.f = src.f;

void merge(MultiPlayerSeam& dst, const MultiPlayerSeam& src) {
  DV_TAKE(IsMultiPlayerGame) DV_TAKE(IsMultiPlayerMaster) DV_TAKE(IsNetworkRealm) DV_TAKE(LookForMessages)
  DV_TAKE(SendMapField) DV_TAKE(AskMapField) DV_TAKE(UnitMessage) DV_TAKE(SendRealmAction) DV_TAKE(SendRequest)
  DV_TAKE(GetRequestKind) DV_TAKE(GetRequestValue) DV_TAKE(GetRequestSender) DV_TAKE(ClearRequest)
  DV_TAKE(ClearRequestKind) DV_TAKE(OpenRequestPanel) DV_TAKE(EndWait)
}

void merge(GameStateHooks& dst, const GameStateHooks& src) {
  DV_TAKE(SetDomainRedraw) DV_TAKE(DrawProvinceLink) DV_TAKE(RedrawRealmMap) DV_TAKE(RemoveFallenRealms)
  DV_TAKE(LoadPicture) DV_TAKE(ReleasePicture) DV_TAKE(PostDomainEvent) DV_TAKE(PushOthersAction)
  DV_TAKE(OthersActionTopRealm) DV_TAKE(ApplyRemoteAddItem) DV_TAKE(ApplyRemoteRemoveItem)
  DV_TAKE(SpendNPCRegency) DV_TAKE(EndOppositionWait)
  DV_TAKE(GameDifficulty) DV_TAKE(DrawValuePanels) DV_TAKE(PumpMessages) DV_TAKE(DomainMapUp)
  DV_TAKE(ShowDefeatPanelAndWait) DV_TAKE(SetActingRegent) DV_TAKE(ClearJoinSelection) DV_TAKE(SetCurrentUnit)
  DV_TAKE(SetPendingUnitSound)
}
#undef DV_TAKE

}  // namespace

MultiPlayerSeam& net_seam() { return g_net; }
void set_net_seam(const MultiPlayerSeam& seam) { merge(g_net, seam); }
void reset_net_seam() { g_net = default_net(); }

GameStateHooks& gs_hooks() { return g_hooks; }
void set_gs_hooks(const GameStateHooks& hooks) { merge(g_hooks, hooks); }
void reset_gs_hooks() { g_hooks = default_hooks(); }
