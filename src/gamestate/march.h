// The stacks marching across the realm map: one step of each march per map
// repaint, with the warnings a march into a realm raises and the arrival
// check of a stack that lands.
#pragma once

// Moves every marching stack on by one step, in the map's unit order (the
// selected unit last, its too big stack split). Returns 1 when a landing
// stack's arrival took the turn over (a battle offered or fought): the
// units after it wait for the next repaint, and the map is not drawn.
int MarchMapUnits();
