// Extrusion directions read from files must have unit length: validateNormal
// scales, normalises or replaces them and reports what it did.

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
void reportNormal(const WzDbObjectId* pId, WzAuditInfo* pAudit, const WzGeVector3d& shown, std::uint32_t fix)
{
    // Without an id there is no object to name, so the correction stays silent.
    if (!pId || pId->isNull()) return;
    const WzString value = formatMessageArgs(eNormalDirection, shown.x, shown.y, shown.z);
    const WzDbObjectPtr pObject = pId->open(WzDb::kForRead, true);
    if (pAudit)
    {
        pAudit->errorsFound(1);
        // The error counts as fixed only when the audit is fixing, though the caller's out
        // direction is corrected either way.
        if (pAudit->fixErrors()) pAudit->errorsFixed(1);
        pAudit->reportError(pObject.get(), value, WzString(messageText(eInvalid)), WzString(messageText(fix)));
        return;
    }
    WzDbDatabase* pDb = pId->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(describeObject(pObject.get()) + WzString(u":\n") + value);
}
} // namespace

void validateNormal(WzGeVector3d& out, const WzGeVector3d& given, WzAuditInfo* pAudit, const WzDbObjectId* pId)
{
    // A direction with a non-finite component has no direction at all.
    if (!std::isfinite(given.x) || !std::isfinite(given.y) || !std::isfinite(given.z))
    {
        out = WzGeVector3d(0.0, 0.0, 1.0);
        reportNormal(pId, pAudit, given, eSetToZAxis);
        return;
    }
    WzGeVector3d v = given;
    double scale = 1.0;
    // Dividing by each component above 1 keeps the squares below from overflowing. For (3, 4, 0) x
    // gives (1, 1.333, 0) with scale 3, then y gives (0.75, 1, 0) with scale 4.
    for (double* c : {&v.x, &v.y, &v.z})
    {
        const double m = std::fabs(*c);
        if (m > 1.0)
        {
            v.x /= m;
            v.y /= m;
            v.z /= m;
            scale *= m;
        }
    }
    const double sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // Both parts must be near 1: the scale alone would let a short vector pass, the squares alone
    // a long one.
    if (std::fabs(std::fabs(scale) - 1.0) <= 1e-8 && std::fabs(sq - 1.0) <= 2e-8)
    {
        out = v;
        return;
    }
    // In the example 1.25 * 4 gives back the length 5, and the result is (0.6, 0.8, 0).
    const double length = std::sqrt(sq) * scale;
    // Too short to hold a direction; dividing by it would blow up rounding noise or divide by
    // zero.
    if (length < 2e-8)
    {
        out = WzGeVector3d(0.0, 0.0, 1.0);
        reportNormal(pId, pAudit, given, eSetToZAxis);
        return;
    }
    out = WzGeVector3d(given.x / length, given.y / length, given.z / length);
    // An audit is shown the direction as given, a plain warning the scaled one.
    reportNormal(pId, pAudit, pAudit ? given : v, eNormalized);
}
