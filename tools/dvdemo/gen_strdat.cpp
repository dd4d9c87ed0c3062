// "strdat.dat": the texts of the user interface. The table below gives a
// placeholder for every text the program shows; a text with printf
// conversions must have exactly the conversions its caller passes. Other
// steps add their texts with demo::add_text before order 900.
#include <map>
#include <stdexcept>

#include "dvdemo/demo.h"
#include "dvdemo/res_archives.h"
#include "platform/strtable.h"

namespace demo {
namespace {
std::map<int, std::string>& texts() {
  static std::map<int, std::string> t;
  return t;
}

struct Text {
  int id;
  const char* text;
};

// Shell, dialogs and viewers.
const Text kTexts[] = {
    {0, "Draventhal"},
    {23, "Yes"},
    {25, "OK"},
    {27, "Cancel"},
    // The button that closes the notice that nothing can be saved yet, and
    // the network connection menu's and game set-up's Done (hot key D).
    {28, "Done"},
    // The debt panel's closing button and the site list's way back.
    {29, "Back"},
    {30, "Restart"},
    // The offer screen's buttons (33 also calls in tribute on the debt panel).
    {32, "Go Away"},
    {33, "Accept"},
    {34, "Improve"},
    {35, "Do you really want to leave the game?"},
    {36, "Paused"},
    {114, "Done"},
    {116, "Previous"},
    {117, "Next"},
    {118, "Close"},
    {143, "Quit"},
    {144, "Leave the game, go back to it, or start a new game."},
};
}  // namespace

void add_text(int id, const std::string& text) { texts()[id] = text; }

}  // namespace demo

DV_DEMO_STEP(50, "strdat-texts") {
  for (const auto& t : demo::kTexts) demo::add_text(t.id, t.text);
}

DV_DEMO_STEP(demo::kResArchivesOrder, "strdat") {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!dv::build_strdat(demo::texts(), "Draventhal demo texts", bytes, &why))
    throw std::runtime_error("strdat: " + why);
  w.file("strdat.dat", bytes);
}
