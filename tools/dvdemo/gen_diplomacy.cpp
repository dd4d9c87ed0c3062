// The talks between realms: the texts of the diplomacy panel's rows and
// sums, of the offer and opposition screens and of the regency contest, and
// the contest dialog's bid and done button (its frame, "UI\\INFODLOG.PCX",
// is menu 32's, written with the other menu pictures).
#include "dvdemo/canvas.h"
#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"

DV_DEMO_STEP(121, "diplomacy-pictures") {
  demo::write_canvas(w, "UI/REGBTN2A.PCX", demo::marble_button(68, 28, false));
}

DV_DEMO_STEP(31, "diplomacy-texts") {
  static const struct {
    int id;
    const char* text;
  } texts[] = {
      {3546, "%s moves to take the %s of %s."},
      {3548, "^F00Regency^F02"},
      {3549, "^F00bid^F02"},
      {3550, "They succeeded"},
      {3551, "They failed"},
      {3552, "Regency spent: %d"},
      {3553, "Bid, press Act, then Done."},
      {3580, "Target"},
      {3581, "Roll needed: %s"},
      {3582, "Gold cost: %d"},
      {3602, "Peace"},
      {3603, "End the hostilities"},
      {3604, "Alliance"},
      {3605, "Stand together"},
      {3606, "Vassalage"},
      {3607, "Swear fealty"},
      {3608, "Gold asked"},
      {3609, "None"},
      {3610, "Province asked"},
      {3611, "Holding asked"},
      {3612, "Choose a holding"},
      {3613, "Tribute asked"},
      {3614, "Province given"},
      {3615, "Holding given"},
      {3616, "Choose a holding"},
      {3617, "Tribute given"},
      {3618, "Gold given"},
      {3619, "Fealty tribute"},
      {3620, "Terms"},
      // The legend's first line stays empty: a full first column of realms
      // reaches down over it. The last one sits on the buttons' top edge:
      // no letter reaches below the line.
      {3621, ""},
      {3622, "The figure is a realm's regard for yours.   Red: at war."},
      {3623, "Orange: regard 24 or less.   Grey: unfriendly.   Green: at peace."},
      {3624, "Blue: allied.   Violet: bound to this realm."},
      {3625, "Regent: %s"},
      {3626, "Terms of the treaty"},
      {3627, "%s:"},
      {3628, "once"},
      {3629, "per turn"},
      {3630, "bars"},
      // The two bands head the proposer's terms both where the player drafts
      // them and where another realm's offer is read: neither speaks as "you".
      {3631, "Asked by the proposer"},
      {3632, "Offered by the proposer"},
      {3633, "%s will not talk: regard %d%%, alignment %d%%."},
      {3634,
       "^F00%s: regard %d%%, alignment %d%%, offered %d%%, asked %d%%: %d%%.\nCourt: %s; the roll is %s by %d.^F02"},
      {3635, "%s %d%%"},
      {3636, "They will talk at a regard of"},
      {3637, "These terms need a regard of"},
      {3638, "Roll this number or more on a d20."},
      {3639, "The talks cost one bar besides."},
      {3686, "Regency spent: %d"},
      {3709, "stirs the people"},
      {3710, "lays a road"},
      {3711, "contests a holding"},
      {3712, "founds a holding"},
      {3713, "binds the sources"},
      {3714, "raises a castle"},
      {3715, "strengthens its rule"},
      {3716, "opens a trade route"},
      {3717, "%s %s: %s."},
      {3718, "Each point makes their roll harder."},
      {3719, "An offer"},
      {3720, "Regent: %s"},
      {3721, "Bars: %d"},
      {3723, "Sent by %s, sealed by %s."},
      {3724, "%s asks for better terms."},
      {4300, "easier"},
      {4301, "harder"},
      {4556, "annexes a province"},
  };
  for (const auto& t : texts) demo::add_text(t.id, t.text);
}
