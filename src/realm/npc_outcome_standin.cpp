// stand-in: the regency contest, the dealings with other realms and the
// realm magic of the computer realms until they are built. The contest is
// won when nobody defends (no holding or province, or the acting realm's
// own) and lost otherwise; the dealings and the magic end the turn with
// nothing changed.
#include "gamestate/domain_screen.h"
#include "gamestate/records.h"
#include "realm/ai_tables.h"
#include "realm/finders.h"
#include "realm/npc_outcome.h"

int NPCRegencyContest(int, int* sync, int* publish) {
  if (sync) *sync = 0;
  if (publish) *publish = 0;
  int defender = 0;
  if (TargetHolding > 0 && TargetHolding < HOLDING_COUNT)
    defender = static_cast<int>(places[TargetHolding].owner());
  else if (TargetProvince >= 1 && TargetProvince <= LAST_PROVINCE)
    defender = static_cast<int>(province[TargetProvince].owner());
  else
    return 1;
  TargetRealm = static_cast<uint8_t>(defender);
  return defender == ActingRealm ? 1 : 0;
}

NPCOutcome NPCDiplomacyAction(int action) {
  SetAILastAction(ActingRealm, action);
  return NPCOutcome::end();
}

NPCOutcome NPCRealmMagicAction(int action) {
  SetAILastAction(ActingRealm, action);
  return NPCOutcome::end();
}
