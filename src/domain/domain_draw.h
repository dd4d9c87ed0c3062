// Drawing of the realm map outside the map view: the action icon bar, the
// status line, fallen realms and their banners, the realm borders and the
// link lines painted into the map picture, and small drawing helpers of the
// domain panels.
#pragma once
#include <cstdint>
#include <string>

#include "gamestate/domain_text.h"
#include "ui/draw.h"
#include "ui/regions.h"
#include "ui/text.h"

void LoadActionIconBar();
void AddActionIconRegions();
// The handler of the action bar's icons (data: the action code).
intptr_t ChooseDomainAction(intptr_t code, intptr_t);
void DomainStatusLine(int kind, int colour, int b, int d);
// The status line's text for a message of that kind and arguments.
std::string StatusLineText(int kind, int b, int d);
// A message of the action round in the status bar: the bar in the colour
// its remap number names, the text centred over it in font 2, and the bar
// presented at once. The text is drawn as it stands (mark-up included),
// never used as a format.
void DomainStatusText(const char* text, int remap);
// The realm-fallen notice (menu 32): text 1800 with the realm's name in
// item 1, the OK button on item 4.
intptr_t PaintRealmFallenPanel(intptr_t, intptr_t realm);
// The defeat panel's paints (menu 35): the home realm fell, or its regent
// was lost. LeaveAfterDefeat is its button: the game ends for this player
// and the main panel comes up.
intptr_t PaintHomeRealmFallenPanel(intptr_t, intptr_t);
intptr_t PaintRegentLostPanel(intptr_t, intptr_t);
intptr_t LeaveAfterDefeat(intptr_t, intptr_t);
constexpr int MENU_REALM_FALLEN = 32;
constexpr int MENU_DEFEAT = 35;
void RecentreRealmBanner(int realm);
void RemoveFallenRealms(int a, int b, int send);
// The parchment face of the regency panels' buttons ("UI\REGBTN2A.PCX") at
// (x, y), cut to w x h; false when the picture cannot be loaded.
bool DrawButtonFace(int x, int y, int w, int h);
// A picture centred over the map area with a text over it: a string-table
// text or the lines of an information box, centred, running down from the
// screen's middle row; not centred, from near the picture's top.
void ShowPictureText(const char* picture, int centred, int text_id);
void ShowPictureTextF(const char* picture, int centred, const char* text);
void PaintProvinceMap(int x, int y, int left, int top, int width, int height);
// A three-pixel-wide line blended into the map picture; a rough one wobbles
// sideways by the link painter's own random sequence, never the game's.
void DrawMapLine(int x0, int y0, int x1, int y1, int colour, int shade, int rough);
// The road and magic links (kinds 8 and 9) of a province, or its link k,
// painted into the map picture with a repaint asked for; the wobble is
// seeded by the province, so a link looks the same each time it is drawn.
void DrawProvinceLinks(int province);
void DrawProvinceLink(int province, int k);
// A raised frame with its face (w + 1 by h), two-pixel edges light above
// and left, dark below and right; pressed, the edges swap.
void DrawBevelFrame(int x, int y, int w, int h, int pressed);
void SetDomainRedraw();
int FindHoldingProvince(int holding);

// The status line's remembered message.
struct StatusLineMemory {
  int32_t kind, colour, b, d;
  uint32_t hold_until;
};
extern StatusLineMemory StatusLine;
