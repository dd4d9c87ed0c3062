#include "platform/input.h"

#include <cstring>

uint8_t KeyTable[256];
int fKeyEvent = 0;
int iLastChar = 0;
int iMouseButton = 0;
int fMouseClick = 0;
int iMouseX = 0, iMouseY = 0;

void clear_keys() {
  std::memset(KeyTable, 0, sizeof KeyTable);
  fKeyEvent = 0;
  iLastChar = 0;
}
