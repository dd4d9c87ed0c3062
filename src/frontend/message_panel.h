// Message panels: the game's standard notice (title, body, one or two
// buttons) in one of three sizes chosen by the height of the body, and the
// loading panel shown while a scene loads.
#pragma once
#include <cstdint>

#include "ui/regions.h"

constexpr int MESSAGE_TITLE_SIZE = 80;
constexpr int MESSAGE_BODY_SIZE = 4096;

// Size flags (low byte, tested in this order).
constexpr int MSG_LARGE = 1, MSG_MEDIUM = 2, MSG_SMALL = 4;

extern char szMessageTitle[MESSAGE_TITLE_SIZE];
extern char szMessageBody[MESSAGE_BODY_SIZE];
extern int32_t iLoadingProgress;

int ShowMessagePanel(int title_id, int body_id, int topic, RegionHandler paint, int size_flags);
int ShowMessagePanelText(const char* title, const char* body, int topic, RegionHandler paint, int size_flags);
// The menu (50, 51 or 52) a body of that height in font 3 opens.
int MessagePanelForHeight(int height);
intptr_t PaintMessagePanel(intptr_t id_word, intptr_t type);
// The second button's handler: it does nothing.
intptr_t MessageTopicHandler(intptr_t id_word, intptr_t topic);

intptr_t PaintLoadingPanel(intptr_t id_word, intptr_t type);
void SetLoadingProgress(int percent);

// The name of a character class (AdventureService::ClassNameTextId); -1 gives
// text 21.
const char* GetClassNameText(int class_number);
