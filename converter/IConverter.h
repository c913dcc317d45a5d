#pragma once
// The converter's interface: set InputFile to a drawing, read its layouts
// through the view members, set the output options and call Convert with an
// output file name and a layout (by name or by 1-based index). Every member
// returns a ConvResult; a failing call leaves its reason in Prompt.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "converter/WzComBase.h"

// The view argument of ViewWidth, ViewHeight and Convert: nothing, a wide or
// an 8-bit (UTF-8) layout name, a 1-based index, or a value of a type that
// names no view (a double here).
using ConvView = std::variant<std::monostate, std::u16string, std::string, std::int32_t, double>;

class IConverter : public IWzUnknown
{
public:
    // Loads the drawing and lists its layouts. Also fails for a file that is
    // missing, unreadable or cannot be loaded (Prompt says which).
    virtual ConvResult put_InputFile(const std::u16string& path) = 0;
    // 0 BMP, 1 JPEG, 2 GIF (default), 3 PNG, 4 TIFF.
    virtual ConvResult put_ImageFormat(std::int16_t format) = 0;
    // 0 (default): zoom to the drawing's extents; other: the layout's own view.
    virtual ConvResult put_ZoomType(std::int16_t type) = 0;
    virtual ConvResult put_Height(std::int32_t pixels) = 0;
    virtual ConvResult put_Width(std::int32_t pixels) = 0;
    virtual ConvResult get_ViewCount(std::int32_t* pVal) = 0;
    // Counted from 1; outside 1..count no name (nullopt) and kOk.
    virtual ConvResult get_ViewName(std::int32_t index, std::optional<std::u16string>* pVal) = 0;
    // ACI index 0..255 of the background.
    virtual ConvResult put_Background(std::int32_t index) = 0;
    virtual ConvResult AddFontPath(const std::u16string& folder) = 0;
    virtual ConvResult Convert(const std::u16string& outputFileName, const ConvView* pView) = 0;
    virtual ConvResult get_Version(std::u16string* pVal) = 0;
    virtual ConvResult get_ViewWidth(const ConvView* pView, double* pVal) = 0;
    virtual ConvResult get_ViewHeight(const ConvView* pView, double* pVal) = 0;
    virtual ConvResult get_Units(std::u16string* pVal) = 0;
    virtual ConvResult put_ColorMode(std::int32_t mode) = 0;
    virtual ConvResult get_PenWidth(std::int16_t index, std::int16_t* pVal) = 0;
    virtual ConvResult put_PenWidth(std::int16_t index, std::int16_t width) = 0;
    virtual ConvResult get_DPI(std::int16_t* pVal) = 0;
    virtual ConvResult put_DPI(std::int16_t dpi) = 0;
    virtual ConvResult get_Heightmm(double* pVal) = 0;
    virtual ConvResult put_Heightmm(double mm) = 0;
    virtual ConvResult get_Widthmm(double* pVal) = 0;
    virtual ConvResult put_Widthmm(double mm) = 0;
    virtual ConvResult get_quality(std::int32_t* pVal) = 0;
    virtual ConvResult put_quality(std::int32_t quality) = 0;
    virtual ConvResult get_RotateType(std::int16_t* pVal) = 0;
    virtual ConvResult put_RotateType(std::int16_t type) = 0;
    virtual ConvResult get_Prompt(std::u16string* pVal) = 0;
    // What the engine said beyond the Prompt of the last failed load or
    // conversion ("error 318: Unsupported early .dwg file version"); empty
    // when it said nothing more, and after a success.
    virtual ConvResult get_Reason(std::u16string* pVal) = 0;
    virtual ConvResult AddExcudeLayer(const std::u16string& layer) = 0;
    virtual ConvResult get_UsePlotSize(std::int16_t* pVal) = 0;
    virtual ConvResult put_UsePlotSize(std::int16_t on) = 0;
    // The password tried on encrypted drawings (never asked for).
    virtual ConvResult get_Password(std::u16string* pVal) = 0;
    virtual ConvResult put_Password(const std::u16string& password) = 0;
};

using IConverterPtr = WzComPtr<IConverter>;

// A new converter object (the drawing runtime starts with the first one and
// stops with the last).
IConverterPtr createConverter();
