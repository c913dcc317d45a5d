#pragma once
// The exposure settings of views and viewports as two xrecords of the
// object's extension dictionary: "ADSK_XREC_TONE_OPERATOR_INFO" always,
// "ADSK_XREC_PHOTOGRAPHIC_TONE_OPERATOR_INFO" for photographic settings.

#include <memory>

class WzDbObject;
class WzGiToneOperatorParameters;

// Replaces the xrecords' data (made with the extension dictionary when
// missing; the object is open for write). value40 is the tone xrecord's 40;
// the photographic xrecord's 42 and 43 come from pPhotographicPair, 0.0
// each without one.
void writeToneOperatorXrecords(WzDbObject* pObject, const WzGiToneOperatorParameters& params, double value40,
                               const double* pPhotographicPair);
// Fills params from the xrecords: the defaults when there are none; the
// photographic values only when both params and the stored settings are
// photographic. Items of an unexpected kind or out of range are passed over.
void readToneOperatorXrecords(const WzDbObject* pObject, WzGiToneOperatorParameters& params);
// The stored settings as they are kept: photographic when the photographic
// xrecord is there, the defaults when neither is.
std::unique_ptr<WzGiToneOperatorParameters> storedToneOperatorParameters(const WzDbObject* pObject);
