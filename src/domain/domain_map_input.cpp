// The realm map under the mouse and the keys: a click on a province, a stack
// or a holding, and the view's scroll, glide and zoom each frame.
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
#include "platform/services/realm.h"
#include "platform/services/sound.h"

using namespace domainscreen;

namespace {
// SOUND_JUMP goes with a click that recentres the view at once from another zoom; at 1:1 the view
// glides and SOUND_SCROLL is used.
constexpr int SOUND_JUMP = 8030;
constexpr int SOUND_NO_PROVINCE = 32351;
constexpr int SOUND_NO_ENTRY = 32364;
constexpr int SOUND_CLOSED_LINK = 32354;
constexpr int SOUND_ENEMY = 32360;
constexpr int SOUND_SIEGE = 32365;
}  // namespace

// ---- picking ----

namespace {

// Realm 0 marks an empty slot, and the range test comes before realm[r] is read. A hidden unit
// still shows to its own realm, or to everyone while fSeeHidden is set.
bool unit_visible(int u) {
  const UnitRecord& x = units[u];
  const int r = static_cast<int>(x.Realm());
  if (r <= 0 || r >= REALM_COUNT || !realm[r].in_play() || !realm[r].units_shown()) return false;
  return fSeeHidden || !x.hidden() || r == HomeRealm;
}

}  // namespace

// The click is tried against its possible targets in a fixed order: realm choice, holding, unit,
// move order, view. A target that takes the click returns at once, so a click on a stack's icon
// does not also send the selected stack there.
void DomainMapClick(int mx, int my, int button) {
  // Outside the realm choice the corner from x 400 and y 432 onward is not map. With a panel of
  // 192, (450, 440) is dropped while (450, 431) and (399, 440) count.
  const bool on_map = mx >= iPanelWidth && (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE || mx < 400 || my < 432);
  if (!on_map) return;
  // Information boxes close.
  if (iInfoUnit || iInfoHolding || iInfoProvince) {
    // Closing a box does not use up the click; it goes on to pick something below.
    iInfoUnit = iInfoHolding = iInfoProvince = 0;
    fPanelRepaint = 1;
    fDomainRedraw = 1;
  }
  // The province under the pointer.
  const int map_x = iMapOriginX + (mx - iPanelWidth) * iMapZoom / ZOOM_ONE;
  // A larger iMapZoom shows more map: at twice ZOOM_ONE, a pointer 100 pixels down lies 200 map
  // units below the origin. Only x has the panel's width to take off.
  const int map_y = iMapOriginY + my * iMapZoom / ZOOM_ONE;
  iPickedProvince = static_cast<uint8_t>(ProvinceAt(map_x, map_y));
  const int picked = iPickedProvince;
  // Realm choice.
  if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE) {
    // A pick outside 1 to LAST_PROVINCE becomes owner 0, so province[] is not read out of range
    // and the click ends in the refusal sound.
    const int owner = picked >= 1 && picked <= LAST_PROVINCE ? static_cast<int>(province[picked].owner()) : 0;
    // Besides being selectable, the realm must have no network player on it, which RealmPlayerId
    // reports as -1.
    if (owner > 0 && owner < MATRIX_COLUMNS && realm[owner].selectable() && net_session().RealmPlayerId(owner) == -1) {
      SelectRealmOnMap(owner);
      set_pending_sound(8010);
    } else {
      set_pending_sound(SOUND_NO_PROVINCE);
    }
    return;
  }
  bool unit_hit = false;
  // Holdings and units, at 1:1 or closer.
  if (iMapZoom <= ZOOM_ONE) {
    // Holdings are tested before units and for button 2 alone, so where a holding and a stack
    // overlap, button 2 opens the holding and button 1 reaches the stack.
    if (button == 2) {
      for (int h = 0; h < HOLDING_COUNT; ++h) {
        int x, y, w, hh;
        if (!HoldingSymbolRect(h, x, y, w, hh)) continue;
        if (mx >= x && mx < x + w && my >= y && my < y + hh) {
          iInfoHolding = static_cast<int16_t>(h);
          arm_clear_timer(INFO_BOX_TICKS);
          // The two tables run in parallel: kind 98 is found at index 4 and gives sound 1530. A
          // kind that is not listed keeps index 0 and so sound 0.
          int pos = 0;
          static const int kinds[14] = {93, 94, 95, 96, 98, 97, 99, 107, 103, 111, 115, 116, 117, 118};
          static const int sounds[14] = {0,    1540, 1540, 1540, 1530, 1570, 1520,
                                         1510, 1560, 1550, 1500, 1530, 1550, 1530};
          for (int i = 0; i < 14; ++i)
            if (kinds[i] == static_cast<int>(places[h].kind())) pos = i;
          set_pending_sound(sounds[pos]);
          fDomainRedraw = 1;
          return;
        }
      }
    }
    // The search starts just after the last unit hit, so repeated clicks on overlapping icons step
    // through them in turn instead of finding the same one again.
    int u = iUnitHitCursor;
    bool wrapped = false;
    for (int n = 0; n < MAX_UNITS; ++n) {
      if (++u > 999) {
        u = 1;
        wrapped = true;
      }
      const UnitRecord& x = units[u];
      // Only visible heads of stacks can be hit on the map; the other members are chosen through
      // SelectStackMember.
      if (x.Realm() == 0 || x.not_head() || x.province() == 0 || x.picture < 0 || !unit_visible(u)) continue;
      int rx, ry, rw, rh;
      if (!UnitIconRect(u, rx, ry, rw, rh)) continue;
      if (mx < rx || mx >= rx + rw || my < ry || my >= ry + rh) continue;
      iUnitHitCursor = u;
      unit_hit = true;
      if (button == 1) {
        // Passing the end of the table with a unit selected means the pile has been stepped
        // through, so this click clears the selection. The next one starts again with a unit.
        if ((wrapped && iSelectedUnit > 0) || u == iSelectedUnit) {
          iSelectedUnit = -1;
        } else {
          iSelectedUnit = static_cast<int16_t>(u);
          const int icon = static_cast<int>(x.Icon());
          // Foreign stacks are selected silently, except for icons 60 to 62. Icons from 93 up do
          // not index UnitSoundKind and use kind 0.
          if (static_cast<int>(x.Realm()) == HomeRealm || (icon >= 60 && icon <= 62))
            set_pending_sound(sound().thing_sound_id(icon < 93 ? UnitSoundKind[icon] : 0, 0));
        }
      } else {
        iSelectedUnit = -1;
        iInfoUnit = static_cast<int16_t>(u);
      }
      fDomainRedraw = 1;
      return;
    }
  }
  // A move order.
  const bool may_order = !net_session().IsMultiPlayerGame() || ActingRealm == HomeRealm;
  // Reached only when no icon took the click. In a network game the order also needs the home
  // realm to be the acting one.
  if (may_order && button == 1 && LiveUnit(iSelectedUnit) &&
      static_cast<int>(units[iSelectedUnit].Realm()) == HomeRealm) {
    const int sel = iSelectedUnit;
    if (picked < 1 || picked > LAST_PROVINCE) {
      set_pending_sound(SOUND_NO_PROVINCE);
      return;
    }
    // The selected unit may be a member inside a stack, so the start province is read from the
    // stack's head.
    const int head = StackHead(sel);
    const int from = static_cast<int>(units[head].province());
    if (from == picked) {
      iSelectedUnit = -1;
      fDomainRedraw = 1;
      return;
    }
    // No realm subsystem to ask (-1): every province may be entered.
    if (realm_actions().CanEnterProvince(HomeRealm, static_cast<int>(province[picked].owner()), picked) == 0) {
      set_pending_sound(SOUND_NO_ENTRY);
      return;
    }
    // A link whose crossing cost is above 9 is closed. The test on kind keeps the index within the
    // cost table, and a province without a direct link passes here and is left to the mover.
    if (ValidProvince(from))
      for (const ProvinceLink& l : province[from].links)
        if (l.province == picked && l.kind < 10 && LinkCrossingCost[l.kind] > 9) {
          set_pending_sound(SOUND_CLOSED_LINK);
          return;
        }
    // The order's unit and goal are put in the globals before npc_move is called, as the call
    // itself passes only the start province.
    TargetUnit = sel;
    TargetProvince = picked;
    units[sel].set_mark1(0);
    units[sel].set_mark2(0);
    // Without the realm subsystem's mover no stack can be sent anywhere.
    if (realm_actions().npc_move(from) <= 0) {
      // CheckUnitMove is asked only after the refusal, to choose a sound. Its other results stay
      // silent, and the selection is kept so that the player can try another province.
      const int why = CheckUnitMove(sel, from, picked);
      if (why == 2)
        set_pending_sound(SOUND_ENEMY);
      else if (why == 3)
        set_pending_sound(SOUND_SIEGE);
      return;
    }
    const int icon = static_cast<int>(units[sel].Icon());
    set_pending_sound(sound().thing_sound_id(icon < 93 ? UnitSoundKind[icon] : 0, 1));
    // A member sent off alone is cut out of its stack. In a chain 5, 8, 9 with 8 selected, unit 5
    // gets no next unit, and 8 gets the start province and becomes a head, with 9 still linked
    // behind it.
    if (sel != head) {
      int before = head;
      // The count limits the walk, so a chain that loops cannot hang it; the test after the loop
      // then makes sure that the unit before sel was really found.
      for (int n = 0; n < MAX_UNITS && LiveUnit(before) && units[before].NextUnit != sel; ++n)
        before = units[before].NextUnit;
      if (LiveUnit(before) && units[before].NextUnit == sel) {
        PublishMapField(MAP_UNIT, UF_NEXT_UNIT, before, -1, 1);
        PublishMapField(MAP_UNIT, UF_PROVINCE, sel, from, 1);
        PublishMapField(MAP_UNIT, UF_NOT_HEAD, sel, 0, 1);
      }
    }
    iSelectedUnit = -1;
    fDomainRedraw = 1;
    return;
  }
  // A foreign unit is selected. A home unit selected while another realm
  // acts in a network game gives no order: the click moves the view.
  if (button == 1 && LiveUnit(iSelectedUnit) && !unit_hit &&
      static_cast<int>(units[iSelectedUnit].Realm()) != HomeRealm) {
    set_pending_sound(SOUND_FOREIGN);
    return;
  }
  // Move the view.
  if (button == 1 || iMapZoom != ZOOM_ONE) {
    // At 1:1 the click sets a glide target. At another zoom the centre jumps to the point, and
    // clearing the targets stops a running glide from pulling it away again.
    if (iMapZoom == ZOOM_ONE) {
      iScrollTargetX = map_x;
      iScrollTargetY = map_y;
      set_pending_sound(SOUND_SCROLL);
    } else {
      iViewCentreX = map_x;
      iViewCentreY = map_y;
      iScrollTargetX = iScrollTargetY = 0;
      set_pending_sound(SOUND_JUMP);
    }
  }
  if (button == 2 && iMapZoom == ZOOM_ONE && picked >= 1 && picked <= LAST_PROVINCE && !iInfoHolding && !iInfoUnit) {
    iInfoProvince = picked;
    arm_clear_timer(INFO_BOX_TICKS);
  }
  // This asks DomainViewStep to bring the zoom to 1:1; when it is there already, the next step
  // just clears the request.
  iMapZoomTarget = ZOOM_ONE;
  fDomainRedraw = 1;
}

// ---- view movement ----

namespace {
// The result is never larger than the wanted step, which brakes the motion near its goal. With
// growth 3 and a cap of at least 6, speed 3 and want 20 give 6; speed 9 and want 2 give 2; want 0
// stops at once.
int approach(int speed, int want, int growth, int cap) {
  // The speed grows toward the wanted step's sign and is capped.
  const int sign = want > 0 ? 1 : (want < 0 ? -1 : 0);
  speed += sign * growth;
  const int lim = std::min(cap, std::abs(want));
  return std::clamp(speed, -lim, lim);
}
}  // namespace

// Runs once a frame in a fixed order: keys, zoom, glide, panel, then the limits, which must come
// last because they turn the new centre and zoom into the map's origin. Returns whether the
// picture differs from the last view.
bool DomainViewStep() {
  // The realm choice holds the view.
  if (iDomainPhase == DOMAIN_PHASE_REALM_CHOICE) {
    // The game icon is hidden during the choice, so no menu draws the
    // pointer again (which reads the mouse): it is drawn here.
    hide_cursor();
    show_cursor();
    iScrollTargetX = 950;
    iViewCentreX = 950;
    // A centre at 0 puts the window's top above the map, and the limits below then hold the origin
    // at the map's top edge.
    iViewCentreY = 0;
    iMapZoom = iMapZoomTarget = iMapZoomMax = 1045;
  }
  // Keys.
  int key_tx = 0, key_ty = 0;
  bool scroll_key = false;
  if (fGameInProgress) {
    struct Group {
      int keys[3];
      int dx, dy;
    };
    static const Group groups[] = {
        {{0x25, 0x24, 0x23}, -GLIDE_SPEED_MAX, 0},  // left: Left, Home, End
        {{0x27, 0x21, 0x22}, GLIDE_SPEED_MAX, 0},   // right: Right, PgUp, PgDn
        {{0x26, 0x24, 0x21}, 0, -GLIDE_SPEED_MAX},  // up: Up, Home, PgUp
        {{0x28, 0x23, 0x22}, 0, GLIDE_SPEED_MAX},   // down: Down, End, PgDn
    };
    // Home, End, PgUp and PgDn stand in two groups and so scroll diagonally. When opposite keys
    // are held, the later group wins: Left with Right goes right.
    for (const Group& g : groups)
      for (int k : g.keys)
        if (key_held(k)) {
          scroll_key = true;
          if (g.dx) key_tx = g.dx;
          if (g.dy) key_ty = g.dy;
        }
    // A smaller iMapZoom is a closer view, so 10/11 zooms in and 11/10 zooms out. The range is
    // enforced further down.
    if (key_held(0x6B)) iMapZoom = iMapZoom * 10 / 11;
    if (key_held(0x6D)) iMapZoom = iMapZoom * 11 / 10;
  }
  // Zoom animation.
  if (iMapZoomTarget != 0) {
    // The zoom changes by about a tenth a frame and lands exactly on the target: 1100 becomes
    // 1000, then 909, or the target itself once it is passed. A target of 0 means no zoom is
    // running.
    if (iMapZoomTarget < iMapZoom) {
      iMapZoom = iMapZoom * 10 / 11;
      if (iMapZoom <= iMapZoomTarget) {
        iMapZoom = iMapZoomTarget;
        iMapZoomTarget = 0;
      }
    } else if (iMapZoomTarget > iMapZoom) {
      iMapZoom = iMapZoom * 11 / 10;
      if (iMapZoom >= iMapZoomTarget) {
        iMapZoom = iMapZoomTarget;
        iMapZoomTarget = 0;
      }
    } else {
      iMapZoomTarget = 0;
    }
  }
  // The glide ends.
  const bool reached = (iScrollTargetX == 0 || iScrollTargetX == iViewCentreX) &&
                       (iScrollTargetY == 0 || iScrollTargetY == iViewCentreY);
  // A scroll key breaks off the glide, so the two do not pull against each other.
  if ((iScrollTargetX || iScrollTargetY) && (reached || scroll_key)) {
    iScrollTargetX = iScrollTargetY = 0;
    iGlideSpeedX = iGlideSpeedY = 0;
    if (g_scroll_sound_on) {
      sound().stop(SOUND_SCROLL, g_scroll_sound_tag);
      g_scroll_sound_on = 0;
    }
    // A scroll sound that is still waiting is dropped too, or it would start after the glide has
    // ended.
    if (iPendingSound == SOUND_SCROLL) iPendingSound = 0;
  }
  // Glide, panel slide and key speed.
  auto glide = [](int target, int& centre, int& speed) {
    // Target 0 means no glide on this axis. From a distance of 30 the speed runs 3, 6, 7, 4 if the
    // cap allows; below 3 the step is a single unit, since d / 3 would be 0 and the goal never
    // reached.
    if (target == 0) return;
    const int d = target - centre;
    const int step = std::abs(d) < 3 ? (d > 0) - (d < 0) : d / 3;
    speed = approach(speed, step, 3, GLIDE_SPEED_MAX);
    centre += speed;
  };
  glide(iScrollTargetX, iViewCentreX, iGlideSpeedX);
  glide(iScrollTargetY, iViewCentreY, iGlideSpeedY);
  bool panel_slides = false;
  if (iPanelWidth != iPanelWidthTarget) {
    const int d = iPanelWidthTarget - iPanelWidth;
    // The whole remaining distance is the wanted step, so the panel cannot slide past its target
    // width.
    iPanelSpeed = approach(iPanelSpeed, d, 8, PANEL_SPEED_MAX);
    iPanelWidth += iPanelSpeed;
    panel_slides = true;
  } else {
    iPanelSpeed = 0;
  }
  // Here the speed eases, not the position. After a key is released, a speed of 12 fades through
  // 8, 6, 4, 3 and 2 to 0.
  auto key_step = [](int target, int& speed) {
    const int d = target - speed;
    speed += std::abs(d) < 3 ? d : d / 3;
  };
  key_step(key_tx, iKeySpeedX);
  key_step(key_ty, iKeySpeedY);
  iViewCentreX += iKeySpeedX;
  iViewCentreY += iKeySpeedY;
  // Limits.
  iMapZoom = std::clamp<int32_t>(iMapZoom, ZOOM_MIN, std::max<int32_t>(ZOOM_MIN, iMapZoomMax));
  // The part of the map that fits beside the panel: with a panel of 192 at twice ZOOM_ONE, 448
  // pixels show 896 map units.
  const int w = (640 - iPanelWidth) * iMapZoom / ZOOM_ONE;
  const int h = 480 * iMapZoom / ZOOM_ONE;
  int ox = iViewCentreX - w / 2, oy = iViewCentreY - h / 2;
  // Where the window shows more than the whole map, the limit is 0 and the origin stays at the
  // map's corner.
  const int max_x = std::max(0, MAP_W - w), max_y = std::max(0, MAP_H - h);
  if (ox < 0 || ox > max_x) iKeySpeedX = 0;
  if (oy < 0 || oy > max_y) iKeySpeedY = 0;
  ox = std::clamp(ox, 0, max_x);
  oy = std::clamp(oy, 0, max_y);
  iMapOriginX = ox;
  iMapOriginY = oy;
  // While a key scrolls, the centre is pulled back to what is really shown, so that turning round
  // at an edge works at once. Otherwise it may lie beyond the limits, because a glide to a point
  // near the border must still reach its target.
  if (scroll_key && iMapZoom < iMapZoomMax) {
    iViewCentreX = ox + w / 2;
    iViewCentreY = oy + h / 2;
  }
  // Icons can be clicked only at 1:1 or closer, so a selection does not outlive zooming out.
  if (iMapZoom > ZOOM_ONE) iSelectedUnit = -1;
  // Did the view move?
  const bool moved =
      g_last_view[0] != iMapOriginX || g_last_view[1] != iMapOriginY || g_last_view[2] != iMapZoom || panel_slides;
  if (panel_slides) fPanelRepaint = 1;
  return moved;
}
