/*
 * Builds the item tables in one static object and answers lookups over them. The Tables
 * constructor writes the rows, then the charge groups, equip categories and spell records that
 * refer to them by number; the public pointers look into its arrays. Handlers start out null and
 * are the one part changed later: SetItemHandler and SetItemHandlers match family names against
 * the rows, and RowHandler reads the result. The lookups scan in row order, so the lowest matching
 * row wins. Static initialisers in other source files cannot count on the public pointers being
 * set yet.
 */
#include "items/catalogue.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/thing_kinds.h"

int StifleMessages = 0;

namespace {

using Ints = std::vector<int32_t>;
using Strs = std::vector<const char*>;

// Both ends are included: Range(901, 919, 2) gives the ten values 901, 903 and so on to 919. The
// step must be above 0, and a start past the end gives an empty list.
Ints Range(int a, int b, int step = 1) {
  Ints v;
  for (int i = a; i <= b; i += step) v.push_back(i);
  return v;
}
// Joins lists in the order given and keeps duplicates, which lets a column of Line skip a number
// or repeat one.
Ints Cat(std::initializer_list<Ints> parts) {
  Ints v;
  for (const Ints& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
// The n entries are the same pointer, so the text must outlive the list; string literals do.
Strs Times(const char* s, int n) { return Strs(static_cast<size_t>(n), s); }
Strs Cat(std::initializer_list<Strs> parts) {
  Strs v;
  for (const Strs& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
// Sets the top bit as a "per level" mark and leaves the seconds in the low 15 bits, so n must stay
// below 32768. PerLevel(20) is 0x8014, which EffectDuration turns into 100 for a spell at caster
// level 5.
int16_t PerLevel(int n) { return static_cast<int16_t>(n | 0x8000); }

// The rows, equip and handlers arrays run in parallel, indexed by catalogue row. The spells array
// is indexed by spell number, which is the row less 133, and groups by charge group.
struct Tables {
  std::array<ItemType, ITEM_ROWS> rows{};
  std::array<ChargeGroup, CHARGE_GROUPS> groups{};
  std::array<int8_t, ITEM_ROWS> equip{};
  std::array<SpellRecord, SPELL_COUNT> spells{};
  // Kept apart from the rows because functions are installed later, while a row holds just the
  // family's name.
  std::array<ItemHandler, ITEM_ROWS> handlers{};

  // One line of rows sharing class, flags, handler and duration; a list of
  // one value is shared by every row of the line.
  void Line(int first, int last, int cls, int flags, const char* handler, int16_t duration, const Ints& args,
            const Ints& kinds, const Strs& icons, const Ints& texts, const Ints& numbers) {
    // A list of two or more needs a value for each row of the line: at() throws when it is too
    // short or empty, which during static initialisation ends the program. A list that is too long
    // goes unnoticed, so count the entries when a line's rows change.
    auto pick = [&](const auto& v, int i) { return v.size() == 1 ? v[0] : v.at(static_cast<size_t>(i)); };
    for (int r = first; r <= last; ++r) {
      const int i = r - first;
      ItemType& t = rows[static_cast<size_t>(r)];
      t.itemClass = static_cast<uint8_t>(cls);
      t.useFlags = static_cast<uint8_t>(flags);
      t.handlerName = handler;
      t.duration = duration;
      t.argument = pick(args, i);
      t.thingKind = static_cast<int16_t>(pick(kinds, i));
      // The icon field has 13 bytes and at most 12 are copied. Clearing it first guarantees the
      // closing zero, which strncpy does not write for a name of 12 characters or more.
      std::memset(t.icon, 0, sizeof t.icon);
      std::strncpy(t.icon, pick(icons, i), 12);
      t.descriptionText = pick(texts, i);
      t.classNumber = static_cast<int16_t>(pick(numbers, i));
    }
  }
  // A line of one row. The default number -1 marks a row that has no number within its class.
  void One(int row, int cls, int flags, const char* handler, int16_t duration, int32_t arg, int kind, const char* icon,
           int32_t text, int number = -1) {
    Line(row, row, cls, flags, handler, duration, {arg}, {kind}, {icon}, {text}, {number});
  }
  // A spell row: class 2, its number the row's place after 133.
  void Spell(int row, int flags, const char* handler, int16_t duration, uint32_t arg, int kind, int32_t text) {
    // The icon changes at row 170, the same place where the spell records below change from wizard
    // to priest type (number 37).
    One(row, ITEM_SPELL, flags, handler, duration, static_cast<int32_t>(arg), kind, row < 170 ? "SCRL06" : "SCRL07", text,
        row - 133);
  }

  // Together the calls below write each row from 0 to 263 once, with the row number given
  // outright. Saved games and messages carry these numbers, so a new item must not shift the
  // existing ones.
  Tables() {
    // EffectDuration reads this as 0xFFFF: a flat 32767 for most classes, but 32767 times the
    // caster level for a spell, so 98301 at level 3.
    const int16_t L = -1;  // all bits set: 32767 (per level for spells)
    // Row 0 has an empty family name and the handler loops start at row 1, so it stays without a
    // function.
    One(0, 0, 0, "", 0, 0, 0, "BOWL01", 21);
    // Example of a mixed line: the argument 0 is shared by ten rows, while row 3 takes the third
    // entry of each full list, kind 154, icon CNDL01 and text 905.
    Line(1, 10, 0, 0, "PlainTreasureHandler", 0, {0}, {151, 152, 154, 157, 159, 160, 161, 162, 166, 170},
         {"BOWL01", "BUKT01", "CNDL01", "CUP_01", "FLGN01", "HELM01", "KNIF01", "PLAT01", "SPER01", "SWRD01"},
         Range(901, 919, 2), {-1});
    Line(11, 20, 0, 0, "InertObjectHandler", 0, {0}, {318, 202, 319, 203, 201, 199, 204, 205, 320, 200},
         {"KEYP01", "KEYB01", "KEYT01", "KEYG01", "KEYR01", "KEYV01", "KEYW01", "KEYX01", "KEYA01", "KEYL01"}, {920},
         {-1});
    One(21, 1, 0, "FeatherFallHandler", 60, 0, 280, "AMUL01", 935);
    One(22, 1, 0, "ArmourAmuletHandler", 60, 0, 281, "AMUL02", 937);
    One(23, 1, 0, "JumpAmuletHandler", 60, 0, 282, "AMUL03", 941);
    One(24, 1, 2, "UndeadBaneHandler", 180, 0x40010600, 283, "AMUL04", 945);
    One(25, 1, 0, "NoEffectHandler", 60, 0, 284, "AMUL05", 947);
    // The family name is plain text to match, not a C++ reference. Rows 26, 68 and 69 carry this
    // one, so one SetItemHandler call serves the three with different arguments.
    One(26, 0, 0, "ItemEffects::Heal", 0, 0x03010300, 286, "BALMHL", 949);
    One(27, 1, 0, "PriestManualHandler", 0, 0, 288, "BOOK01", 1013);
    One(28, 1, 0, "PriestManual2Handler", 0, 0, 289, "BOOK02", 1017);
    One(29, 1, 0, "InertObjectHandler", 0, 0, 291, "CHIME1", 955);
    Line(30, 32, 1, 0, "ProtectionHandler", 180, {0x00020001, 0x00020002, 0x00020003}, Range(292, 294),
         {"CLOK01", "CLOK02", "CLOK03"}, Range(957, 959), {-1});
    One(33, 1, 0, "GauntletsHandler", 180, 0, 297, "GAUN01", 962);
    One(34, 1, 0, "StrengthGauntletsHandler", 180, static_cast<int32_t>(0x80000000u), 298, "GAUN02", 965);
    Line(35, 37, 1, 0, "InertObjectHandler", 0, {0}, Range(300, 302), {"GEMB01", "GEMG01", "GEMX01"},
         Range(968, 972, 2), {-1});
    One(38, 1, 0, "FullMapHandler", 0, 0, 304, "GEMP01", 974);
    Line(39, 44, 1, 0, "IounStoneHandler", 180, {0x00010001, 0x00020001, 0x00040001, 0x00080001, 0x00100001, 0x00200001},
         Range(306, 311), {"IOUN01", "IOUN02", "IOUN03", "IOUN04", "IOUN05", "IOUN06"}, Range(978, 988, 2), {-1});
    One(45, 1, 0, "RegenerationItemHandler", 180, 11, 313, "IOUN08", 990);
    One(46, 1, 0, "ProtectionHandler", 180, 1, 317, "IOUN12", 992);
    One(47, 1, 0, "WizardManualHandler", 0, static_cast<int32_t>(0x80000000u), 321, "LIBR01", 1001);
    One(48, 1, 0, "WizardManual2Handler", 0, static_cast<int32_t>(0x80000000u), 322, "LIBR02", 1005);
    One(49, 1, 0, "WizardManual3Handler", 0, static_cast<int32_t>(0x80000000u), 323, "LIBR03", 1009);
    One(50, 1, 2, "MissileItemHandler", 0, 0x02020600, 325, "NECKMI", 1023);
    Line(51, 55, 1, 0, "OilHandler", 180, {1, 2, 3, 4, 5}, Range(327, 331),
         {"OILS01", "OILS02", "OILS03", "OILS04", "OILS05"}, Range(1025, 1029), {-1});
    // The arguments are signed 32-bit values. Constants such as 0x80010018 do not fit one, and
    // inside braces the compiler rejects the narrowing, hence the casts; the bit pattern is kept.
    Line(56, 62, 1, 0, "AbilityPotionHandler", 180,
         {static_cast<int32_t>(0x80010018u), static_cast<int32_t>(0x80010019u), static_cast<int32_t>(0x8001001Au),
          static_cast<int32_t>(0x8001001Bu), static_cast<int32_t>(0x8001001Cu), static_cast<int32_t>(0x8001001Du),
          static_cast<int32_t>(0x8001001Eu)},
         Range(334, 340), {"POTN06", "POTN07", "POTN08", "POTN09", "POTN10", "POTN11", "POTN12"}, Range(1041, 1053, 2),
         {-1});
    One(63, 1, 0, "ShrinkHandler", 60, 25, 342, "POTN14", 1055);
    One(64, 1, 0, "BonusPotionHandler", 180, static_cast<int32_t>(0x80000000u), 344, "POTN16", 1059);
    One(65, 1, 0, "FlyFloatHandler", 60, 0x12345678, 345, "POTN17", 1063);
    One(66, 1, 0, "PartyBonusHandler", 180, 0x00010000, 164, "POTN01", 1031);
    One(67, 1, 0, "FlyHandler", 90, 0, 214, "POTN05", 1037);
    Line(68, 69, 1, 0, "ItemEffects::Heal", 0, {0x03020402, 0x03030803}, {213, 211}, {"POTN04", "POTN02"}, {1035, 1033},
         {-1});
    One(70, 1, 0, "FeatherFallRingHandler", 60, 0, 346, "RING01", 1065);
    One(71, 1, 0, "WardRingHandler", 180, 0x00010000, 347, "RING02", 1101);
    One(72, 1, 0, "JumpRingHandler", 60, 2, 349, "RING04", 1103);
    Line(73, 76, 1, 0, "ProtectionHandler", 180, {0x00010001, 0x00010002, 0x00010003, 0x00010004}, Range(350, 353),
         {"RING05", "RING06", "RING07", "RING08"}, Range(1105, 1108), {-1});
    One(77, 1, 0, "RegenerationItemHandler", 180, 10, 354, "RING09", 1110);
    Line(78, 80, 1, 0, "BonusRingHandler", 180, {0x00080019, 0x00080032, 0x0008004B}, Range(355, 357),
         {"RING10", "RING11", "RING12"}, Range(1112, 1114), {-1});
    One(81, 1, 0, "DarkSightRingHandler", 180, 0, 359, "RING14", 1116);
    One(82, 1, 0, "RaiseDeadHandler", 0, 0, 362, "RODRES", 1128);
    Line(83, 87, 1, 0, "ProtectionScrollHandler", 180, {0x00040001, 0x00030002, 0x00020003, 0x00010004, 5},
         {165, 363, 364, 365, 366}, {"SCRL01", "SCRL02", "SCRL03", "SCRL04", "SCRL05"}, Range(1130, 1134), {-1});
    One(88, 1, 0, "HealTargetItemHandler", 0, static_cast<int32_t>(0x83030603u), 368, "STAF01", 1136);
    One(89, 0, 0, "UndeadBaneHandler", 0, 0x00010600, 372, "VIALHW", 1138);
    One(90, 1, 0, "DetectThingsHandler", 60, 600, 373, "WAND01", 1140);
    One(91, 1, 2, "MissileItemHandler", 0, static_cast<int32_t>(0x82060600u), 375, "WAND03", 1144);
    One(92, 1, 2, "PlasmaWandHandler", 0, static_cast<int32_t>(0x80060600u), 377, "WAND05", 1146);
    One(93, 1, 0, "LightHandler", 180, 0, 378, "WAND06", 1148);
    One(94, 1, 2, "LightningWandHandler", 0, static_cast<int32_t>(0x80060600u), 379, "WAND07", 1150);
    One(95, 1, 0, "DetectMagicHandler", 60, 600, 380, "WAND08", 1152);
    One(96, 1, 2, "DisablingWandHandler", 0, static_cast<int32_t>(0x8000003Cu), 381, "WAND09", 1154);
    One(97, 1, 0, "DetectSecretLinesHandler", 60, 600, 382, "WAND10", 1156);
    One(98, 1, 0, "BattleCandleHandler", 180, static_cast<int32_t>(0x80000000u), 405, "CNDL02", 951);
    // The five rows share handler and text, so the argument 1 to 5 is what tells the handler which
    // one is meant. Icons repeat: rows 99 and 103 both show PRCH01.
    Line(99, 103, 0, 0, "ParchmentHandler", 0, {1, 2, 3, 4, 5}, Range(561, 565),
         {"PRCH01", "PRCH02", "PRCH03", "PRCH02", "PRCH01"}, {1160}, {-1});
    // Holds just the columns that differ between artifacts; the loop below supplies the rest. The
    // legend ends up in the row's classNumber.
    struct Art {
      int row, kind;
      const char* icon;
      int text, legend;
      const char* handler;
    };
    // Each entry names its row, so the order here does not matter. Row 111 uses NoEffectHandler,
    // the family of row 25, so installing that family sets both.
    static const Art kArtifacts[] = {
        {104, 360, "RING15", 1201, 4205, "Artifact104Handler"}, {105, 361, "RING16", 1203, 4219, "Artifact105Handler"},
        {106, 370, "STAF03", 1205, 4216, "Artifact106Handler"}, {107, 285, "AMUL06", 1207, 4222, "Artifact107Handler"},
        {108, 383, "BANNER", 1209, 4203, "Artifact108Handler"}, {109, 384, "TOOLSB", 1211, 4208, "Artifact109Handler"},
        {110, 386, "ARTF10", 1213, 4220, "Artifact110Handler"}, {111, 387, "CHALIC", 1215, 4213, "NoEffectHandler"},
        {112, 388, "CROWNC", 1217, 4212, "Artifact112Handler"}, {113, 389, "CROWNA", 1219, 4201, "Artifact113Handler"},
        {114, 391, "CROWNE", 1221, 4211, "Artifact114Handler"}, {115, 392, "COFFER", 1223, 4204, "Artifact115Handler"},
        {116, 393, "HAMMER", 1225, 4210, "Artifact116Handler"}, {117, 358, "RING13", 1227, 4202, "Artifact117Handler"},
        {118, 395, "ROBESM", 1229, 4224, "Artifact118Handler"}, {119, 396, "REGALI", 1231, 4200, "Artifact119Handler"},
        {120, 397, "ARTF20", 1233, 4206, "Artifact120Handler"}, {121, 398, "ARTF21", 1234, 4207, "Artifact121Handler"},
        {122, 399, "SWORDR", 1236, 4226, "Artifact122Handler"}, {123, 400, "SCEPTR", 1238, 4209, "Artifact123Handler"},
        {124, 401, "STAF04", 1240, 4227, "Artifact124Handler"}, {125, 402, "TOME02", 1242, 4223, "Artifact125Handler"},
        {126, 404, "BOOK03", 1244, 4221, "Artifact126Handler"}, {127, 403, "TORCSP", 1246, 4214, "Artifact127Handler"},
        {128, 390, "ARTF28", 1248, 4217, "Artifact128Handler"},
    };
    // Row 116 is the one artifact flagged as needing a target. The rows are class 1, so the
    // duration L means a flat 32767 at any caster level.
    for (const Art& a : kArtifacts)
      One(a.row, 1, a.row == 116 ? 2 : 0, a.handler, L, 0, a.kind, a.icon, a.text, a.legend);
    Line(129, 132, 1, 0, "SpellTomeHandler", L, {0x00050103, 0x00030406, 0x00010709, 0x01050000}, {287, 290, 295, 296},
         {"TOME03", "TOME04", "TOME05", "TOME06"}, Range(1118, 1124, 2), {-1});

    // Spell numbers follow the rows: 133 to 169 are numbers 0 to 36, and 170 to 191 are 37 to 58.
    // The level table and the quick list below use these numbers, so moving a spell means changing
    // them too. Flags 3 on a spell join USE_COMBAT_ACTION and USE_NEEDS_TARGET.
    Spell(133, 0, "DetectMagicHandler", PerLevel(20), 600, 497, 1301);
    Spell(134, 0, "FeatherFallHandler", PerLevel(10), 0, 498, 935);
    Spell(135, 0, "JumpSpellHandler", PerLevel(10), 0, 499, 1304);
    Spell(136, 0, "LightHandler", PerLevel(100), 0, 500, 1308);
    Spell(137, 3, "DartSpellHandler", L, 0x41010400, 501, 1312);
    Spell(138, 0, "ShrinkHandler", PerLevel(50), 50, 502, 1314);
    Spell(139, 3, "ShockTouchHandler", L, 0, 503, 1316);
    // A duration without PerLevel is fixed: this spell lasts 100 seconds at any caster level. The
    // 24000 of the next row works the same way, its top bit being clear.
    Spell(140, 0, "CurseHandler", 100, 0, 504, 1318);
    Spell(141, 0, "LightHandler", 24000, 0, 505, 1322);
    Spell(142, 0, "OpenLockHandler", L, 0, 506, 1324);
    Spell(143, 0, "FlyFloatHandler", PerLevel(20), 0, 507, 1326);
    Spell(144, 0, "QuestMarkerHandler", PerLevel(20), 0, 508, 1330);
    Spell(145, 3, "MissileItemHandler", L, 0x41010400, 509, 1336);
    Spell(146, 0, "HealTargetItemHandler", PerLevel(100), 0, 510, 1338);
    Spell(147, 3, "MissileItemHandler", L, 0x42010600, 409, 1342);
    Spell(148, 0, "FlyHandler", PerLevel(100), 0x40000000, 512, 1344);
    Spell(149, 3, "DisableUndeadHandler", PerLevel(30), 0, 513, 1346);
    Spell(150, 0, "DarkSightHandler", PerLevel(1000), 0, 514, 1348);
    Spell(151, 3, "MissileItemHandler", L, 0x48010600, 515, 1352);
    Spell(152, 0, "PacifyHandler", PerLevel(20), 0, 516, 1354);
    Spell(153, 3, "MissileItemHandler", L, 0x04010600, 517, 1359);
    Spell(154, 0, "Override9Handler", PerLevel(30), 1, 518, 1361);
    Spell(155, 0, "ArmourOverrideHandler", PerLevel(40), 0, 519, 1363);
    Spell(156, 3, "BoltSpellHandler", L, 0x44010402, 520, 1367);
    Spell(157, 3, "SlayTargetHandler", L, 0, 521, 1369);
    Spell(158, 0, "FullMapHandler", L, 0, 522, 1371);
    Spell(159, 3, "BlastSpellHandler", L, 0x48010600, 523, 1373);
    Spell(160, 3, "SlaySpellHandler", L, 0, 524, 1375);
    Spell(161, 0, "Override9Handler", PerLevel(20), 2, 525, 1377);
    Spell(162, 3, "DisableTargetHandler", L, 0, 526, 1382);
    Spell(163, 3, "FireMissileHandler", L, 0, 527, 1384);
    Spell(164, 0, "PacifyHandler", 100, 0, 528, 1401);
    Spell(165, 0, "CurseSpellHandler", 100, 0x00010600, 529, 1403);
    Spell(166, 0, "MagicResistanceSpellHandler", PerLevel(20), 0, 530, 1405);
    Spell(167, 3, "FourMissilesHandler", L, 0x00010600, 531, 1409);
    Spell(168, 3, "KillWeakHandler", L, 0x00010600, 532, 1411);
    Spell(169, 0, "BattleOnlySpellHandler", L, 0x00010600, 533, 1413);
    // First priest-type spell, number 37.
    Spell(170, 0, "HealTargetItemHandler", L, 0x03010800, 469, 1415);
    Spell(171, 0, "DetectUndeadHandler", PerLevel(20), 600, 470, 1417);
    Spell(172, 0, "DetectMagicHandler", PerLevel(20), 600, 471, 1421);
    Spell(173, 0, "LightHandler", PerLevel(100), 0, 472, 1425);
    Spell(174, 0, "HitBonusHandler", PerLevel(20), 0, 473, 1427);
    Spell(175, 3, "UndeadBaneHandler", L, 0x00060600, 474, 1431);
    Spell(176, 0, "PriestArmourHandler", PerLevel(40), 0, 475, 1433);
    Spell(177, 0, "DetectSpecialsHandler", PerLevel(20), 600, 476, 1437);
    Spell(178, 0, "DetectObjectsHandler", PerLevel(20), 600, 477, 1441);
    Spell(179, 0, "PartyBonusHandler", PerLevel(20), 0x00010000, 478, 1445);
    Spell(180, 3, "TouchWoundHandler", L, 0, 479, 1449);
    Spell(181, 0, "PriestArmour2Handler", PerLevel(40), 0, 480, 1451);
    Spell(182, 0, "LightHandler", 24000, 0, 481, 1322);
    Spell(183, 0, "HealTargetItemHandler", L, 0x03020801, 482, 1456);
    Spell(184, 0, "PartyWardHandler", PerLevel(20), 0, 483, 1458);
    Spell(185, 0, "HealTargetItemHandler", L, 0x03030803, 484, 1462);
    Spell(186, 3, "SaveHalfBlastHandler", L, 0, 485, 1464);
    Spell(187, 0, "RevealMapHandler", PerLevel(20), 0, 486, 1466);
    Spell(188, 0, "HealTargetItemHandler", L, 0x04000000, 487, 1470);
    Spell(189, 3, "MissileItemHandler", L, 0x42010800, 488, 1475);
    Spell(190, 0, "AreaSmiteHandler", L, 0x00010600, 489, 1477);
    Spell(191, 0, "RaiseDeadHandler", L, 0, 490, 1479);

    // Eighteen rows for numbers 0 to 18, because number 9 has no row: row 200 is number 8 and row
    // 201 is number 10. The kinds skip 459 at the same place. Do not work out a number as row less
    // 192; read classNumber.
    Line(192, 209, 3, 0, "RealmSpellItemHandler", L, {0}, Cat({Range(450, 458), Range(460, 465), {453, 467, 468}}),
         Cat({Times("TOME06", 12), Times("SCRL08", 6)}), Cat({Range(1501, 1529, 2), {1507, 1531, 1533}}),
         Cat({Range(0, 8), Range(10, 18)}));
    // Power numbers have gaps and follow neither row nor kind, so each is passed as the last
    // value.
    One(210, 4, 0, "Adjust45PowerHandler", L, 0, 604, "BLOD02", 1535, 3);
    One(211, 4, 0, "Adjust42PowerHandler", L, 0, 608, "BLOD03", 1537, 7);
    One(212, 4, 0, "Adjust24PowerHandler", L, 0, 613, "BLOD02", 1539, 12);
    One(213, 4, 0, "TextPowerHandler", L, 0, 618, "BLOD03", 1541, 19);
    One(214, 4, 0, "NullPowerHandler", L, 0, 606, "BLOD03", 1544, 5);
    One(215, 4, 0, "SecretLinesPowerHandler", L, 0, 610, "BLOD03", 1546, 9);
    One(216, 4, 0, "NullPowerHandler", L, 0, 612, "BLOD02", 1548, 11);
    One(217, 4, 0, "RegentAttributePowerHandler", L, 0, 615, "BLOD03", 1550, 14);
    One(218, 4, 0, "TimedAdjust12PowerHandler", L, 0, 616, "BLOD02", 1552, 15);
    // The argument falls 3, 2, 1 while the numbers rise 16, 17, 18. The three rows share kind 617,
    // so a search by kind can find just row 219.
    Line(219, 221, 4, 0, "UseCountPowerHandler", L, {3, 2, 1}, {617}, {"BLOD02"}, {1554}, {16, 17, 18});
    Line(222, 223, 4, 0, "NullPowerHandler", L, {0}, {619, 622}, {"BLOD03", "BLOD02"}, {1556, 1558}, {20, 23});
    One(224, 4, 0, "RegenerationPowerHandler", L, 0, 623, "BLOD01", 1560, 24);
    One(225, 4, 0, "Adjust11PowerHandler", L, 0, 624, "BLOD02", 1562, 25);
    One(226, 4, 0, "FullMapPowerHandler", L, 0, 627, "BLOD01", 1564, 28);
    Line(227, 232, 0, 0, "GoldPileHandler", 0, {50, 150, 50, 150, 500, 2000}, {228, 229, 263, 264, 265, 208},
         {"I_BLANK"}, {631, 631, 631, 631, 631, 627}, {-1});
    One(233, 1, 0, "PlainTreasureHandler", 0, 0, 442, "HEAD01", 628);
    Line(234, 235, 0, 0, "CarryOnlyItemHandler", 0, {0}, {569, 572}, {"LORDM1", "GLORD1"}, {1579, 1581}, {-1});
    Line(236, 237, 1, 0, "IounStoneHandler", 180, {0x007F0001, 0x00400002}, {581, 582}, {"IOUN11", "IOUN07"},
         {994, 996}, {-1});
    One(238, 1, 0, "AdjustTomeHandler", 0, 0, 172, "TOME01", 1250);
    // From here to row 261 come the partly used forms of row 50 and rows 90 to 97. Each repeats
    // its full item's class, flags, handler, duration, argument, icon and text, and differs in
    // kind. A change to a full item must be repeated here.
    Line(239, 245, 1, 2, "MissileItemHandler", 0, {0x02020600}, Range(668, 674), {"NECKMI"}, {1023}, {-1});
    Line(246, 247, 1, 0, "DetectThingsHandler", 60, {600}, {675, 676}, {"WAND01"}, {1140}, {-1});
    Line(248, 249, 1, 2, "MissileItemHandler", 0, {static_cast<int32_t>(0x82060600u)}, {677, 678}, {"WAND03"}, {1144},
         {-1});
    Line(250, 251, 1, 2, "PlasmaWandHandler", 0, {static_cast<int32_t>(0x80060600u)}, {679, 680}, {"WAND05"}, {1146},
         {-1});
    Line(252, 253, 1, 0, "LightHandler", 180, {0}, {681, 682}, {"WAND06"}, {1148}, {-1});
    Line(254, 255, 1, 2, "LightningWandHandler", 0, {static_cast<int32_t>(0x80060600u)}, {683, 684}, {"WAND07"},
         {1150}, {-1});
    Line(256, 257, 1, 0, "DetectMagicHandler", 60, {600}, {685, 686}, {"WAND08"}, {1152}, {-1});
    Line(258, 259, 1, 2, "DisablingWandHandler", 0, {static_cast<int32_t>(0x8000003Cu)}, {687, 688}, {"WAND09"},
         {1154}, {-1});
    Line(260, 261, 1, 0, "DetectSecretLinesHandler", 60, {600}, {689, 690}, {"WAND10"}, {1156}, {-1});
    // The last two rows reuse the kinds and texts of spell rows 175 and 185. ItemRowOfThing meets
    // those spells first, so it does not return 262 or 263.
    One(262, 4, 3, "HealTargetItemHandler", L, 0x40000000, 474, "SCRL07", 1431);
    One(263, 4, 0, "HealTargetItemHandler", L, 0x42000002, 484, "SCRL07", 1462);

    // Charge groups: the full item first, then one charge less per row.
    groups[0] = {8, {50, 239, 240, 241, 242, 243, 244, 245, 0, 0}};
    // Groups 1 to 8 belong to rows 90 to 97, each with two lesser rows. For g = 3 the full row is
    // 92 and the lesser ones are 250 and 251.
    for (int g = 1; g <= 8; ++g) {
      const int16_t full = static_cast<int16_t>(89 + g);
      const int16_t lesser = static_cast<int16_t>(246 + 2 * (g - 1));
      // The zeros after the third place are filler. The count keeps searches from taking them for
      // row 0.
      groups[static_cast<size_t>(g)] = {3, {full, lesser, static_cast<int16_t>(lesser + 1), 0, 0, 0, 0, 0, 0, 0}};
    }
    // The last group is empty; its count of 0 makes searches pass over it.
    groups[9] = {0, {}};

    // Equip categories: -1 neither worn nor readied, 0 readied, above 0 worn.
    equip.fill(-1);
    // A row in no list keeps -1. The lists below do not overlap; if they did, the later call would
    // win.
    auto set = [&](const Ints& rs, int8_t c) {
      for (int32_t r : rs) equip[static_cast<size_t>(r)] = c;
    };
    set(Cat({Range(70, 81), {104, 105, 117}}), 3);
    set({33, 34}, 4);
    set(Range(30, 32), 6);
    set(Cat({Range(39, 46), {236, 237}}), 8);
    set(Cat({Range(21, 26), {29}, Range(50, 69), Range(82, 98), {116}, Range(133, 191), {215}, Range(219, 221), {223},
             {226}, Range(239, 263)}),
        0);

    // Spells: levels by number; priest-type from 37 on.
    static const uint8_t kLevels[SPELL_COUNT] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4,
                                                 4, 4, 4, 5, 5, 5, 6, 6, 6, 6, 7, 7, 8, 8, 9, 9, 9, 1, 1, 1,
                                                 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5, 6, 7, 7, 7};
    // The numbers count from row 133: number 36 (row 169) is wizard type, level 9, and number 37
    // (row 170) is priest type, level 1. A level table with too few values would still compile and
    // leave level 0 at its end.
    for (int s = 0; s < SPELL_COUNT; ++s) {
      SpellRecord& sp = spells[static_cast<size_t>(s)];
      sp = {};
      sp.spellKind = s < 37 ? 1 : 0;
      sp.spellLevel = kLevels[s];
    }
    // These are spell numbers, not rows: 4 is row 137. The bit is added after the loop above,
    // which clears the whole record.
    for (int s : {4, 12, 14, 18, 20, 23, 24, 26, 27, 30, 31, 32, 34, 35, 53, 56, 57})
      spells[static_cast<size_t>(s)].data[8] |= QUICK_ON_MEMORISE;
    handlers.fill(nullptr);
  }
};

// Built on the first call, so whichever initialiser in this file runs first finds complete tables.
// It gives write access, which the public pointers do not.
Tables& T() {
  static Tables t;
  return t;
}
// The catalogue is filled before main runs.
const bool kFilled = (T(), true);

}  // namespace

const ItemType* const ItemCatalogue = T().rows.data();
const ChargeGroup* const ChargeGroups = T().groups.data();
const int8_t* const EquipCategoryTable = T().equip.data();
// One limit for each category from 0 to 8: category 3 has 2, category 4 has 1. Category -1 has no
// entry and must be ruled out before indexing.
const int32_t EquipLimitTable[9] = {0, 1, 1, 2, 1, 1, 1, 1, -1};
const SpellRecord* const SpellTable = T().spells.data();

bool ItemClassMatches(int a, int b) { return a == ITEM_ANY_CLASS || b == ITEM_ANY_CLASS || a == b; }

// The 0 for a row out of range is also ITEM_OBJECT, so a caller that must tell them apart has to
// check the row itself.
int CatalogueRowClass(int row) {
  if (row < 0 || row >= ITEM_ROWS) return 0;
  return ItemCatalogue[row].itemClass;
}

int ItemRowOfThing(int kind) {
  // While the thing-kind table is not loaded, no kind counts as an item.
  if (kind < 0 || kind >= TTYPE_ROWS || !TTypes) return NO_ITEM_ROW;
  if (!(TTypes[kind].flagD & 0x01)) return NO_ITEM_ROW;
  // Several rows can share a kind, and the lowest is returned.
  for (int r = 0; r < ITEM_ROWS; ++r)
    if (ItemCatalogue[r].thingKind == kind) return r;
  return NO_ITEM_ROW;
}

// Row 250 gives group 3, position 1. Position 0 is the full item, and each further place has one
// charge less. Either pointer may be null, and neither target is written when the answer is false.
bool ChargeGroupOfRow(int row, int* group, int* position) {
  for (int g = 0; g < CHARGE_GROUPS; ++g)
    for (int i = 0; i < ChargeGroups[g].count && i < 10; ++i)
      if (ChargeGroups[g].rows[i] == row) {
        if (group) *group = g;
        if (position) *position = i;
        return true;
      }
  return false;
}

int ItemDisplayKind(int row) {
  if (row < 0 || row >= ITEM_ROWS) return 0;
  const int kind = ItemCatalogue[row].thingKind;
  if (kind >= 0 && kind < TTYPE_ROWS) return kind;
  int g = 0;
  // If row 239's own kind lies past the table, it is shown as row 50, the first of its group, with
  // kind 325. That kind is returned without a range check.
  if (ChargeGroupOfRow(row, &g, nullptr)) return ItemCatalogue[ChargeGroups[g].rows[0]].thingKind;
  return 0;
}

int32_t ItemNameText(int row) {
  const int kind = ItemDisplayKind(row);
  // Kind 0 counts as none here, so row 0 gets text 21 too. The upper bound is tested again because
  // the group's kind came back unchecked.
  if (!TTypes || kind <= 0 || kind >= TTYPE_ROWS) return 21;
  return kind_row_text(TTypes[kind]);
}

int SpellItemRow(int spell) {
  // The search keeps to the spell rows because other classes reuse the numbers: 3 is spell row
  // 136, realm spell row 195 and power row 210.
  for (int r = 133; r <= 191; ++r)
    if (ItemCatalogue[r].classNumber == spell) return r;
  return NO_ITEM_ROW;
}

int RealmSpellNumberOfRow(int row) {
  // The class test also rejects rows out of range, as those answer class 0, so the index below is
  // valid.
  if (CatalogueRowClass(row) != ITEM_REALM_SPELL) return -1;
  const int n = ItemCatalogue[row].classNumber;
  return n >= 0 && n < REALM_SPELL_COUNT ? n : -1;
}

// Three cases: a spell with the top bit set is multiplied by the level, another class with that
// bit gets 32767, and a clear bit means plain seconds. Row 133 at level 5 gives 20 * 5 = 100, and
// row 21 gives 60 at any level.
int32_t EffectDuration(int row, int caster_level) {
  if (row < 0 || row >= ITEM_ROWS) return 0;
  const uint16_t raw = static_cast<uint16_t>(ItemCatalogue[row].duration);
  if (ItemCatalogue[row].itemClass == ITEM_SPELL && (raw & 0x8000)) return (raw & 0x7FFF) * caster_level;
  // The low bits are ignored here, so a per-level value works on spell rows and nowhere else.
  if (raw & 0x8000) return 32767;
  return raw;
}

// Null is a normal answer, for row 0, a row out of range or a family not installed, so test it
// before calling.
ItemHandler RowHandler(int row) {
  if (row < 1 || row >= ITEM_ROWS) return nullptr;
  return T().handlers[static_cast<size_t>(row)];
}

// Names are compared exactly, case included. The count covers matching rows even when fn is null,
// so 0 means that no row has this family: "NullPowerHandler" gives 4 (rows 214, 216, 222 and 223).
int SetItemHandler(const char* family, ItemHandler fn) {
  int n = 0;
  for (int r = 1; r < ITEM_ROWS; ++r)
    if (std::strcmp(ItemCatalogue[r].handlerName, family) == 0) {
      T().handlers[static_cast<size_t>(r)] = fn;
      ++n;
    }
  return n;
}

// find is asked once per row, so a shared family is looked up repeatedly and should get the same
// answer each time. It must hold a callable, as an empty std::function throws.
void SetItemHandlers(const std::function<bool(const char* family, ItemHandler& fn)>& find) {
  for (int r = 1; r < ITEM_ROWS; ++r) {
    ItemHandler fn = nullptr;
    // When find answers false the row keeps its function. When it answers true without setting fn,
    // the row is cleared, since fn starts as null for each row.
    if (find(ItemCatalogue[r].handlerName, fn)) T().handlers[static_cast<size_t>(r)] = fn;
  }
}

// The family names stay in the rows, so the handlers can be installed again afterwards.
void ClearItemHandlers() { T().handlers.fill(nullptr); }
