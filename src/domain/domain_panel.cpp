// The domain panel's stack box, the tutorial's pages and the status line.
#include "domain/domain_screen.h"
#include "gamestate/domain_dice.h"
#include "domain/advisors.h"
#include "domain/new_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "domain/admin_panel.h"
#include "gamestate/arrival.h"
#include "domain/domain_draw.h"
#include "domain/domain_screen_internal.h"
#include "gamestate/domain_turn.h"
#include "gamestate/events.h"
#include "gamestate/multimap.h"
#include "gamestate/records.h"
#include "domain/save_screens.h"
#include "gamestate/tutorial_pages.h"
#include "gamestate/savegame.h"
#include "gamestate/units.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/resfile.h"
#include "platform/safe_format.h"
#include "platform/services/items.h"
#include "platform/services/front_end.h"
#include "platform/strtable.h"
#include "platform/timers.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/picture.h"
#include "ui/text.h"
#include "platform/services/net_session.h"
#include "platform/services/sound.h"

using namespace domainscreen;

// ---- stack box, tutorial, status line ----

intptr_t SelectStackMember(intptr_t unit, intptr_t) {
  // The list's regions go before the unit is checked, so even a click on a unit that has since
  // gone removes them.
  del_regions(SelectStackMember, -1);
  if (!LiveUnit(static_cast<int>(unit))) return 0;
  const int u = static_cast<int>(unit);
  // Button 2 shows the information box for a unit of any realm and drops the selection; selecting
  // is left to the home realm's own units.
  if (iMouseButton == 2) {
    iInfoUnit = static_cast<int16_t>(u);
    iSelectedUnit = -1;
  } else if (static_cast<int>(units[u].Realm()) != HomeRealm) {
    set_pending_sound(SOUND_FOREIGN);
    iSelectedUnit = -1;
  } else {
    iSelectedUnit = static_cast<int16_t>(u);
    // The member takes over the province of its head, because inside a stack the head's province
    // is the one that counts.
    PublishMapField(MAP_UNIT, UF_PROVINCE, u, static_cast<int32_t>(units[StackHead(u)].province()), 1);
    const int icon = static_cast<int>(units[u].Icon());
    set_pending_sound(sound().thing_sound_id(icon < 93 ? UnitSoundKind[icon] : 0, 0));
  }
  fDomainRedraw = 1;
  return 0;
}

intptr_t MoveUnitUpButton(intptr_t unit, intptr_t head) {
  // Moving a unit up changes the order of the list, so the regions for selecting members are
  // removed together with the buttons.
  del_regions(MoveUnitUpButton, -1);
  del_regions(SelectStackMember, -1);
  const int u = static_cast<int>(unit), h = static_cast<int>(head);
  // Both units must still be live, and the head must belong to the home realm: a foreign stack can
  // be looked at but not rearranged.
  if (!LiveUnit(u) || !LiveUnit(h) || static_cast<int>(units[h].Realm()) != HomeRealm) return 0;
  MoveUnitUp(u, h);
  fDomainRedraw = 1;
  return 0;
}

intptr_t NextTutorialPage(intptr_t, intptr_t) {
  // The page number is not checked here; ShowTutorialStep draws nothing when the step has no such
  // page.
  ++iTutorialPage;
  fDomainRedraw = 1;
  return 0;
}

void ShowTutorialStep(int force) {
  // force shows pages from stage 5 on, but it does not bring them back once the tutorial game is
  // over.
  if (!fTutorialGame || (iTutorialStage >= 5 && !force)) return;
  del_regions(NextTutorialPage, -1);
  // A turn takes five rows, one for each stage: turn 2 at stage 3 is row 13.
  const int row = iTutorialStage + iTurn * 5;
  if (!HasTutorialPage(row, iTutorialPage)) return;
  const int page_text = GetTutorialPageText(row, iTutorialPage);
  const char* page = GetString(page_text);
  if (!page || !*page || page[0] == '~') return;
  static int s_logged_page = 0;
  // The page is drawn again and again, so it is logged only when its text changes.
  if (fVerbose && page_text != s_logged_page)
    LogLineF("Tutorial page %d (turn %d, step %d)", page_text, iTurn, iTutorialStage);
  s_logged_page = page_text;
  // The page's own mark-up draws its marble box and reports its kind by its
  // last picture code.
  iLastPictureCode = -1;
  // An empty rectangle tells the end of this function that the page drew no box, and nothing is
  // presented.
  TextBoxRect = {0, 0, 0, 0};
  SetFont(21);
  // The page sets its marks each time it is drawn (clear, then set): only a
  // change of the action or button set asks for a repaint, or an unchanged
  // page would repaint the map every frame.
  uint8_t marks_a[TEXT_MARKS], marks_b[TEXT_MARKS];
  // Both sets of marks are copied before the page is printed, to be compared with what its mark-up
  // leaves behind.
  std::memcpy(marks_a, TextMarksA, sizeof marks_a);
  std::memcpy(marks_b, TextMarksB, sizeof marks_b);
  const int32_t redraw_before = fDomainRedraw;
  PrintTextArgs(0, 0, 128, page);
  if (std::memcmp(marks_a, TextMarksA, sizeof marks_a) == 0 && std::memcmp(marks_b, TextMarksB, sizeof marks_b) == 0)
    fDomainRedraw = redraw_before;
  const int kind = iLastPictureCode;
  const TextRect box = TextBoxRect;
  if (kind == TUTORIAL_BOX_MORE || kind == TUTORIAL_BOX_DONE) {
    constexpr int BW = 52, BH = 16;
    // The button is centred across the box, with its middle 20 pixels above the bottom edge: a box
    // at (100, 50) of 300 by 200 puts it at (224, 222).
    const int bx = box.x + box.w / 2 - BW / 2;
    const int by = box.y + box.h - 20 - BH / 2;
    // Without the picture the label and the click region still work, so the player can go on.
    if (const dv::Bitmap button = dv::load_picture("UI\\MARBBTNA.PCX", false, false))
      BlitBitmap(bx, by, button, 0, 0, std::min(BW, button.width()), std::min(BH, button.height()));
    SetFont(2);
    const char* label = GetString(kind == TUTORIAL_BOX_MORE ? 3960 : 3961);
    if (label && label[0] != '~') PrintTextCentred(bx + BW / 2, by + BH / 2, label, 120);
    // Both kinds of button lead to the next page; they differ in label and key only.
    add_region(bx, by, BW, BH, kind == TUTORIAL_BOX_MORE ? 'M' : 'D', NextTutorialPage, 0, 0, 0, -1);
  } else if (kind == TUTORIAL_BOX_END) {
    // A page of this kind has no button: drawing it ends the tutorial by itself.
    EndTutorial();
  }
  if (box.w > 0 && box.h > 0) present_rect(0, box.x, box.y, box.w, box.h, 0);
}

void EndTutorial() {
  if (fVerbose && fTutorialGame) LogLine("The tutorial game is over.");
  // The flag is cleared first, then the administration's buttons and the actions are switched on
  // again, so play goes on as an ordinary game.
  fTutorialGame = 0;
  fRealmChosen = 1;
  for (int32_t& lit : AdminButtonLit) lit = 1;
  for (int32_t& on : ActionEnabled) on = 1;
  SetTutorialAdventure();
}

void UpdateDomainStatusLine() {
  if (!fStatusRefresh) return;
  if (iDomainPhase == DOMAIN_PHASE_MAP && ActingRealm != NO_ACTING_REALM) {
    const int acting = ActingRealm;
    // While another player's realm acts past the first step of the order, the old line stays. The
    // refresh request is still used up below.
    if (net_session().IsMultiPlayerGame() && acting > 0 && acting < REALM_COUNT && realm[acting].player_held() &&
        RealmOrderCursor > 1) {
      // nothing
    } else if (acting == HomeRealm) {
      DomainStatusLine(2, 9, acting, 0);
    } else if (acting == 0) {
      DomainStatusLine(1, 9, 0, PlayersAwaited);
    } else if (acting > 0 && acting < REALM_COUNT && realm[acting].player_held()) {
      DomainStatusLine(1, 9, acting, 0);
    } else if (RealmOrderCursor < 34) {
      // The realm number is checked before it indexes RealmAIRecord, since this branch is also
      // reached with numbers outside the table.
      const int last = acting >= 0 && acting < MATRIX_COLUMNS ? RealmAIRecord[acting][1] : 0;
      DomainStatusLine(3, 0, acting, last);
    } else {
      DomainStatusLine(4, 18, 0, 0);
    }
  }
  fStatusRefresh = 0;
}

void SetMapScroll(int x, int y) {
  // The view jumps unless a zoom to 1:1 is already under way, in which case it glides.
  // DomainViewStep clears the zoom target on arrival, so a call with the view at rest jumps.
  if (iMapZoomTarget != ZOOM_ONE) {
    iViewCentreX = x;
    iViewCentreY = y;
    iScrollTargetX = iScrollTargetY = 0;
  } else {
    iScrollTargetX = x;
    iScrollTargetY = y;
  }
  iMapZoomTarget = ZOOM_ONE;
}
