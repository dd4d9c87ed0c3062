// The domain screen: the realm map with its side panel. InitDomainTurn brings
// it up and takes it down; DomainScreenFrame runs it once a frame (input,
// picking, selection and move orders, scrolling, zoom, the start-up
// countdown); DomainMapRepaint paints the map view.
//
// The idle cycle counts from tLastInput (platform/app.h: the tick of the last
// key, button or mouse move, set in the window procedure) and plays the next
// show through front_end().PlayNextIdleShow(), never while a network screen
// is up (net_session().InNetworkScreens()). host::hook_ticks() is the test
// hooks' clock; the verbose log names each show with it ("Show: ... (tick N)"),
// so that a whole-program test can play a script once to find the tick and
// again with its input cut before it.
#pragma once
#include <cstdint>

#include "domain/map_picture.h"
#include "gamestate/domain_view.h"
#include "platform/resfile.h"
#include "ui/bitmap.h"
#include "ui/regions.h"

// The realm map's pictures and regions are up (a scenario mode's screen
// sets fDomainScreen without them).
bool RealmMapBuilt();
// The press flash: the button of the region being dispatched shows pressed
// ("DEPRS_IC" at its corner) until the next tick. Nothing when the region
// has no position.
void PressFlash();
constexpr int PRESS_FLASH_TICKS = 1;
// The help of a domain action: a message panel with the action's name and
// description, waited on until it closes.
void ShowDomainActionHelp(int code);
// A right click asks for help: the help of that action is shown and the
// answer is true; any other click answers false.
bool HelpClick(int action);

// ---- the pictures of the domain screen ----
struct DomainPictures {
  MapPicture map;              // the map picture, owner borders painted into it
  dv::Bitmap provmap;          // one byte a pixel: the province under it
  dv::Bitmap panel_bk;         // the side panel's background
  dv::Bitmap icons;            // the panel's buttons
  dv::Bitmap marker;           // MCTRL_IC: shield and generic unit marker
  dv::Bitmap marker2;          // MCTR2_IC
  dv::Bitmap contest;          // DCTST_IC
  dv::Bitmap map_on, map_off;  // DMAP_IC, DMAP2_IC
  dv::Bitmap pressed;          // DEPRS_IC
  dv::Bitmap bar[2];           // the action bar's two sheets
  dv::Bitmap status_bar;       // DSTAT_BK: the status line's bar, loaded on first use
  bool status_bar_tried = false;
  // Map symbol pictures by symbol, loaded on first use.
  dv::Bitmap symbols[122];
  bool symbol_tried[122] = {};
};
// The picture of a map symbol ("UI\<stem>.PCX"); null when it is missing.
const BitmapHeader* SymbolBitmap(int symbol);
// Screen rectangles of a unit's icon and a holding's symbol as the map view
// draws them; false when nothing is drawn there.
bool UnitIconRect(int unit, int& x, int& y, int& w, int& h);
// The facing 0..7 of a unit marching from (x0, y0) to (x1, y1): 0 toward
// +y, 2 toward +x, 4 toward -y, 6 toward -x. Its sheet draws rows 0..4, and
// facings 5..7 as rows 3..1 mirrored.
int MarchFacing(int x0, int y0, int x1, int y1);
bool HoldingSymbolRect(int holding, int& x, int& y, int& w, int& h);
DomainPictures& domain_pictures();
// The picture "UI\<stem>.PCX" of a map symbol, loaded (locked) through the
// resource cache; -1 when it does not load. MemRelease makes it purgeable.
ResHandle LoadMapSymbolPicture(const char* stem);
// Province index picture's pixel (one per 4 map units, per 2 on the small
// map); 0 for a point outside the picture.
int ProvinceAt(int map_x, int map_y);

// ---- entry ----
void InitDomainTurn();
void AddDomainRegions();
void DeleteDomainRegions();
// Takes away the map's six buttons (bottom right, under the main panel); the
// domain screen's frame puts them back once no menu covers the map.
void RemoveMapButtons();
void ReleaseDomainPictures();
// Places holdings whose symbol point is 0 around their province's point and
// loads the holding and unit pictures.
void PlaceHoldingSymbols();
void LoadUnitPictures();
// Loads the map picture again and paints the owners' borders into it (the
// special links follow on the next frame).
void ReloadRealmMap();

// ---- the frame ----
void DomainScreenFrame();
// One map click at screen point (x, y) with the button (1 left, 2 right).
void DomainMapClick(int x, int y, int button);
// The frame's view work: the keys, the zoom, the glide and the map's
// limits; true when the view moved.
bool DomainViewStep();
void SetMapScroll(int x, int y);
int CheckUnitMove(int unit, int from, int to);
bool SiegeAllowsLeave(int province, int unit);
bool WardAllowsMove(int unit, int from, int to);
void PauseRoundClock();
void ResumeRoundClock();
int32_t ActionWindowLength();
void UpdateRoundClockBar();
// The timed window's check: true when it ran out less than 540 ticks ago.
bool ActionWindowRanOut(uint32_t now);
intptr_t SelectStackMember(intptr_t unit, intptr_t unused);
// The stack box's up arrow: the unit moves one place up in the selected
// head's stack (above the head it becomes the head).
intptr_t MoveUnitUpButton(intptr_t unit, intptr_t head);
intptr_t NextTutorialPage(intptr_t, intptr_t);
// The page of the tutorial's current step over the realm map (or over the
// advisors' chamber with force set), with its next-page button.
void ShowTutorialStep(int force);
// The tutorial is over: the game goes on as a free one in the same realm.
void EndTutorial();
void UpdateDomainStatusLine();
// Units of a realm in a province (stack heads and their members).
int UnitsHere(int province, int realm);
// Region handlers of the fixed regions.
intptr_t TogglePanelLock(intptr_t, intptr_t);
intptr_t ToggleHoldingKind(intptr_t kind, intptr_t);
intptr_t RestoreMapZoom(intptr_t, intptr_t);
intptr_t DomainPanelModeButton(intptr_t mode, intptr_t);
intptr_t OpenAdvisorsMidTurn(intptr_t, intptr_t);
intptr_t CollectButton(intptr_t, intptr_t);
intptr_t EndTurnButtonHandler(intptr_t, intptr_t);

// ---- the map view ----
// Repaints the map view: it only draws (the frame marches the stacks on
// first, MarchMapUnits).
void DomainMapRepaint();
void DrawRealmNames(int origin_x, int origin_y);
// Screen point of a map point.
int MapToScreenX(int x);
int MapToScreenY(int y);

namespace dv {
void reset_domain_screen_state();
}
