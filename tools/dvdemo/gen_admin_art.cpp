// The administration panel's pictures and texts: the six panel buttons in
// their lit and dim sheets, the realm banner, the occupation and law-support
// marks, the check boxes, and the labels, headings and formats of the panel.
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"

namespace {

// Colours of the game's palette layout ("nova_l"); MID lies in the colours
// that the realm remapping turns into each realm's own.
constexpr uint8_t DARK = demo::grey(30), GREY = demo::grey(18), GOLD = demo::ramp(demo::RAMP_GOLD, 4),
                  RED = demo::ramp(demo::RAMP_RED, 6), WHITE = 255, BROWN = demo::ramp(demo::RAMP_PARCHMENT, 17),
                  GREEN = demo::ramp(demo::RAMP_GREEN, 8), MID = demo::ramp(demo::RAMP_GOLD, 10), BOX = demo::grey(24);

void write(demo::Writer& w, const std::string& name, const demo::Canvas& c) { demo::write_canvas(w, name, c); }

// One 48 x 46 button with a symbol: 0 provinces (a grid), 1 occupation (a
// flag), 2 armies (a sword), 3 finances (a coin), 4 advisors (a face),
// 5 Collect (a chest).
void button(demo::Canvas& sheet, int bx, int by, int symbol, bool lit) {
  const uint8_t face = lit ? BROWN : GREY;
  const uint8_t mark = lit ? GOLD : DARK;
  sheet.rect(bx, by, bx + 48, by + 46, face);
  sheet.bevel(bx, by, bx + 48, by + 46, lit ? GOLD : WHITE, DARK, 2);
  const int cx = bx + 24, cy = by + 23;
  switch (symbol) {
    case 0:
      for (int i = -12; i <= 12; i += 8) {
        sheet.rect(cx - 12, cy + i, cx + 13, cy + i + 1, mark);
        sheet.rect(cx + i, cy - 12, cx + i + 1, cy + 13, mark);
      }
      break;
    case 1:
      sheet.rect(cx - 10, cy - 14, cx - 8, cy + 14, mark);
      sheet.rect(cx - 8, cy - 14, cx + 10, cy - 2, lit ? RED : DARK);
      break;
    case 2:
      sheet.rect(cx - 1, cy - 16, cx + 2, cy + 8, mark);
      sheet.rect(cx - 8, cy + 6, cx + 9, cy + 9, mark);
      sheet.rect(cx - 2, cy + 9, cx + 3, cy + 15, mark);
      break;
    case 3:
      for (int y = -10; y <= 10; ++y)
        for (int x = -10; x <= 10; ++x)
          if (x * x + y * y <= 100) sheet.set(cx + x, cy + y, mark);
      sheet.rect(cx - 2, cy - 6, cx + 2, cy + 7, face);
      break;
    case 4:
      for (int y = -11; y <= 11; ++y)
        for (int x = -9; x <= 9; ++x)
          if (x * x * 121 + y * y * 81 <= 9801) sheet.set(cx + x, cy + y, mark);
      sheet.rect(cx - 5, cy - 4, cx - 2, cy - 1, face);
      sheet.rect(cx + 2, cy - 4, cx + 5, cy - 1, face);
      sheet.rect(cx - 4, cy + 5, cx + 5, cy + 7, face);
      break;
    default:
      sheet.rect(cx - 14, cy - 6, cx + 15, cy + 12, mark);
      sheet.rect(cx - 14, cy - 12, cx + 15, cy - 6, lit ? GREEN : DARK);
      sheet.rect(cx - 2, cy - 4, cx + 3, cy + 2, face);
      break;
  }
}

}  // namespace

DV_DEMO_STEP(27, "admin-art") {
  // The button sheets: six buttons at (48 c, 46 r) (provinces, occupation,
  // armies; finances, advisors, Collect), 216 wide so that the status bar's
  // clock strip keeps its width.
  static const int symbols[6] = {0, 1, 2, 3, 4, 5};
  for (int lit = 0; lit < 2; ++lit) {
    demo::Canvas sheet(216, 92, GREY);
    for (int i = 0; i < 6; ++i) button(sheet, 48 * (i % 3), 46 * (i / 3), symbols[i], lit != 0);
    write(w, lit ? "UI/DTURN_IC.PCX" : "UI/DTRN2_IC.PCX", sheet);
  }
  // The realm banner behind the realm's name (remapped to the realm's
  // colours): a band, and below it nothing (the side panel draws the
  // banner's lower rows again under its header, where the regency and
  // treasury lines stand: a pennant there put them on the realm's colour).
  demo::Canvas banner(176, 48, 0);
  banner.rect(0, 0, 176, 26, MID);
  banner.bevel(0, 0, 176, 26, WHITE, DARK, 1);
  write(w, "UI/DSHLD_IC.PCX", banner);
  // The occupied mark: a small flag in the occupier's colours.
  demo::Canvas occupied(10, 12, 0);
  occupied.rect(1, 0, 2, 12, DARK);
  occupied.rect(2, 1, 9, 6, MID);
  write(w, "UI/DOCUP_IC.PCX", occupied);
  // Law support: one, two or three bars.
  for (int k = 1; k <= 3; ++k) {
    demo::Canvas law(12, 10, 0);
    for (int i = 0; i < k; ++i)
      law.rect(1 + 4 * i, 9 - 3 * (i + 1), 3 + 4 * i, 10, k == 1 ? RED : k == 2 ? GOLD : GREEN);
    write(w, "UI/DLAW" + std::to_string(k) + "_IC.PCX", law);
  }
  // Check boxes.
  for (int set = 0; set < 2; ++set) {
    demo::Canvas box(10, 10, DARK);
    box.bevel(0, 0, 10, 10, DARK, WHITE, 1);
    box.rect(1, 1, 9, 9, BOX);
    if (set) {
      for (int i = 2; i < 8; ++i) {
        box.set(i, i, GOLD);
        box.set(9 - i, i, GOLD);
        box.set(i, i - 1 > 1 ? i - 1 : i, GOLD);
      }
    }
    write(w, set ? "UI/DCHECK2.PCX" : "UI/DCHECK1.PCX", box);
  }
}

DV_DEMO_STEP(28, "admin-texts") {
  struct T {
    int id;
    const char* text;
  };
  static const T texts[] = {
      {248, "Yes"},
      {1807, "Regency %d"},
      {1808, "Treasury %d"},
      {1812, "Turn %d, round %d"},
      {1813, "Choose a target"},
      {1815, "Round: %s"},
      {1816, "Realms shown"},
      {1819, "U"},
      {1820, "H"},
      {1822, "All"},
      {1823, "None"},
      {1831, "Province"},
      {1832, "Lvl"},
      {1833, "Taxes"},
      {1837, ""},
      {1838, "Loy."},
      {1839, "Tax"},
      {1840, "O"},
      {1841, "C"},
      {1842, "L"},
      {1843, "T"},
      {1844, "G"},
      {1845, "S"},
      {1846, "R"},
      {1847, "$"},
      {1848, ""},
      {1893, "Taxes and loyalty"},
      {1894, "Occupation, contest and pillage"},
      {1895, "Armies and their upkeep"},
      {1896, "Finances"},
      {1849, "Taxes: %d"},
      {1850, "Expected taxes: %d"},
      {1852, "Trade: %d"},
      {1853, "Unit"},
      {1854, "Province"},
      {1855, "Pay"},
      {1856, "gold"},
      {1857, "reg."},
      {1858, "Up-"},
      {1859, "keep"},
      {1860, "Army upkeep: %d"},
      {1861, "Castles kept: %d"},
      {1862, "Occupations: %d"},
      {1863, "Holdings: %d"},
      // The court's size and cost, in the small font so that the line says
      // whose they are and still ends before the court's buttons (x 265).
      {1864, "^F00Court: %s %d^F02"},
      {1865, "Costs: %d"},
      {1866, "Regency: %d"},
      {1867, "Provinces: %d"},
      {1868, "Provinces: %d, capped"},
      {1869, "Cap: %d"},
      {1870, "Capped at %d"},
      {1871, "Cap: %d (%d)"},
      // The cap lines end before the raise button (x 305).
      {1872, "Capped %d (%d)"},
      {1873, "Next regency: %d"},
      {1874, "Treasury: %d"},
      {1875, "Raise the regency cap?"},
      {1876, "Treasury after: %d"},
      {1877, "Collecting: %d"},
      {3769, ""},
      {3770, "first"},
      {3771, "second"},
      {3772, "third"},
      {3773, "over"},
      {3801, "Finances"},
      {3802, "Provinces"},
      {3803, "Occupation"},
      {3804, "Armies"},
      {3826, "none"},
      {3827, "small"},
      {3828, "plain"},
      {3829, "grand"},
      {3830, "royal"},
      // The regency's label once more, a pixel up and left in near-black:
      // the line in colour over it stands out as if cut into the panel.
      {3926, "^C031Regency"},
      {3927, "Regency %d"},
      {3928, "Chosen regent acts"},
      // The action bar's labels at rules levels 0 and 1, by the icon beside
      // them (codes 1, 6, 7, 11, 13, 15; then 3, 5, 17, 18).
      {3929, "Adventure"},
      {3930, "War"},
      {3931, "Court"},
      {3932, "Pass"},
      {3933, "Recruit"},
      {3934, "Muster"},
      {3935, "Road"},
      {3936, "Found"},
      {3937, "Rule"},
      {3938, "Trade"},
      {3939, "Realms"},
      {3940, "Other powers"},
      {3941, "U: units, H: holdings"},
      {3942, "Regency %d"},
      {3943, "Treasury %d"},
      {3944, "L"},
      {3945, "N"},
      {3946, "H"},
      {3947, "Law"},
      {3948, "cl."},
      {3949, "Oc-"},
      {3950, "cupy"},
      {3951, "Con-"},
      {3952, "test"},
      {3953, ""},
      {3954, "Pil-"},
      {3955, "lage"},
      {3956, "$"},
      {3957, "Trade and pillage: %d"},
      {3958, "Pillage: %d"},
      {3959, "Tribute: %d"},
      {4561,
       "The treasury cannot pay this turn's costs. Pay fewer troops, lower the court, or accept the tribute your "
       "vassals owe."},
  };
  for (const T& t : texts) demo::add_text(t.id, t.text);
}
