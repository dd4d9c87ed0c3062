// The engine's 37 operations reach the driver with their arguments in order
// and give back its answers unchanged.
#include <functional>
#include <sstream>

#include "sound/sound_driver.h"
#include "sound/sound_engine.h"
#include "testkit/testkit.h"

namespace {

// Checks that each engine operation passes straight through to the current driver, using a driver
// that plays nothing and only writes down the call it received. The recording driver is installed
// first, then a table of calls runs through the engine's interface. Before each call the test
// resets the log and picks a fresh answer. Afterwards it compares the logged text with the
// expected call and the returned number with that answer. The previous driver is put back at the
// end.
class RecordingDriver : public SoundDriver {
 public:
  RecordingDriver() : SoundDriver(NoState{}) {}
  // Holds only the latest call, since rec overwrites it; the test therefore reads it after every
  // single operation.
  std::string log;
  // Returned by every override that has a result. The test changes it before each operation.
  int32_t answer = 0;
  // Formats a call as text and stores it, so one string comparison covers the operation's name,
  // the argument values and their order. Play with 101, 1, 90, 7, 0 becomes "Play(101,1,90,7,0)".
  template <typename... A>
  int32_t rec(const char* name, A... a) {
    std::ostringstream s;
    // The separator is empty for the first argument and a comma from then on, so none leads or
    // trails.
    s << name << "(";
    [[maybe_unused]] const char* sep = "";  // unread when there are no arguments
    ((s << sep << a, sep = ","), ...);
    s << ")";
    log = s.str();
    return answer;
  }
  int32_t Service() override { return rec("Service"); }
  int32_t IsInitialized() override { return rec("IsInitialized"); }
  int32_t StreamLimit(int32_t n) override { return rec("StreamLimit", n); }
  int32_t PlayVariant(int32_t a, int32_t l, int32_t v, int32_t t) override { return rec("PlayVariant", a, l, v, t); }
  int32_t Play(int32_t k, int32_t l, int32_t v, int32_t t, int32_t p) override { return rec("Play", k, l, v, t, p); }
  // The void overrides drop rec's result; for them the log is the only trace.
  void StopAll() override { rec("StopAll"); }
  void Stop(int32_t k, int32_t t) override { rec("Stop", k, t); }
  void SetLoop(int32_t k, int32_t l, int32_t t) override { rec("SetLoop", k, l, t); }
  void PauseAll() override { rec("PauseAll"); }
  int32_t Pause(int32_t k, int32_t t) override { return rec("Pause", k, t); }
  void ResumeAll() override { rec("ResumeAll"); }
  int32_t Resume(int32_t k, int32_t t) override { return rec("Resume", k, t); }
  // Output pointers are left out of the log because an address has no fixed text to compare. A
  // fixed value written through the pointer stands in for it.
  int32_t GetTimeAll(int32_t* time) override {
    *time = 4321;
    return rec("GetTimeAll");
  }
  int32_t GetTime(int32_t k, int32_t* time, int32_t t) override {
    *time = 1234;
    return rec("GetTime", k, t);
  }
  int32_t SetRate(int32_t r) override { return rec("SetRate", r); }
  int32_t GetRate() override { return rec("GetRate"); }
  int32_t SetBits(int32_t b) override { return rec("SetBits", b); }
  int32_t GetBits() override { return rec("GetBits"); }
  int32_t SetChannels(int32_t n) override { return rec("SetChannels", n); }
  int32_t GetChannels() override { return rec("GetChannels"); }
  int32_t GetOptionA() override { return rec("GetOptionA"); }
  void SetOptionA(int32_t v) override { rec("SetOptionA", v); }
  int32_t GetOptionB() override { return rec("GetOptionB"); }
  void SetOptionB(int32_t v) override { rec("SetOptionB", v); }
  void SetDefaultUserValue(int32_t v) override { rec("SetDefaultUserValue", v); }
  void SetUserValue(int32_t k, int32_t v, int32_t t) override { rec("SetUserValue", k, v, t); }
  int32_t GetMasterVolume() override { return rec("GetMasterVolume"); }
  int32_t GetVolume(int32_t k, int32_t* v, int32_t t) override {
    *v = 99;
    return rec("GetVolume", k, t);
  }
  void SetMasterVolume(int32_t v) override { rec("SetMasterVolume", v); }
  void SetVolume(int32_t k, int32_t v, int32_t t) override { rec("SetVolume", k, v, t); }
  int32_t FadeVolume(int32_t k, int32_t tg, int32_t a, int32_t b, int32_t s, int32_t t) override {
    return rec("FadeVolume", k, tg, a, b, s, t);
  }
  void SetPan(int32_t k, int32_t p, int32_t t) override { rec("SetPan", k, p, t); }
  void ResetPan(int32_t k, int32_t t) override { rec("ResetPan", k, t); }
};

TEST(EngineForwarding, EveryOperationReachesTheDriverUnchanged) {
  RecordingDriver d;
  SoundDriver* old = set_current_sound_driver(&d);
  SoundEngineApi api;
  int32_t out = 0;
  // One row per operation: the slot number, which also sets the answer and labels failures, the
  // call and the expected log.
  struct Op {
    int slot;
    // Void operations yield d.answer after a comma so that they fit this signature; their real
    // check is the log.
    std::function<int32_t()> call;
    std::string want;  // "" for an operation the driver does not see
  };
  // The lambdas capture by reference, so d.answer is read when a row runs, not when the table is
  // built. Arguments within a row differ from each other, so two swapped ones would change the
  // logged text.
  const std::vector<Op> ops = {
      {0, [&] { return api.Service(); }, "Service()"},
      {1, [&] { return api.IsInitialized(); }, "IsInitialized()"},
      {2, [&] { return api.StreamLimit(3); }, "StreamLimit(3)"},
      {3, [&] { return api.PlayVariant(1, 2, 3, 4); }, "PlayVariant(1,2,3,4)"},
      {4, [&] { return api.Play(101, 1, 90, 7, 0); }, "Play(101,1,90,7,0)"},
      {5, [&] { return api.StopAll(), d.answer; }, "StopAll()"},
      {6, [&] { return api.Stop(102, 8), d.answer; }, "Stop(102,8)"},
      {7, [&] { return api.SetLoop(103, 1, 9), d.answer; }, "SetLoop(103,1,9)"},
      {8, [&] { return api.PauseAll(), d.answer; }, "PauseAll()"},
      {9, [&] { return api.Pause(104, 10); }, "Pause(104,10)"},
      {10, [&] { return api.ResumeAll(), d.answer; }, "ResumeAll()"},
      {11, [&] { return api.Resume(105, 11); }, "Resume(105,11)"},
      {12, [&] { return api.GetTimeAll(&out) * 10000 + out; }, "GetTimeAll()"},
      {13, [&] { return api.GetTime(106, &out, 12) * 10000 + out; }, "GetTime(106,12)"},
      {14, [&] { return api.SetRate(11025); }, "SetRate(11025)"},
      {15, [&] { return api.Slot15(), d.answer; }, ""},
      {16, [&] { return api.GetRate(); }, "GetRate()"},
      {17, [&] { return api.SetBits(8); }, "SetBits(8)"},
      {18, [&] { return api.Slot18(), d.answer; }, ""},
      {19, [&] { return api.GetBits(); }, "GetBits()"},
      {20, [&] { return api.SetChannels(2); }, "SetChannels(2)"},
      {21, [&] { return api.Slot21(), d.answer; }, ""},
      {22, [&] { return api.GetChannels(); }, "GetChannels()"},
      {23, [&] { return api.GetOptionA(); }, "GetOptionA()"},
      {24, [&] { return api.SetOptionA(1), d.answer; }, "SetOptionA(1)"},
      {25, [&] { return api.SetDefaultUserValue(55), d.answer; }, "SetDefaultUserValue(55)"},
      {26, [&] { return api.SetUserValue(107, 56, 13), d.answer; }, "SetUserValue(107,56,13)"},
      {27, [&] { return api.GetMasterVolume(); }, "GetMasterVolume()"},
      {28, [&] { return api.GetVolume(108, &out, 14) * 10000 + out; }, "GetVolume(108,14)"},
      {29, [&] { return api.SetMasterVolume(100), d.answer; }, "SetMasterVolume(100)"},
      {30, [&] { return api.SetVolume(109, 60, 15), d.answer; }, "SetVolume(109,60,15)"},
      {31, [&] { return api.FadeVolume(110, 20, 3, 4, 1, 16); }, "FadeVolume(110,20,3,4,1,16)"},
      {32, [&] { return api.Slot32() + d.answer; }, ""},
      {33, [&] { return api.SetPan(111, 25, 17), d.answer; }, "SetPan(111,25,17)"},
      {34, [&] { return api.ResetPan(112, 18), d.answer; }, "ResetPan(112,18)"},
      {35, [&] { return api.GetOptionB(); }, "GetOptionB()"},
      {36, [&] { return api.SetOptionB(5), d.answer; }, "SetOptionB(5)"},
  };
  // Slots run from 0 to 36; a dropped or doubled row fails here.
  ASSERT_EQ(ops.size(), 37u);
  for (const Op& op : ops) {
    // This marker shows that an operation never reached the driver, and keeps the previous row's
    // text from passing for this one.
    d.log = "(none)";
    // Gives 700 to 736, a different number per row, so a fixed or leftover result cannot match.
    d.answer = 700 + op.slot;
    const int32_t got = op.call();
    EXPECT_EQ(d.log, op.want.empty() ? "(none)" : op.want) << "operation " << op.slot;
    int32_t want = d.answer;
    // The answer and the written value share one number: slot 12 expects 712 * 10000 + 4321 =
    // 7124321. The written values stay below 10000, so the two parts do not overlap.
    if (op.slot == 12) want = want * 10000 + 4321;
    if (op.slot == 13) want = want * 10000 + 1234;
    if (op.slot == 28) want = want * 10000 + 99;
    // The row adds d.answer to the result of Slot32, so 732 comes out only if that result is 0.
    if (op.slot == 32) want = d.answer;  // operation 32 answers 0 by itself
    EXPECT_EQ(got, want) << "operation " << op.slot;
  }
  // The recording driver is a local object, so the global pointer must stop naming it before the
  // test returns.
  set_current_sound_driver(old);
}

}  // namespace
