// Shared set-up for the game-state tests: the initial game loaded, default
// seams, and a recording network session for the tests that play a network
// game.
#pragma once
#include <algorithm>
#include <array>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "gamestate/validate.h"
#include "gamestate/world.h"
#include "shell/app.h"
#include "platform/random.h"
#include "platform/services/net_session.h"
#include "platform/services/services.h"
#include "testkit/service_bases.h"

// A network session that records what the game state sends.
struct RecordingNet {
  static inline bool game = false;
  static inline bool master = false;
  static inline std::vector<MapFieldMessage> fields;  // sent map fields
  static inline std::vector<int32_t> channels;
  static inline std::vector<std::pair<int32_t, std::string>> unit_messages;
  static inline std::vector<std::vector<int32_t>> requests;
  static inline int32_t request_kind = 0;
  static inline int32_t request_sender = 0;  // the sender's realm
  static inline std::vector<std::array<int32_t, 5>> inventory;  // waiting inventory changes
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
    request_kind = request_sender = 0;
    for (int32_t& v : request_values) v = 0;
    inventory.clear();
    asks = 0;
    on_poll = nullptr;
  }
  struct Session : testkit::NetSessionBase {
    bool IsMultiPlayerGame() override { return game; }
    bool IsMultiPlayerMaster() override { return game && master; }
    bool IsNetworkRealm(int r) override { return game && r >= 0 && r < REALM_COUNT && realm[r].player_held(); }
    void LookForMessages() override {
      if (on_poll) on_poll();
    }
    int SendMapField(int32_t t, int32_t f, int32_t i, int32_t v, int32_t channel) override {
      fields.push_back({t, i, f, v});
      channels.push_back(channel);
      return 1;
    }
    int AskMapField(int32_t, int32_t, int32_t) override {
      ++asks;
      return 1;
    }
    void UnitMessage(int32_t u, const UnitRecord&, const char* tag) override { unit_messages.push_back({u, tag}); }
    void SendRequest(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d, int32_t r) override {
      requests.push_back({kind, a, b, c, d, r});
    }
    int32_t GetRequestKind() override { return request_kind; }
    int32_t GetRequestSender() override { return request_sender; }
    // Player ids 9000 + realm for the realms players hold.
    int RealmPlayerId(int r) override { return game && r >= 0 && r < REALM_COUNT && realm[r].player_held() ? 9000 + r : -1; }
    int32_t GetRequestValue(int n) override { return n >= 1 && n <= 4 ? request_values[n] : 0; }
    void ClearRequest() override {
      request_kind = 0;
      for (int32_t& v : request_values) v = 0;
    }
    void ClearRequestKind() override { request_kind = 0; }
    bool TakeInventoryRequest(int32_t out[5]) override {
      if (inventory.empty()) return false;
      std::copy(inventory.front().begin(), inventory.front().end(), out);
      inventory.erase(inventory.begin());
      return true;
    }
  };
  static void install() {
    static Session session;
    set_net_session(&session);
  }
};

class GameState : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_services();
    RecordingNet::reset();
    dv::reset_app_state();
    LoadInitialGame();
  }
  void TearDown() override {
    reset_services();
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
