#pragma once
// What draws a view's background: one implementation per kind of background
// object (solid, gradient, image, ground plane, sky, image-based lighting),
// drawing the cached traits record of that kind over the whole view
// rectangle before the drawing's entities, either into the vectorizer's
// geometry or into a device-side background output that can take the
// geometry whole.

#include <cstdint>
#include <variant>

#include "gi/WzGiRasterImage.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/objects/WzRxClass.h"

class WzGePoint2d;
class WzGiDrawable;
class WzGsBaseVectorizer;

// The cached traits record of a background, one alternative per kind.
using WzGsBackgroundData =
    std::variant<WzGiSolidBackgroundTraitsData, WzGiGradientBackgroundTraitsData, WzGiImageBackgroundTraitsData,
                 WzGiGroundPlaneBackgroundTraitsData, WzGiSkyBackgroundTraitsData, WzGiIBLBackgroundTraitsData>;

// A device that draws background geometry itself. Each drawer offers its
// geometry here when the output has the capability, and otherwise emits it
// through the vectorizer.
class WzGsBackgroundOutput : public WzRxObject
{
public:
    enum Capability : std::uint32_t
    {
        kSolidPolygons = 0x20,
        kGradientPolygons = 0x40,
        kImages = 0x80,
    };
    // What goes with an image: its texture coordinates at the corners (null:
    // the image once over the corners) and the background object.
    struct ImageData
    {
        const WzGePoint2d* pTextureCoords = nullptr;
        WzGiDrawable* pDrawable = nullptr;
    };

    virtual void solidPolygon(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColor) = 0;
    // One colour per point.
    virtual void gradientPolygon(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors) = 0;
    virtual void image(std::uint32_t count, const WzGePoint3d* pCorners, const WzGiRasterImage* pImage,
                       const ImageData& data) = 0;
    virtual std::uint32_t capabilities() const = 0;

    bool has(std::uint32_t capability) const { return (capabilities() & capability) != 0; }
};

// Drawing on behalf of another background (an image-based-lighting
// background draws its secondary background through it).
class WzGsNestedBackground
{
public:
    virtual void drawNested(WzGsBaseVectorizer& vectorizer, WzGiDrawable* pDrawable, const WzGsBackgroundData* pData,
                            WzGsBackgroundOutput* pOutput) = 0;

protected:
    ~WzGsNestedBackground() = default;
};

class WzGsBackground : public WzRxObject, public WzGsNestedBackground
{
    WZ_RX_DECLARE_MEMBERS(WzGsBackground)

    enum Kind : std::int32_t
    {
        kSolid = 0,
        kGradient = 1,
        kImage = 2,
        kGroundPlane = 3,
        kSky = 4,
        kImageBasedLighting = 5,
    };

    virtual std::int32_t backgroundKind() const = 0;
    // Draws the record over the vectorizer's view; the drawable (the
    // background object) may be null, and so may the output. A record of
    // another kind draws nothing.
    virtual void draw(WzGsBaseVectorizer& vectorizer, WzGiDrawable* pDrawable, const WzGsBackgroundData* pData,
                      WzGsBackgroundOutput* pOutput) = 0;
    virtual void setNestedBackground(WzGsNestedBackground* /*pNested*/) {}
    virtual WzGsNestedBackground* nestedBackground() const { return nullptr; }

    // A background asked to draw on another's behalf draws itself.
    void drawNested(WzGsBaseVectorizer& vectorizer, WzGiDrawable* pDrawable, const WzGsBackgroundData* pData,
                    WzGsBackgroundOutput* pOutput) override
    {
        draw(vectorizer, pDrawable, pData, pOutput);
    }
};

using WzGsBackgroundPtr = WzSmartPtr<WzGsBackground>;

// Marks the implementations of the kinds.
class WzGsBackgroundImpl
{
};

// Keeps the background it draws nested ones through (not owned).
template <class B>
class WzGsWNestedBackgroundImpl : public B
{
public:
    void setNestedBackground(WzGsNestedBackground* pNested) override { m_pNested = pNested; }
    WzGsNestedBackground* nestedBackground() const override { return m_pNested; }

private:
    WzGsNestedBackground* m_pNested = nullptr;
};

#define WZ_GS_DECLARE_BACKGROUND_IMPL(C, BASE, KIND)                                                        \
    class C : public BASE, public WzGsBackgroundImpl                                                         \
    {                                                                                                        \
        WZ_RX_DECLARE_MEMBERS(C)                                                                             \
        std::int32_t backgroundKind() const override { return KIND; }                                        \
        void draw(WzGsBaseVectorizer& vectorizer, WzGiDrawable* pDrawable, const WzGsBackgroundData* pData, \
                  WzGsBackgroundOutput* pOutput) override;                                                   \
    };

WZ_GS_DECLARE_BACKGROUND_IMPL(WzGsSolidBackgroundImpl, WzGsBackground, kSolid)
WZ_GS_DECLARE_BACKGROUND_IMPL(WzGsGradientBackgroundImpl, WzGsBackground, kGradient)
// Ground planes and skies are cached and compared, never drawn.
WZ_GS_DECLARE_BACKGROUND_IMPL(WzGsGroundPlaneBackgroundImpl, WzGsBackground, kGroundPlane)
WZ_GS_DECLARE_BACKGROUND_IMPL(WzGsSkyBackgroundImpl, WzGsBackground, kSky)
// Draws only its secondary background, through the nested background.
WZ_GS_DECLARE_BACKGROUND_IMPL(WzGsIBLBackgroundImpl, WzGsWNestedBackgroundImpl<WzGsBackground>, kImageBasedLighting)
#undef WZ_GS_DECLARE_BACKGROUND_IMPL

class WzGsImageBackgroundImpl : public WzGsBackground, public WzGsBackgroundImpl
{
    WZ_RX_DECLARE_MEMBERS(WzGsImageBackgroundImpl)
    std::int32_t backgroundKind() const override { return kImage; }
    // The image is loaded through the raster image loader at the first draw
    // that finds it and kept; nothing is drawn while none loads.
    void draw(WzGsBaseVectorizer& vectorizer, WzGiDrawable* pDrawable, const WzGsBackgroundData* pData,
              WzGsBackgroundOutput* pOutput) override;
    const WzGiRasterImage* image() const noexcept { return m_pImage.get(); }

private:
    WzGiRasterImagePtr m_pImage;
};
