#pragma once
// The model-to-paper matrix of a viewport entity. A viewport that is drawn
// has a graphics view of its own; one that is not gets a graphics view set
// up from its camera and paper rectangle just long enough to read the matrix.

#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzDbViewport;
class WzGiContextForDbDatabase;
class WzGsViewImpl;

// A view bound to the database through a drawing context of its own; the view
// goes first when it ends, then the context (which leaves the database).
class WzHvMSToPSTemporaryGsView
{
public:
    WzHvMSToPSTemporaryGsView();
    ~WzHvMSToPSTemporaryGsView();
    WzHvMSToPSTemporaryGsView(const WzHvMSToPSTemporaryGsView&) = delete;
    WzHvMSToPSTemporaryGsView& operator=(const WzHvMSToPSTemporaryGsView&) = delete;

    // The view showing the viewport's camera on the viewport's paper
    // rectangle (device y pointing down). 122 for a null database, 255 when
    // the context class is not registered, 63 when the view has no view
    // protocol.
    WzGsViewImpl* setUpForViewport(WzDbDatabase* pDb, const WzDbViewport* pViewport);

private:
    WzSmartPtr<WzGiContextForDbDatabase> m_context;
    WzSmartPtr<WzGsViewImpl> m_view;
};

// From the viewport's live view when it has one (then against its layout's
// overall viewport's view, which must have one too: 255 otherwise), else
// from a temporary view mirrored back to paper's y up. 63 when the viewport's
// class has no viewport data protocol or its owner is no block with a layout.
WzGeMatrix3d modelToPaperTransform(const WzDbViewport* pViewport);
