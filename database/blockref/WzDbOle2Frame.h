#pragma once
// An OLE item placed on a rectangle of the drawing: its four corners, a few
// header values and the item, held by the OLE item handler the registered
// handler class makes (its bytes as the file gave them while no class is
// registered). No handler draws items here, so only the outline shows.

#include <cstdint>

#include "database/blockref/WzDbOleFrame.h"
#include "database/blockref/WzOleItemHandler.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbOle2FrameImpl : public WzDbEntityImpl
{
public:
    // The fixed head of the OLE data before the item's part.
    static constexpr std::size_t kHeadBytes = 106;

    // A new frame's handler comes from the registered class (none while no
    // class is registered).
    WzDbOle2FrameImpl();

    std::int32_t m_oleVersion = 2;
    WzString m_userTypeName;
    std::int32_t m_dwgValue = 0;
    std::uint8_t m_leadByte1 = 0x80;
    std::uint8_t m_leadByte2 = 0x55;
    std::uint8_t m_itemType = 0;
    std::uint8_t m_outputQuality = 1;
    WzGePoint3d m_upperLeft;
    WzGePoint3d m_upperRight;
    WzGePoint3d m_lowerRight;
    WzGePoint3d m_lowerLeft;
    std::int16_t m_headerWord1 = 0;
    std::int16_t m_headerWord2 = 0;
    // The handler holding the item, or (while no handler class is
    // registered, or when the handler could not take the item as it stands)
    // the item's part of the OLE data, written back as it came.
    WzOleItemHandlerPtr m_pHandler;
    WzArray<std::uint8_t> m_itemData;

    // Takes the OLE data: false (nothing changed) when it is shorter than
    // its head. Corner coordinates that are no finite number (or subnormal)
    // read as 0. The item part goes to a handler of the registered class
    // through a stream naming the frame; a part the handler does not read
    // exactly (short, or with bytes after its data) stays as bytes, so that
    // nothing of it is lost.
    bool readItemData(const std::uint8_t* pData, std::size_t size, WzDbObjectId frameId = WzDbObjectId(),
                      WzResult shortRead = eUnexpectedEndOfFile);
    // The OLE data as the files hold it; `inModelSpace` fills its flag.
    void writeItemData(WzArray<std::uint8_t>& data, bool inModelSpace) const;
};

class WzDbOle2Frame : public WzDbOleFrame
{
    WZ_RX_DECLARE_MEMBERS(WzDbOle2Frame)

    static WzSmartPtr<WzDbOle2Frame> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Corners in the order upper left, upper right, lower left, lower right.
    void position(WzGePoint3d corners[4]) const;
    // The handler's user type, else the one the file named.
    WzString userType() const;
    // The handler's item type, else the one the file named.
    int itemType() const;
    // The handler holding the item (null while it is kept as bytes).
    WzOleItemHandlerPtr itemHandler() const;
    int outputQuality() const;
    // The OLE data as filed (its length is the files' N).
    WzArray<std::uint8_t> oleData() const;

    // The box of the corners while measuring; otherwise the viewport draw
    // follows.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // The outline (OLEFRAME decides whether it is seen).
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbOle2Frame(WzDbOle2FrameImpl* pImpl) noexcept;
};

using WzDbOle2FramePtr = WzSmartPtr<WzDbOle2Frame>;
