// libFuzzer target: other players' action and offer pushes of any values
// (network requests with the push flag), each answered on the screen it
// opens: opposed actions rolled and closed, offers accepted, refused or
// countered; and proposals carried out as a computer realm's accepted offer.
// Nothing may read or write outside the records, the stack never holds more
// than eight entries, and every chain walk must end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "gamestate/validate.h"
#include "gamestate/world.h"
#include "gamestate/domain_turn.h"
#include "platform/services/net_session.h"
#include "platform/services/realm.h"
#include "realm/diplomacy.h"
#include "realm/realm_ai.h"
#include "testkit/service_bases.h"

namespace {

// Every realm is the player of its own number, in a network game or not.
struct Players : testkit::NetSessionBase {
  int RealmPlayerId(int r) override { return r; }
};

struct Wire : Players {
  bool IsMultiPlayerGame() override { return true; }
};

int32_t le32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool loaded = false;
  static Wire wire;
  static Players players;
  if (!loaded) {
    LoadInitialGame();
    loaded = true;
  }
  HomeRealm = 1;
  set_realm_actions(&RealmAIService());
  // Each record: a selector byte, the party byte, then four 32-bit values.
  size_t at = 0;
  while (size - at >= 18) {
    const uint8_t sel = data[at];
    const int party = data[at + 1] % 40;
    const int32_t code = le32(data + at + 2), v1 = le32(data + at + 6), v2 = le32(data + at + 10),
                  v3 = le32(data + at + 14);
    at += 18;
    const bool net = sel & 1;
    set_net_session(net ? static_cast<NetSession*>(&wire) : &players);
    if (sel & 2) {
      DiplomaticProposal[0] = static_cast<uint32_t>(v1);
      DiplomaticProposal[1] = static_cast<uint32_t>(v2);
      DiplomaticProposal[2] = static_cast<uint32_t>(v3);
      const Proposal p = UnpackProposal(DiplomaticProposal);
      if (ProposalValid(p, HomeRealm)) NPCResult((sel >> 2) & 1);
      continue;
    }
    PushOthersAction(party, (sel & 4) ? 7 : code, v1, v2, v3);
    if (OthersActionStack.top > OTHERS_STACK_SIZE) __builtin_trap();
    switch ((sel >> 3) & 3) {
      case 0:
        if (const OpposedActionEntry* e = TopOthersAction(); e && e->code != 7) {
          // Over the wire the roll waits for the acting player's answer.
          if (!net) RollOthersAction(0, 0);
          CloseOppositionScreen(0, 0);
        }
        break;
      case 1:
        if (const OpposedActionEntry* e = TopOthersAction(); e && e->code == 7) AcceptOffer(0, 0);
        break;
      case 2:
        if (const OpposedActionEntry* e = TopOthersAction(); e && e->code == 7) CloseOfferScreen(0, 0);
        break;
      default:
        if (const OpposedActionEntry* e = TopOthersAction(); e && e->code == 7) CounterOffer(0, 0);
        break;
    }
  }
  for (int p = 0; p < PROVINCE_COUNT; p += 7) ForEachProvinceHolding(p, [](int) {});
  std::string why;
  ValidateGameState(&why, {.strict = true});
  set_net_session(nullptr);
  set_realm_actions(nullptr);
  dv::reset_diplomacy_state();
  LoadInitialGame();
  return 0;
}
