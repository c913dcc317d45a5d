#pragma once
// The silhouettes a modeler-geometry entity keeps, one per view its body was
// drawn in. In memory a silhouette names its viewport by id; in a file by
// the viewport's position in the current space (model space: the viewport
// table's records in table order; paper space: the layout's viewports that
// are on, in the layout's order). The cache turns one into the other.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
#include "database/modelerentities/WzDbModelerWire.h"

// The outline of the body in one view.
struct WzDbModelerSilhouette
{
    // The body's transform when the silhouette was made.
    WzGeMatrix3d m_transform;
    // The viewport's position in its space while the drawing was saved; -1
    // unresolved.
    std::int64_t m_viewportIndex = 0;
    WzDbObjectId m_viewportId;
    WzGePoint3d m_viewDirection, m_directionBase;
    WzGeVector3d m_upVector;
    bool m_perspective = false;
    std::vector<WzDbModelerWire> m_wires;
    // The wires' colours were checked (made by drawing, or set since).
    bool m_coloursChecked = false;
    // Only saveable silhouettes go to files.
    bool m_saveable = true;
};

class WzDbModelerSilhouetteCache : public std::vector<WzDbModelerSilhouette>
{
public:
    using std::vector<WzDbModelerSilhouette>::vector;

    // The first silhouette of the viewport (null for the null id) or of the
    // file index.
    WzDbModelerSilhouette* findByViewport(const WzDbObjectId& viewportId);
    WzDbModelerSilhouette* findByIndex(std::int64_t index);
    // Whether the silhouette was made for this view: its direction
    // (viewDirection - directionBase, not of zero length) and up vector,
    // normalised, equal the given ones within 1e-7, and the perspective
    // flags agree.
    static bool matchesView(const WzDbModelerSilhouette& silhouette, const WzGeVector3d& viewDirection,
                            const WzGeVector3d& upVector, bool perspective);

    void resetIndexes();
    // File indexes become viewport ids (once; nothing without a current
    // space, which leaves them pending).
    void resolveIndexes(WzDbDatabase* pDb);
    // Before a file write: nothing while the silhouettes are those read;
    // else they are renumbered by their viewports' positions, and those
    // whose viewport is not in the current space go.
    void prepareForSave(WzDbDatabase* pDb);
    int countSaveable() const;
    // Every silhouette's transform becomes matrix x transform.
    void transformAll(const WzGeMatrix3d& matrix);
    // Every wire takes the packed colour; the colours count as checked.
    void setColorAll(std::uint32_t color);
    void removeUnresolved();
    // The body changed: no silhouettes, both flags set.
    void clearSilhouettes();

    // True while the silhouettes are exactly those read (or none were made).
    bool m_unchanged = true;
    // True while file indexes wait to become viewport ids.
    bool m_indexesPending = true;
};
