// The text entry line, its debug commands, the chat lines and the chat box.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/scene.h"
#include "engine3d/viewer.h"
#include "frontend/menu_table.h"
#include "frontend/message_panel.h"
#include "frontend/text_entry.h"
#include "domain/realm_map.h"
#include "ui/text.h"
#include "gamestate/records.h"
#include "gamestate/savegame.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/services/actors.h"
#include "platform/services/adventures.h"
#include "platform/services/domain_screen.h"
#include "platform/services/front_end.h"
#include "platform/services/items.h"
#include "platform/services/net_session.h"
#include "platform/services/scenes.h"
#include "platform/services/sound.h"
#include "testkit/testkit.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/menu_fixture.h"
#include "ui/popups.h"
#include "testkit/service_bases.h"

namespace {

// ---- recording services ----
std::vector<std::string> g_calls;
std::vector<int> g_sounds;
bool g_network = false;
bool g_map_up = true;
int g_owner = 1;
uint8_t g_record[173];

std::string str(const char* f, long a = 0, long b = 0, long c = 0) {
  char s[96];
  std::snprintf(s, sizeof s, "%s %ld %ld %ld", f, a, b, c);
  return s;
}

struct Session : testkit::NetSessionBase {
  bool IsMultiPlayerGame() override { return g_network; }
  void SendChatLine(const char* line, int to) override { g_calls.push_back(std::string("chat:") + line); }
} g_session;
struct Sounds : testkit::SoundBase {
  int32_t play(int32_t id, int32_t, int32_t) override {
    g_sounds.push_back(id);
    return 0;
  }
  void stop_all() override { g_calls.push_back("stop_all"); }
} g_sound;
struct Items : testkit::ItemsBase {
  int InventoryOwner() override { return g_owner; }
  bool CatalogueRowExists(int row) override { return row >= 0 && row < 100; }
  int AddCatalogueItem(int owner, int row, int count) override {
    g_calls.push_back(str("add", owner, row, count));
    return 1;
  }
  void UseCatalogueRow(int row, int owner) override { g_calls.push_back(str("use", row, owner)); }
  void ShowQuestVictoryPanel() override { g_calls.push_back("victory"); }
} g_items;
struct Adventures : testkit::AdventuresBase {
  uint8_t* CharacterRecordBytes(int c) override { return c == 1 ? g_record : nullptr; }
  int CharacterAvatar(int c) override { return c == 1 ? 7 : -1; }
} g_adventures;
struct Actors : testkit::ActorsBase {
  void KillAvatar(int a, int k) override { g_calls.push_back(str("kill", a, k)); }
} g_actors;
struct FrontEnd : testkit::FrontEndBase {
  void ShowCredits() override { g_calls.push_back("credit pages"); }
  void ShowCreditsPanel() override { g_calls.push_back("credits panel"); }
  void PlayCutScene(int n) override { g_calls.push_back(str("cut", n)); }
} g_front;
struct Map : testkit::DomainScreenBase {
  bool DomainMapUp() override { return g_map_up; }
  void InitDomainTurn(int f) override { g_calls.push_back(str("turn", f)); }
} g_map;
struct Scenes : testkit::ScenesBase {
  int QueueSceneLoad(const char* scene, int start, int fade) override {
    g_calls.push_back(std::string("scene:") + scene);
    return 0;
  }
} g_scenes;

class TextEntry : public menutest::UiInstall {
 protected:
  void SetUp() override {
    UiInstall::SetUp();
    RestoreMenuTable();
    InitGameMenus();
    // Fonts left loaded by an earlier test would change how much of a line fits.
    dv::reset_text_state();
    dv::reset_text_entry_state();
    set_net_session(&g_session);
    set_sound(&g_sound);
    set_items(&g_items);
    set_adventures(&g_adventures);
    set_actors(&g_actors);
    set_front_end(&g_front);
    set_domain_screen(&g_map);
    set_scenes(&g_scenes);
    g_calls.clear();
    g_sounds.clear();
    RealmMapRunningTotal = 0;
    g_network = false;
    g_map_up = true;
    g_owner = 1;
    std::memset(g_record, 0, sizeof g_record);
    iLastChar = 0;
    DebugCommandCount = 0;
    fHalfSizeBitmaps = 0;
  }
  void TearDown() override {
    set_net_session(nullptr);
    set_sound(nullptr);
    set_items(nullptr);
    set_adventures(nullptr);
    set_actors(nullptr);
    set_front_end(nullptr);
    set_domain_screen(nullptr);
    set_scenes(nullptr);
    dv::reset_text_entry_state();
    UiInstall::TearDown();
  }
  // Types the characters one frame each; the result of the last frame.
  static int type(char* buffer, int size, int cls, bool spaces, const std::vector<int>& chars, int lo = 32,
                  int hi = 122) {
    int r = 0;
    for (int c : chars) {
      iLastChar = c;
      r = TextEntryLine(MENU_CHAT_ENTRY, buffer, size, -1, spaces, cls, lo, hi);
    }
    return r;
  }
  static std::vector<int> chars(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }
  // The text without its cursor cell.
  static std::string text(const char* buffer) {
    std::string s(buffer);
    if (!s.empty()) s.pop_back();
    return s;
  }
  // A whole line typed and entered.
  static int enter(const std::string& line, char* buffer, int size = 100) {
    std::memset(buffer, 0, size);
    type(buffer, size, ENTRY_CHAT, true, chars(line));
    iLastChar = 13;
    return TextEntryLine(MENU_CHAT_ENTRY, buffer, size, -1, true, ENTRY_CHAT, 32, 122);
  }
};

TEST_F(TextEntry, ClassesTakeTheirCharactersAndRefuseTheRest) {
  struct Case {
    int cls;
    bool spaces;
    std::vector<int> typed;
    std::string kept;
    int lo = 32, hi = 122;
  };
  const Case cases[] = {
      {ENTRY_CAPITALS, true, {'A', 189, 'Z', 220, ' '}, "A_Z\\ "},
      {ENTRY_CAPITALS, false, {'a', '1', ' ', 'B'}, "B"},
      {ENTRY_NAME, false, {'s', 'a', 'v', '3', '-', '_', ' ', '!'}, "SAV3"},
      {ENTRY_RANGE, false, {'/', '0', '9', ':', '5'}, "095", '0', '9'},
      {ENTRY_CHAT, true, {'h', 'i', ' ', '_', 225, 134, 91, 127, 'Z'}, "hi _\xE1Z"},
      {ENTRY_CHAT, false, {'a', ' ', 'b'}, "ab"},
      // Backspace removes the last character, and on an empty line nothing.
      {ENTRY_CHAT, true, {8, 'a', 'b', 8, 'c', 8, 8, 8, 'd'}, "d"},
  };
  for (const Case& c : cases) {
    char buffer[40] = {};
    type(buffer, sizeof buffer, c.cls, c.spaces, c.typed, c.lo, c.hi);
    EXPECT_EQ(text(buffer), c.kept) << "class " << c.cls;
  }
  // A line of 40 bytes holds 38 characters: the 39th is refused.
  char line[40] = {};
  type(line, sizeof line, ENTRY_CHAT, true, std::vector<int>(39, 'x'));
  EXPECT_EQ(text(line), std::string(38, 'x'));
  EXPECT_EQ(line[39], 0);
}

TEST_F(TextEntry, AnyTypingStaysInsideTheBuffer) {
  // Every size from the smallest, any character code, Enter and Backspace
  // among them, over a buffer that may start full of text without a zero:
  // nothing is written past the buffer and the text always ends in time.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
  for (int size = 2; size <= 64; ++size) {
    for (int cls = 0; cls < 4; ++cls) {
      std::vector<char> area(static_cast<size_t>(size) + 16, '#');
      char* buffer = area.data() + 8;
      std::memset(buffer, 'x', static_cast<size_t>(size));  // no zero at all
      for (int i = 0; i < 200; ++i) {
        const int c = static_cast<int>(next());
        iLastChar = c == 0 ? 13 : c;
        TextEntryLine(MENU_CHAT_ENTRY, buffer, size, -1, (i & 1) != 0, cls, 40, 90);
        ASSERT_LT(strnlen(buffer, static_cast<size_t>(size)), static_cast<size_t>(size)) << size;
      }
      for (int g = 0; g < 8; ++g) {
        ASSERT_EQ(area[static_cast<size_t>(g)], '#');
        ASSERT_EQ(area[static_cast<size_t>(size) + 8 + g], '#') << size;
      }
    }
  }
}

TEST_F(TextEntry, TheCursorBlinksAndFitsAnOverlongCallerText) {
  char buffer[10] = "ABCDEFGHI";  // one character more than the line may hold
  TextEntryLine(MENU_CHAT_ENTRY, buffer, sizeof buffer, -1, true, ENTRY_CHAT);
  EXPECT_STREQ(buffer, "ABCDEFGH_");
  std::string cells;
  for (int i = 0; i < 10; ++i) {
    TextEntryLine(MENU_CHAT_ENTRY, buffer, sizeof buffer, -1, true, ENTRY_CHAT);
    cells += buffer[8];
  }
  // Four frames shown, six blank, then again.
  EXPECT_EQ(cells, "___      _");
}

TEST_F(TextEntry, EnterEndsTheLineOrRunsACommand) {
  char buffer[100];
  EXPECT_EQ(enter("hello there", buffer), ENTRY_DONE);
  EXPECT_STREQ(buffer, "hello there");
  // An empty chat line is sent as it is.
  dv::reset_text_entry_state();
  OpenChatEntryLine();
  iLastChar = 13;
  ChatEntryLine(MENU_CHAT_ENTRY << 16, 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], "chat:");
  // In a network game the debug prefix is only chat.
  g_calls.clear();
  g_network = true;
  EXPECT_EQ(enter("DVXVER", buffer), ENTRY_DONE);
  EXPECT_FALSE(IsMenuOpen(MENU_DIALOG1));
  // Offline it runs the command, which the chat line counts.
  g_network = false;
  for (int c : chars("DVXVER")) {
    iLastChar = c;
    ChatEntryLine(MENU_CHAT_ENTRY << 16, 0);
  }
  iLastChar = 13;
  ChatEntryLine(MENU_CHAT_ENTRY << 16, 0);
  EXPECT_TRUE(IsMenuOpen(MENU_DIALOG1));
  EXPECT_EQ(DebugCommandCount, 1);
  EXPECT_STREQ(ChatEntryBuffer(), "");
  // An unknown word stays on the line, whole, with its cursor.
  EXPECT_EQ(enter("DVXFOO 12", buffer), ENTRY_EDITING);
  TextEntryLine(MENU_CHAT_ENTRY, buffer, 100, -1, true, ENTRY_CHAT);
  EXPECT_EQ(text(buffer), "DVXFOO 12");
}

TEST_F(TextEntry, CommandsReachTheirServices) {
  const int OVERRIDE = 62, ADJUST = 15, HP = 72, FULL_HP = 79;
  struct Case {
    std::string line;
    std::vector<std::string> calls;
    std::vector<int> sounds;
    std::function<void()> check = [] {};
  };
  realm[3].treasury = 100;
  HomeRealm = 3;
  const Case cases[] = {
      {"INV 7 2", {str("add", 1, 7, 2)}, {9120}},
      {"INV 7", {str("add", 1, 7, 1)}, {9120}},
      {"INV 500", {}, {8015}},  // no such catalogue row
      {"USE 5", {str("use", 5, 1)}, {}},
      {"USE 100", {}, {8015}},
      {"SET 3 _5", {}, {20360}, [&] { EXPECT_EQ(static_cast<int8_t>(g_record[OVERRIDE + 3]), -5); }},
      {"SET 3 7", {}, {20360}, [&] { EXPECT_EQ(g_record[OVERRIDE + 3], 7); }},
      {"SET 111 1", {}, {8015}},  // past the record's end
      {"MOD 2 4", {}, {20400}, [&] { EXPECT_EQ(g_record[ADJUST + 2], 4); }},
      {"MOD 2 _1", {}, {20400}, [&] { EXPECT_EQ(g_record[ADJUST + 2], 3); }},
      {"MOD 158 1", {}, {8015}},
      {"HEAL 1", {}, {8200}, [&] { EXPECT_EQ(g_record[HP], 33); }},
      {"HEAL 0", {}, {9080}, [&] { EXPECT_EQ(g_record[HP], 0); }},
      {"KILL", {str("kill", 7, 7)}, {2260}},
      {"WTW 1", {}, {8230}, [] { EXPECT_EQ(fDebugWalkThrough, 1); }},
      {"WTW 0", {}, {8220}, [] { EXPECT_EQ(fDebugWalkThrough, 0); }},
      {"FLY 1", {}, {20320}, [] { EXPECT_EQ(fDebugFly, 1); }},
      {"FLY 0", {}, {20300}, [] { EXPECT_EQ(fDebugFly, 0); }},
      {"MEM 3 1", {}, {}, [] { EXPECT_EQ(fHalfSizeBitmaps, 1); }},
      {"MEM 9 1", {}, {}},
      {"SND 4711", {}, {4711}},
      {"BTL 1", {"scene:batlw", str("turn", 0)}, {10159}},  // the plain battle without the battles
      {"VER", {}, {8030}, [] { EXPECT_TRUE(IsMenuOpen(MENU_DIALOG1)); }},
      {"SIN", {"credits panel"}, {}},
      {"TCS 2", {str("cut", 2)}, {}},
      {"GQI", {"victory"}, {}},
      {"AUTO 1", {}, {}},
      {"CASH", {}, {9120}, [] {
         EXPECT_EQ(realm[3].treasury, 5100);
         EXPECT_EQ(RealmMapRunningTotal, 5000);
       }},
      {"SCN nowhere", {}, {8030}, [] { EXPECT_TRUE(IsMenuOpen(MENU_MESSAGE_SMALL) || IsMenuOpen(MENU_MESSAGE_MEDIUM)); }},
      {"SCN " + std::string(30, 'a'), {}, {}},
  };
  g_record[FULL_HP] = 33;
  for (const Case& c : cases) {
    g_calls.clear();
    g_sounds.clear();
    char buffer[100];
    EXPECT_EQ(enter("DVX" + c.line, buffer), ENTRY_COMMAND) << c.line;
    EXPECT_EQ(g_calls, c.calls) << c.line;
    EXPECT_EQ(g_sounds, c.sounds) << c.line;
    c.check();
  }
  // Without an open inventory the owner's commands do nothing.
  g_owner = -1;
  g_calls.clear();
  g_sounds.clear();
  char buffer[100];
  for (const char* line : {"DVXINV 7", "DVXSET 1 1", "DVXHEAL 1", "DVXUSE 3"})
    EXPECT_EQ(enter(line, buffer), ENTRY_COMMAND);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(g_sounds.empty());
  // The treasury stops growing at 50000.
  realm[3].treasury = 50000;
  enter("DVXCASH", buffer);
  EXPECT_EQ(realm[3].treasury, 50000);
  EXPECT_EQ(RealmMapRunningTotal, 5000);
  EXPECT_EQ(g_sounds.back(), 8015);
  // Away from the realm map the realm map's commands do nothing.
  g_map_up = false;
  g_calls.clear();
  enter("DVXBTL 1", buffer);
  enter("DVXANI", buffer);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_FALSE(IsMenuOpen(28));
  HomeRealm = 0;
  realm[3].treasury = 0;
}

TEST_F(TextEntry, TheChatBoxKeepsItsLastLines) {
  AddChatLine(std::string(100, 'q').c_str(), 5);
  int colour = 0;
  EXPECT_EQ(std::strlen(ChatBoxShownLine(3, &colour)), 74u);
  EXPECT_EQ(colour, 5);
  ClearChatBox();
  for (int i = 1; i <= 9; ++i) AddChatLine(("line " + std::to_string(i)).c_str(), i);
  std::string small, large;
  for (int i = 0; i < 4; ++i) small += std::string(ChatBoxShownLine(i)) + ";";
  EXPECT_EQ(small, "line 6;line 7;line 8;line 9;");
  EXPECT_STREQ(ChatBoxShownLine(4), "");
  // F4 does nothing while no box is open; with one open it flips and places it.
  ToggleChatBoxSize();
  EXPECT_EQ(ChatBoxSize(), 0);
  ShowChatBox();
  EXPECT_EQ(fChatShown, 1);
  EXPECT_TRUE(IsPanelOpen(MENU_CHAT_BOX_SMALL));
  ToggleChatBoxSize();
  EXPECT_EQ(ChatBoxSize(), 1);
  EXPECT_EQ(ChatBoxHeight(), 128);
  EXPECT_TRUE(IsPanelOpen(MENU_CHAT_BOX_LARGE));
  EXPECT_FALSE(IsPanelOpen(MENU_CHAT_BOX_SMALL));
  int x = -1, y = -1;
  GetItemPos(MENU_CHAT_BOX_LARGE, 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  for (int i = 0; i < 8; ++i) large += std::string(ChatBoxShownLine(i)) + ";";
  EXPECT_EQ(large, "line 2;line 3;line 4;line 5;line 6;line 7;line 8;line 9;");
  HideChatBox();
  EXPECT_EQ(fChatShown, 0);
  EXPECT_FALSE(IsPanelOpen(MENU_CHAT_BOX_LARGE));
  // The ring survives hiding the box.
  EXPECT_STREQ(ChatBoxShownLine(7), "line 9");
}

TEST_F(TextEntry, PaintingTheChatOptionsTakesNoKeyAndSendsNothing) {
  ChatOptionsKey();
  ASSERT_TRUE(IsMenuOpen(MENU_CHAT_OPTIONS));
  for (int c : chars("hi")) {
    iLastChar = c;
    ChatOptionsFrame(MENU_CHAT_OPTIONS << 16, 0);
  }
  const std::string typed = ChatOptionsLine();
  // Enter pending: the paint, however often it runs, leaves it and the line.
  iLastChar = 13;
  for (int i = 0; i < 3; ++i) PaintChatOptions(MENU_CHAT_OPTIONS << 16, 0);
  EXPECT_EQ(iLastChar, 13);
  EXPECT_EQ(ChatOptionsLine(), typed);
  EXPECT_TRUE(g_calls.empty());
  // The frame takes the key and sends the line once.
  ChatOptionsFrame(MENU_CHAT_OPTIONS << 16, 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], "chat:hi");
  ChatOptionsKey();
}

TEST_F(TextEntry, TheChatOptionsPanelSendsLongLinesAtOnce) {
  ChatOptionsKey();
  ASSERT_TRUE(IsMenuOpen(MENU_CHAT_OPTIONS));
  for (int i = 0; i < 60; ++i) {
    iLastChar = 'w';
    ChatOptionsFrame(MENU_CHAT_OPTIONS << 16, 0);
  }
  // The 60th character sent the line of 60 at once.
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], "chat:" + std::string(60, 'w'));
  // F3 again closes the panel.
  ChatOptionsKey();
  EXPECT_FALSE(IsMenuOpen(MENU_CHAT_OPTIONS));
  // A command closes it too.
  ChatOptionsKey();
  for (int c : chars("DVXSND 1")) {
    iLastChar = c;
    ChatOptionsFrame(MENU_CHAT_OPTIONS << 16, 0);
  }
  iLastChar = 13;
  ChatOptionsFrame(MENU_CHAT_OPTIONS << 16, 0);
  EXPECT_FALSE(IsMenuOpen(MENU_CHAT_OPTIONS));
  EXPECT_EQ(DebugCommandCount, 1);
  EXPECT_STREQ(ChatOptionsLine(), "");
}

}  // namespace
