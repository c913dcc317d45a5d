#pragma once
// Status returned by geometry tests and fits instead of failing.

enum WzGeStatus : int
{
    kGeOk = 0,
    kGeThisZero = 1,
    kGeArgZero = 2,
    kGeNonCoplanar = 12,
    kGeDegenerate = 13,
    kGeCoincidentPoints = 14
};

// Result of the box intersection tests.
enum WzGeExtentsRelation : int
{
    kRelationNone = 0,     // a result box was asked for and the intersection is empty
    kRelationDisjoint = 1,
    kRelationContains = 2, // this box contains the other
    kRelationInside = 3,   // this box lies inside the other
    kRelationOverlap = 4
};
