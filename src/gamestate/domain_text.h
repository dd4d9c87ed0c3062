// The realm map's texts from the string table, with our own fallbacks.
#pragma once

// A text of the string table, or the fallback when it is absent or empty.
const char* DomainText(int id, const char* fallback);
// A realm's name from the string table, or our own name for it.
const char* DomainRealmName(int realm);
