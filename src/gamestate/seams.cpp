/*
 * Holds the one table of hooks that the game state calls through, filled with defaults at
 * start-up. Installing merges into the live table instead of replacing it, so the slots stay
 * callable without a null test as long as changes go through set_gs_hooks.
 */
#include "gamestate/seams.h"

#include <algorithm>

#include "gamestate/events.h"
#include "gamestate/records.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/timers.h"

namespace {

void nothing() {}

// ---- hook defaults ----
int16_t no_picture(const char*) { return -1; }
void no_release(int16_t) {}
void post_event(int kind, int a, int b, int v) { PostDomainEvent(kind, a, b, v); }
// Stand-in until the regency contest is built: a computer realm gives what
// it has, up to the amount.
int spend_own_regency(int r, int amount, int) {
  if (r < 0 || r >= REALM_COUNT || amount <= 0) return 0;
  // Taking the smaller value keeps the unsigned regency from wrapping: 5 held and 8 asked gives 5
  // and leaves 0.
  int taken = std::min<int>(amount, realm[r].regency);
  realm[r].regency = static_cast<uint16_t>(realm[r].regency - taken);
  return taken;
}
int difficulty_one() { return 1; }
void pump() { pump_messages(); }

GameStateHooks default_hooks() {
  GameStateHooks h;
  h.LoadPicture = no_picture;
  h.ReleasePicture = no_release;
  h.PostDomainEvent = post_event;
  h.SpendNPCRegency = spend_own_regency;
  h.GameDifficulty = difficulty_one;
  h.DrawValuePanels = nothing;
  h.PumpMessages = pump;
  return h;
}

GameStateHooks g_hooks = default_hooks();

#define DV_TAKE(f) \
  if (src.f) dst.f = src.f;

void merge(GameStateHooks& dst, const GameStateHooks& src) {
  DV_TAKE(LoadPicture) DV_TAKE(ReleasePicture) DV_TAKE(PostDomainEvent) DV_TAKE(SpendNPCRegency)
  DV_TAKE(GameDifficulty) DV_TAKE(DrawValuePanels) DV_TAKE(PumpMessages)
}
#undef DV_TAKE

}  // namespace

GameStateHooks& gs_hooks() { return g_hooks; }
// A null entry keeps the hook installed last, not necessarily the default; reset_gs_hooks brings
// the defaults back.
void set_gs_hooks(const GameStateHooks& hooks) { merge(g_hooks, hooks); }
void reset_gs_hooks() { g_hooks = default_hooks(); }
