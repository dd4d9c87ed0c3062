/*
 * Looks texts up by id and returns the caller's fallback for missing, empty or '~'-led ones.
 */
#include "gamestate/domain_text.h"

#include "gamestate/records.h"
#include "platform/strtable.h"

const char* DomainText(int id, const char* fallback) {
  const char* s = GetString(id);
  return s && s[0] && s[0] != '~' ? s : fallback;
}

const char* DomainRealmName(int r) {
  if (!ValidRealm(r)) return "";
  return DomainText(realm[r].name, RealmNameText(r));
}
