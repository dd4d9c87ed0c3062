// The session's wait states (the wait cursor while a message, a file or the
// other players are waited for) and the player-count mark at the game icon.
#include <cstdio>
#include <cstring>

#include "net/multiplayer.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/resfile.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace {
constexpr const char* kWaitCursor = "WAITCURS";
constexpr const char* kPointerCursor = "DAGGER";
// The players' count stands at the icon's foot, over the icon's lower edge.
constexpr int kMarkFont = 2, kMarkColour = 125, kMarkX = 7, kMarkY = 30;
// The players' dots: a column at the top right, one row per slot.
constexpr int kDotX = 632, kDotTop = 10, kDotStep = 8, kDotSize = 4;
constexpr int kDotAnswered = 197, kDotAwaited = 125;
}  // namespace

void MultiPlayer::DrawSyncDot(int slot, uint32_t id, bool answered) {
  if (id == NO_PLAYER_ID || slot < 0 || slot >= MAX_SLOTS) return;
  if (on_sync_dot) on_sync_dot(slot, answered);
  if (!apply_to_game) return;
  const int y = kDotTop + kDotStep * slot;
  // fill_rect fills one row more than it is given.
  fill_rect(kDotX, y, kDotSize, kDotSize - 1, answered ? kDotAnswered : kDotAwaited);
  present_rect(0, kDotX, y, kDotSize, kDotSize, 0);
}

void MultiPlayer::ShowWaitCursor(const char* name) {
  if (on_wait_cursor) on_wait_cursor(name);
  if (!apply_to_game || std::strcmp(GameCursor.name, name) == 0) return;
  // An installation without the picture keeps the cursor shown.
  if (!cursor_picture_available(name)) return;
  init_mouse(name);
}

void MultiPlayer::StartWait(uint16_t code) {
  if (code >= 16 && code < 64) {
    if (fVerbose) LogLineF("MultiPlayer::StartWait - Sync Point %d", code - 16);
  } else if (code == 99) {
    if (fVerbose) LogLine("MultiPlayer::StartWait - User Sync message");
  }
  if (wait_depth_ == 0) {
    // The cursor to give back: the one shown now, the pointer when none is.
    const bool usable = GameCursor.name[0] && std::strcmp(GameCursor.name, kWaitCursor) != 0;
    std::snprintf(cursor_before_wait_, sizeof cursor_before_wait_, "%s", usable ? GameCursor.name : kPointerCursor);
  }
  if (wait_depth_ < kWaitDepth) wait_codes_[wait_depth_] = code;
  if (++wait_depth_ == 1) ShowWaitCursor(kWaitCursor);
}

void MultiPlayer::EndWait(uint16_t code) {
  if (code >= 16 && code < 64) {
    if (fVerbose) LogLineF("MultiPlayer::EndWait - Sync Point %u", static_cast<unsigned>(code - 16));
  } else if (code == 99) {
    if (fVerbose) LogLine("MultiPlayer::EndWait - User wait message");
  }
  if (wait_depth_ == 0) return;
  if (--wait_depth_ == 0) ShowWaitCursor(cursor_before_wait_);
}

void MultiPlayer::DrawMultiPlayerMark(int x, int y) {
  const int players = CountPlayers();
  if (!IsMultiPlayerGame() || players < 1) return;
  SetFont(kMarkFont);
  PrintTextF(x + kMarkX, y + kMarkY, kMarkColour, "%c %d", 'M', players + 1);
}
