// Shared set-up for the game-state tests: the initial game loaded, default
// seams, and a recording network session for the tests that play a network
// game.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/seams.h"
#include "gamestate/units.h"
#include "gamestate/validate.h"
#include "gamestate/world.h"
#include "shell/app.h"
#include "platform/random.h"

// A network session that records what the game state sends.
struct RecordingNet {
  static inline bool game = false;
  static inline bool master = false;
  static inline std::vector<MapFieldMessage> fields;  // sent map fields
  static inline std::vector<int32_t> channels;
  static inline std::vector<std::pair<int32_t, std::string>> unit_messages;
  static inline std::vector<std::vector<int32_t>> requests;
  static inline int32_t request_kind = 0;
  static inline int32_t request_values[5] = {};
  static inline int asks = 0;
  // Called for each LookForMessages (a test can answer a query here).
  static inline void (*on_poll)() = nullptr;

  static void reset() {
    game = master = false;
    fields.clear();
    channels.clear();
    unit_messages.clear();
    requests.clear();
    request_kind = 0;
    for (int32_t& v : request_values) v = 0;
    asks = 0;
    on_poll = nullptr;
  }
  static void install() {
    MultiPlayerSeam s;
    s.IsMultiPlayerGame = [] { return game; };
    s.IsMultiPlayerMaster = [] { return game && master; };
    s.IsNetworkRealm = [](int r) { return game && r >= 0 && r < REALM_COUNT && realm[r].player_held(); };
    s.LookForMessages = [] {
      if (on_poll) on_poll();
    };
    s.SendMapField = [](int32_t t, int32_t f, int32_t i, int32_t v, int32_t channel) {
      fields.push_back({t, i, f, v});
      channels.push_back(channel);
      return 1;
    };
    s.AskMapField = [](int32_t, int32_t, int32_t) {
      ++asks;
      return 1;
    };
    s.UnitMessage = [](int32_t u, const UnitRecord&, const char* tag) { unit_messages.push_back({u, tag}); };
    s.SendRequest = [](int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d, int32_t r) {
      requests.push_back({kind, a, b, c, d, r});
    };
    s.GetRequestKind = [] { return request_kind; };
    s.GetRequestValue = [](int n) { return n >= 1 && n <= 4 ? request_values[n] : 0; };
    s.ClearRequest = [] {
      request_kind = 0;
      for (int32_t& v : request_values) v = 0;
    };
    s.ClearRequestKind = [] { request_kind = 0; };
    set_net_seam(s);
  }
};

class GameState : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_net_seam();
    reset_gs_hooks();
    RecordingNet::reset();
    dv::reset_app_state();
    LoadInitialGame();
  }
  void TearDown() override {
    reset_net_seam();
    reset_gs_hooks();
    RecordingNet::reset();
  }

  // Frees every unit slot, so a test can build its own stacks.
  static void ClearUnits() {
    for (UnitRecord& u : units) {
      u = UnitRecord{};
      u.NextUnit = -1;
      u.picture = -1;
    }
    for (RegentRecord& g : regents) g.led_unit = 0;
  }
  // The chain from u, as a list.
  static std::vector<int> Chain(int u) {
    std::vector<int> v;
    ForEachStackUnit(u, [&](int x) { v.push_back(x); });
    return v;
  }
  static void ExpectValid(const ValidateOptions& o = {}) {
    std::string why;
    EXPECT_TRUE(ValidateGameState(&why, o)) << why;
  }
};
