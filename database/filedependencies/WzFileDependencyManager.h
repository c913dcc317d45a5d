#pragma once
// The file dependency list of a database: one entry per (feature, file name)
// pair of an outside file the drawing uses (fonts, images, references, plot
// styles and plot configurations). This is the interface objects use to keep
// the list in step; the list itself is kept by the implementation.

#include "runtime/WzRxClass.h"

class WzString;

class WzFileDependencyManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFileDependencyManager)

    // Enters a dependency of a feature ("Acad:Text", "Acad:Image", ...) on a file.
    virtual void add(const WzString& feature, const WzString& fileName) = 0;
    virtual void remove(const WzString& feature, const WzString& fileName) = 0;

protected:
    WzFileDependencyManager() = default;
};

using WzFileDependencyManagerPtr = WzSmartPtr<WzFileDependencyManager>;
