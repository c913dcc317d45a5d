#pragma once
// The "AcDbSavedByObjectVersion" marker that scene objects written for
// releases up to 2004 carry in their "ACAD" extended data.

class WzDbObject;

// Appends 1000 "AcDbSavedByObjectVersion", 1070 0 to the "ACAD" data (made
// when missing).
void appendSavedByObjectVersion(WzDbObject* pObject);
// Takes the marker and the item after it (when there is one) out of the
// "ACAD" data.
void dropSavedByObjectVersion(WzDbObject* pObject);
