// The texts of the domain events: each kind's sentence (its arguments filled
// in order: first argument, second argument, value) and the advisors' further
// words on it; the words the arguments stand for (holding kinds, omens,
// loyalty, bonds); the computer realms' actions as the status line names
// them; the action bar's tooltips; and the prompts of the realm map.
#include <cctype>
#include <string>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "gamestate/events.h"

namespace {

using demo::add_text;

// Stores the game's wording in the demo's text table, one add_text call per id, and the ids are
// the only link between these words and whatever shows them. The step at the end runs three
// functions: one for events and the words that go into them, one for the action phrases, one for
// prompts, status formats and tooltips. Only the event sentences are altered on the way, when
// dialog_sentence finds their id among the DomainEventKinds. Places marked %s are stored unfilled.
// The three functions share no state and no id, so each block of ids can be changed without
// touching the others.
struct EventText {
  // The key the text is stored under. The rows are only walked from first to last, so their order
  // is free: 3209 to 3211 stand before 3180, and 3189 stands after 3206. What matters is that an
  // id appears once, since each row makes its own add_text call.
  int id;
  // A string literal, so the pointer stays valid for the whole run and needs no owner. Every place
  // is a plain %s, even where a number goes, as in "has grown to level %s". The places carry no
  // position, so a reworded sentence must keep them in the same order and number, or a province
  // would appear where a realm belongs. No text here has more than three.
  const char* text;
};

// Every event text and further text by id. A further text shared with an
// event text (a kind whose first further text is its own sentence) is given
// once, as the event text.
const EventText kEventTexts[] = {
    {3000, "Your advisors will follow the matter and speak of it again next season."},
    // 2: a realm's envoys
    {3001, "Envoys of %s have come to your court with gifts and fair words."},
    // 3, 4, 5: provinces rising and returning
    {3002, "The people of %s have risen against your rule."},
    {3003, "Even light taxes could not keep them quiet; someone is stirring them up."},
    {3004, "A law holding in the province would help to restore order."},
    {3005, "A province in revolt pays neither taxes nor regency."},
    {3006, "Crushed by heavy taxes, %s has risen in revolt."},
    {3007, "The tax collectors were driven out with stones and pitchforks."},
    {3008, "Lower the tax there, or the whole province may be lost."},
    {3009, "Troops in the province would remind the people of their oaths."},
    {3010, "The neighbouring provinces are watching how you answer this."},
    {3011, "Order returns to %s: its people accept your rule again."},
    {3012, "The rebels have laid down their arms and gone back to the fields."},
    {3013, "Taxes can be gathered there once more."},
    {3014, "Keep the burden light for a while, to be safe."},
    {3015, "Every loyal province adds to the regency of the throne."},
    // 6: agitators
    {3016, "In %s the agents of %s stir the people against you."},
    {3017, "Pamphlets and rumours spread from tavern to tavern."},
    {3018, "The province's loyalty will suffer if nothing is done."},
    {3019, "Our own heralds could win the people back."},
    {3020, "The realm behind this will try again if it succeeds."},
    // 7: a holding contested
    {3021, "%s has contested your %s holding in %s."},
    {3022, "A contested holding yields nothing until the matter is settled."},
    {3023, "Your regency can be spent to hold what is yours."},
    {3024, "Do not let a rival's claim stand for long."},
    {3025, "Other realms will see whether we defend our holdings."},
    // 8, 9: occupation
    {3026, "The troops of %s occupy %s; its taxes are theirs while they stay."},
    {3027, "An occupied province pays its taxes to the occupier."},
    {3028, "Drive the occupiers out, and the province is ours again."},
    {3029, "Our people there suffer under foreign soldiers."},
    {3030, "The occupiers may try to invest the province and take it for good."},
    {3031, "Your troops hold %s; its taxes flow into your treasury."},
    {3032, "The occupation brings gold, but no love from the people."},
    {3033, "Keep the garrison strong, or the owner will return."},
    {3034, "In time the province may be invested and made ours."},
    {3035, "Its old lord will not forgive this easily."},
    // 10, 11, 12, 13: armies and holdings
    {3036, "Scouts in %s count %s enemy armies at the border."},
    {3037, "The border forts have been warned."},
    {3038, "Our garrisons should be ready before the snow melts."},
    {3039, "The enemy may be testing our resolve."},
    {3040, "Your %s holding in %s has grown to level %s."},
    {3041, "A stronger holding brings more gold and regency."},
    {3042, "The people speak well of the new works."},
    {3043, "Rivals will find this holding harder to contest."},
    {3044, "The castle in %s has fallen into disrepair."},
    {3045, "Its walls crack and its towers lean."},
    {3046, "A castle left without upkeep loses a level each turn."},
    {3047, "Mark the province's castles for upkeep in the administration."},
    {3048, "Masons are dear, but a fallen wall is dearer."},
    {3049, "Your %s holding in %s has been lost."},
    {3050, "Its revenues go to others now."},
    {3051, "A new holding can be founded there again."},
    {3052, "This loss weakens our hold on the province."},
    {3053, "Find out who is behind it."},
    // 14: agitation
    {3054, "Agitation %s in %s: its people are now %s."},
    {3055, "The loyalty of a province decides whether it pays and fights for us."},
    {3056, "A rebellious province yields nothing at all."},
    {3057, "Our heralds could undo the damage."},
    // 15, 16: bandits, deserters
    {3058, "Bandits roam the roads of %s."},
    {3059, "Merchants are robbed and travellers vanish."},
    {3060, "Trade through the province will suffer."},
    {3061, "A few companies of soldiers would clear the roads."},
    {3062, "The bandits grow bolder every season we wait."},
    {3063, "Your %s in %s have deserted for lack of pay."},
    {3064, "Unpaid soldiers do not stay soldiers for long."},
    {3065, "Some of them may turn to banditry."},
    {3066, "Pay the armies in the administration, in gold or in regency."},
    // 17, 18: holdings changing hands
    {3067, "Your %s holding in %s has been taken over by %s."},
    {3068, "Its revenues now fill another treasury."},
    {3069, "We could contest it and take it back."},
    {3070, "The rival grows stronger in our lands."},
    {3071, "A new %s holding rises in %s, founded by %s."},
    {3072, "Another realm has a foothold in the province now."},
    {3073, "Its priests, merchants or mages will take a share of our income."},
    {3074, "We may contest it before it grows."},
    // 19: a battle lost
    {3075, "%s of your units fell in battle in %s."},
    {3076, "The fallen are mourned in every village."},
    {3077, "New units can be mustered in the provinces."},
    {3078, "The enemy will press on while we are weak."},
    // 20: a holding founded by a rival
    {3079, "%s has founded a %s holding in %s."},
    {3080, "The rival reaches into our lands."},
    {3081, "A holding can be contested while it is small."},
    {3082, "Watch what else this realm builds near us."},
    // 21: a monster
    {3083, "A monster has been sighted in %s."},
    {3084, "Shepherds have fled their pastures."},
    {3085, "Villages close their gates at nightfall."},
    {3086, "A strong army, or brave adventurers, could put an end to it."},
    {3087, "Left alone, it will grow bolder."},
    // 22, 23, 24: roads, routes, marches
    {3088, "A road now links %s and %s."},
    {3089, "Armies and merchants will travel faster."},
    {3090, "Trade routes can run along the new road."},
    {3091, "The road will also carry our enemies, should they come."},
    {3092, "The road builders ask for their wages."},
    {3093, "A trade route now runs from %s to %s."},
    {3094, "Caravans are already on the road."},
    {3095, "The route adds to the guild's trade every turn."},
    {3096, "Guard the route, for bandits love a rich road."},
    {3097, "Your armies march from %s toward %s."},
    {3098, "The march will take the season."},
    {3099, "The provinces on the way must feed the soldiers."},
    {3100, "Scouts ride ahead of the columns."},
    {3101, "The enemy will learn of it soon enough."},
    // 25, 26: sources bound
    {3102, "The sources of %s and %s are now bound together."},
    {3103, "The binding strengthens the magic of both sources."},
    {3104, "Our mages are pleased with the work."},
    {3105, "Rival wizards will feel the change."},
    {3106, "The binding of the sources of %s and %s has failed."},
    {3107, "The magic slipped from the mages' hands."},
    {3108, "The attempt can be made again."},
    {3109, "The regency spent on it is lost."},
    {3110, "A stronger source would make the binding easier."},
    // 27: a holding torn down
    {3111, "A holding in %s has been torn down."},
    {3112, "Nothing remains but scorched timber."},
    {3113, "A new holding can be founded there."},
    {3114, "Its former owner will not forget this."},
    // 28..35: the court and the treasury
    {3115, "Your regent %s has died; the court is in mourning."},
    {3116, "%s has a new lord."},
    {3117, "The treasury is empty."},
    {3118, "%s of your units could not be paid and left your service."},
    {3119, "Your court has grown to level %s."},
    {3120, "Your regent's regency cap has been raised."},
    {3121, "New %s join your armies."},
    {3122, "A new season begins in the realm."},
    // 36..49: results of your actions and spells
    {3123, "Your rule %s: %s now stands at level %s."},
    {3124, "A province of higher level pays more in taxes and regency."},
    {3125, "The people take pride in their growing towns."},
    {3126, "Rule again next season to raise it further."},
    {3127, "Your spell %s: the people of %s are now %s."},
    {3128, "Magic can sway the people, but not for ever."},
    {3129, "The province's loyalty decides whether it pays."},
    {3130, "Rivals may call this meddling."},
    {3131, "A creature answers your call in %s."},
    {3132, "It obeys your wizard, for now."},
    {3133, "The creature will fight for the realm."},
    {3134, "The people keep their distance."},
    {3135, "Your spell destroyed %s enemy units in %s."},
    {3136, "The enemy's ranks are broken."},
    {3137, "Their realm will count this as an act of war."},
    {3138, "Such magic is costly, but swift."},
    {3139, "The castle in %s has crumbled to dust."},
    {3140, "Not one stone stands on another."},
    {3141, "Its owner will want revenge."},
    {3142, "The province lies open to our armies."},
    {3143, "The walls of the castle in %s fall to level %s."},
    {3144, "A weaker castle is easier to take."},
    {3145, "The owner will have to pay masons for years."},
    {3146, "Our mages are tired but proud."},
    {3147, "%s summoned units take the field in %s."},
    {3148, "They answer to your wizard alone."},
    {3149, "Summoned troops need no pay, only magic."},
    {3150, "Use them before the spell fades."},
    {3151, "Your host is carried by magic from %s to %s."},
    {3152, "The soldiers still shake at the memory of the journey."},
    {3153, "No enemy saw them march."},
    {3154, "The spell cost our mages dearly."},
    {3155, "%s is blessed: its fields will yield their best."},
    {3156, "Its taxes will be at their highest while the blessing lasts."},
    {3157, "The temples are full of thanksgiving."},
    {3158, "A blessing does not last for ever."},
    {3159, "%s is blighted: its fields wither."},
    {3160, "Its taxes will be at their lowest while the blight lasts."},
    {3161, "The people pray for the blight to lift."},
    {3162, "A blessing would lift the blight."},
    {3163, "A ward now shields %s."},
    {3164, "Magic aimed at the province will fail against it."},
    {3165, "The ward will weaken over the coming seasons."},
    {3166, "Our mages keep watch over it."},
    {3167, "Honest dealing rules the markets of %s."},
    {3168, "Merchants trust the scales and the coin again."},
    {3169, "The guilds grumble, but the people are content."},
    {3170, "It will not last once the spell fades."},
    {3171, "%s of your units in %s are seized by battle fury."},
    {3172, "They will fight like the heroes of old."},
    {3173, "The fury will pass after the next battle."},
    {3174, "Their captains ask to be led against the enemy."},
    {3175, "Use them while the fury lasts."},
    {3176, "An enchantment settles over %s."},
    {3177, "Our mages feel it in every stone."},
    {3178, "Rival magic will find it hard to break."},
    {3179, "The people fear what they do not understand."},
    // 50..52: a brimming treasury spent
    {3209, "%s thousand gold bars from the brimming treasury are spent on roads and bridges."},
    {3210, "%s thousand gold bars from the overflowing treasury build a new palace."},
    {3211, "%s thousand gold bars go as gifts to the other courts; they think better of you."},
    // 53..55: spies
    {3180, "Your spies report movement in %s."},
    {3181, "Columns of soldiers were seen on the roads."},
    {3182, "Our informers there want more gold."},
    {3183, "We shall know more next season."},
    {3184, "Armies your spies counted in %s: %s."},
    {3185, "The count may not be complete; some march in secret."},
    {3186, "Our generals will use this."},
    {3187, "The spies came back unseen."},
    {3188, "Hidden units revealed: %s, in %s."},
    // 56..62: other realms and their armies
    {3190, "%s thinks less of you: your friendship has cooled."},
    {3191, "%s has broken its alliance with you."},
    {3192, "The castle in %s is finished."},
    // Told to both sides of a declaration, with the other side named.
    {3193, "Your realm and %s are now at war!"},
    {3194, "%s, bound by %s, calls on you to join its war against %s."},
    {3195, "The armies of %s march into %s!"},
    {3196, "%s invades the lands of a realm bound to you by %s: %s."},
    // 63..75: the computer realms' deeds against you
    {3197, "%s has laid waste to %s; the province falls to level %s."},
    {3198, "Agents of %s stir unrest in %s; its people are now %s."},
    {3199, "%s has raised a legion of the dead in %s!"},
    {3200, "Assassins of %s have struck at your troops in %s."},
    {3201, "%s has raised its holding in %s to level %s."},
    {3202, "%s has summoned monsters into %s."},
    {3203, "%s leads its troops from %s to %s."},
    {3204, "%s has blighted the fields of %s."},
    {3205, "%s has set a ward over %s."},
    {3206, "%s has raised a wizard's tower in %s."},
    {3189, "%s has destroyed one of your armies in %s."},
    {3207, "%s has lost its %s holding in %s."},
    {3208, "Bound by %s, %s joins your war against %s."},
    // 76..80
    {4530, "Fortune favours you: act once more this round."},
    {4548, "%s comes back wiser and gains a level."},
    {4557, "%s takes up arms against you in this war."},
    {4559, "%s has contested your %s holding in %s; it stands at level 0 now."},
    {4560, "Your war on %s has turned many of its friends against you."},
};

// The computer realms' actions as the status line names them, after the
// realm's name.
struct ActionText {
  // Must stay clear of 4484 to 4500, which action_texts builds itself from kMusterTypes.
  int id;
  // A phrase that completes a sentence begun by a name: it starts with a lower-case verb in the
  // third person and has no full stop. It holds no %s, because it is itself put into a place of
  // another text.
  const char* text;
};
// The ids run from 4452 to 4483 and go on from 4501 to 4523. The 17 ids between them are the
// muster phrases, which differ only in the unit's name and so are put together in a loop. The
// dwarven, goblin, skeleton and spider rows lie after that gap and are written out in full.
const ActionText kActionTexts[] = {
    {4452, "weighs its next move"},
    {4453, "marches against its enemies"},
    {4454, "sends an army to the border"},
    {4455, "advances into enemy lands"},
    {4456, "leads its host to war"},
    {4457, "moves troops toward a foe"},
    {4458, "moves troops at home"},
    {4459, "gathers its armies"},
    {4460, "guards its provinces"},
    {4461, "attacks an enemy province"},
    {4462, "sends a raid across the border"},
    {4463, "sways the people of a province"},
    {4464, "builds a road"},
    {4465, "contests a law holding"},
    {4466, "contests a guild"},
    {4467, "contests a temple"},
    {4468, "contests a source"},
    {4469, "founds a law holding"},
    {4470, "founds a guild"},
    {4471, "founds a temple"},
    {4472, "founds a source holding"},
    {4473, "declares war"},
    {4474, "sends envoys"},
    {4475, "surveys its lands"},
    {4476, "trades holdings"},
    {4477, "makes an offer"},
    {4478, "strikes at an army"},
    {4479, "builds a castle"},
    {4480, "binds two sources"},
    {4481, "invests a province"},
    {4482, "takes counsel"},
    {4483, "holds a council of war"},
    {4501, "musters dwarven troops"},
    {4502, "musters goblin troops"},
    {4503, "calls up levies"},
    {4504, "raises skeletons"},
    {4505, "musters giant spiders"},
    {4506, "blesses a province"},
    {4507, "blights a province"},
    {4508, "wards a province"},
    {4509, "stirs unrest"},
    {4510, "cracks a castle's walls"},
    {4511, "raises a wizard's tower"},
    {4512, "summons troops"},
    {4513, "enchants an army"},
    {4514, "lays waste to the land"},
    {4515, "raises the dead"},
    {4516, "destroys an army"},
    {4517, "develops a province"},
    {4518, "strengthens a law holding"},
    {4519, "strengthens a guild"},
    {4520, "strengthens a temple"},
    {4521, "strengthens a source"},
    {4522, "opens a trade route"},
    {4523, "passes"},
};

// Muster actions 37..53 name the unit types 1..17.
const char* const kMusterTypes[17] = {"infantry",     "elite infantry", "archers",      "irregulars",   "pikemen",
                                      "mercenaries",  "a mercenary guard", "knights",   "cavalry",      "hired foot",
                                      "longbowmen",   "mercenary pikes", "hired pikes", "light horse", "elven infantry",
                                      "elven archers", "heavy knights"};

// An event's sentence is shown in the event dialog, whose text column
// (220 wide, 38 below the top) ends at the OK button 38 pixels lower: in the
// small font (^F02) three lines fit there, where the dialog's own font held
// two.
bool dialog_sentence(int id) {
  // The kinds table decides what counts as a sentence, not the id's range or its place in
  // kEventTexts. A new sentence therefore gets the small font only once some kind names it in its
  // text field. Id 21 is left out because it is the empty text: a kind that names it has nothing
  // to show, and a font code would make that text no longer empty.
  for (const DomainEventKind& k : DomainEventKinds)
    if (k.text == id && id != 21) return true;
  // Reached by the advisors' further words, such as 3000, when no kind uses them as its own
  // sentence. They keep the font of the place that shows them.
  return false;
}

// Works in two parts: first the full sentences and further words, then the short words that can
// fill their places. Each short list is stored as a run of ids counted up from a base, so the
// position of a word in its array is its meaning. Reordering a list changes what existing ids say,
// and lengthening one can run into the next.
void event_texts() {
  // The font code is put in front of the words, so it is part of the stored text: if a kind names
  // 3001, the table holds "^F02Envoys of %s have come...". A text that serves both as a sentence
  // and as a further text has one entry, and so carries the code in both uses. The std::string
  // around the text is needed because two plain character pointers cannot be added.
  for (const EventText& t : kEventTexts) add_text(t.id, (dialog_sentence(t.id) ? "^F02" : "") + std::string(t.text));
  // Bare words without an article, since they are set before "holding": "Your %s holding in %s has
  // been lost." becomes "Your temple holding in ...".
  const char* holdings[5] = {"law", "guild", "temple", "source", "castle"};
  // Index 0 gives 3725 (law) and index 4 gives 3729 (castle). The omens begin at 3730, so a sixth
  // word here would claim the id of the first omen.
  for (int i = 0; i < 5; ++i) add_text(3725 + i, holdings[i]);
  // Unlike the holding words, these bring their own article where they need one, so a text that
  // uses them must not add another.
  const char* omens[10] = {"a falling star", "a red moon",      "a two-headed calf", "ravens at noon",
                           "a comet",        "a silent bell",   "a white stag",      "blood in the well",
                           "a storm from the east", "a double rainbow"};
  // Fills 3730 to 3739 without a gap. The loyalty words follow at 3740, so this list cannot grow
  // in place.
  for (int i = 0; i < 10; ++i) add_text(3730 + i, omens[i]);
  // Ordered from worst to best, so a higher id means a more loyal people: 3740 is "rebellious" and
  // 3743 is "loyal". The words must fit after "its people are now", as in the agitation sentence
  // 3054.
  const char* loyalty[4] = {"rebellious", "restless", "content", "loyal"};
  // The last word lands on 3743, directly below the first bond at 3744.
  for (int i = 0; i < 4; ++i) add_text(3740 + i, loyalty[i]);
  // Each phrase has its article because it follows "bound by" or "bound to you by": "%s, bound by
  // %s, calls on you" reads as "..., bound by a treaty, calls on you".
  const char* bonds[5] = {"a common cause", "friendship", "a treaty", "an alliance", "an oath of fealty"};
  // The ids are listed one by one because they are not a plain run: 3745 is skipped. With a base
  // and an index, as in the lists above, "friendship" would land on 3745 and every later bond
  // would be one id too low.
  const int bond_ids[5] = {3744, 3746, 3747, 3748, 3749};
  // Pairs the two arrays by position, so a bond added to one needs its id at the same place in the
  // other, and the bound of 5 raised with them.
  for (int i = 0; i < 5; ++i) add_text(bond_ids[i], bonds[i]);
  // This and the next text are the outcome words for sentences such as "Your rule %s: %s now
  // stands at level %s." and "Agitation %s in %s". They are past-tense verbs because the place
  // follows the name of the deed directly.
  add_text(3754, "succeeded");
  add_text(3755, "failed");
}

// Stores two sets of ids that fit together without overlap: the written rows of kActionTexts, then
// the composed muster phrases that fill the gap between those rows.
void action_texts() {
  for (const ActionText& t : kActionTexts) add_text(t.id, t.text);
  // The first muster action, 37, has index 0 and gives 4484, "musters infantry"; the last, 53, has
  // index 16 and gives 4500, "musters heavy knights". The next id, 4501, already belongs to a row
  // of kActionTexts, so an eighteenth type would put two phrases on one id. The bound of 17 is the
  // array's size and must change with it. An array entry left without a string would be a null
  // pointer, which must not be added to a std::string.
  for (int i = 0; i < 17; ++i) add_text(4484 + i, std::string("musters ") + kMusterTypes[i]);
}

// These ids are scattered and mostly stand alone, so they are written as single calls instead of a
// table. Some are finished labels and some are formats with %s; a label turned into a format, or
// the reverse, no longer fits the code that asks for that id.
void map_texts() {
  // Text 21 is the empty text: a region or table row that names it shows
  // nothing.
  add_text(21, "");
  add_text(1800, "%s has fallen. Its provinces and holdings pass to others.");
  // Two names go in, in the order they are given, and the question is worded to be answered by the
  // two texts that follow, 3962 and 3963.
  add_text(1879, "Join %s with %s?");
  add_text(3962, "Yes");
  add_text(3963, "No");
  add_text(3964, "Choose your realm");
  // One sentence split over two ids, this one and 3966, which is why it ends in a comma. The
  // halves have to be reworded together, and each must be short enough for a line of its own.
  add_text(3965, "Click a realm's land on the map,");
  add_text(3966, "then press Choose under its regent.");
  // The status line: the realm's name, then what it does.
  add_text(3903, "%s is taking its action");
  add_text(3904, "%s: your action");
  // The general form of the line: a name, a space and one of the phrases from action_texts. With a
  // realm called Northmark and text 4486 it reads "Northmark musters archers". The space stands
  // here, so the phrases must not begin with one.
  add_text(3906, "%s %s");
  add_text(3909, "%s fights %s");
  add_text(3910, "An army of %s has arrived");
  // The action bar's tooltips, by action code 1..18.
  static const char* const tips[18] = {
      "Adventure: send a party to an adventure site",
      "Stir the people: raise or lower a province's loyalty",
      "Lay a road between two provinces",
      "Contest another realm's holding",
      "Found a holding",
      "Declare war on a realm",
      "Court another realm",
      "Spy on a province or strike at an army",
      "Bind two sources of magic",
      "Raise a castle",
      "Take no action this round",
      "Annex a province you occupy",
      "Recruit a leader",
      "Choose the regent who acts",
      "Muster units",
      "Cast a realm spell",
      "Rule: raise a province or holdings",
      "Open a trade route"};
  // Codes count from 1 and the array from 0, hence the two offsets: code 1 takes tips[0] and is
  // stored as 1900, code 11 takes tips[10], "Take no action this round", as 1910, and code 18 ends
  // the run at 1917. The strings must stay in the order of the action codes. The array has a fixed
  // size of 18, so dropping a string still compiles, but shifts the later tips and leaves a null
  // pointer at the end for this loop to pass on.
  for (int c = 1; c <= 18; ++c) add_text(1899 + c, tips[c - 1]);
  // Names the tables point at.
  add_text(3561, "Tower");
  add_text(3819, "Moor");
  add_text(3820, "Coast");
  add_text(4364, "Reveal the Hidden");
}

}  // namespace

// After every other text step, so these words are the ones the table keeps.
DV_DEMO_STEP(130, "event-texts") {
  // The order of these three calls does not matter, as no id is written by two of them. What
  // counts is the step's own number, 130, which places it after the steps that write other texts.
  event_texts();
  action_texts();
  // This call also stores the empty text 21 that dialog_sentence makes an exception for. That test
  // compares only ids and never reads the stored text, so it does not depend on this call having
  // run.
  map_texts();
}
