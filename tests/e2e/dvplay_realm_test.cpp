// dvplay's realm, chosen as a player chooses it: the realm choice offers the
// realms in play that may be chosen (not the monsters', the bandits' or the
// villains' realms, among others), and dvplay refuses any other with the reason and the
// realms the choice gives, before a turn is played or a game written.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace {

TEST(DvplayRealm, TheRealmChoiceGivesOnlyTheRealmsAPlayerMayChoose) {
  const std::string dir = testkit::fresh_demo("dvrealm");
  struct Case {
    int realm;
    bool chosen;
  };
  // Realms the choice does not offer (among them the monsters' 15, the
  // bandits' 23 and the villains' 17 and 24), and three it offers.
  for (const Case c : {Case{3, false}, Case{9, false}, Case{15, false}, Case{17, false}, Case{23, false},
                       Case{24, false}, Case{5, true}, Case{11, true}, Case{33, true}}) {
    SCOPED_TRACE(testing::Message() << "realm " << c.realm);
    const std::string save = dir + "/r" + std::to_string(c.realm) + ".sav";
    std::string out;
    const int status = testkit::run(testkit::bin("dvplay") + " " + dir + " --turns 0 --still --realm " +
                                        std::to_string(c.realm) + " --save " + save + " 2>&1",
                                    &out);
    if (c.chosen) {
      EXPECT_EQ(status, 0) << out;
      EXPECT_FALSE(testkit::read_file(save).empty());
    } else {
      EXPECT_EQ(status, 1) << out;
      EXPECT_EQ(out, "dvplay: realm " + std::to_string(c.realm) +
                         " cannot be chosen: the realm choice does not offer it (the choice gives 1, 2, 4, 5, 6, 7, "
                         "8, 10, 11, 12, 13, 14, 16, 18, 20, 21, 25, 27, 28, 30, 31, 33, 34)\n");
      EXPECT_TRUE(testkit::read_file(save).empty());
    }
  }
  testkit::run("rm -rf " + dir);
}

}  // namespace
