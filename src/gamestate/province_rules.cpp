/*
 * Reckons what a province yields to a realm, pays for castles being built turn by turn, and
 * repairs, lowers or removes holdings. ProvinceIncome leaves its results in shared globals that
 * the next call overwrites, and it reads TaxRowIndex to find the cached tax total, so the caller
 * has to set that row first. DrawCastlePayments has to run before UpdatingFortify, which spends
 * the payments drawn. Walks along a province's holding chain are usually preceded by
 * MarkProvinceHoldings, which cuts broken links. Changes that other machines must see go through
 * PublishMapField with its send argument set.
 */
#include "gamestate/province_rules.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gamestate/charstore.h"
#include "gamestate/domain_dice.h"
#include "gamestate/domain_view.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/gamestate_helpers.h"
#include "gamestate/multimap.h"
#include "gamestate/random_events.h"
#include "gamestate/records.h"
#include "gamestate/units.h"
#include "platform/log.h"
#include "platform/services/net_session.h"
#include "platform/random.h"

int32_t prov_reg = 0, prov_tax = 0, prov_trade = 0, prov_units = 0;
// -1 means that the realm has no such holding in the province, which keeps that case apart from a
// holding of level 0.
int32_t prov_castle = -1, prov_law = -1, prov_temple = -1, prov_guild = -1, prov_source = -1;
int32_t home_law_level = -1, rival_law_level = -1;
int32_t law_claims_in = 0, law_claims_out = 0;
int16_t TaxRowIndex = 0;
int16_t TaxRowCache[TAX_ROW_CACHE_SIZE];

const int16_t UnitUpkeep[UNIT_TYPE_COUNT] = {0, 1, 2, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 2, 2,
                                             1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 0, 0, 0, 0, 0};

namespace {
// Static storage starts at 0, which would read as a row already rolled with no tax, so the rows
// are set to -1 before use.
const bool g_cache_cleared = [] {
  std::fill(std::begin(TaxRowCache), std::end(TaxRowCache), int16_t{-1});
  return true;
}();

constexpr int CHAR_CLASS1 = 95;
constexpr int CHAR_CLASS2 = 101;

bool is_castle(int kind) { return kind >= SYM_CASTLE && kind <= SYM_SPECIAL3; }

// The dice mode of a province: the highest result when blessed, the lowest
// when blighted, else a roll.
int dice_mode(const ProvinceRecord& p) {
  // Blessed is tested first, so a province with both marks takes the highest result.
  if (p.blessed() != 0) return 1;
  if (p.blighted() != 0) return -1;
  return 0;
}

// A row outside the cache reads as not rolled and its store is dropped, so once revealed it is
// rolled afresh on each call.
bool cache_row_valid() { return TaxRowIndex >= 0 && TaxRowIndex < TAX_ROW_CACHE_SIZE; }
int16_t cache_get() { return cache_row_valid() ? TaxRowCache[TaxRowIndex] : int16_t{-1}; }
void cache_set(int32_t v) {
  // The cache holds 16 bits: a total above 32767 is stored as 32767, and a later call for the row
  // returns that smaller figure.
  if (cache_row_valid()) TaxRowCache[TaxRowIndex] = static_cast<int16_t>(std::clamp<int32_t>(v, -1, 32767));
}
// Row 3 is hidden while the reveal count is 0 to 2 and open from 3 on. Hidden rows show averages,
// so no dice are rolled for them.
bool row_hidden() { return TaxRevealCount < TaxRowIndex; }

}  // namespace

int UnitTypeUpkeep(int icon) { return icon >= 0 && icon < UNIT_TYPE_COUNT ? UnitUpkeep[icon] : 0; }

// ---- the yield of a province ----

int ProvinceIncome(int p, int kind) { return ProvinceIncome(p, kind, HomeRealm); }

// Walks the holding chain three times: for the law levels, for what the realm's law claims, and
// for the realm's own holdings. The results are reset before the province number is checked, so a
// bad number returns -1 with no stale values left behind. Afterwards the tax is either averaged,
// rolled and cached, or taken from the cache.
int ProvinceIncome(int p, int kind, int reckoned) {
  prov_reg = prov_tax = prov_trade = prov_units = 0;
  prov_castle = prov_law = prov_temple = prov_guild = prov_source = -1;
  home_law_level = rival_law_level = -1;
  law_claims_in = law_claims_out = 0;
  if (p < 1 || p > LAST_PROVINCE) return -1;
  const int R = reckoned;
  const ProvinceRecord& pr = province[p];
  const int level = static_cast<int>(pr.level());
  const int owner = static_cast<int>(pr.owner());
  const int second = static_cast<int>(pr.realm2());
  const bool marked = pr.contested() != 0;

  // Province regency.
  if (owner == R && second == 0 && !marked) prov_reg = level;

  // The regent's classes count only with a loaded character.
  int c1 = -1, c2 = -1;
  // Without a stored character both class codes stay -1 and either() is false for each code, so
  // holdings add trade and tax but no regency.
  bool regent_present = false;
  if (R >= 0 && R < REALM_COUNT) {
    const int g = static_cast<int>(realm[R].regent());
    if (g < REGENT_COUNT) {
      if (const SavedCharacter* c = StoredCharacter(g)) {
        regent_present = true;
        c1 = c->record[CHAR_CLASS1];
        c2 = c->record[CHAR_CLASS2];
      }
    }
  }
  auto either = [&](int code) { return regent_present && (c1 == code || c2 == code); };

  // Units of the realm: a stack of n units counts n + 1.
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    // Realm 0 marks a free unit record, so reckoning for realm 0 must not count those as its
    // units.
    if (x.not_head() || static_cast<int>(x.Realm()) != R || R == 0 || static_cast<int>(x.province()) != p) continue;
    prov_units += 1 + ForEachStackUnit(u, [](int) {});
  }

  // Law levels.
  MarkProvinceHoldings(p);
  // One level is kept for each side: where several other realms hold law here, the last in the
  // chain sets rival_law_level.
  ForEachProvinceHolding(p, [&](int h) {
    const HoldingRecord& hr = places[h];
    if (static_cast<int>(hr.kind()) != SYM_LAW) return;
    if (static_cast<int>(hr.owner()) == R)
      home_law_level = static_cast<int>(hr.level());
    else
      rival_law_level = static_cast<int>(hr.level());
  });

  // What the realm's law claims from others.
  if (home_law_level >= 0) {
    bool claims = false;
    // In another realm's province the law also claims on the province level itself, not just on
    // temples and guilds.
    if (owner != R) {
      law_claims_in += level;
      claims = true;
    }
    MarkProvinceHoldings(p);
    ForEachProvinceHolding(p, [&](int h) {
      const HoldingRecord& hr = places[h];
      const int k = static_cast<int>(hr.kind());
      if ((k != SYM_TEMPLE && k != SYM_GUILD) || static_cast<int>(hr.owner()) == R) return;
      const int l = static_cast<int>(hr.level());
      if (l > home_law_level) law_claims_in += l >> 1;
      law_claims_in += l == home_law_level ? home_law_level * 3 / 4 : l;
      claims = true;
    });
    // With nothing to claim from, the level is withdrawn to -1, as in the realm's own province
    // without foreign temples or guilds. prov_law still reports the holding.
    if (!claims) home_law_level = -1;
  }

  // What others' law claims from the realm.
  if (rival_law_level >= 0 && owner == R) law_claims_out += level;

  // The realm's own holdings.
  int result = -1;
  MarkProvinceHoldings(p);
  ForEachProvinceHolding(p, [&](int h) {
    const HoldingRecord& hr = places[h];
    if (static_cast<int>(hr.owner()) != R) return;
    const int k = static_cast<int>(hr.kind());
    const int l = static_cast<int>(hr.level());
    // A later match replaces an earlier one, so the last holding of the kind in the chain is
    // returned.
    if (k == kind) result = h;
    // The range takes in the special kinds as well as SYM_CASTLE, so prov_castle is set for them
    // too.
    if (is_castle(k)) prov_castle = l;
    switch (k) {
      case SYM_LAW:
        prov_law = l;
        // Class code 0 earns the full level; codes 3 and 6 earn half, rounded up, so a level 3 law
        // holding gives 2.
        if (either(0))
          prov_reg += l;
        else if (either(3) || either(6))
          prov_reg += (l + 1) / 2;
        break;
      case SYM_TEMPLE:
        prov_temple = l;
        if (either(3) || either(1)) prov_reg += l;
        break;
      case SYM_SOURCE:
        prov_source = l;
        if (either(4)) prov_reg += l;
        break;
      case SYM_GUILD: {
        prov_guild = l;
        if (either(6) || either(2))
          prov_reg += l;
        else if (either(7))
          prov_reg += (l + 1) / 2;
        // For a guild the route fields hold province numbers, 0 meaning no route. Each route is
        // worth the mean of the two province levels, rounded down: levels 5 and 2 give 3. A number
        // past the last province counts as level 0.
        for (uint32_t to : {hr.iRoute1(), hr.iRoute2(), hr.iRoute3()}) {
          if (to == 0) continue;
          const int other = to <= LAST_PROVINCE ? static_cast<int>(province[to].level()) : 0;
          const int w = (other + level) >> 1;
          prov_trade += w;
          if (either(6)) prov_reg += w;
        }
        break;
      }
      case SYM_SEAPORT:
      case SYM_PORT:
        prov_trade += level;
        if (either(6)) prov_reg += level;
        break;
      default: break;
    }
    // The cache is not written until the walk is over, so each temple and guild of an open,
    // unrolled row gets its own roll. For a row already rolled nothing is added here, because the
    // cached total replaces prov_tax below.
    if (k == SYM_TEMPLE || k == SYM_GUILD) {
      if (row_hidden()) {
        prov_tax += HoldingIncomeAverage(level, l);
      } else if (cache_get() < 0) {
        const int mod = dice_mode(pr);
        const int roll = HoldingIncomeRoll(level, l, mod);
        prov_tax += roll;
        if (fVerbose)
          LogLineF("PROVINCE INFO - %s:%s  FINAL gld & tmpl - civ:%d hld:%d mod:%d roll:%d prov_tax:%d",
                   RealmNameText(R), province_name(p), level, l, mod, roll, static_cast<int>(prov_tax));
      }
      if (rival_law_level >= 0) {
        if (l > rival_law_level) law_claims_out += l >> 1;
        law_claims_out += l == rival_law_level ? rival_law_level * 3 / 4 : l;
      }
    }
  });

  // The province tax.
  const bool ours = ((owner == R && second == 0) || (second == R && R != 0)) && !marked;
  // Without a claim to the province tax, prov_tax holds just the income of the realm's temples and
  // guilds. It is cached in the same way, so that repeated calls agree.
  if (!ours) {
    if (row_hidden())
      cache_set(-1);
    else if (cache_get() < 0)
      cache_set(prov_tax);
    else
      prov_tax = cache_get();
  } else if (row_hidden()) {
    // Forgetting the total makes the row roll its dice when it is revealed, rather than keep a
    // figure from an earlier reckoning.
    cache_set(-1);
    prov_tax += ProvinceTaxAverage(level, static_cast<int>(pr.TaxLevel()));
  } else if (cache_get() < 0) {
    const int mod = dice_mode(pr);
    const int roll = ProvinceTaxRoll(level, static_cast<int>(pr.TaxLevel()), mod);
    prov_tax += roll;
    if (fVerbose)
      LogLineF("PROVINCE INFO - %s:%s  FINAL province - civlvl:%d taxlvl:%d mod:%d roll:%d prov_tax:%d",
               RealmNameText(R), province_name(p), level, static_cast<int>(pr.TaxLevel()), mod, roll,
               static_cast<int>(prov_tax));
    // Stores holdings and province tax together; the next call for this row must therefore replace
    // its sum, not add to it.
    cache_set(prov_tax);
  } else {
    prov_tax = cache_get();
  }

  // The law claims in whole tens, rounded.
  law_claims_in = (law_claims_in + 5) / 10;
  law_claims_out = (law_claims_out + 5) / 10;
  return result;
}

// ---- castles ----

bool HostileStackInProvince(int p, int owner) {
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    const int r = static_cast<int>(x.Realm());
    if (r == 0 || x.not_head() || static_cast<int>(x.province()) != p || r == owner) continue;
    // A realm or owner outside the status table has no relation to look up, so its stack counts as
    // hostile.
    if (r >= REALM_COUNT || owner < 0 || owner >= MATRIX_COLUMNS) return true;
    // The low four bits hold the relation, and values below 3 are not peace. The mask keeps the
    // 0x80 hostile mark from passing for a high relation.
    if ((RealmStatus[r][owner] & 0x0F) < 3) return true;
  }
  return false;
}

namespace {
// Holding records are found here by walking each province's chain in turn; 0 means that no chain
// contains the holding.
int castle_province(int h) {
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    MarkProvinceHoldings(p);
    bool found = false;
    ForEachProvinceHolding(p, [&](int x) { found = found || x == h; });
    if (found) return p;
  }
  return 0;
}

// A castle reuses the route fields: iRoute1 is the level being built to, iRoute2 the gold paid so
// far and iRoute3 the payment for the coming turn. iRoute1 at 0 means that no building is going
// on.
bool castle_under_construction(const HoldingRecord& h) {
  return static_cast<int>(h.kind()) == SYM_CASTLE && h.owner() != 0 && h.iRoute1() != 0;
}
}  // namespace

// Writes the payments straight into the records, without a message. A castle with a hostile stack
// in its province uses up no random draw.
void DrawCastlePayments() {
  for (int c = 0; c < HOLDING_COUNT; ++c) {
    HoldingRecord& h = places[c];
    if (!castle_under_construction(h)) continue;
    const int p = castle_province(c);
    if (p != 0 && HostileStackInProvince(p, static_cast<int>(h.owner())))
      h.set_iRoute3(0);
    else
      h.set_iRoute3(static_cast<uint32_t>(((TurnRand() * 6) >> 15) + 1));
  }
}

int UpdatingFortify() {
  if (net_session().IsMultiPlayerGame() && !net_session().IsMultiPlayerMaster()) return 0;
  for (int c = 0; c < HOLDING_COUNT; ++c) {
    HoldingRecord& h = places[c];
    if (!castle_under_construction(h)) continue;
    const int owner = static_cast<int>(h.owner());
    const int target = static_cast<int>(h.iRoute1()) * 8;
    // Trims the last payment to what is still owed: with a target of 24 and 20 paid, a drawn 6
    // becomes 4.
    if (static_cast<int>(h.iRoute2() + h.iRoute3()) > target)
      PublishMapField(MAP_HOLDING, HF_ROUTE3, c, (target - static_cast<int>(h.iRoute2())) & 1023, 1);
    // Read after the trim, since the write above changes this same record.
    const int pay = static_cast<int>(h.iRoute3());
    // There are no part payments: an owner short of the full sum pays nothing and the castle waits
    // for another turn.
    if (owner >= REALM_COUNT || pay > realm[owner].treasury) {
      if (fVerbose)
        LogLineF("UpdatingFortify - not enough gold  castle:%d  %d/%d/%d\n", c, target, static_cast<int>(h.iRoute2()),
                 pay);
      continue;
    }
    PublishMapField(MAP_REALM, RF_TREASURY, owner, realm[owner].treasury - pay, 1);
    PublishMapField(MAP_HOLDING, HF_ROUTE2, c, (static_cast<int>(h.iRoute2()) + pay) % 1024, 1);
    const int level = static_cast<int>(h.level());
    // Each level costs 8 gold, counted from the start: a level 2 castle rises to 3 once 24 have
    // been paid. At most one level is gained in a call.
    if (static_cast<int>(h.iRoute2()) >= level * 8 + 8) {
      if (fVerbose)
        LogLineF("UpdatingFortify - level increased  castle:%d  %d/%d/%d", c, target, static_cast<int>(h.iRoute2()),
                 static_cast<int>(h.iRoute3()));
      const int nl = (level + 1) & 15;
      PublishMapField(MAP_HOLDING, HF_LEVEL, c, nl, 1);
      PublishMapField(MAP_HOLDING, HF_SYMBOL, c, HoldingLevelSymbol(SYM_CASTLE, nl), 1);
      if (nl >= static_cast<int>(h.iRoute1())) {
        // Clearing iRoute1 ends the building, and the other two fields go back to 0 so that a
        // later project starts unpaid.
        PublishMapField(MAP_HOLDING, HF_ROUTE1, c, 0, 1);
        PublishMapField(MAP_HOLDING, HF_ROUTE2, c, 0, 1);
        PublishMapField(MAP_HOLDING, HF_ROUTE3, c, 0, 1);
        // The notice is posted in a single-player game for the home realm's castles, and just when
        // the castle stands in a province that realm owns.
        if (!net_session().IsMultiPlayerGame() && owner == HomeRealm) {
          for (int p = 1; p <= LAST_PROVINCE; ++p) {
            if (static_cast<int>(province[p].owner()) != HomeRealm) continue;
            bool found = false;
            ForEachProvinceHolding(p, [&](int x) { found = found || x == c; });
            if (found) {
              PostDomainEvent(1082, p, 0, 0);
              break;
            }
          }
        }
      }
    } else if (fVerbose) {
      LogLineF("UpdatingFortify - no increase yet  castle:%d  %d/%d/%d", c, target, static_cast<int>(h.iRoute2()),
               static_cast<int>(h.iRoute3()));
    }
  }
  return 0;
}

// ---- record operations ----

void MarkProvinceHoldings(int p) {
  // Links are offsets from the province's first holding, not from the holding before: with first
  // holding 40, a link of 3 leads to 43. A link of 0 or less ends the chain. Repairs are published
  // with send set, whatever the caller does with its own writes.
  if (!ValidProvince(p)) return;
  const int first = province[p].first_holding;
  if (first >= HOLDING_COUNT || first < 0) {
    PublishMapField(MAP_PROVINCE, PF_FIRST_HOLDING, p, 0, 1);
    return;
  }
  if (first == 0) return;
  std::vector<bool> seen(HOLDING_COUNT, false);
  int h = first;
  while (true) {
    seen[h] = true;
    const int link = places[h].next;
    if (link <= 0) break;
    const int next = first + link;
    // The seen list ends the walk on a chain that leads back into itself; cutting at this holding
    // keeps the part already walked.
    if (next >= HOLDING_COUNT || seen[next]) {
      PublishMapField(MAP_HOLDING, HF_NEXT, h, 0, 1);
      break;
    }
    h = next;
  }
}

void RemoveHolding(int p, int h, int send) {
  if (!ValidProvince(p) || h <= 0 || h >= HOLDING_COUNT) return;
  MarkProvinceHoldings(p);
  // Source holdings name each other in their route fields by holding index, so references to the
  // freed record are cleared before another holding can reuse it.
  if (static_cast<int>(places[h].kind()) == SYM_SOURCE) {
    for (int x = 0; x < HOLDING_COUNT; ++x) {
      const HoldingRecord& o = places[x];
      if (x == h || static_cast<int>(o.kind()) != SYM_SOURCE || o.owner() == 0) continue;
      if (static_cast<int>(o.iRoute1()) == h)
        PublishMapField(MAP_HOLDING, HF_ROUTE1, x, 0, send);
      else if (static_cast<int>(o.iRoute2()) == h)
        PublishMapField(MAP_HOLDING, HF_ROUTE2, x, 0, send);
      else if (static_cast<int>(o.iRoute3()) == h)
        PublishMapField(MAP_HOLDING, HF_ROUTE3, x, 0, send);
    }
  }
  // The holding's link is zeroed after this call, not before: a zero link ends the chain and would
  // cut off the holdings behind it.
  UnlinkProvinceHolding(p, h, send);
  // The fields are cleared locally with send 0, and the whole record then goes out in one message.
  for (int f : {HF_OWNER, HF_NEXT, HF_CONTESTED, HF_ROUTE1, HF_ROUTE2, HF_ROUTE3})
    PublishMapField(MAP_HOLDING, f, h, 0, 0);
  if (send && net_session().IsMultiPlayerGame()) net_session().SendRealmAction(h, places[h]);
  if (PlacesInUse > 0) --PlacesInUse;
}

// Takes one level off each counted holding per call, not as many as the limit asks. In a level 4
// province guilds of 5 and 3 become 4 and 2, still above 4 together until a later call. Holdings
// at level 0 stay there.
void ClampHoldingLevels(int p, int send) {
  if (!ValidProvince(p)) return;
  const int level = static_cast<int>(province[p].level());
  for (int kind : {SYM_LAW, SYM_GUILD, SYM_TEMPLE}) {
    MarkProvinceHoldings(p);
    std::vector<int> found;
    int sum = 0;
    ForEachProvinceHolding(p, [&](int h) {
      // The sum and the list stop together at six holdings, so just the holdings counted are
      // lowered.
      if (found.size() < 6 && static_cast<int>(places[h].kind()) == kind && places[h].owner() != 0) {
        found.push_back(h);
        sum += static_cast<int>(places[h].level());
      }
    });
    if (sum <= level) continue;
    for (int h : found)
      if (places[h].level() != 0)
        PublishMapField(MAP_HOLDING, HF_LEVEL, h, static_cast<int>(places[h].level()) - 1, send);
  }
  ForEachProvinceHolding(p, [&](int h) {
    const int k = static_cast<int>(places[h].kind());
    if (k == SYM_LAW || k == SYM_TEMPLE || k == SYM_GUILD)
      PublishMapField(MAP_HOLDING, HF_SYMBOL, h, HoldingLevelSymbol(k, static_cast<int>(places[h].level())), send);
  });
}

void ImproveRegard(int a, int b, int send) {
  if (a == b || a < 0 || a >= REALM_COUNT || b < 0 || b >= MATRIX_COLUMNS) return;
  // Clearing the mark uses up the whole gesture: neither side's regard rises this time.
  if (RealmStatus[a][b] & 0x80) {
    PublishMapField(MAP_STATUS, a, b, RealmStatus[a][b] & 0x7F, send);
    return;
  }
  // Each side gains its own draw of 1 to 5, capped at 150, so 148 plus 5 ends at 150.
  PublishMapField(MAP_REACTION, a, b, std::min(150, RealmReaction[a][b] + 1 + ((TurnRand() * 5) >> 15)), send);
  if (a < MATRIX_COLUMNS)
    PublishMapField(MAP_REACTION, b, a, std::min(150, RealmReaction[b][a] + 1 + ((TurnRand() * 5) >> 15)), send);
}

void MarkHostileAct(int victim, int actor, int send) {
  if (victim == 254 || victim == actor || victim < 0 || victim >= REALM_COUNT || actor < 0 || actor >= MATRIX_COLUMNS)
    return;
  // The mark sits above the relation bits and leaves them unchanged. The actor's own mark against
  // the victim is cleared in turn, so the pair ends up with the grievance on the victim's side.
  PublishMapField(MAP_STATUS, victim, actor, RealmStatus[victim][actor] | 0x80, send);
  if (victim < MATRIX_COLUMNS && actor < REALM_COUNT)
    PublishMapField(MAP_STATUS, actor, victim, RealmStatus[actor][victim] & 0x7F, send);
}

int WeightedUnitsHere(int p, int r) {
  int n = 0;
  for (int u = 1; u < MAX_UNITS; ++u) {
    const UnitRecord& x = units[u];
    const int ur = static_cast<int>(x.Realm());
    if (ur == 0 || x.not_head() || (r != 254 && ur != r)) continue;
    // Uses the end of the stack's route, whereas HostileStackInProvince goes by where the stack
    // stands now.
    if (UnitPathProvince(u) != p) continue;
    n += 1 + ForEachStackUnit(u, [](int) {});
  }
  return n;
}

bool RealmsBorder(int a, int b) {
  for (int p = 1; p <= LAST_PROVINCE; ++p) {
    if (static_cast<int>(province[p].owner()) != a) continue;
    for (const ProvinceLink& l : province[p].links) {
      if (l.province == 0 || l.province > LAST_PROVINCE) continue;
      // Kinds of 10 and above are not looked up in the cost table and count as passable. A closed
      // link, at cost 255, is skipped.
      if (l.kind < 10 && LinkCrossingCost[l.kind] >= 100) continue;
      if (static_cast<int>(province[l.province].owner()) == b) return true;
    }
  }
  return false;
}

namespace dv {
// Empties the tax cache with -1 rather than 0, so that rows are rolled anew.
void reset_province_rules_state() {
  prov_reg = prov_tax = prov_trade = prov_units = 0;
  prov_castle = prov_law = prov_temple = prov_guild = prov_source = -1;
  home_law_level = rival_law_level = -1;
  law_claims_in = law_claims_out = 0;
  TaxRowIndex = 0;
  std::fill(std::begin(TaxRowCache), std::end(TaxRowCache), int16_t{-1});
}
}  // namespace dv
