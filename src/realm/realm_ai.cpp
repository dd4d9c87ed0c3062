#include "realm/realm_ai.h"

#include "domain/domain_screen.h"
#include "gamestate/records.h"
#include "platform/services/realm.h"
#include "realm/actions.h"
#include "realm/administration.h"
#include "realm/ai_tables.h"
#include "realm/diplomacy.h"
#include "realm/finders.h"
#include "realm/moves.h"

namespace {

class RealmAI : public RealmService {
 public:
  bool DoNPCAdmin() override {
    ::DoNPCAdmin();
    return true;
  }
  int npc_move(int from) override {
    // The domain screen's move orders are the home realm's: its path is
    // planned (and paid) as the home realm's, whoever acts at the moment.
    const int8_t keep = ActingRealm;
    if (LiveUnit(TargetUnit) && static_cast<int>(units[TargetUnit].Realm()) == HomeRealm) ActingRealm = HomeRealm;
    const int moved = ::npc_move(from);
    ActingRealm = keep;
    return moved;
  }
  int CanEnterProvince(int r, int owner, int p) override { return ::CanEnterProvince(r, owner, p) ? 1 : 0; }
  void NewGameRecords() override { InitRealmAIRecords(); }
  // The action phase: the three walks with the player's action turns, the
  // action menu, the forced end of a timed turn, the opposition wait.
  int DoNPCAction() override { return RealmActionWalk(); }
  void EndOppositionWait() override { ::EndOppositionWait(); }
  bool OpenActionMenu(int code) override {
    ::OpenActionMenu(code);
    return true;
  }
  bool DomainActionHelp(int code, int* title, int* body, int* more_help) override {
    if (code < 0 || code >= DOMAIN_ACTION_ROWS) return false;
    const DomainActionInfo& row = DomainActionTable[code];
    *title = row.NameText;
    *body = row.DescriptionText;
    *more_help = row.MoreHelpValue;
    return true;
  }
  void ForceEndActionTurn() override { ::ForceEndActionTurn(); }
  void AdvanceActionTurn() override { ::AdvanceActionTurn(); }
  // Other players' actions and offers against the home realm, and the
  // computer realms' regency.
  void PushOthersAction(int sender, int kind, int v1, int v2, int v3) override {
    ::PushOthersAction(sender, kind, v1, v2, v3);
  }
  int OthersActionTopRealm() override { return ::OthersActionTopRealm(); }
  int SpendNPCRegency(int r, int amount, int send) override { return TakeNPCRegency(r, amount, send); }
  int NPCActionText(int action) override { return NPCActionTextId(action); }
};

RealmAI g_realm_ai;

}  // namespace

RealmService& RealmAIService() { return g_realm_ai; }
