#pragma once
// Checks of values records read from files.

class WzRxObject;
class WzDbFiler;

// A finite value as read; a NaN or an infinity becomes the field's default
// and is reported to the audit of a recovering read (what names the field).
double finiteFieldValue(double value, double fallback, const WzRxObject* pRecord, WzDbFiler* pFiler,
                        const char16_t* what);
