// Panels and value panels: menus of the menu table shown through their own
// slot lists. A panel is non-modal and drawn only when asked (fRedrawPanels);
// a value panel is modal, carries one integer and is drawn every frame; the
// same menu may be open as several value panels.
#pragma once
#include <cstdint>

constexpr int MAX_PANELS = 10;
constexpr int MAX_VALUE_PANELS = 10;

extern int fRedrawPanels;
extern int32_t PanelSlots[MAX_PANELS];
extern int32_t ValuePanelSlots[MAX_VALUE_PANELS];
extern int32_t ValuePanelValues[MAX_VALUE_PANELS];

void ResetPanels();
void OpenPanel(int menu);
void ClosePanel(int menu);
int IsPanelOpen(int menu);
void RedrawPanels();
void DrawPanels();
// Draws the panels now and the open menus over them (a screen shown as a
// panel after a change, before the frame is presented).
void RefreshPanels();

void ResetValuePanels();
void OpenValuePanel(int menu, int32_t value);
void CloseValuePanel(int menu);
int IsValuePanelOpen(int menu);
int32_t GetValuePanelValue(int menu);
void DrawValuePanels();
