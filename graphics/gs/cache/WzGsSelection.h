#pragma once
// What a selection hands the vectorizer of a view: the sink that takes the
// geometry of the selectable parts of what is drawn and hears of selection
// markers and of finished drawables; and the graphics system's selection by
// points, run with the view's vectorizer.

#include <cstdint>

class WzGePoint2d;
class WzGiConveyorInput;
class WzGsCacheVectorizer;
class WzRxObject;

class WzGsSelectionConveyor
{
public:
    virtual ~WzGsSelectionConveyor();
    // The vectorizer's outputs are its sources while what is drawn is
    // selectable.
    virtual WzGiConveyorInput& input() = 0;
    virtual void selectionMarkerChanged(std::int64_t marker) = 0;
    // The drawable being drawn is finished.
    virtual void drawableFinished() = 0;
};

// Selects what lies under the points (screen coordinates, count of them)
// and tells the reactor. The pass ends in the select procedure node, made
// through its registered class: WzError 255 while "WzGiSelectProc" makes
// nothing; the hit tests themselves are not built yet (WzError 3).
void wzGsSelectThroughVectorizer(WzGsCacheVectorizer& vectorizer, const WzGePoint2d* pPoints, std::int32_t count,
                                 WzRxObject* pReactor, std::int32_t mode);
