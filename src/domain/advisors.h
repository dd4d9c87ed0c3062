// The advisors' chamber: the court of the home realm with its four animated
// advisors and twelve buttons, the written reports, the statistic pages built
// when the chamber opens (scores, units, alliances, wars, provinces won and
// lost) and the grid of relations. The phase machine opens it as the turn
// report, the new game after the realm choice, the side panel mid-turn.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int MENU_ADVISORS = 47;
constexpr int MENU_REPORT_PAGE = 2;
constexpr int MENU_RELATIONS = 40;
constexpr int REPORT_TEXT_SIZE = 4096;
constexpr int RANKING_PLACES = 10;
constexpr int ADVISOR_BUTTONS = 12;

struct RankEntry {
  uint8_t realm = 0;
  int32_t value = 0;
};

// One row of the relations table: how many realms stand toward the row's
// realm at level 5 or above, exactly 4 and exactly 3.
struct RelationRow {
  uint8_t realm = 0;
  int32_t total = 0;
  int32_t level5 = 0, level4 = 0, level3 = 0;
};

struct ReportStatsRecord {
  int16_t units[35] = {};
  int16_t holdings[35] = {};
  int16_t provinces[35] = {};
  int16_t score[35] = {};
  int16_t home_units = 0, home_holdings = 0, home_score = 0;
  // Provinces of realms 1..34 (not 3, 22, 23), the baseline and the change.
  RankEntry province_table[35];
  RankEntry province_baseline[35];
  RankEntry province_change[35];
  RelationRow relations[34];
  RankEntry rank_units[RANKING_PLACES], rank_holdings[RANKING_PLACES], rank_provinces[RANKING_PLACES],
      rank_scores[RANKING_PLACES];
};
extern ReportStatsRecord ReportStats;
extern int32_t iAdvisorButton;
// The report text (also the event dialog's text) and the adventure advice.
extern char ReportText[REPORT_TEXT_SIZE];
extern char AdviceText[REPORT_TEXT_SIZE];
// The race of the last chamber: 0 human, 1 elven, 2 dwarven.
extern int32_t iCourtRace;

// The court's race for a home realm.
int CourtRace(int realm);
// Ranks realms 1..34 other than the home realm by value, largest first;
// equal values keep only the first realm; values of 0 are never ranked.
void RankRealms(const int16_t values[35], RankEntry out[RANKING_PLACES]);
// Fills ReportStats from the game state as it stands.
void BuildReportStats();

// Opens the chamber (the argument is ignored).
void OpenAdvisors(int kind);
bool AdvisorsOpen();
intptr_t AdvisorButton(intptr_t button, intptr_t unused);
intptr_t PaintAdvisors(intptr_t, intptr_t);
intptr_t PaintReportPage(intptr_t, intptr_t);
intptr_t PaintRelationsGrid(intptr_t, intptr_t);
intptr_t CloseReportPage(intptr_t, intptr_t);
// The event dialog (menu 4) of entry `event` of the domain event queue, with
// the speaking advisor's portrait (0..2).
void OpenEventDialog(int event, int advisor);
intptr_t PaintEventDialog(intptr_t, intptr_t);
// Closes an open event dialog at once (a timed action turn ran out).
void CloseEventDialog();
// The colour a realm b is drawn in as seen from a: 120 at war either way,
// 142 while b regards a below 25, else by b's level toward a.
int RelationColour(int a, int b);
// The stem of a realm's text files ("rlm07" for realm 7): its advisors'
// reports "<stem>.rp0".."<stem>.rp3" and its description "<stem>.txt".
const char* RealmTextStem(int realm);
// Reads a text file into a fixed buffer, always terminated; an unreadable
// file leaves the buffer empty. Returns the bytes kept.
size_t ReadTextIntoBuffer(const char* name, char* buffer, size_t size);

namespace dv {
void reset_advisors_state();
}
