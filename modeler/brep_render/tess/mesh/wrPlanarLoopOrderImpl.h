#pragma once
// The loops of a plane face in the order the planar triangulation reads
// them: the loop with the largest parameter box first as an outer loop, and
// every outer loop followed by the holes whose boxes lie inside its box.

class wrFaceTess;

// Reorders the face's loops; loops of another kind than outer (2) or hole
// (1), and holes inside no outer box, are dropped. True when the loop kinds
// were swapped to make the largest loop an outer one (the mesh is then
// flipped).
bool orderPlanarLoops(wrFaceTess& face);
