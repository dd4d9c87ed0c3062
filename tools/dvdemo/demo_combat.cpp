// The adventure combat mode's pictures and texts:
//   UI/COMBAT1A.PCX, COMBAT1B.PCX  a member panel with the second attack
//       (320 x 60; B the current member's, with a gilt rim)
//   UI/COMBAT2A.PCX, COMBAT2B.PCX  a member panel with six quick slots
//   UI/SCMBT_UE.PCX               the quarter no member uses
//   UI/EXTRA_16.PCX               the command bar's strip (640 x 16)
//   UI/CMBBTN1A..8B.PCX           the command bar's eight buttons
//   UI/CMBFLD1A.PCX, CMBFLD1B.PCX  the portrait's frame (B the current)
//   UI/CMBATK1A..4B, CMBFALBA/BB, CMBDFNDA/DB.PCX  the stance buttons:
//       sword, crossed swords, axe, crossed axes, a boot stepping back, a
//       shield (B lit)
//   UI/PORTS_S/SM<stem>.PCX       a head-and-shoulders portrait (32 x 50) of
//       each thing kind a regent is shown by
//   graphics/TARGET.pcx           the targeting pointer: a red arrow, its tip
//       at the top-left pixel, with a ring round its shaft
//   texts 2252-2277 and 2292-2324: the panels' lines, the bar's labels, the
//       tooltips and the commands' help
#include <cstdint>
#include <cstdio>
#include <string>

#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/palette.h"
#include "dvdemo/res_archives.h"
#include "dvdemo/sprites.h"

// The file's helpers and steps keep to a namespace of its own: the other
// generator files compiled in one unit with it can neither clash with
// them nor reach them by mistake.
namespace demo_combat {

namespace {

using demo::Canvas;
using demo::grey;
using demo::ramp;

// A dark umber marble face: the panels sit under the 3D view.
void umber(Canvas& c, int x0, int y0, int x1, int y1, int base) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.set(x, y, ramp(demo::RAMP_MARBLE, base + demo::vein(x, y)));
}

// A sunken well (portrait, bar, a button's seat).
void well(Canvas& c, int x, int y, int w, int h) {
  c.rect(x, y, x + w, y + h, grey(28));
  c.bevel(x - 1, y - 1, x + w + 1, y + h + 1, ramp(demo::RAMP_MARBLE, 22), ramp(demo::RAMP_MARBLE, 8), 1);
}

Canvas member_panel(bool second_attack, bool current) {
  Canvas c(320, 60);
  umber(c, 0, 0, 320, 60, 15);
  const uint8_t rim_hi = current ? ramp(demo::RAMP_GOLD, 4) : ramp(demo::RAMP_MARBLE, 9);
  const uint8_t rim_lo = current ? ramp(demo::RAMP_GOLD, 16) : ramp(demo::RAMP_MARBLE, 21);
  c.bevel(0, 0, 320, 60, rim_hi, rim_lo, 2);
  well(c, 6, 5, 32, 50);
  well(c, 42, 7, 9, 45);
  // The two status lines (dark letters) lie on a parchment band.
  for (int y = 4; y < 34; ++y)
    for (int x = 57; x < 315; ++x) c.set(x, y, ramp(demo::RAMP_PARCHMENT, 1 + (demo::vein(x + 5, y * 2) > 2)));
  c.bevel(56, 3, 316, 35, ramp(demo::RAMP_MARBLE, 22), ramp(demo::RAMP_MARBLE, 8), 1);
  const int buttons = second_attack ? 5 : 3;
  for (int i = 0; i < buttons; ++i) well(c, 59 + 28 * i, 37, 25, 18);
  const int first_icon = second_attack ? 205 : 149, icons = second_attack ? 4 : 6;
  for (int i = 0; i < icons; ++i) well(c, first_icon + 28 * i, 37, 25, 18);
  return c;
}

Canvas unused_quarter() {
  Canvas c(320, 60);
  umber(c, 0, 0, 320, 60, 17);
  c.bevel(0, 0, 320, 60, ramp(demo::RAMP_MARBLE, 9), ramp(demo::RAMP_MARBLE, 21), 2);
  // A carved knot in the middle.
  for (int k = 0; k < 3; ++k) c.bevel(130 + 8 * k, 14 + 4 * k, 190 - 8 * k, 46 - 4 * k, ramp(demo::RAMP_GOLD, 12),
                                      ramp(demo::RAMP_GOLD, 20), 1);
  return c;
}

Canvas bar_strip() {
  Canvas c(640, 16);
  umber(c, 0, 0, 640, 16, 14);
  c.rect(0, 0, 640, 1, ramp(demo::RAMP_GOLD, 10));
  return c;
}

Canvas bar_button(int w, bool lit) {
  Canvas c(w, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < w; ++x) c.set(x, y, ramp(demo::RAMP_MARBLE, (lit ? 3 : 0) + (demo::vein(x, y) > 1)));
  const uint8_t hi = ramp(demo::RAMP_STONE, 0), lo = ramp(demo::RAMP_STONE, 16);
  c.bevel(0, 0, w, 16, lit ? lo : hi, lit ? hi : lo, 1);
  return c;
}

Canvas portrait_frame(bool current) {
  Canvas c(32, 50, grey(28));
  const uint8_t a = current ? ramp(demo::RAMP_GOLD, 2) : ramp(demo::RAMP_MARBLE, 12);
  const uint8_t b = current ? ramp(demo::RAMP_GOLD, 14) : ramp(demo::RAMP_MARBLE, 20);
  c.bevel(0, 0, 32, 50, a, b, 2);
  return c;
}

// The stance buttons: a small emblem on a stone face, lit in gold.
enum Emblem { SWORD, SWORDS, AXE, AXES, BOOT, SHIELD };
Canvas stance_button(Emblem e, bool lit) {
  Canvas c(25, 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 25; ++x) c.set(x, y, ramp(demo::RAMP_STONE, (lit ? 4 : 12) + (demo::vein(x, y) > 2)));
  c.bevel(0, 0, 25, 18, lit ? ramp(demo::RAMP_GOLD, 4) : ramp(demo::RAMP_STONE, 2),
          lit ? ramp(demo::RAMP_GOLD, 16) : ramp(demo::RAMP_STONE, 20), 1);
  const uint8_t metal = lit ? grey(0) : grey(6), wood = ramp(demo::RAMP_MARBLE, 18), gold = ramp(demo::RAMP_GOLD, 6);
  auto blade = [&](int x0, int dir) {  // a diagonal blade from the bottom corner
    for (int i = 0; i < 11; ++i) {
      c.set(x0 + dir * i, 15 - i, metal);
      c.set(x0 + dir * (i + 1), 15 - i, metal);
    }
    c.set(x0 + dir * 2, 11, gold);
    c.set(x0 + dir * 3, 12, gold);
  };
  auto axe = [&](int x0, int dir) {
    for (int i = 0; i < 12; ++i) c.set(x0 + dir * i / 3, 15 - i, wood);
    c.rect(x0 + (dir > 0 ? 3 : -6), 3, x0 + (dir > 0 ? 7 : -2), 9, metal);
  };
  switch (e) {
    case SWORD: blade(8, 1); break;
    case SWORDS: blade(6, 1); blade(18, -1); break;
    case AXE: axe(10, 1); break;
    case AXES: axe(8, 1); axe(16, -1); break;
    case BOOT:
      c.rect(10, 4, 14, 12, wood);
      c.rect(10, 12, 18, 15, wood);
      for (int i = 0; i < 4; ++i) c.set(5 + i, 8, metal);  // the arrow back
      c.set(6, 7, metal);
      c.set(6, 9, metal);
      break;
    case SHIELD:
      for (int y = 3; y < 15; ++y) {
        const int half = y < 10 ? 6 : 6 - (y - 9);
        c.rect(12 - half, y, 13 + half, y + 1, lit ? gold : ramp(demo::RAMP_BLUE, 10));
      }
      c.rect(12, 3, 13, 14, metal);
      break;
  }
  return c;
}

Canvas small_portrait(int kind) {
  Canvas c(32, 50, ramp(demo::RAMP_MARBLE, 20));
  const uint32_t h = static_cast<uint32_t>(kind) * 2654435761u;
  const uint8_t robe = ramp(demo::RAMP_GOLD, 8 + (h >> 7) % 6);
  const uint8_t skin = ramp(demo::RAMP_PARCHMENT, 2 + (h >> 11) % 4);
  static const uint8_t hairs[4] = {ramp(demo::RAMP_PARCHMENT, 20), ramp(demo::RAMP_PARCHMENT, 14), grey(8),
                                   ramp(demo::RAMP_RED, 12)};
  const uint8_t hair = hairs[(h >> 15) % 4];
  // Shoulders, neck, head, hair; a crown for every third kind.
  for (int y = 34; y < 50; ++y) c.rect(4 - (y - 34) / 6, y, 28 + (y - 34) / 6, y + 1, robe);
  c.rect(13, 28, 19, 34, skin);
  for (int y = 12; y < 30; ++y) {
    const int half = y < 16 ? 4 + (y - 12) : y > 25 ? 7 - (y - 25) : 7;
    c.rect(16 - half, y, 16 + half, y + 1, skin);
  }
  c.rect(9, 9, 23, 14, hair);
  c.rect(8, 12, 10, 24, hair);
  c.rect(22, 12, 24, 24, hair);
  c.set(13, 19, grey(28));
  c.set(19, 19, grey(28));
  c.rect(14, 25, 18, 26, ramp(demo::RAMP_RED, 10));
  if (kind % 3 == 0) {
    c.rect(9, 6, 23, 9, ramp(demo::RAMP_GOLD, 4));
    for (int x = 9; x < 23; x += 4) c.rect(x, 3, x + 2, 6, ramp(demo::RAMP_GOLD, 4));
  }
  c.bevel(0, 0, 32, 50, ramp(demo::RAMP_MARBLE, 10), ramp(demo::RAMP_MARBLE, 22), 1);
  return c;
}

// The targeting pointer: a red arrow whose tip, the top-left pixel, is the
// point picked (as the dagger's), with a ring round its shaft.
Canvas target_pointer() {
  Canvas c(20, 20);
  const uint8_t red = ramp(demo::RAMP_RED, 6), dark = ramp(demo::RAMP_RED, 18);
  for (int i = 0; i < 18; ++i) {
    c.set(i, i, red);
    c.set(i + 1, i, dark);
  }
  for (int i = 0; i < 7; ++i) {
    c.set(i, 0, red);
    c.set(0, i, red);
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const int dx = x - 11, dy = y - 11, r2 = dx * dx + dy * dy;
      if (r2 >= 20 && r2 <= 30) c.set(x, y, red);
    }
  return c;
}

}  // namespace

DV_DEMO_STEP(76, "adventure combat mode") {
  demo::write_canvas(w, "UI/COMBAT1A.PCX", member_panel(true, false));
  demo::write_canvas(w, "UI/COMBAT1B.PCX", member_panel(true, true));
  demo::write_canvas(w, "UI/COMBAT2A.PCX", member_panel(false, false));
  demo::write_canvas(w, "UI/COMBAT2B.PCX", member_panel(false, true));
  demo::write_canvas(w, "UI/SCMBT_UE.PCX", unused_quarter());
  demo::write_canvas(w, "UI/EXTRA_16.PCX", bar_strip());
  static const int kWidths[8] = {112, 80, 112, 110, 80, 52, 52, 52};
  for (int n = 1; n <= 8; ++n) {
    demo::write_canvas(w, "UI/CMBBTN" + std::to_string(n) + "A.PCX", bar_button(kWidths[n - 1], false));
    demo::write_canvas(w, "UI/CMBBTN" + std::to_string(n) + "B.PCX", bar_button(kWidths[n - 1], true));
  }
  demo::write_canvas(w, "UI/CMBFLD1A.PCX", portrait_frame(false));
  demo::write_canvas(w, "UI/CMBFLD1B.PCX", portrait_frame(true));
  static const struct {
    const char* stem;
    Emblem emblem;
  } kStances[] = {{"CMBATK1", SWORD}, {"CMBATK2", AXE}, {"CMBATK3", SWORDS}, {"CMBATK4", AXES},
                  {"CMBFALB", BOOT},  {"CMBDFND", SHIELD}};
  for (const auto& s : kStances) {
    demo::write_canvas(w, std::string("UI/") + s.stem + "A.PCX", stance_button(s.emblem, false));
    demo::write_canvas(w, std::string("UI/") + s.stem + "B.PCX", stance_button(s.emblem, true));
  }
  for (int kind : demo::kRegentKinds)
    demo::write_canvas(w, "UI/PORTS_S/SM" + demo::stem_of(kind) + ".PCX", small_portrait(kind));
  demo::write_canvas(w, "graphics/TARGET.pcx", target_pointer());

  struct T {
    int id;
    const char* text;
  };
  static const T texts[] = {
      {2252, "%s   AC %ld   HP %ld"},
      {2253, "%s has fallen."},
      {2254, "%s can fight no more."},
      {2255, "Guarding against %s (AC %ld)"},
      {2256, "Damage %ld-%ld: a miss"},
      {2257, "Falling back from %s (AC %ld)"},
      {2258, "Closing on %s (AC %ld)"},
      {2259, "Awaiting orders."},
      {2260, "Percent to hit:"},
      {2261, "Roll to hit:"},
      {2262, "Damage %ld-%ld: hit for %ld"},
      {2263, "Damage %ld-%ld"},
      {2264, "Readying %s"},
      {2265, "%s %ld, blows doubled"},
      {2266, "%s %ld"},
      {2267, "The item worked: %ld"},
      {2269, "No foe within reach."},
      {2270, "End"},
      {2271, "Retreat"},
      {2272, "Make Leader"},
      {2273, "View"},
      {2274, "Inventory"},
      {2275, "Card"},
      {2276, "Map"},
      {2277, "Go"},
      {2292, "Choose this hero (right click: inventory)"},
      {2293, "Hit points (click: the hero's card)"},
      {2294, "Attack"},
      {2295, "Attack with all your might"},
      {2296, "Second attack"},
      {2297, "Second attack with all your might"},
      {2298, "Defend"},
      {2299, "Fall back"},
      {2300, "Attack"},
      {2301, "The hero fights the foe in front. Held Shift, or the second button, doubles the blows each round "
              "but leaves the hero open."},
      {2302, "The hero fights with a second weapon or manner of attack. Held Shift, or the second button, doubles "
              "the blows."},
      {2303, "Defend"},
      {2304, "The hero holds its ground and parries whatever comes."},
      {2305, "Fall Back"},
      {2306, "In turn-based combat the hero gives ground during the next round."},
      {2307, "Quick Slots"},
      {2308, "Keys 1 to 6 use the items and spells readied in the hero's quick slots. An item that needs a target "
              "turns the pointer into a ring: click the target, or right click to change your mind."},
      {2309, "Retreat"},
      {2310, "The party turns and goes back the way it came, as far as its trail allows."},
      {2311, "Map"},
      {2312, "Shows the map of the site over the view, then across the whole screen, then hides it."},
      {2313, "Hero's Card"},
      {2314, "Shows the card of the chosen hero: class, level, hit points and the rest."},
      {2315, "Inventory"},
      {2316, "Opens the chosen hero's pack: what is worn, what is carried and the quick slots."},
      {2317, "End Adventure"},
      {2318, "Leaves the site. What the party found goes home with those who still stand."},
      {2319, "View"},
      {2320, "Switches between the leader's eyes and a view from behind the party."},
      {2321, "Go"},
      {2322, "In turn-based combat, carries out the round you planned. D does the same."},
      {2323, "Make Leader"},
      {2324, "The chosen hero leads the party: you see through its eyes and the others follow it. Not while "
              "fighting."},
  };
  for (const T& t : texts) demo::add_text(t.id, t.text);
}

}  // namespace demo_combat
