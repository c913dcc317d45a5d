#pragma once
// The per-scale data of multiline text (its box, placement and columns at one
// annotation scale) and of multiline attributes (the single-line placement of
// the attribute plus the per-scale data of its embedded multiline text).

#include <cstdint>
#include <vector>

#include "database/annotation/WzDbTextObjectContextData.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbMTextImpl;

class WzDbMTextObjectContextDataImpl : public WzDbObjectContextDataImpl
{
public:
    // The multiline text's layout fields the data keeps for a scale.
    WzGePoint3d m_location;                      // DXF 11
    WzGeVector3d m_direction;                    // DXF 10
    double m_definedWidth = 0.0;                 // DXF 40
    double m_definedHeight = 0.0;                // DXF 41
    double m_actualWidth = 0.0;                  // DXF 42
    double m_actualHeight = 0.0;                 // DXF 43
    std::uint8_t m_attachment = 0;               // DXF 70
    // Its column settings.
    std::int32_t m_columnType = 0;               // DXF 71: 0 none, 1 static, 2 dynamic
    std::int32_t m_columnCount = 0;              // DXF 72
    double m_columnWidth = 0.0;                  // DXF 44
    double m_columnGutter = 0.0;                 // DXF 45
    bool m_columnAutoHeight = false;             // DXF 73
    bool m_columnFlowReversed = false;           // DXF 74
    std::vector<double> m_columnHeights;         // DXF 46, one per column

    // Takes the layout and column fields of a multiline text, or gives them
    // to it.
    void takeFrom(const WzDbMTextImpl& text);
    void giveTo(WzDbMTextImpl& text) const;
    // Multiplies the actual and defined heights and widths by r.
    void rescaleBox(double r);
};

class WzDbMTextObjectContextData : public WzDbAnnotScaleObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbMTextObjectContextData)

    static WzSmartPtr<WzDbMTextObjectContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the
    // class is not registered.
    static WzSmartPtr<WzDbMTextObjectContextData> createInstance();

    // Getters need read access (61); setters run the write-open step (62)
    // and store the value as given.
    WzGePoint3d location() const;
    void setLocation(const WzGePoint3d& point);
    // No range check here (the text checks 1 to 9).
    std::uint8_t attachment() const;
    void setAttachment(std::uint8_t attachment);
    double definedWidth() const;
    void setDefinedWidth(double width);
    double definedHeight() const;
    void setDefinedHeight(double height);
    double actualWidth() const;
    void setActualWidth(double width);
    double actualHeight() const;
    void setActualHeight(double height);
    std::int32_t columnType() const;
    void setColumnType(std::int32_t type);
    std::int32_t columnCount() const;
    // At most 100 columns (a negative count too is refused, 5); the heights
    // follow the count, new ones 0.
    void setColumnCount(std::int32_t count);
    bool columnAutoHeight() const;
    void setColumnAutoHeight(bool on);
    bool columnFlowReversed() const;
    void setColumnFlowReversed(bool on);
    // 28 "Invalid index" outside the stored heights.
    double columnHeight(std::int32_t index) const;
    void setColumnHeight(std::int32_t index, double height);
    WzGeVector3d direction() const;
    double columnWidth() const;

    // Same class: every field. A multiline text: its layout and column
    // fields. Any other object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the base: BL attachment, 3BD direction, 3BD location, BD defined
    // width and height, BD actual width and height, BL column type; with
    // columns: BL count (16 bits kept), BD width, BD gutter, B auto height,
    // B flow reversed and, for dynamic columns without auto height, one BD
    // per column (fewer stored heights than columns: 28).
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // After the base: 70, 10, 11, 40, 41, 42, 43, 71; with columns 72, 44,
    // 45, 73, 74 and, without auto height, one 46 per stored height. A read
    // with too few or too many heights takes as many as columns, new ones at
    // the defined height.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbMTextObjectContextData(WzDbMTextObjectContextDataImpl* pImpl) noexcept;
};

using WzDbMTextObjectContextDataPtr = WzSmartPtr<WzDbMTextObjectContextData>;

class WzDbMTextAttributeObjectContextDataImpl : public WzDbTextObjectContextDataImpl
{
public:
    // The context follows into the embedded data, and the attribute's
    // alignment point takes the embedded location.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;

    // Owned by this data alone; never an object of the database.
    WzDbMTextObjectContextDataPtr m_pMTextData;
    // Whether a read found the embedded data (filed before it).
    bool m_bFiledEmbedded = false;
};

class WzDbMTextAttributeObjectContextData : public WzDbTextObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbMTextAttributeObjectContextData)

    static WzSmartPtr<WzDbMTextAttributeObjectContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the
    // class is not registered.
    static WzSmartPtr<WzDbMTextAttributeObjectContextData> createInstance();

    // The embedded multiline-text data, or null. 61 unless open.
    virtual WzDbMTextObjectContextDataPtr mtextContextData() const;
    // Write-open step, then the data held (the same pointer changes nothing).
    virtual void setMTextContextData(WzDbMTextObjectContextData* pData);
    // The base step, then the embedded data take the context too.
    void setContext(WzDbObjectContext* pContext) override;

    // Same class: every field, the embedded data as a copy of their own. A
    // text: the text fields; an attribute or a definition with a multiline
    // text then also fills the embedded data (made when missing) from it.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // The text fields, then B (embedded data with a context) and, when set,
    // the embedded data's whole record.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // The text groups, 290 (embedded data present) and, when set, 101
    // "Embedded Object" with the embedded data's groups.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbMTextAttributeObjectContextData(WzDbMTextAttributeObjectContextDataImpl* pImpl) noexcept;
};

using WzDbMTextAttributeObjectContextDataPtr = WzSmartPtr<WzDbMTextAttributeObjectContextData>;
