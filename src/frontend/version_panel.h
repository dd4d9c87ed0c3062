// The version panel: the program's version, the realm AI (and network
// protocol) version and the time and date of the build, in the shared
// one-button dialog (menu 4).
#pragma once
#include <cstddef>
#include <cstdint>

extern const float fProgramVersion;  // 1.10
extern const float fRealmAIVersion;  // 1.25
// The time and date this program was built ("15:33:21", "Jul 28 1997").
extern const char szBuildTime[];
extern const char szBuildDate[];

intptr_t OpenVersionPanel(intptr_t data1, intptr_t data2);
intptr_t PaintVersionPanel(intptr_t id_word, intptr_t type);
// The panel's three lines.
void FormatVersionText(char* out, size_t size);
