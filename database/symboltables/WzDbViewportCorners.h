#pragma once
// The corners of the tiled-mode viewport record as read from a file.

class WzRxObject;
class WzDbFiler;
class WzGePoint2d;

// Accepts corners inside (0,0)..(1,1) with the lower left below and left of
// the upper right (false for anything else, NaN included); other corners
// become (0,0) and (1,1), reported to the filer's audit info when it has one.
bool checkTilemodeViewportCorners(const WzRxObject* pSubject, WzDbFiler* pFiler, WzGePoint2d& lowerLeft,
                                  WzGePoint2d& upperRight);
