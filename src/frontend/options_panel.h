// The options panel (menu 10): six pages of option rows with - and +
// steppers, Cancel, OK (apply and save "gameopt.dat") and Defaults.
#pragma once
#include <cstdint>

#include "frontend/gameopt.h"

constexpr int MENU_OPTIONS = 10;
constexpr int OPTIONS_FIRST_PAGE = 4;
constexpr int OPTIONS_LAST_PAGE = 9;

// The page shown (4..9).
extern int32_t iOptionsPage;

intptr_t OpenOptionsPanel(intptr_t data1, intptr_t data2);
intptr_t PaintOptionsPanel(intptr_t id_word, intptr_t type);
void DrawOptionStepper(int x, int y, int row, int option);
// Region handler of the steppers: (option, -1 or +1).
intptr_t StepOptionHandler(intptr_t option, intptr_t delta);
intptr_t CancelOptions(intptr_t id_word, intptr_t data);
intptr_t AcceptOptions(intptr_t id_word, intptr_t data);
intptr_t DefaultOptions(intptr_t id_word, intptr_t data);
intptr_t SelectOptionsPage(intptr_t id_word, intptr_t data);

// The label and value texts of one row of a page (tests); false for a row
// the page does not have.
bool OptionRowTexts(int page, int row, char* label, int label_size, char* value, int value_size, int* option,
                    bool* stepper);

namespace dv {
void reset_options_panel();
}
