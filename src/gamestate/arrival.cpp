#include "gamestate/arrival.h"

#include "gamestate/records.h"

// Until the arrival rules are filled in every realm scores 0.
int ProvinceScore(int, ProvinceScoreParts* parts) {
  if (parts) *parts = {};
  return 0;
}
int ArtifactScore(int) { return 0; }
int RealmScore(int r) { return static_cast<int16_t>(ProvinceScore(r) + ArtifactScore(r)); }
