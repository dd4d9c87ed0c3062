// Every text the realm map shows, read from the demo installation's string
// table: the domain events and the words their arguments stand for, the
// computer realms' actions on the status line, the actions' names and help,
// the action bar's tooltips and labels, the status line, the map's boxes and
// the prompts. A missing text, a stand-in ("Event 59", "omen 3", "Unit 12")
// or a format whose conversions do not match what the game passes fails.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gamestate/events.h"
#include "platform/filecache.h"
#include "platform/mem.h"
#include "platform/resfile.h"
#include "platform/strtable.h"
#include "realm/actions.h"
#include "realm/ai_tables.h"
#include "testkit/testkit.h"

namespace {

// The demo's string table in a fresh installation with its own memory pool
// and resource table, as the game opens it.
class DomainTexts : public testkit::TempInstall {
 protected:
  void SetUp() override {
    TempInstall::SetUp();
    copy_from_demo({"strdat.dat"});
    CloseCachedFiles();
    InitFileCache();
    dv::reset_res_registry();
    dv::reset_string_table();
    MemInit(4098, 3072, 14000, 0);
  }
  void TearDown() override {
    MemShutdown();
    CloseCachedFiles();
    dv::reset_res_registry();
    dv::reset_string_table();
    TempInstall::TearDown();
  }
  static std::string text(int id) {
    const char* s = GetString(id);
    return s ? s : "~";
  }
};

// Counts the printf conversions of a text ("%%" is not one).
int conversions(const std::string& s, char kind) {
  int n = 0;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == '%') {
      ++i;
      continue;
    }
    if (s[i + 1] == kind) ++n;
  }
  return n;
}

// Why a text is not one a player may read; empty when it is.
std::string fault(const std::string& s) {
  static const std::regex stand_in(
      R"(^(Event|Unit|omen|Text|Action) \d+|Your advisor notes it|^What ".*" does|^acts$|^[A-Z]+_[A-Z0-9_]+$)");
  if (s == "~") return "missing";
  if (s.empty()) return "empty";
  if (std::regex_search(s, stand_in)) return "a stand-in: \"" + s + "\"";
  return "";
}

struct Expect {
  int id;
  int strings;  // %s conversions the caller fills
  int numbers;  // %d conversions
};

TEST_F(DomainTexts, EveryDomainEventReadsAsASentenceWithItsArguments) {
  // A further text may be an event's own sentence (its kind's or another
  // kind's); those are checked as sentences.
  std::set<int> sentences;
  for (const DomainEventKind& e : DomainEventKinds) sentences.insert(e.text);
  for (int k = 2; k < EVENT_KIND_COUNT; ++k) {
    const DomainEventKind& e = DomainEventKinds[k];
    const std::string s = text(e.text);
    EXPECT_EQ(fault(s), "") << "event kind " << k << ", text " << e.text;
    // The three arguments are filled in order: the text names as many as
    // the kind passes, up to its last argument that is not empty.
    int args = 0;
    for (int a = 0; a < 3; ++a)
      if (e.arg_kind[a] != 0) args = a + 1;
    EXPECT_EQ(conversions(s, 's'), args) << "event kind " << k << ": \"" << s << "\"";
    for (int f : e.further) {
      if (f == 21 || sentences.count(f)) continue;
      const std::string w = text(f);
      EXPECT_EQ(fault(w), "") << "event kind " << k << ", further text " << f;
      EXPECT_EQ(w.find('%'), std::string::npos) << "further text " << f << " takes no arguments: \"" << w << "\"";
    }
  }
  // The war declaration names the realm that declared it.
  EXPECT_NE(text(DomainEventKinds[59].text).find("war"), std::string::npos);
}

TEST_F(DomainTexts, ArgumentWordsAreWordsOfTheirKind) {
  struct Range {
    const char* what;
    std::vector<int> ids;
  };
  const Range ranges[] = {
      {"holding kinds", {3725, 3726, 3727, 3728, 3729}},
      {"omens", {3730, 3731, 3732, 3733, 3734, 3735, 3736, 3737, 3738, 3739}},
      {"loyalty", {3740, 3741, 3742, 3743}},
      {"bonds", {3744, 3746, 3747, 3748, 3749}},
      {"outcomes", {3754, 3755}},
  };
  for (const Range& r : ranges) {
    std::set<std::string> words;
    for (int id : r.ids) {
      const std::string s = text(id);
      EXPECT_EQ(fault(s), "") << r.what << ", text " << id;
      EXPECT_EQ(s.find('%'), std::string::npos) << id;
      EXPECT_TRUE(words.insert(s).second) << r.what << ": \"" << s << "\" twice";
    }
  }
  EXPECT_EQ(text(3725), "law");
  EXPECT_EQ(text(3726), "guild");
  EXPECT_EQ(text(3727), "temple");
}

TEST_F(DomainTexts, EveryComputerActionHasItsStatusLineWordsAndEveryActionItsHelp) {
  for (int a = 0; a < AI_ACTION_COUNT; ++a) {
    const int id = NPCActionTextId(a);
    if (id == 21) continue;  // the action that shows nothing
    EXPECT_EQ(fault(text(id)), "") << "computer action " << a << ", text " << id;
  }
  for (int c = 1; c <= 25; ++c) {
    EXPECT_EQ(fault(text(DomainActionTable[c].NameText)), "") << "action " << c;
    EXPECT_EQ(fault(text(DomainActionTable[c].DescriptionText)), "") << "action " << c;
  }
  // The action bar's tooltips, by code.
  for (int c = 1; c <= 18; ++c) EXPECT_EQ(fault(text(1899 + c)), "") << "tooltip of action " << c;
}

TEST_F(DomainTexts, TheMapsStatusLineBoxesAndPromptsAreThere) {
  const Expect texts[] = {
      // the status line
      {38, 0, 0}, {3903, 1, 0}, {3904, 1, 0}, {3906, 2, 0}, {3907, 0, 0}, {3909, 2, 0}, {3910, 1, 0},
      // the side panel's header and the action bar's labels
      {1807, 0, 1}, {1808, 0, 1}, {1812, 0, 2}, {1813, 0, 0}, {1815, 1, 0}, {3926, 0, 0}, {3927, 0, 1},
      {3928, 0, 0}, {3770, 0, 0}, {3771, 0, 0}, {3772, 0, 0}, {3773, 0, 0}, {3929, 0, 0}, {3930, 0, 0},
      {3931, 0, 0}, {3932, 0, 0}, {3933, 0, 0}, {3934, 0, 0}, {3935, 0, 0}, {3936, 0, 0}, {3937, 0, 0},
      {3938, 0, 0},
      // the map buttons' and the panel's tooltips
      {1887, 0, 0}, {1888, 0, 0}, {1889, 0, 0}, {1890, 0, 0}, {1891, 0, 0}, {1892, 0, 0}, {1893, 0, 0},
      {1894, 0, 0}, {1895, 0, 0}, {1896, 0, 0}, {1897, 0, 0}, {1898, 0, 0}, {1899, 0, 0},
      // the information boxes: holding kinds, terrains, conditions
      {3911, 0, 0}, {3912, 0, 0}, {3913, 0, 0}, {3914, 0, 0}, {3915, 0, 0}, {3916, 0, 0}, {3917, 0, 0},
      {3918, 0, 0}, {3919, 0, 0}, {3920, 0, 0}, {3921, 0, 0}, {3922, 0, 0}, {3923, 0, 0}, {3968, 0, 0},
      {3969, 0, 0}, {3970, 0, 0}, {3971, 0, 0}, {3973, 0, 0}, {3974, 0, 0}, {3975, 0, 0}, {3812, 0, 0},
      {3813, 0, 0}, {3814, 0, 0}, {3815, 0, 0}, {3816, 0, 0}, {3817, 0, 0}, {3818, 0, 0}, {3819, 0, 0},
      {3820, 0, 0}, {4549, 0, 0}, {4550, 0, 0}, {4551, 0, 0}, {4552, 0, 0}, {4553, 0, 0}, {4554, 0, 0},
      // the join prompt, the realm choice, the realm-fallen notice, the
      // villain's realm, the "nothing to save" notice's button
      {1879, 2, 0}, {3962, 0, 0}, {3963, 0, 0}, {3964, 0, 0}, {3965, 0, 0}, {3966, 0, 0}, {1800, 1, 0},
      {1878, 0, 0}, {28, 0, 0}, {245, 0, 0}, {246, 0, 0}, {244, 0, 0},
      // names the tables point at
      {3561, 0, 0}, {4364, 0, 0},
  };
  for (const Expect& e : texts) {
    const std::string s = text(e.id);
    EXPECT_EQ(fault(s), "") << "text " << e.id;
    EXPECT_EQ(conversions(s, 's'), e.strings) << "text " << e.id << ": \"" << s << "\"";
    EXPECT_EQ(conversions(s, 'd'), e.numbers) << "text " << e.id << ": \"" << s << "\"";
  }
  // Unit types by icon 1..29.
  for (int icon = 1; icon <= 29; ++icon) EXPECT_EQ(fault(text(3867 + icon - 1)), "") << "unit type " << icon;
  // Text 21 is the empty text: a tooltip or a table row naming it shows
  // nothing.
  const char* empty = GetString(21);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
}

// The sentence of another realm's action that the home realm may oppose
// ("%s %s: %s." with the realm, the action and the province) reads with the
// realm as its subject: "Caldmere founds a holding: Talhurst.", not
// "Caldmere found a holding".
TEST_F(DomainTexts, TheOpposedActionReadsAsASentenceOfItsRealm) {
  const std::string sentence = text(3717);
  EXPECT_EQ(conversions(sentence, 's'), 3) << sentence;
  for (int id : {3709, 3710, 3711, 3712, 3713, 3714, 3715, 3716, 4556}) {
    const std::string words = text(id);
    const std::string verb = words.substr(0, words.find(' '));
    EXPECT_EQ(fault(words), "") << "text " << id;
    EXPECT_TRUE(verb.size() > 2 && verb.back() == 's') << "text " << id << ": \"Caldmere " << words << "\"";
  }
}

}  // namespace
