// Multiline text measured through its own layout: the lines' actual width
// and height placed by the attachment.

#include "database/dimrecompute/WzDimTextMeasure.h"

#include <cmath>
#include <vector>

#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextLaidOut.h"

bool wzdimtext::measureMText(const WzDbMText* pText, WzDbDatabase* pDb, WzGeExtents3d& extents)
{
    if (!pText) return false;
    // The text's own extents, from its laid-out box.
    WzGeExtents3d own;
    if (pText->getGeomExtents(own) == eOk && own.isValidExtents())
    {
        extents = own;
        return true;
    }
    wzmtext::LayoutData data;
    std::vector<wzmtext::TextFragment> fragments;
    wzmtext::layoutEntity(pText, pDb, 1.0, data, fragments);
    double width = data.actualWidth, height = data.actualHeight;
    if (!std::isfinite(width) || width < 0.0) width = 0.0;
    if (!std::isfinite(height) || height < 0.0) height = 0.0;
    const int attachment = pText->attachment();
    const int column = (attachment >= 1 && attachment <= 9) ? (attachment - 1) % 3 : 1;
    const int row = (attachment >= 1 && attachment <= 9) ? (attachment - 1) / 3 : 1;
    // The box in the text's own axes, then into the plane through its location.
    const double minX = -0.5 * column * width, maxY = 0.5 * row * height;
    const WzGePoint3d at = pText->location();
    WzGeVector3d x = pText->direction();
    if (x.isZeroLength()) x = WzGeVector3d(1.0, 0.0, 0.0);
    x.normalize();
    const WzGeVector3d y(-x.y, x.x, 0.0);
    WzGeExtents3d box;
    const double xs[2] = {minX, minX + width}, ys[2] = {maxY - height, maxY};
    bool first = true;
    for (double cx : xs)
        for (double cy : ys)
        {
            const WzGePoint3d corner = at + x * cx + y * cy;
            if (first)
                box.set(corner, corner);
            else
                box.addPoint(corner);
            first = false;
        }
    extents = box;
    return true;
}
