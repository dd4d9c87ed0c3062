// The camera director's placement choice, open to tests: the score of one
// candidate placement around a subject and the choice among four.
#pragma once
#include <cstdint>

struct AvatarRecord;

namespace combat {

// A probe walked from (x, y, z) along the direction for the distance: the
// result code (0 or 7..10: nothing that blocks) and the distance reached.
using PlacementTrace = int32_t (*)(int32_t x, int32_t y, int32_t z, int32_t sector, int32_t direction,
                                   int32_t distance, int32_t* reached);
// Replaces the level's trace (null: the level's own).
void set_placement_trace(PlacementTrace trace);

struct PlacementCandidate {
  int32_t angle;
  int32_t code;
};
// The free distance (at most 150) of a camera placed at the angle (relative
// to the subject's facing); visible 0 when the subject's target is hidden
// from that side.
int32_t PlacementScore(const AvatarRecord* subject, int32_t angle, int32_t* visible);
int32_t ChoosePlacement(const AvatarRecord* subject, int32_t enough, int32_t minimum,
                        const PlacementCandidate (&c)[4], int32_t fallback);
// The candidates' order for a camera at relative angle d (0..255) from the
// subject's facing, and the mode chosen by it.
void RelativeOrder(int32_t d, PlacementCandidate (&out)[4]);
int32_t ReplaceByRelativeAngle(const AvatarRecord* subject);
// The subject's radius as the director reads it (half the width, halved).
int32_t SubjectRadius(const AvatarRecord* subject);

}  // namespace combat
