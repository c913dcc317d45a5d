#pragma once
// The camera entity of a named perspective view: it belongs to a view record
// (whose camera id points back at it), copies the view's camera parameters
// and draws as a small camera glyph of constant on-screen size, with its view
// frustum while highlighted. Cameras come and go with their views' perspective
// mode (syncViewCamera).

#include <cstdint>

#include "database/entities/WzDbEntity.h"

class WzDbCameraImpl;
class WzDbSymbolTable;
class WzDbViewTableRecord;

class WzDbCamera : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbCamera)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbCamera> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbObjectId viewId() const;
    // Links the camera to a view record (its camera id is set to this
    // camera); another class than a view record is WzError_NotThatKindOfClass.
    void setViewId(const WzDbObjectId& viewId);
    // Copies the view's parameters again (when a private view is held).
    void refreshFromView();
    // The view record: the linked one opened in the mode, else the private
    // copy (made, empty, for a camera outside a database); null when none.
    WzSmartPtr<WzDbViewTableRecord> openViewRecord(int openMode) const;

    WzGePoint3d position() const;
    WzGePoint3d target() const;
    double lensLength() const;
    double horizontalFieldOfView() const;
    double verticalFieldOfView() const;
    double twistAngle() const;
    bool isHighlighted() const;

    void subClose() override;
    WzResult subErase(bool erasing) override;
    // Moves the view: 401 "Invalid View" when its record does not open.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Marks the camera highlighted (its frustum drawn) or not, and modified.
    void subHighlight(bool doIt, const WzDbSubentityPath* pSubId, bool highlightAll) const override;
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;

protected:
    explicit WzDbCamera(WzDbCameraImpl* pImpl) noexcept;
};
using WzDbCameraPtr = WzSmartPtr<WzDbCamera>;

// Creates, refreshes or removes the camera of one view record: a named
// model-space view in perspective mode gets one (on the hidden layer
// "*temporary_system_cameras_layer"), another view loses its camera.
void syncViewCamera(WzDbViewTableRecord* pView);
// syncViewCamera for every view record of the database.
void syncViewCameras(WzDbDatabase* pDb);
// Adds the record under its name, else "Copy of " and the name, else
// "Copy (k) of " and the name with k past the highest such copy; the id.
WzDbObjectId addViewWithUniqueName(WzDbSymbolTable* pTable, WzDbViewTableRecord* pRecord);
// The pixel size of the camera glyph for a glyph size setting.
double cameraGlyphPixels(std::uint32_t glyphSize);
