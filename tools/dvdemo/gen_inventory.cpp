// The inventory screen: its panel, the five class tabs, an icon (and its
// selected form) for every icon stem of the item catalogue, the blank icon
// and the memorise buttons, and the screen's texts and help.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "engine3d/thing_kinds.h"
#include "items/catalogue.h"

namespace {

// An icon of 32 x 18: a small figure by the kind of thing the stem names,
// on a parchment tile; the selected form has a gold rim.
demo::Canvas icon(const std::string& stem, bool selected) {
  // The tile has the size and ground colour of I_BLANK.PCX, which is written further down without
  // a rim or a figure.
  demo::Canvas c(32, 18, demo::ramp(demo::RAMP_PARCHMENT, 2));
  // Selection changes the rim alone: the first bevel colour goes from parchment to gold and the
  // width from 1 to 2. What is drawn afterwards does not depend on it, so both forms of a stem
  // show the same figure.
  c.bevel(0, 0, 32, 18, demo::ramp(selected ? demo::RAMP_GOLD : demo::RAMP_PARCHMENT, selected ? 20 : 8),
          demo::ramp(demo::RAMP_PARCHMENT, 16), selected ? 2 : 1);
  // A hash of the whole stem picks the ink, so a stem keeps its colour from run to run and in both
  // its forms. Unsigned arithmetic may wrap without harm, and the cast keeps the result the same
  // whether char is signed or not. A stem "AB" gives 65 * 31 + 66 = 2081, and 2081 % 5 = 1 picks
  // green.
  unsigned h = 0;
  for (char ch : stem) h = h * 31 + static_cast<unsigned char>(ch);
  const int ramps[5] = {demo::RAMP_RED, demo::RAMP_GREEN, demo::RAMP_BLUE, demo::RAMP_PURPLE, demo::RAMP_TEAL};
  const uint8_t ink = demo::ramp(ramps[h % 5], 10), dark = demo::ramp(demo::RAMP_PARCHMENT, 20);
  // A stem shorter than four letters is taken whole, as substr stops at the end. The hash above
  // uses the full stem, so two stems with the same first four letters share a figure but may
  // differ in colour.
  const std::string k = stem.substr(0, 4);
  if (k == "POTN" || k == "OILS") {  // a flask
    c.rect(13, 8, 20, 15, ink);
    c.rect(15, 3, 18, 8, ink);
    c.rect(15, 2, 18, 3, dark);
  } else if (k == "RING" || k == "AMUL" || k == "IOUN") {  // a ring or a stone
    for (int y = 4; y < 15; ++y)
      for (int x = 10; x < 23; ++x) {
        // Squared distance from the centre (16, 9) saves a square root: up to 25 is inside radius
        // 5, below 9 is the hole. The pixel (16, 6) has d = 9 and is inked, while (16, 7) has d =
        // 4 and stays parchment, except for IOUN, which is filled to make a stone.
        const int dx = x - 16, dy = y - 9, d = dx * dx + dy * dy;
        if (d <= 25 && (d >= 9 || k == "IOUN")) c.set(x, y, ink);
      }
  } else if (k == "WAND" || k == "STAF" || k == "ROD_") {  // a wand
    // Sixteen overlapping small squares climb one pixel for every two they move right, from (8,
    // 13) to (23, 6). The last three, i = 13 to 15, are in the ink and form the tip.
    for (int i = 0; i < 16; ++i) c.rect(8 + i, 13 - i / 2, 10 + i, 15 - i / 2, i > 12 ? ink : dark);
  } else if (k == "SCRL" || k == "PARC" || k == "BOOK" || k == "TOME") {  // a page with its seal
    c.rect(9, 3, 23, 15, demo::ramp(demo::RAMP_MARBLE, 1));
    for (int y = 5; y < 14; y += 2) c.rect(11, y, 21, y + 1, dark);
    // The seal comes last because it overlaps the lower lines of writing and hangs over the right
    // and bottom edge of the page.
    c.rect(19, 11, 25, 16, ink);
  } else if (k.rfind("SP", 0) == 0 || k.rfind("RS", 0) == 0 || k.rfind("PW", 0) == 0) {  // a rune
    // rfind with position 0 can match only at the very start, so the condition is a test for a
    // two-letter prefix, while the branches before it compare four letters.
    c.rect(15, 3, 17, 15, ink);
    c.rect(10, 8, 22, 10, ink);
    c.rect(11, 4, 13, 6, ink);
    c.rect(19, 12, 21, 14, ink);
  } else {  // a coin or a plain object
    for (int y = 4; y < 15; ++y)
      for (int x = 10; x < 23; ++x) {
        // Any stem that no branch above knows ends up here, so a new kind of icon still gets a
        // picture. The disc has radius 5, and its upper left part is gold: (13, 7) gives -3 - 2 =
        // -5 and is gold, the centre gives 0 and takes the ink.
        const int dx = x - 16, dy = y - 9;
        if (dx * dx + dy * dy <= 25) c.set(x, y, (dx + dy) < -2 ? demo::ramp(demo::RAMP_GOLD, 18) : ink);
      }
  }
  return c;
}

// The name of a catalogue row: by its handler family, the rows of a
// family in turn.
std::string item_name(int row) {
  // The family must equal the handlerName of the catalogue rows letter for letter. The names stand
  // in the order in which the rows of that handler follow each other in ItemCatalogue.
  struct Family {
    const char* family;
    std::vector<const char*> names;
  };
  // Built once, on the first call. The names are matched by position, so a catalogue row added or
  // moved within a family shifts the names behind it. Repeated names such as "Fire bead" are there
  // to hold the places of their rows. A list must hold at least one name, as the lookup below
  // takes the last one when a list runs out.
  static const Family kNames[] = {
      {"PlainTreasureHandler", {"Wooden bowl", "Bucket", "Candle stub", "Pewter cup", "Green flagon", "Old helm",
                                "Horn-handled knife", "Silver plate", "Leaf-bladed spear", "Steel sword",
                                "Golden head"}},
      {"InertObjectHandler", {"Pewter key", "Bronze key", "Tin key", "Gold key", "Red key", "Iron key",
                              "White key", "Black key", "Amber key", "Lead key", "Silver chime", "Blue gem",
                              "Green gem", "Clear gem"}},
      {"FeatherFallHandler", {"Amulet of the feather", "Feather fall"}},
      {"ArmourAmuletHandler", {"Amulet of warding"}},
      {"JumpAmuletHandler", {"Amulet of leaping"}},
      {"UndeadBaneHandler", {"Amulet against the dead", "Vial of holy water", "Bane of the dead"}},
      {"NoEffectHandler", {"Plain amulet", "Old chalice"}},
      {"ItemEffects::Heal", {"Healing balm", "Potion of healing", "Potion of greater healing"}},
      {"PriestManualHandler", {"Book of prayers"}},
      {"PriestManual2Handler", {"Book of high prayers"}},
      {"ProtectionHandler", {"Cloak of protection", "Cloak of shadows", "Cloak of the wind", "Stone of warding",
                             "Ring of protection", "Ring of shielding", "Ring of defence", "Ring of the wall"}},
      {"GauntletsHandler", {"Gauntlets of skill"}},
      {"StrengthGauntletsHandler", {"Gauntlets of might"}},
      {"FullMapHandler", {"Seeing gem", "Map of the land"}},
      {"IounStoneHandler", {"Red circling stone", "Blue circling stone", "Green circling stone",
                            "Pink circling stone", "Grey circling stone", "Violet circling stone",
                            "Pearly circling stone", "Lavender circling stone"}},
      {"RegenerationItemHandler", {"Stone of mending", "Ring of mending"}},
      {"WizardManualHandler", {"Wizard's primer"}},
      {"WizardManual2Handler", {"Wizard's grimoire"}},
      {"WizardManual3Handler", {"Archmage's codex"}},
      {"MissileItemHandler", {"Necklace of fire beads", "Wand of darts", "Magic dart", "Flame arrow",
                              "Ice shard", "Fire bolt", "Storm of stars", "Fire bead", "Fire bead",
                              "Fire bead", "Fire bead", "Fire bead", "Fire bead", "Fire bead",
                              "Wand of darts", "Wand of darts"}},
      {"OilHandler", {"Oil of sharpness", "Oil of keenness", "Oil of biting", "Oil of rending", "Oil of slaying"}},
      {"AbilityPotionHandler", {"Potion of giant's strength", "Potion of cat's grace", "Potion of the bear",
                                "Potion of insight", "Potion of wisdom", "Potion of charm", "Potion of valour"}},
      {"ShrinkHandler", {"Potion of shrinking", "Shrink"}},
      {"BonusPotionHandler", {"Potion of heroism"}},
      {"FlyFloatHandler", {"Potion of floating", "Float"}},
      {"PartyBonusHandler", {"Potion of fellowship", "Blessing of the company"}},
      {"FlyHandler", {"Potion of flying", "Fly"}},
      {"FeatherFallRingHandler", {"Ring of the feather"}},
      {"WardRingHandler", {"Ring of warding"}},
      {"JumpRingHandler", {"Ring of leaping"}},
      {"BonusRingHandler", {"Ring of resistance", "Ring of greater resistance", "Ring of the wall of faith"}},
      {"DarkSightRingHandler", {"Ring of dark sight"}},
      {"RaiseDeadHandler", {"Rod of returning", "Raise the dead"}},
      {"ProtectionScrollHandler", {"Scroll of warding", "Scroll of shielding", "Scroll of the circle",
                                   "Scroll of the bastion", "Scroll of the fortress"}},
      // The staff, the strength spell (its member picked as a healing is),
      // the prayers by their dice (1d8, 2d8+1, 3d8+3, to full) and two
      // powers.
      {"HealTargetItemHandler", {"Staff of healing", "Strength", "Cure light wounds", "Cure serious wounds",
                                 "Cure critical wounds", "Heal", "Healing touch", "Blessed rest"}},
      {"DetectThingsHandler", {"Wand of finding", "Wand of finding", "Wand of finding"}},
      {"PlasmaWandHandler", {"Wand of fire", "Wand of fire", "Wand of fire"}},
      {"LightHandler", {"Wand of light", "Light", "Light", "Sunlight", "Light of the gods", "Wand of light",
                        "Wand of light"}},
      {"LightningWandHandler", {"Wand of lightning", "Wand of lightning", "Wand of lightning"}},
      {"DetectMagicHandler", {"Wand of seeing", "Detect magic", "Detect magic", "Wand of seeing",
                              "Wand of seeing"}},
      {"DisablingWandHandler", {"Wand of binding", "Wand of binding", "Wand of binding"}},
      {"DetectSecretLinesHandler", {"Wand of secrets", "Wand of secrets", "Wand of secrets", "Wand of secrets"}},
      {"BattleCandleHandler", {"Candle of battle"}},
      {"ParchmentHandler", {"Parchment", "Letter", "Torn page", "Letter", "Parchment"}},
      {"SpellTomeHandler", {"Tome of the elements", "Tome of shadows", "Tome of storms", "Tome of fire"}},
      {"JumpSpellHandler", {"Leap"}},
      {"DartSpellHandler", {"Magic dart"}},
      {"ShockTouchHandler", {"Shocking touch"}},
      {"CurseHandler", {"Curse"}},
      {"OpenLockHandler", {"Open lock"}},
      {"QuestMarkerHandler", {"Find the way"}},
      {"DisableUndeadHandler", {"Turn the dead"}},
      {"DarkSightHandler", {"Dark sight"}},
      {"PacifyHandler", {"Calm", "Pacify"}},
      {"Override9Handler", {"Stoneskin", "Iron skin"}},
      {"ArmourOverrideHandler", {"Mage armour"}},
      {"BoltSpellHandler", {"Lightning bolt"}},
      {"SlayTargetHandler", {"Slay"}},
      {"BlastSpellHandler", {"Fire blast"}},
      {"SlaySpellHandler", {"Death word"}},
      {"DisableTargetHandler", {"Hold person"}},
      {"FireMissileHandler", {"Fireball"}},
      {"CurseSpellHandler", {"Bestow curse"}},
      {"MagicResistanceSpellHandler", {"Spell turning"}},
      {"FourMissilesHandler", {"Four darts"}},
      {"KillWeakHandler", {"Cloud of death"}},
      {"BattleOnlySpellHandler", {"Battle fury"}},
      {"DetectUndeadHandler", {"Sense the dead"}},
      {"HitBonusHandler", {"Bless"}},
      {"PriestArmourHandler", {"Faith's armour"}},
      {"DetectSpecialsHandler", {"Find traps"}},
      {"DetectObjectsHandler", {"Find objects"}},
      {"TouchWoundHandler", {"Wounding touch"}},
      {"PriestArmour2Handler", {"Shield of faith"}},
      {"PartyWardHandler", {"Prayer of warding"}},
      {"SaveHalfBlastHandler", {"Flame strike"}},
      {"RevealMapHandler", {"Vision of the land"}},
      {"AreaSmiteHandler", {"Holy smite"}},
      {"RealmSpellItemHandler", {"Alchemy", "Bless land", "Blight", "Death plague", "Demagogue", "Dispel realm magic",
                                 "Legion of the dead", "Mass destruction", "Raze", "Scry", "Stronghold",
                                 "Summoning", "Transport", "Warding", "Honest dealings", "Investiture",
                                 "Bless army", "Ley lines"}},
      {"Adjust45PowerHandler", {"Blood of the bold"}},
      {"Adjust42PowerHandler", {"Blood of the wary"}},
      {"Adjust24PowerHandler", {"Battle wise"}},
      {"TextPowerHandler", {"Heightened senses"}},
      {"NullPowerHandler", {"Bloodmark", "Long life", "Regal bearing", "Courage"}},
      {"SecretLinesPowerHandler", {"Detect hidden ways"}},
      {"RegentAttributePowerHandler", {"Blood of the ancients"}},
      {"TimedAdjust12PowerHandler", {"Touch of decay"}},
      {"UseCountPowerHandler", {"Healing gift", "Healing gift", "Healing gift"}},
      {"RegenerationPowerHandler", {"Regeneration"}},
      {"Adjust11PowerHandler", {"Resistance"}},
      {"FullMapPowerHandler", {"Sense of the land"}},
      {"GoldPileHandler", {"Gold coins", "Heap of gold", "Silver coins", "Chest of silver", "Gold ingot",
                           "Chest of gold"}},
      {"CarryOnlyItemHandler", {"Token of the lord", "Token of the great lord"}},
      {"AdjustTomeHandler", {"Tome of understanding"}},
  };
  // A realm spell has the name the realm-spell panel gives it.
  if (const int n = RealmSpellNumberOfRow(row); n >= 0) {
    // Indexed directly by the spell number, so the order is fixed and n must stay below 19. Zero
    // is a valid number, here "Alchemy"; a negative one means that the row is no realm spell. As
    // this test comes first, the names listed under RealmSpellItemHandler serve only rows for
    // which the number is negative.
    static const char* const kRealmSpells[19] = {
        "Alchemy",      "Blight the Land", "Sway the People", "Warding Sign", "Call a Beast",   "Death Plague",
        "Crumble Walls", "Scrying",        "Raise a Tower",   "Reveal the Hidden", "Summon Host", "Mass Transport",
        "Ward",         "Bless the Land",  "Battle Fury",     "Curse the Land", "Warding Sign",  "Honest Dealing",
        "Unused"};
    return kRealmSpells[n];
  }
  // The artifacts each have their own name, after their legends.
  static const struct {
    // These are absolute catalogue rows, 104 to 128 without a gap, so rows inserted before them in
    // ItemCatalogue would move the names onto the wrong artifacts.
    int row;
    const char* name;
  } kArtifacts[] = {
      {104, "Ring of the strength of ten"}, {105, "Ring of turned blades"},     {106, "Staff of the waking earth"},
      {107, "Amulet against curses"},       {108, "Banner of the old armies"},  {109, "Tools of the great smith"},
      {110, "Horn of gathering"},           {111, "Chalice of the founders"},   {112, "Crown of the dwarven halls"},
      {113, "Crown of the first kings"},    {114, "Crown of the elven court"},  {115, "Coffer of the just"},
      {116, "Hammer of the mountain king"}, {117, "Ring of the sea-lords"},     {118, "Robes of the archmage"},
      {119, "Regalia of the emperors"},     {120, "Relic of the sun-temple"},   {121, "Relic of the moon-temple"},
      {122, "Sword of the just cause"},     {123, "Sceptre of judgement"},      {124, "Staff of the river spirits"},
      {125, "Tome of the first laws"},      {126, "Book of the old magic"},     {127, "Torc of courage"},
      {128, "Relic of the first war"},
  };
  // Searched before the families, so a name given by row wins over one given by handler.
  for (const auto& a : kArtifacts)
    if (a.row == row) return a.name;
  // The row is used as an index without a check; the caller passes 1 to ITEM_ROWS - 1.
  const char* family = ItemCatalogue[row].handlerName;
  for (const Family& f : kNames) {
    // Making a std::string of one side compares the letters; two plain char pointers would be
    // compared by address.
    if (std::string(f.family) != family) continue;
    int nth = 0;
    // Counts the earlier rows with the same handler, each comparison adding 0 or 1. Rows that got
    // their name from the spell or artifact tables count too if they share the handler. The second
    // row of FeatherFallHandler has nth = 1 and becomes "Feather fall".
    for (int r = 1; r < row; ++r) nth += std::string(ItemCatalogue[r].handlerName) == family;
    // A family with more rows than names repeats its last name: a third ShrinkHandler row would
    // have nth = 2, cut to 1, and be called "Shrink" again.
    return f.names[static_cast<size_t>(std::min<int>(nth, static_cast<int>(f.names.size()) - 1))];
  }
  // Reached only by handlers without an entry in kNames. It gives a common name to artifacts that
  // the table by row does not list.
  if (std::string(family).rfind("Artifact", 0) == 0) return "Relic of the old empire";
  // Empty means that no name is known; the inventory step then adds no text for the row.
  return "";
}

}  // namespace

// Adds the item names first, then draws the panel, tabs and icons, and last adds the texts of the
// screen and its help. Pictures go out through w, texts through demo::add_text, and the two are
// tied together only by numbers and file names.
DV_DEMO_STEP(63, "inventory") {
  // The names of the items, where the thing kind that shows a row has a
  // name text of its own (7000 + kind).
  std::set<int32_t> named;
  // Row 0 is left out here, in the count of item_name() and in the collection of icon stems alike.
  for (int row = 1; row < ITEM_ROWS; ++row) {
    const int kind = ItemDisplayKind(row);
    // Must come before the next line, which uses the kind as an index into TTypes.
    if (kind < 0 || kind >= TTYPE_ROWS) continue;
    const int32_t text = kind_row_text(TTypes[kind]);
    // Only text numbers 7000 to 7999 are filled here. Four kinds are passed over by number even
    // when their text lies in that range.
    if (text < 7000 || text >= 8000 || kind == 199 || kind == 228 || kind == 334 || kind == 359) continue;
    const std::string name = item_name(row);
    // Several rows can lead to the same text, and the first one with a name wins, as insert
    // reports false for a number already present. The order of the two tests matters: a row
    // without a name does not claim the number, so a later row can still fill it.
    if (!name.empty() && named.insert(text).second) demo::add_text(text, name);
  }
  // The panel: a parchment sheet with sunken boxes for the list, the
  // description and the quick slots.
  demo::Canvas panel(392, 348, demo::ramp(demo::RAMP_PARCHMENT, 1));
  // The veins are laid down before the bevels and wells, which then cover them where they meet.
  for (int y = 0; y < 348; ++y)
    for (int x = 0; x < 392; ++x)
      if (demo::vein(x, y) > 2) panel.set(x, y, demo::ramp(demo::RAMP_PARCHMENT, 3));
  panel.bevel(0, 0, 392, 348, demo::ramp(demo::RAMP_GOLD, 4), demo::ramp(demo::RAMP_PARCHMENT, 17), 4);
  // The boxes pass these two colours to bevel in the opposite order to the rim of the sheet above.
  // That reversal is what makes them look sunken instead of raised.
  const uint8_t hi = demo::ramp(demo::RAMP_PARCHMENT, 17), lo = demo::ramp(demo::RAMP_GOLD, 4);
  // The list's well and the description's box are a warm mid brown: their
  // texts are written in colour 175 (31 when chosen), which is dark umber on
  // the realm map and cream under the scenes' palette, and both read on it
  // (cream on the sheet's parchment did not).
  for (int y = 88; y < 208; ++y)
    for (int x = 20; x < 372; ++x)
      panel.set(x, y, demo::ramp(demo::RAMP_PARCHMENT, demo::vein(x, y) > 2 ? 13 : 12));
  // The same two browns as the list's well, so that one text colour can be read in both.
  for (int y = 214; y < 259; ++y)
    for (int x = 20; x < 260; ++x) panel.set(x, y, demo::ramp(demo::RAMP_PARCHMENT, demo::vein(x, y) > 2 ? 13 : 12));
  // Both frames start 2 pixels outside their well and are 2 wide: the list's well runs from 20, 88
  // to 372, 208 and its frame from 18, 86 to 374, 210. If a well is moved, its frame has to be
  // moved by the same amount.
  panel.bevel(18, 86, 374, 210, hi, lo, 2);   // the list
  panel.bevel(18, 212, 262, 261, hi, lo, 2);  // the description
  // Six quick slots in two rows of three, n % 3 being the column and n / 3 the row. Slot n = 4
  // runs from 300, 236 to 336, 258. A slot measures 36 by 22, two pixels more on each side than an
  // icon of 32 by 18, and the steps of 37 and 23 leave one pixel between slots.
  for (int n = 0; n < 6; ++n)
    panel.bevel(263 + 37 * (n % 3), 213 + 23 * (n / 3), 299 + 37 * (n % 3), 235 + 23 * (n / 3), hi, lo, 1);
  panel.rect(40, 32, 352, 33, demo::ramp(demo::RAMP_PARCHMENT, 12));
  demo::write_canvas(w, "UI/INV_PANL.PCX", panel);
  // File numbers start at 1, while the tab texts below count from 0. The five pictures of a state
  // are alike and carry no lettering; the labels are added separately as texts 291 to 295.
  for (int t = 1; t <= 5; ++t) {
    demo::write_canvas(w, "UI/INVBTN" + std::to_string(t) + "A.PCX", demo::marble_button(68, 26, false));
    demo::write_canvas(w, "UI/INVBTN" + std::to_string(t) + "B.PCX", demo::marble_button(68, 26, true));
  }
  // Many rows may share a stem; the set makes sure each icon is drawn and written once. Rows with
  // an empty stem are skipped, as they would yield a file named only "_A.PCX".
  std::set<std::string> stems;
  for (int row = 1; row < ITEM_ROWS; ++row)
    if (ItemCatalogue[row].icon[0]) stems.insert(ItemCatalogue[row].icon);
  for (const std::string& s : stems) {
    demo::write_canvas(w, "UI/INVNICON/" + s + "_A.PCX", icon(s, false));
    demo::write_canvas(w, "UI/INVNICON/" + s + "_B.PCX", icon(s, true));
  }
  demo::write_canvas(w, "UI/INVNICON/I_BLANK.PCX", demo::Canvas(32, 18, demo::ramp(demo::RAMP_PARCHMENT, 2)));
  // As high as the icons, 18 pixels, but only 15 wide. A and B are the two states, as with the
  // tabs.
  demo::write_canvas(w, "UI/INVNICON/I_ADSUBA.PCX", demo::marble_button(15, 18, false));
  demo::write_canvas(w, "UI/INVNICON/I_ADSUBB.PCX", demo::marble_button(15, 18, true));

  // tabs, tab_titles and tab_help are parallel: the same index means the same tab in all three.
  // The short labels go on the tabs and the longer titles, such as "Magic items", into the help.
  const char* const tabs[5] = {"Objects", "Magic", "Spells", "Realm", "Powers"};
  const char* const tab_titles[5] = {"Objects", "Magic items", "Spells", "Realm spells", "Powers"};
  const char* const buttons[6] = {"Use", "Cast", "Drop", "Forget", "Give", "Memorise"};
  demo::add_text(285, "Objects");
  demo::add_text(286, "Prepare for the adventure");
  demo::add_text(287, "Inventory");
  demo::add_text(288, "Done");
  demo::add_text(289, "Stats");
  demo::add_text(290, "Description");
  // The numbers run on without a gap: the tabs take 291 to 295, the buttons 296 to 301, and 302
  // follows directly. A sixth tab or a seventh button would overwrite the next text.
  for (int t = 0; t < 5; ++t) demo::add_text(291 + t, tabs[t]);
  for (int b = 0; b < 6; ++b) demo::add_text(296 + b, buttons[b]);
  demo::add_text(302, "Give an item");
  demo::add_text(303, "Nobody to give it to.");
  // The colon and space at the end belong to the text, so whatever is put behind it needs no
  // separator of its own.
  demo::add_text(304, "Priest spells free: ");
  demo::add_text(305, "Wizard spells free: ");
  const char* const tab_help[5] = {
      "Plain things the character carries: treasure, keys, tools.",
      "Rings, potions, wands and other things of power. Click an item's icon to wear it or take it off.",
      "The spells the character knows. Only spells memorised for the day can be cast.",
      "The great spells a regent casts on the realm map as a domain action.",
      "The gifts of the character's blood and training."};
  // 1600..1605 the buttons, 1606..1610 the tabs' titles, 1611..1615 their
  // bodies, 1616 preparing spells, 1617 the quick slots, 1618..1623 each
  // slot's body.
  // A give that finds no room, a quick slot the item refuses.
  demo::add_text(1591, "There is no room for it there. It goes back to its owner.");
  demo::add_text(1593, "That cannot be readied.");
  // Titles have the even numbers and their bodies the odd ones after them. The order here is Drop,
  // Give, Use, not that of the button labels from 296 on, so a button's index cannot be used to
  // find its help.
  demo::add_text(1600, "Drop");
  demo::add_text(1601, "Lays the chosen item on the ground where you stand. On the realm map nothing is dropped.");
  demo::add_text(1602, "Give");
  demo::add_text(1603, "Hands the chosen item to another member of the party: choose who receives it, then Done.");
  demo::add_text(1604, "Use");
  demo::add_text(1605, "Uses the chosen item, or casts the chosen spell, and closes the inventory.");
  // Titles and bodies lie five apart, unlike the pairs above: tab 1 has its title in 1607 and its
  // body in 1612.
  for (int t = 0; t < 5; ++t) {
    demo::add_text(1606 + t, tab_titles[t]);
    demo::add_text(1611 + t, tab_help[t]);
  }
  demo::add_text(1616, "Memorise a spell with +, forget one with -. The box below shows the free spell slots.");
  demo::add_text(1617, "Quick slots");
  // The slots count from 0 and the keys from 1, so 1618 speaks of key 1 and 1623 of key 6. The six
  // texts match the six boxes drawn on the panel.
  for (int n = 0; n < 6; ++n)
    demo::add_text(1618 + n, "Key " + std::to_string(n + 1) +
                                 " in combat uses what this slot holds. Choose an item, then click the slot to "
                                 "ready it there; click it again to empty it.");
}
