/*
 * Builds the initial game state and its names from fixed tables, the province plan and a hash, so
 * repeated builds give the same world. Names fills the pool that the name lookups read, while
 * Builder fills the records of one image. Its steps follow the order in build, because holdings
 * read province levels and stacks read regent icons. InitialGameImage keeps the finished image for
 * the life of the program, and LoadInitialGame hands it to RestoreGameState before it sets the
 * turn, action and handshake words.
 */
#include "gamestate/world.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gamestate/domain_view.h"
#include "gamestate/multimap.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/province_plan.h"
#include "platform/services/realm.h"

namespace {

// ---- names ----
const char* const kRealmNames[REALM_COUNT] = {
    "Unclaimed Lands", "Caldmere", "Orsavel", "The Thornwild", "Velmont", "Durnhald", "Essaray", "Marrowvale",
    "Aubercy", "Skarrowmoor", "Lothwen", "Hallowmere", "Dunmarrow", "Ceswick", "Rhosel", "The Wyrmfang", "Tavistrand",
    "Ashgrave", "Brevanne", "Morrowgate", "Silverlea", "Kestrelmark", "Old Edrenne", "The Lawless", "Gallowreach",
    "Ondria", "Serpent Fen", "Eldmarch", "Aelwyn Wood", "Cinderhorn", "Norhaven", "Quillon", "Blackmire Clans",
    "Elvaren", "Westreach",
    // further powers: guilds 35..39, temples 40..44, wizards 45..51
    "The Silver Scale", "The Amber Road", "Saltwater Compact", "Lantern Guild", "The Iron Purse", "The Dawn Flame",
    "The Still Waters", "The Grey Veil", "Harvest Mother", "The Storm Lord", "The Ninth Star", "Azure Conclave",
    "The Hermit of Glasswater", "Witch of the Cold Hollow", "The Emberwright", "Keeper of Veils", "The Rune Warden"};

// Indexed by realm, and each entry also becomes the place name whose key is the realm number.
// Realm 0 has no seat, so its entry is empty and is not copied into the pool.
const char* const kSeatNames[REALM_COUNT] = {"",
                                             "Caldmere Keep",
                                             "Castle Orsa",
                                             "Briar Hall",
                                             "Velmont Tower",
                                             "Stonehearth",
                                             "Saltspire",
                                             "Marrow Keep",
                                             "Amberhold",
                                             "Gnashpit",
                                             "Lothwen Hall",
                                             "Hallowmere Castle",
                                             "Dunmarrow Fort",
                                             "Ceswick Rock",
                                             "Rosegate",
                                             "Fangden",
                                             "Strand Keep",
                                             "The Cinder Throne",
                                             "Brevanne Court",
                                             "Morrow Hold",
                                             "Silverlea Hall",
                                             "Kestrel Spire",
                                             "Edrenne Ruins",
                                             "Outlaws' Den",
                                             "Gallows Keep",
                                             "Ondria Port",
                                             "Hissing Mire",
                                             "Eldmarch Castle",
                                             "Greenbough",
                                             "Horn of Embers",
                                             "Norhaven Keep",
                                             "Quill Tower",
                                             "Mirewarren",
                                             "Moonglade",
                                             "Westwatch",
                                             "Scalehall",
                                             "Amber Exchange",
                                             "Tidehouse",
                                             "Lantern House",
                                             "Purse Hall",
                                             "Dawnspire",
                                             "Stillwater Chapel",
                                             "Veiled Cloister",
                                             "Harvest Shrine",
                                             "Storm Altar",
                                             "Ninth Star Tower",
                                             "Azure Spire",
                                             "Glasswater Cell",
                                             "Cold Hollow",
                                             "Ember Forge",
                                             "House of Veils",
                                             "Runestone"};

// One adventure site. The tier steers which realms it may lie in and what kind of holding stands
// for it; the position in kSites is the site number, which also enters the draws, so reordering
// rows moves sites about the map.
struct SiteSpec {
  const char* stem;
  const char* name;
  int tier;
  int place;  // the place-name key of the site's holding
};
// Site 0 is the first tutorial adventure and stands on the tutorial's key;
// the tutor's own barrow holds key 64, so the Wyrm's Den takes the key after
// the last site's.
constexpr SiteSpec kSites[SITE_COUNT] = {{"mossgate", "The Mossgate Barrow", 1, TUTORIAL_SITE_PLACE},
                                         {"duskwell", "Duskwell Abbey", 1, 53},
                                         {"glimhold", "Glimmer Hold", 1, 52},
                                         {"rotwood", "The Rotting Wood", 1, 55},
                                         {"saltcave", "Salt Caverns", 1, 56},
                                         {"bonefen", "Bonefen Crypt", 1, 57},
                                         {"ashpit", "The Ash Pits", 2, 58},
                                         {"howlrock", "Howling Rock", 2, 59},
                                         {"mirelair", "Mire Lair", 2, 60},
                                         {"stargrot", "Starfall Grotto", 2, 61},
                                         {"ironmaw", "The Iron Maw", 2, 62},
                                         {"gloamspr", "Gloamspire", 2, 63},
                                         {"wyrmden", "The Wyrm's Den", 3, 78},
                                         {"sunkkeep", "The Sunken Keep", 2, 65},
                                         {"thornmaz", "Thorn Maze", 3, 66},
                                         {"frostvlt", "Frost Vault", 3, 67},
                                         {"skulltor", "Skull Tor", 3, 68},
                                         {"spiderhl", "Spiderholm", 3, 69},
                                         {"emberhal", "Ember Halls", 3, 70},
                                         {"voidwell", "The Void Well", 4, 71},
                                         {"goblinwr", "Goblin Warrens", 1, 72},
                                         {"deadking", "Tomb of the Dead King", 4, 73},
                                         {"shadowgt", "Shadowgate", 4, 74},
                                         {"lichspir", "Lich Spire", 4, 75},
                                         {"drakecrg", "Drake Crag", 4, 76},
                                         {"ashthron", "The Ash Throne", 4, 77}};
// The tutorial site's realm and the tutor's barrow's; Glimmer Hold is a hold
// of Hallowmere.
constexpr int TUTORIAL_SITE_REALM = 2, TUTOR_SITE_REALM = 11, GLIMMER_HOLD_REALM = 11;
constexpr const char* TUTOR_SITE_NAME = "The Tutor's Barrow";

// The 30 prefixes and 24 suffixes give 720 pairings. The search in Names ends only when it finds
// an unused one, so the tables must offer more names than there are provinces.
const char* const kNamePrefixes[] = {"Aer",  "Ash",  "Bel", "Bram", "Cael", "Cor",   "Dun", "Drav", "Eld", "Fen",
                                     "Gal",  "Gorm", "Hal", "Ir",   "Kel",  "Lor",   "Mor", "Nor",  "Oss", "Pell",
                                     "Quar", "Rav",  "Sel", "Stor", "Tal",  "Thorn", "Ul",  "Vey",  "Wyn", "Yar"};
const char* const kNameSuffixes[] = {"acre",  "bourne", "crest", "dale", "fall",  "fen",  "ford", "gard",
                                     "haven", "holt",   "hurst", "lund", "march", "mere", "moor", "more",
                                     "reach", "rest",   "rith",  "shaw", "stead", "vale", "wald", "wick"};

// Mixes two numbers into 32 well-spread bits with the SplitMix64 steps. It keeps no state, so a
// draw depends on its two arguments alone and not on what was drawn before. Callers pass a record
// number and a small salt; changing a salt, a constant or the shift changes the initial world.
uint32_t hash2(uint32_t a, uint32_t b) {
  uint64_t z = (static_cast<uint64_t>(a) << 32) ^ b ^ 0x1234567ull;
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

// Two separate lookups: names is indexed by the name numbers stored in records, places by the
// place key of a holding, where an empty string means that the key has no name.
struct NamePool {
  std::vector<std::string> names;
  std::array<std::string, 256> places;
};

const NamePool& Names() {
  // Built on the first call and not changed afterwards, which is why the lookups below can hand
  // out c_str pointers without copying.
  static const NamePool pool = [] {
    NamePool n;
    n.names.assign(NAME_POOL_SIZE, std::string());
    std::set<std::string> used;
    // Realm names count as used from the start, so no province is given the name of a realm.
    for (const char* r : kRealmNames) used.insert(r);
    constexpr size_t np = std::size(kNamePrefixes), ns = std::size(kNameSuffixes);
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      for (uint32_t attempt = 0;; ++attempt) {
        // The remainder picks the prefix and the quotient the suffix: h = 1234 gives 1234 % 30 =
        // 4, "Cael", and 41 % 24 = 17, "rest", so "Caelrest". If that name is taken, the next
        // attempt hashes to a new pair.
        const uint32_t h = hash2(static_cast<uint32_t>(p), attempt);
        std::string name = std::string(kNamePrefixes[h % np]) + kNameSuffixes[(h / np) % ns];
        if (used.insert(name).second) {
          n.names[NAME_PROVINCE_FIRST + p - 1] = name;
          break;
        }
      }
    }
    // Realms 1 to 51 use their own number as place key. The numbered site keys in kSites start at
    // 52, so they do not overwrite a seat; a new site needs a key that is still free.
    for (int r = 1; r < REALM_COUNT; ++r) {
      n.names[NAME_SEAT_BASE + r] = kSeatNames[r];
      n.places[r] = kSeatNames[r];
    }
    for (int s = 0; s < SITE_COUNT; ++s) {
      n.names[NAME_STEM_BASE + s] = kSites[s].stem;
      n.places[kSites[s].place] = kSites[s].name;
    }
    n.names[NAME_TUTOR_STEM] = "tutor";
    n.places[TUTOR_SITE_PLACE] = TUTOR_SITE_NAME;
    return n;
  }();
  return pool;
}

// ---- banners ----
// The realm map prints each realm's name centred on its banner point. Where
// the middle of a realm's land would set its name over or against a
// neighbour's, its banner stands elsewhere over its own land. The close
// zooms mark a war between two bordering realms halfway between their
// banner points, under the province names: the points also keep every such
// mark clear of every province's name, and a point moved for that
// ("nudged") sets the realm's name over no more province labels than
// before.
struct BannerPoint {
  int realm, x, y;
};
constexpr BannerPoint kBannerPoints[] = {
    {2, 1120, 339},    // Orsavel, above Velmont
    {3, 760, 270},     // The Thornwild, above Orsavel
    {5, 882, 700},     // Durnhald, nudged
    {6, 1530, 215},    // Essaray, nudged
    {8, 1560, 740},    // Aubercy, below Dunmarrow
    {7, 1550, 461},    // Marrowvale, below Velmont, clear of the map's corner
    {9, 637, 1380},    // Skarrowmoor, above Blackmire Clans
    {10, 1531, 1012},  // Lothwen, nudged
    {12, 1311, 687},   // Dunmarrow, off Durnhald
    {13, 1027, 881},   // Ceswick, nudged
    {14, 1115, 1168},  // Rhosel, nudged
    {15, 651, 1073},   // The Wyrmfang, off Morrowgate
    {17, 458, 769},    // Ashgrave, nudged
    {19, 230, 1150},   // Morrowgate, off The Wyrmfang
    {20, 1394, 1464},  // Silverlea, nudged
    {24, 650, 870},    // Gallowreach, off Ceswick and Cinderhorn
    {25, 1690, 1180},  // Ondria, above Kestrelmark
    {26, 790, 1780},   // Serpent Fen, over its own land
    {27, 1640, 1880},  // Eldmarch, over its own land
    {31, 1240, 1781},  // Quillon, between Serpent Fen and Eldmarch
    {32, 372, 1490},   // Blackmire Clans, inside the map's edge
    {33, 561, 1853},   // Elvaren, below Serpent Fen
    {34, 1006, 1966},  // Westreach, nudged
};

// ---- realm character ----
enum Race { HUMAN = 0, ELF = 1, DWARF = 2, GOBLIN = 3, MONSTER = 4 };

// Realms not listed are human, the further powers included. The race steers portraits, muster
// flags and, where a realm has no list of its own, its troops.
Race realm_race(int r) {
  switch (r) {
    case 5: return DWARF;
    case 28:
    case 33: return ELF;
    case 9:
    case 32:
    case 15: return GOBLIN;
    default: return HUMAN;
  }
}
bool is_villain(int r) { return r == 17 || r == 19 || r == 24 || r == 26 || r == 29; }
// Leaves 23 of the realms 1 to 34. The same list serves as the homes of the wandering heroes, so a
// change here also moves those heroes to other realms.
bool is_selectable(int r) {
  return r >= 1 && r <= 34 && r != 3 && r != 9 && r != 15 && r != 22 && r != 23 && r != 32 && !is_villain(r);
}

// Troop types a realm musters.
std::vector<int> troop_types(int r) {
  // Realms with a list of their own are handled before their race: realm 15 is goblin but returns
  // here, so the goblin list below serves 9 and 32. A type listed twice is drawn twice as often,
  // as type 1 is with 2 of the 8 human entries.
  switch (r) {
    case 17: return {26, 28, 24, 29, 20, 26};
    case 19:
    case 24: return {1, 3, 23, 24, 9};
    case 26: return {27, 25, 27};
    case 29: return {28, 24};
    case 15: return {29, 25, 27, 22};
    case 3: return {4, 3, 23};
    default: break;
  }
  switch (realm_race(r)) {
    case ELF: return {15, 16, 17, 15};
    case DWARF: return {18, 19, 18};
    case GOBLIN: return {20, 21, 22, 20};
    default: return {1, 3, 4, 5, 8, 9, 2, 1};
  }
}

// Portrait of a regent by race and a draw.
int portrait(Race race, uint32_t h) {
  // A monster would fall through to this human list, but regents sets the three monster icons
  // itself and does not ask here.
  static const int human[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};
  switch (race) {
    case ELF: return 52 + static_cast<int>(h % 3);
    case DWARF: return 55 + static_cast<int>(h % 3);
    case GOBLIN: return 58 + static_cast<int>(h % 2);
    default: return human[h % std::size(human)];
  }
}

// Class codes by portrait family: 1 fighter, 3 priest, 4 guilder, 5 wizard.
void set_classes(RegentRecord& g, int icon, uint32_t h) {
  // The icon ranges must agree with the guild, temple and wizard lists in regents, or a power's
  // regent gets the wrong class. Dwarf and goblin portraits, 55 to 59, match no branch and stay
  // plain fighters; elves and icons from 60 up gain a second class.
  int c1 = 1, c2 = 0;
  if ((icon >= 37 && icon <= 40) || icon == 48 || icon == 49)
    c1 = 5;
  else if (icon == 41 || icon == 42 || icon == 50)
    c1 = 4;
  else if (icon == 43 || icon == 44 || icon == 51)
    c1 = 3;
  else if (icon >= 52 && icon <= 54)
    c2 = 5;
  else if (icon >= 60)
    c2 = 5;
  g.set_class1(static_cast<uint32_t>(c1));
  // Gives levels 3 to 9, and 2 to 6 for a second class, which has level 0 when absent. With h = 20
  // the first is 3 + 20 % 7 = 9 and the second 2 + (20 >> 4) % 5 = 3.
  g.set_level1(3 + h % 7);
  g.set_class2(static_cast<uint32_t>(c2));
  g.set_level2(c2 ? 2 + (h >> 4) % 5 : 0);
}

// Fills one image step by step. The two counters hand out slots in rising order and start at 1,
// because slot 0 of the units and holdings is not an ordinary record: a link or index of 0 stands
// for none.
struct Builder {
  GameStateImage img{};
  const ProvincePlan& geo = InitialProvincePlan();
  int next_unit = 1;
  int next_holding = 1;

  // ---- realms ----
  void realms() {
    for (int r = 0; r < REALM_COUNT; ++r) {
      RealmRecord& rec = img.realm[r];
      rec = RealmRecord{};
      // Set before the skip below, so that realm 0 and the placeholder have a name too, though
      // they stay out of play.
      rec.name = REALM_NAME_TEXT_BASE + r;
      if (r == 0 || r == PLACEHOLDER_REALM) continue;  // nobody, and a realm long gone
      rec.set_in_play(1);
      const uint32_t h = hash2(static_cast<uint32_t>(r), 1);
      rec.set_court(r >= FIRST_POWER ? 0 : 1 + h % 3);
      if (r >= FIRST_POWER) {
        // Regents are numbered by realm: realm r up to 34 has 2r - 1 as ruler and 2r as second, so
        // realm 17 has 33 and 34. The powers follow with one each from 69 on, so power 40 has 74.
        // The regents step uses the same numbering in reverse.
        rec.set_regent(static_cast<uint32_t>(69 + (r - FIRST_POWER)));
        rec.regency = static_cast<uint16_t>(20 + h % 31);
        rec.treasury = static_cast<uint16_t>(100 + (h >> 8) % 301);
        continue;
      }
      rec.set_units_shown(1);
      rec.set_holdings_shown(1);
      rec.set_selectable(is_selectable(r) ? 1 : 0);
      if (r != WILD_REALM) rec.set_regent(static_cast<uint32_t>(2 * r - 1));
      if (r == VILLAIN_REALM) rec.set_name_style(1);
      int provinces = 0;
      for (int p = 1; p <= LAST_PROVINCE; ++p) provinces += geo.owner[p] == r;
      // Tested ahead of is_villain so that this realm gets its own larger sums whatever is_villain
      // says of it.
      if (r == VILLAIN_REALM) {
        rec.regency = 80;
        rec.treasury = 1000;
      } else if (is_villain(r)) {
        rec.regency = 40;
        rec.treasury = 400;
      } else if (r == 15 || r == WILD_REALM) {
        rec.regency = 0;
        rec.treasury = r == 15 ? 200 : 500;
      } else {
        // Grows with the realm's land: 7 provinces give a regency of 10 + 21 plus 0 to 14, so 31
        // to 45, and a treasury of 100 + 140 plus 0 to 119, so 240 to 359.
        rec.regency = static_cast<uint16_t>(10 + provinces * 3 + h % 15);
        rec.treasury = static_cast<uint16_t>(100 + provinces * 20 + (h >> 8) % 120);
      }
      banner(r);
    }
  }

  // The banner over the realm's provinces, grown the way the game regrows
  // it when the realm changes.
  void banner(int r) {
    std::vector<int> mine;
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      if (geo.owner[p] == r) mine.push_back(p);
    RealmRecord& rec = img.realm[r];
    // A realm without land keeps its banner at 0, 0 with the smallest scale. The width is set to 1
    // rather than 0, the same lower limit as in the clamp below.
    if (mine.empty()) {
      rec.set_banner_scale(50);
      rec.set_banner_ref_width(1);
      return;
    }
    // The seed is the province with the most others of its realm close by, so that the box grows
    // from the main body of land and not from an outlier. On a tie the lowest number wins, and
    // starting best at -1 lets a lone province with 0 neighbours be chosen.
    int seed = mine[0], best = -1;
    for (int p : mine) {
      int count = 0;
      for (int q : mine)
        if (q != p && std::abs(geo.x[p] - geo.x[q]) < 180 && std::abs(geo.y[p] - geo.y[q]) < 160) ++count;
      if (count > best) {
        best = count;
        seed = p;
      }
    }
    int left = geo.x[seed], right = left, top = geo.y[seed], bottom = top;
    // A province joins when it lies less than 180 across and 160 down from the box. The scan
    // restarts after each growth, since a larger box can reach provinces passed over before: from
    // x = 500, one at 800 is too far until one at 650 has joined. Land beyond such a gap stays
    // outside.
    for (bool changed = true; changed;) {
      changed = false;
      for (int p : mine) {
        if (geo.x[p] > left - 180 && geo.x[p] < right + 180 && geo.y[p] > top - 160 && geo.y[p] < bottom + 160) {
          const int l = std::min(left, geo.x[p]), rr = std::max(right, geo.x[p]);
          const int t = std::min(top, geo.y[p]), b = std::max(bottom, geo.y[p]);
          if (l != left || rr != right || t != top || b != bottom) {
            left = l, right = rr, top = t, bottom = b;
            changed = true;
            break;
          }
        }
      }
    }
    rec.banner_x = static_cast<int16_t>((left + right) / 2);
    rec.banner_y = static_cast<int16_t>((top + bottom) / 2);
    const int width = right - left;
    // A box 200 wide gives a scale of 75 and a reference width of 100. The scale stops at 100 from
    // a width of 400 on.
    const int scale = std::clamp(50 + width / 8, 50, 100);
    rec.set_banner_scale(static_cast<uint32_t>(scale));
    rec.set_banner_ref_width(static_cast<uint32_t>(std::clamp(width / 2, 1, 255)));
    // A fixed point replaces the position alone; scale and reference width still come from the
    // measured box.
    for (const BannerPoint& b : kBannerPoints)
      if (b.realm == r) {
        rec.banner_x = static_cast<int16_t>(b.x);
        rec.banner_y = static_cast<int16_t>(b.y);
      }
  }

  // ---- regents ----
  void regents() {
    for (int g = 1; g <= LAST_REGENT; ++g) {
      RegentRecord& rec = img.regents[g];
      rec = RegentRecord{};
      const uint32_t h = hash2(static_cast<uint32_t>(g), 2);
      rec.character_id = static_cast<int16_t>(1000 + g);
      int r, icon;
      Race race;
      if (g <= 68) {
        // Two regents share a realm: 33 and 34 both give 17, and 33 = 2 * 17 - 1 is its ruler. The
        // second regent of a realm with a monster ruler still gets a portrait of the realm's race.
        r = (g + 1) / 2;
        race = realm_race(r);
        const bool ruler = g == 2 * r - 1;
        if (ruler && r == 17)
          icon = 60, race = MONSTER;
        else if (ruler && r == 26)
          icon = 61, race = MONSTER;
        else if (ruler && r == 29)
          icon = 62, race = MONSTER;
        else
          icon = portrait(race, h);
      } else if (g <= 68 + (REALM_COUNT - FIRST_POWER)) {
        // Regents 69 to 85 lead the powers 35 to 51. Their icons come from the list for their
        // kind, which set_classes then turns into guilder, priest or wizard.
        r = FIRST_POWER + (g - 69);
        race = HUMAN;
        static const int guild[] = {41, 42, 50}, temple[] = {43, 44, 51}, wizard[] = {37, 38, 39, 40, 48, 49};
        if (r < 40)
          icon = guild[h % 3];
        else if (r < 45)
          icon = temple[h % 3];
        else
          icon = wizard[h % 6];
      } else {
        // Wandering heroes who may join a realm.
        static std::vector<int> homes = [] {
          std::vector<int> v;
          for (int x = 1; x <= 34; ++x)
            if (is_selectable(x)) v.push_back(x);
          return v;
        }();
        // The heroes go round the 23 selectable realms in turn: 86 gets realm 1, 88 realm 4, and
        // 109 starts again with realm 1. Regent 112 is fixed to realm 27.
        r = g == 112 ? 27 : homes[static_cast<size_t>(g - 86) % homes.size()];
        race = (h % 5 == 0) ? ELF : (h % 7 == 0) ? DWARF : HUMAN;
        icon = portrait(race, h >> 3);
      }
      rec.set_stored_realm(static_cast<uint32_t>(r));
      rec.set_attribute1(race);
      set_classes(rec, icon, h >> 5);
      rec.set_attribute2((h >> 11) % 5);
      rec.set_attribute3((h >> 14) % 7);
      rec.set_regency_cap(20 + (h >> 17) % 41);
      rec.icon = static_cast<int16_t>(icon);
      // Stays 0 unless add_stack later gives the regent a unit, so this step has to run before the
      // units are made.
      rec.led_unit = 0;
    }
    // The extra party regent: as regent 112 but for its character and icon.
    img.regents[117] = img.regents[112];
    // The copy is taken before any stack exists, so the two regents share no led unit.
    img.regents[117].character_id = 2023;
    img.regents[117].icon = 84;
    img.regents[117].led_unit = 0;
  }

  // ---- provinces ----
  int province_level(int p) const {
    // Draws 1 or 2 for realm 15, 2 to 4 for villains, 1 to 3 for realms 3, 9 and 32, and 2 to 6
    // elsewhere, with one more for a seat. The result is at least 1, and holdings depends on that
    // because it divides by the level.
    const int r = geo.owner[p];
    const uint32_t h = hash2(static_cast<uint32_t>(p), 3);
    int level;
    if (r == 15)
      level = 1 + static_cast<int>(h % 2);
    else if (r == VILLAIN_REALM || is_villain(r))
      level = 2 + static_cast<int>(h % 3);
    else if (r == 3 || r == 9 || r == 32)
      level = 1 + static_cast<int>(h % 3);
    else
      level = 2 + static_cast<int>(h % 5);
    if (geo.seat[r] == p) level = std::min(level + 1, 8);
    return level;
  }

  void provinces() {
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      ProvinceRecord& rec = img.province[p];
      rec = ProvinceRecord{};
      rec.name = static_cast<uint32_t>(NAME_PROVINCE_FIRST + p - 1);
      rec.x = static_cast<int16_t>(geo.x[p]);
      rec.y = static_cast<int16_t>(geo.y[p]);
      const int r = geo.owner[p];
      const int t = geo.terrain[p];
      const int level = province_level(p);
      const uint32_t h = hash2(static_cast<uint32_t>(p), 4);
      rec.set_owner(static_cast<uint32_t>(r));
      rec.set_level(static_cast<uint32_t>(level));
      rec.set_base_level(static_cast<uint32_t>(level));
      // Higher levels leave less: a level 3 forest has 9 - 3 + 1 = 7, a level 5 farmland 9 - 5 - 2
      // = 2. A level 7 farmland comes to 0, so users of this value must not divide by it untested.
      int source = 9 - level;
      if (t == TERRAIN_FOREST || t == TERRAIN_MOUNTAINS || t == TERRAIN_SWAMP) source += 1;
      if (t == TERRAIN_FARMLAND) source -= 2;
      rec.set_source_potential(static_cast<uint32_t>(std::clamp(source, 0, 9)));
      rec.set_TaxLevel(h % 3);
      rec.set_loyalty(2);
      rec.set_terrain(static_cast<uint32_t>(t));
      switch (realm_race(r)) {
        case ELF: rec.set_muster2(1); break;
        case DWARF: rec.set_muster3(1); break;
        case GOBLIN: rec.set_muster4(1); break;
        default: rec.set_muster1(1); break;
      }
      // Human realms can muster a second kind where the terrain suits it: in a quarter of their
      // forests and in all their mountains. These flags are added to the realm's own, not put in
      // its place.
      if (t == TERRAIN_FOREST && realm_race(r) == HUMAN && h % 4 == 0) rec.set_muster2(1);
      if (t == TERRAIN_MOUNTAINS && realm_race(r) == HUMAN) rec.set_muster3(1);
      for (int k = 0; k < PROVINCE_LINKS; ++k) rec.links[k] = geo.links[p][k];
    }
    // Kept warded for the wild realm.
    img.province[134].set_ward(3);
    // Done after the loop, which resets the whole record of each province and would wipe the ward.
    img.province[134].set_ward_realm(WILD_REALM);
  }

  // ---- holdings ----
  struct SitePlace {
    int province = 0;
  };
  std::array<SitePlace, SITE_COUNT> sites{};
  int tutor_province = 0;

  void place_sites() {
    // A province takes one site at most, and a seat takes none. This is shared by the tutor's
    // barrow, which is drawn last and therefore cannot land on an adventure site.
    std::set<int> taken;
    auto pick = [&](uint32_t draw, auto fits) {
      std::vector<int> cand;
      for (int p = 1; p <= LAST_PROVINCE; ++p)
        if (!taken.count(p) && geo.seat[geo.owner[p]] != p && fits(geo.owner[p])) cand.push_back(p);
      // Without this stop the remainder below would divide by zero. It fires when the plan has no
      // free province left that fits the rule.
      if (cand.empty()) throw std::logic_error("no province for an adventure site");
      const int p = cand[hash2(draw, 5) % cand.size()];
      taken.insert(p);
      return p;
    };
    for (int s = 0; s < SITE_COUNT; ++s) {
      const int tier = kSites[s].tier;
      // Sites 0 and 2 are bound to a realm whatever their tier. Of the others, tiers 1 and 2 go to
      // ordinary realms, tier 3 to the six rough ones, and tier 4 to villains or realm 15.
      sites[s].province = pick(static_cast<uint32_t>(s), [&](int r) {
        if (s == 0) return r == TUTORIAL_SITE_REALM;  // the first tutorial adventure
        if (s == 2) return r == GLIMMER_HOLD_REALM;
        const bool wild = is_villain(r) || r == 15;
        const bool rough = r == 3 || r == 9 || r == 32 || r == 5 || r == 28 || r == 33;
        return tier <= 2 ? (!wild && !rough) : tier == 3 ? rough : wild;
      });
    }
    tutor_province = pick(SITE_COUNT, [](int r) { return r == TUTOR_SITE_REALM; });
  }

  // Takes the next free slot and returns its index, leaving the name and key to the caller. The
  // chain links are set later by holdings, which relies on the holdings of one province being
  // added in a row.
  int add_holding(int p, int owner, int kind, int level, int order) {
    if (next_holding >= HOLDING_COUNT) throw std::logic_error("holding table full");
    const int i = next_holding++;
    HoldingRecord& h = img.places[i];
    h = HoldingRecord{};
    h.set_owner(static_cast<uint32_t>(owner));
    h.set_kind(static_cast<uint32_t>(kind));
    h.set_level(static_cast<uint32_t>(std::clamp(level, 0, 15)));
    static const int dx[10] = {-10, -30, 30, -35, 35, 0, -20, 20, -10, 10};
    static const int dy[10] = {-25, -15, -15, 12, 12, 27, 24, 24, 12, 12};
    // The order within the province picks an offset, so that the symbols spread round its centre:
    // order 0 at 500, 400 lands on 490, 365. From the eleventh holding on the offsets repeat, and
    // the clamp keeps border provinces on the map.
    h.x = static_cast<int16_t>(std::clamp(geo.x[p] + dx[order % 10], 1, LGMAP_W - 1));
    h.y = static_cast<int16_t>(std::clamp(geo.y[p] + dy[order % 10] - 10, 1, LGMAP_H - 1));
    h.picture = -1;
    return i;
  }

  void holdings() {
    place_sites();
    img.places[0] = HoldingRecord{};
    img.places[0].set_owner(WILD_REALM);  // slot 0 is never free
    img.places[0].picture = -1;
    // Counters that deal the powers' holdings out in turn: temples among 40 to 44, guilds among 35
    // to 39, sources among 45 to 51. A counter moves on only when a power gets the holding.
    int guild_turn = 0, temple_turn = 0, wizard_turn = 0, towers = 0;
    for (int p = 1; p <= LAST_PROVINCE; ++p) {
      const int r = geo.owner[p];
      const ProvinceRecord& prov = img.province[p];
      const int level = static_cast<int>(prov.level());
      const int source = static_cast<int>(prov.source_potential());
      // Must be read before the first add_holding of this province, as the chain and its relative
      // links start here.
      const int first = next_holding;
      int order = 0;
      // Each decision has its own salt, so changing the chance of one holding does not shift the
      // draws for the others.
      auto rolls = [&](int salt) { return hash2(static_cast<uint32_t>(p), static_cast<uint32_t>(salt)); };
      if (geo.seat[r] == p) {
        const int castle =
            add_holding(p, r, SYM_CASTLE, r == VILLAIN_REALM ? 4 : 2 + static_cast<int>(rolls(10) % 3), order++);
        img.places[castle].name = static_cast<uint32_t>(NAME_SEAT_BASE + r);
        img.places[castle].set_key(static_cast<uint32_t>(r));
      }
      // The one holding that is added without a draw. It guarantees that the province's chain is
      // not empty and that first_holding names a holding of this province.
      add_holding(p, r, SYM_LAW, std::max(1, level - static_cast<int>(rolls(11) % 2)), order++);
      const bool tame = !is_villain(r) && r != 15;
      if (rolls(12) % 100 < 50) {
        const bool power = tame && rolls(13) % 2;
        add_holding(p, power ? 40 + temple_turn++ % 5 : r, SYM_TEMPLE, 1 + static_cast<int>(rolls(14) % level),
                    order++);
      }
      if (rolls(15) % 100 < 45) {
        const bool power = tame && rolls(16) % 2;
        add_holding(p, power ? 35 + guild_turn++ % 5 : r, SYM_GUILD, 1 + static_cast<int>(rolls(17) % level), order++);
      }
      // A potential of 0 must be ruled out first, because the level is drawn with a remainder by
      // source. Two out of three in tame land go to a wizard.
      if (source > 0 && rolls(18) % 100 < 45) {
        const bool power = tame && rolls(19) % 3 != 0;
        add_holding(p, power ? 45 + wizard_turn++ % 7 : r, SYM_SOURCE, 1 + static_cast<int>(rolls(20) % source),
                    order++);
      }
      if (geo.coastal[p] && tame && rolls(21) % 100 < 30) {
        static const int ports[3] = {SYM_SEAPORT, SYM_SEAPORT2, SYM_PORT};
        add_holding(p, r, ports[rolls(22) % 3], 1, order++);
      }
      if (tame && rolls(23) % 100 < 6) add_holding(p, r, SYM_VILLAGE, 0, order++);
      // At most seven towers are placed this way, one for each of the owners 45 to 51.
      if (tame && towers < 7 && rolls(24) % 100 < 4) add_holding(p, 45 + towers++, SYM_TOWER, 1, order++);
      for (int s = 0; s < SITE_COUNT; ++s) {
        if (sites[s].province != p) continue;
        const int tier = kSites[s].tier;
        int kind = SYM_RUINS, owner = r, lvl = 0;
        // A site keeps ruins of the local realm unless a line here changes it. Site 7, tier 2 with
        // 7 % 3 = 1, becomes a tower of power 45; site 19, tier 4 and odd, becomes SYM_SPECIAL2 at
        // level 3 under the wild realm.
        if (tier == 2 && s % 3 == 1) kind = SYM_TOWER, owner = 45 + s % 7, lvl = 1;
        if (tier == 3) kind = SYM_SPECIAL1, owner = WILD_REALM, lvl = 2;
        if (tier == 4) kind = s % 2 ? SYM_SPECIAL2 : SYM_SPECIAL3, owner = WILD_REALM, lvl = s % 2 ? 3 : 4;
        const int h = add_holding(p, owner, kind, lvl, order++);
        img.places[h].name = static_cast<uint32_t>(NAME_STEM_BASE + s);
        img.places[h].set_key(static_cast<uint32_t>(kSites[s].place));
        AdventureSite& site = img.AdventureSiteTable[s];
        site.stem = static_cast<uint32_t>(NAME_STEM_BASE + s);
        site.tier = static_cast<int16_t>(tier);
        site.state = 0;
        // The realm whose land the site lies in, which differs from the holding's owner when a
        // wizard or the wild realm holds it.
        site.realm = r;
        site.place = static_cast<int16_t>(kSites[s].place);
      }
      if (p == tutor_province) {
        // The tutor's barrow: the tutorial games' site, a ruin of its realm.
        const int h = add_holding(p, r, SYM_RUINS, 0, order++);
        img.places[h].name = static_cast<uint32_t>(NAME_TUTOR_STEM);
        img.places[h].set_key(static_cast<uint32_t>(TUTOR_SITE_PLACE));
      }
      // The chain: relative links, laid out one province after another.
      img.province[p].first_holding = static_cast<int16_t>(first);
      // With first = 40 and next_holding = 43 the links are 1, 2 and 0. They are offsets from
      // first, the form in which check_provinces reads them back.
      for (int h = first; h < next_holding; ++h)
        img.places[h].next = static_cast<int16_t>(h + 1 < next_holding ? h + 1 - first : 0);
    }
    for (int h = next_holding; h < HOLDING_COUNT; ++h) {
      img.places[h] = HoldingRecord{};
      img.places[h].picture = -1;
    }
    // Closes the table with a row of impossible values, so the table needs one row more than
    // SITE_COUNT.
    AdventureSite& end = img.AdventureSiteTable[SITE_COUNT];
    end.stem = 0xFFFFFFFFu;
    end.tier = -1;
    end.state = -1;
    end.realm = -1;
    end.place = -1;
  }

  // ---- units ----
  int new_unit(int realm, int icon, int figure) {
    // Slots from SCENARIO_UNITS_FIRST on are kept out of the initial game, so running into them
    // stops the build. The unit returned has no province and no link yet; add_stack sets both.
    if (next_unit >= SCENARIO_UNITS_FIRST) throw std::logic_error("too many units in the initial game");
    const int u = next_unit++;
    UnitRecord& rec = img.units[u];
    rec = UnitRecord{};
    rec.set_Realm(static_cast<uint32_t>(realm));
    rec.set_Icon(static_cast<uint32_t>(icon));
    rec.set_hidden(1);
    rec.set_upkeep_gold(1);
    rec.figure = static_cast<int16_t>(figure);
    rec.NextUnit = -1;
    rec.picture = -1;
    return u;
  }

  // A stack: the leader (if any) first, then the troops strongest first, so
  // that the head is the unit the game itself would choose.
  void add_stack(int realm, int p, int leader_regent, std::vector<int> troops) {
    // The sort is stable, so troops of equal weight keep the order in which they were drawn. The
    // list is passed by value because it is reordered here.
    std::stable_sort(troops.begin(), troops.end(),
                     [](int a, int b) { return UnitTypeLeaderWeight[a] > UnitTypeLeaderWeight[b]; });
    std::vector<int> members;
    if (leader_regent) {
      // The leader's unit takes its icon and figure from the regent, and led_unit points back at
      // it. This needs the regents to be filled in already.
      RegentRecord& g = img.regents[leader_regent];
      const int u = new_unit(realm, g.icon, g.character_id);
      g.led_unit = static_cast<int16_t>(u);
      members.push_back(u);
    }
    for (int t : troops) members.push_back(new_unit(realm, t, UnitFigureKind[t]));
    if (members.size() > 15) throw std::logic_error("initial stack too long");
    for (size_t i = 0; i < members.size(); ++i) {
      UnitRecord& rec = img.units[members[i]];
      // The head alone carries the province. Followers keep province 0 and get the not-head bit,
      // the form that check_units demands.
      if (i == 0) {
        rec.set_province(static_cast<uint32_t>(p));
      } else {
        rec.set_not_head(1);
      }
      rec.NextUnit = static_cast<int16_t>(i + 1 < members.size() ? members[i + 1] : -1);
    }
  }

  void units_of_realms() {
    // Slots that stay unused need a link and picture of -1 rather than the 0 of a blank record.
    // This has to come before the first new_unit.
    for (int u = 0; u < MAX_UNITS; ++u) {
      img.units[u] = UnitRecord{};
      img.units[u].NextUnit = -1;
      img.units[u].picture = -1;
    }
    for (int r = 1; r <= 34; ++r) {
      if (r == PLACEHOLDER_REALM || r == WILD_REALM) continue;
      std::vector<int> mine;
      for (int p = 1; p <= LAST_PROVINCE; ++p)
        if (geo.owner[p] == r) mine.push_back(p);
      if (mine.empty()) continue;
      const std::vector<int> types = troop_types(r);
      const int seat = geo.seat[r];
      // The salt keeps the stacks of a realm apart: 1 for the seat, 2 for the second regent, 3 + p
      // for a garrison. The same realm, salt and position give the same troop type again.
      auto troops = [&](int count, int salt) {
        std::vector<int> v;
        for (int i = 0; i < count; ++i)
          v.push_back(types[hash2(static_cast<uint32_t>(r * 64 + salt), static_cast<uint32_t>(i)) % types.size()]);
        return v;
      };
      // The ruler's stack counts 8 troops for VILLAIN_REALM, 5 for a realm of seven or more
      // provinces and 3 for others, with the leader on top.
      const int big = r == VILLAIN_REALM ? 8 : static_cast<int>(mine.size()) >= 7 ? 5 : 3;
      add_stack(r, seat, 2 * r - 1, troops(big, 1));
      // The second regent in a neighbouring province of the realm.
      int second = 0;
      for (const ProvinceLink& l : geo.links[seat])
        if (l.province && geo.owner[l.province] == r && !second) second = l.province;
      // When no neighbour of the seat belongs to the realm, the lowest numbered other province
      // serves. A realm of one province has none, and its second regent then leads no unit.
      if (!second)
        for (int p : mine)
          if (p != seat && !second) second = p;
      if (second) add_stack(r, second, 2 * r, troops(2, 2));
      for (int p : mine) {
        if (p == seat || p == second) continue;
        // About one in three of the remaining provinces gets a garrison of one or two troops
        // without a leader.
        if (hash2(static_cast<uint32_t>(p), 6) % 3 == 0)
          add_stack(r, p, 0, troops(1 + static_cast<int>(hash2(static_cast<uint32_t>(p), 7) % 2), 3 + p));
      }
    }
    // Bandits and beasts of the wild realm, scattered over the land.
    static const int wild[] = {10, 12, 14, 24, 6, 7, 23};
    int bands = 0;
    // Provinces are tried in rising order with a chance of 1 in 11, and the search ends at 18
    // bands, so high numbers can go without. A band may stand in a province that already holds a
    // realm's stack.
    for (int p = 1; p <= LAST_PROVINCE && bands < 18; ++p) {
      if (hash2(static_cast<uint32_t>(p), 8) % 11 != 0) continue;
      std::vector<int> v{wild[hash2(static_cast<uint32_t>(p), 9) % std::size(wild)]};
      if (hash2(static_cast<uint32_t>(p), 10) % 2)
        v.push_back(wild[hash2(static_cast<uint32_t>(p), 11) % std::size(wild)]);
      add_stack(WILD_REALM, p, 0, v);
      ++bands;
    }
  }

  // ---- matrices ----
  void matrices() {
    bool border[MATRIX_COLUMNS][MATRIX_COLUMNS] = {};
    for (int p = 1; p <= LAST_PROVINCE; ++p)
      for (const ProvinceLink& l : geo.links[p])
        if (l.province) {
          const int a = geo.owner[p], b = geo.owner[l.province];
          // Entered both ways, so a border counts for both realms even if the plan listed the link
          // on one side.
          if (a != b) border[a][b] = border[b][a] = true;
        }
    for (int a = 0; a < REALM_COUNT; ++a)
      for (int b = 0; b < MATRIX_COLUMNS; ++b) {
        // The default for pairs that no branch below changes: level 3 and a regard of 45 to 65.
        // The draw uses a and b in order, so two realms may regard each other differently.
        int level = 3, regard = 45 + static_cast<int>(hash2(static_cast<uint32_t>(a * 64 + b), 12) % 21);
        const bool hostile_a = is_villain(a), hostile_b = is_villain(b);
        const bool goblin_a = a == 9 || a == 32, goblin_b = b == 9 || b == 32;
        // The first branch that fits wins, so the order matters: a villain facing the wild realm
        // gets level 1, not 2, and realm 15 facing a villain is settled before the villain
        // branches. The two goblin realms 9 and 32 keep the default towards each other.
        if (a == b) {
          level = 4;
          regard = 99;
        } else if (a == 0 || b == 0) {
          level = 3;
        } else if (a == WILD_REALM || b == WILD_REALM) {
          level = 1;
          regard = 10;
        } else if (a >= FIRST_POWER) {
          level = 3;
        } else if (a == 15 || b == 15) {
          level = border[a][b] ? 1 : 2;
          regard = 10;
        } else if (hostile_a && hostile_b) {
          level = 4;
          regard = 90;
        } else if (hostile_a || hostile_b) {
          level = 2;
          regard = 20;
        } else if (goblin_a != goblin_b) {
          level = 2;
          regard = 30;
        }
        uint8_t status = static_cast<uint8_t>(level);
        // The rows cover all realms, but border has only MATRIX_COLUMNS of them, so a is tested
        // before the lookup. Realm 15 and a neighbour with level 1 get 0x41; without a common
        // border the bit stays clear.
        if (level == 1 && a < MATRIX_COLUMNS && border[a][b]) status |= 0x40;
        img.RealmStatus[a][b] = status;
        img.RealmReaction[a][b] = static_cast<uint8_t>(regard);
      }
    std::memset(img.RealmPairMatrix, 0, sizeof img.RealmPairMatrix);
    for (int i = 0; i < MATRIX_COLUMNS; ++i) img.RealmOrder[i] = static_cast<uint8_t>(i);
  }

  void build() {
    // Regents must come before units, whose leaders copy from them, and provinces before holdings,
    // which read the finished levels and source potentials.
    realms();
    regents();
    provinces();
    holdings();
    units_of_realms();
    matrices();
  }
};

}  // namespace

const char* GameNameText(uint32_t index) {
  const NamePool& n = Names();
  // Index 0 and indexes past the pool give null, while a slot inside the pool that got no name
  // gives an empty string.
  if (index == 0 || index >= n.names.size()) return nullptr;
  return n.names[index].c_str();
}

uint32_t GameNameCount() { return static_cast<uint32_t>(Names().names.size()); }

const char* RealmNameText(int r) {
  if (r < 0 || r >= REALM_COUNT) return "";
  return kRealmNames[r];
}

const char* PlaceNameText(int key) {
  // Keys outside 1 to 255 and keys without a name both give null, so a caller has one case to
  // test.
  if (key <= 0 || key > 255) return nullptr;
  const std::string& s = Names().places[key];
  return s.empty() ? nullptr : s.c_str();
}

const char* SeatName(int r) {
  // Returns an empty string rather than null for a key without a name. The limit reaches past the
  // realms into the site keys: 53 gives "Duskwell Abbey".
  if (r < 0 || r >= 65) return "";
  const char* s = PlaceNameText(r);
  return s ? s : "";
}

const GameStateImage& InitialGameImage() {
  // The builder runs on the first call and the image is then kept, so later new games start from
  // the same records. If a step throws, nothing is kept and the next call builds again.
  static const std::unique_ptr<GameStateImage> image = [] {
    Builder b;
    b.build();
    return std::make_unique<GameStateImage>(b.img);
  }();
  return *image;
}

namespace {
void reset_start_words() {
  for (int32_t& s : HandshakeSlots) s = -1;
  std::memset(RealmSceneFlags, 0, sizeof RealmSceneFlags);
  iDomainPhase = 0;
  iTurn = 0;
  ActionTurn = 1;
  HomeRealm = 0;
  ActingRealm = 0;
  fPlayerNeverDelaredWar = 1;
  fGameOver = 0;
  OppositionRegency = 0;
  // Larger than any realm number, so no realm matches it at the start.
  LastOppositionTarget = 999;
}
}  // namespace

namespace {
bool g_world_loaded = false;
}

void LoadInitialGame() {
  // The flag below is set last: if building or restoring throws, it stays as it was and
  // EnsureInitialGame will try again.
  RestoreGameState(InitialGameImage());
  reset_start_words();
  realm_actions().NewGameRecords();
  g_world_loaded = true;
}

void EnsureInitialGame() {
  // Does nothing once a world has been loaded here, so it can be called during a game without
  // resetting it.
  if (!g_world_loaded) LoadInitialGame();
}

// Unlike EnsureInitialGame this loads without a test, so a later call replaces the current state.
void PrepareInitialGame() {
  // Built when the program starts, not before its entry: processes that never
  // use the world do not pay for it.
  LoadInitialGame();
}
