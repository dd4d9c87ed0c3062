// The text log (DV_TEXTLOG=FILE): every text the game draws, written beside
// the frame dumps of DV_DUMP so that a test can judge whether a player can
// read it in the frame they see.
//
// Each drawn line of text of one colour is a record: the characters drawn,
// the pixels its glyphs wrote (and the values written), the panel or clip
// rectangle it was drawn for and its colour index. Menus also note their
// buttons' faces. When a frame is dumped, the log writes the dump's line and
// every record still on that frame (at least half of its pixels as written):
//
//   dump TICK FILE
//   button SERIAL X0 Y0 X1 Y1
//   text TICK CALL COLOUR GX0 GY0 GX1 GY1 PX0 PY0 PX1 PY1 FLAGS BUTTON MASK STRING
//
// Rectangles are half-open (X0 <= x < X1). GX.. is the rectangle its glyphs
// cover, PX.. the panel's (a menu's frame) or else the clip box; FLAGS holds
// 'c' when glyphs were left out because they would have crossed the clip box
// or the screen's edge, 'i' for a menu item's caption, 'v' for a label of a
// scrolling view, 'o' covered in part, 'd' dimmed, '-' for none; BUTTON
// is the serial of the button whose caption it is (0 for none); MASK is the
// pixels of the glyph rectangle, row after row, one digit a pixel (0 ground,
// 1 ink, 2 shade: an outline or drop shade, 3 ink a drawing over it
// covers); STRING is the rest of the line, the characters as drawn. The
// glyph rectangle holds the shade too.
//
// A text is listed whenever a reader still sees it, not only in the frame
// that drew it: whole (as written, or its ink in one colour on a screen
// dimmed behind a panel: flag 'd', COLOUR the colour it shows in now), or
// in part beside a drawing over the rest of it (a panel's rectangle over
// half its height: flag 'o').
#pragma once
#include <cstdint>

struct MenuItem;
struct MenuDesc;

namespace dv::textlog {

// True while DV_TEXTLOG names a file (read once, on first use).
bool enabled();

// One PrintText call: its glyph pixels follow through glyph() and pixel().
void begin_call();
void end_call();
// A glyph of that character drawn in that colour (a new record starts at a
// new line or colour); cut: the last glyph was left out at the clip box.
void glyph(char ch, int colour);
void cut();
void line_break();
// A back-buffer pixel the current glyph wrote: ink (or half ink), or
// shade (the glyph's outline or drop shade, the ground darkened).
void pixel(int offset, uint8_t value, bool shade);

// The panel rectangle of the texts drawn until the matching pop (nests).
void push_panel(int x0, int y0, int x1, int y1);
void pop_panel();
// Texts drawn until the matching caption_end are the caption of that button
// (0: a menu item's caption that is no button).
void caption_begin(int button);
void caption_end();
// A button's face as drawn now; returns its serial (0 when the log is off).
int button(int x0, int y0, int x1, int y1);

// The panel of the texts drawn while it lives: a menu's frame and its
// items, where they reach past the frame.
class PanelScope {
 public:
  explicit PanelScope(const MenuDesc& menu);
  ~PanelScope();
  PanelScope(const PanelScope&) = delete;
  PanelScope& operator=(const PanelScope&) = delete;

 private:
  bool on_;
};

// A menu item (number i of the menu whose frame is f) at (ox, oy) while its
// caption is drawn: the frame is the caption's panel, and an item with a
// face and a handler is noted as a button first.
class ItemScope {
 public:
  ItemScope(const MenuItem& f, const MenuItem& it, int i, int ox, int oy);
  ~ItemScope();
  ItemScope(const ItemScope&) = delete;
  ItemScope& operator=(const ItemScope&) = delete;

 private:
  bool on_;
};

// Texts drawn while it lives are labels of a scrolling view (the realm
// map, the automap): cut at the view's edge as the view scrolls, on
// purpose (flag 'v').
class ViewScope {
 public:
  ViewScope();
  ~ViewScope();
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;
};

// Forgets every record (tests).
void reset();
// Turns the log on into that file, or off (tests).
void start(const char* file);
void stop();

}  // namespace dv::textlog
