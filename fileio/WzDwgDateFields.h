#pragma once
// Dates with time of day as DWG records keep them (header variables, summary
// information, R12 headers): the Julian day, then the milliseconds since
// midnight, each a 32-bit value of the filer.

class WzDateTime;
class WzDbDwgFiler;

// A millisecond value of a day or more is kept as the day's last millisecond.
void readDateField(WzDateTime& date, WzDbDwgFiler* pFiler);
void writeDateField(const WzDateTime& date, WzDbDwgFiler* pFiler);
void clearDate(WzDateTime& date);
// Kind 2: the current local time; 3: the current universal time; any other
// kind: cleared.
void initDate(WzDateTime& date, int kind);
