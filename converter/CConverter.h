#pragma once
// The converter object: loads a drawing (InputFile), lists its layouts as
// views with their sizes, keeps the output options in its render context
// and converts one layout to an image file per Convert call. The database
// read for the list is kept for the next Convert while the file stays as it
// was (same path, size and modification time); a conversion changes the
// database it draws, so it is released then and later calls read anew.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "converter/CIMGRender.h"
#include "converter/IConverter.h"
#include "platform/gdiplus/WzGdiPlusSession.h"

class WzDbDatabase;
class WzDbHostAppServices;

// Holds the application's runtime start for the life of its owner.
class CQuarvelAppReference
{
public:
    CQuarvelAppReference();
    ~CQuarvelAppReference();
    CQuarvelAppReference(const CQuarvelAppReference&) = delete;
    CQuarvelAppReference& operator=(const CQuarvelAppReference&) = delete;
};

class CConverter : public IConverter
{
public:
    CConverter();
    ~CConverter() override;

    ConvResult put_InputFile(const std::u16string& path) override;
    ConvResult put_ImageFormat(std::int16_t format) override;
    ConvResult put_ZoomType(std::int16_t type) override;
    ConvResult put_Height(std::int32_t pixels) override;
    ConvResult put_Width(std::int32_t pixels) override;
    ConvResult get_ViewCount(std::int32_t* pVal) override;
    ConvResult get_ViewName(std::int32_t index, std::optional<std::u16string>* pVal) override;
    ConvResult put_Background(std::int32_t index) override;
    ConvResult AddFontPath(const std::u16string& folder) override;
    ConvResult Convert(const std::u16string& outputFileName, const ConvView* pView) override;
    ConvResult get_Version(std::u16string* pVal) override;
    ConvResult get_ViewWidth(const ConvView* pView, double* pVal) override;
    ConvResult get_ViewHeight(const ConvView* pView, double* pVal) override;
    ConvResult get_Units(std::u16string* pVal) override;
    ConvResult put_ColorMode(std::int32_t mode) override;
    ConvResult get_PenWidth(std::int16_t index, std::int16_t* pVal) override;
    ConvResult put_PenWidth(std::int16_t index, std::int16_t width) override;
    ConvResult get_DPI(std::int16_t* pVal) override;
    ConvResult put_DPI(std::int16_t dpi) override;
    ConvResult get_Heightmm(double* pVal) override;
    ConvResult put_Heightmm(double mm) override;
    ConvResult get_Widthmm(double* pVal) override;
    ConvResult put_Widthmm(double mm) override;
    ConvResult get_quality(std::int32_t* pVal) override;
    ConvResult put_quality(std::int32_t quality) override;
    ConvResult get_RotateType(std::int16_t* pVal) override;
    ConvResult put_RotateType(std::int16_t type) override;
    ConvResult get_Prompt(std::u16string* pVal) override;
    ConvResult get_Reason(std::u16string* pVal) override;
    ConvResult AddExcudeLayer(const std::u16string& layer) override;
    ConvResult get_UsePlotSize(std::int16_t* pVal) override;
    ConvResult put_UsePlotSize(std::int16_t on) override;
    ConvResult get_Password(std::u16string* pVal) override;
    ConvResult put_Password(const std::u16string& password) override;

    // --- the steps of loading and converting ------------------------------------------
    // Loads the input file and lists its views; kOk or kException (the
    // reason in the prompt).
    ConvResult loadDrawingViews();
    // Whether a path is read by the DWF import (its extension is "dwf").
    static bool readsAsDwf(const std::u16string& path);
    // The database of the path: DWF import, or the reader with recovery as
    // the fallback; null when neither gives one (never throws).
    WzSmartPtr<WzDbDatabase> readOrRecover(const std::u16string& path);
    // A drawing (no DWF) read through the host services: their reader, and
    // when it throws, the file opened again and handed to their recovery,
    // whose error is the one thrown. pReadError, when given, gets the first
    // read's code (eOk when it read). Null when what they answer is no
    // database.
    static WzSmartPtr<WzDbDatabase> readThroughHost(WzDbHostAppServices& services, const WzString& path,
                                                    const WzString& password = WzString(),
                                                    WzResult* pReadError = nullptr);
    // 1-based position of the first view named so without regard to case;
    // 0 when none is.
    std::int32_t findViewIndex(const std::u16string& name) const;
    // Makes the layout of that name (any case) current; false, with the
    // reason in the prompt, when no layout has the name or it cannot be made
    // current. An empty name changes nothing.
    bool selectLayout(WzDbDatabase* pDb, const std::u16string& viewName);

    static std::u16string versionName(int versionCode);
    static std::u16string unitsName(int insunits);

    // A process that ends right after its images (the command-line client)
    // keeps each drawing it converted instead of tearing it down at the end
    // of the conversion: the system takes that memory back at exit. The next
    // read, and the converter's end, release it first, so two drawings are
    // still never held at once.
    void keepConvertedDrawings(bool keep) noexcept { m_keepConverted = keep; }

    CIMGRender& context() noexcept { return m_context; }
    bool loaded() const noexcept { return m_loaded != 0; }
    std::int32_t backgroundCopy() const noexcept { return m_backgroundCopy; }

private:
    ConvResult fail(std::u16string text);
    ConvResult refuse(std::u16string text);
    // Width or height after a change, checked against the limits.
    ConvResult setImageSize(std::int32_t width, std::int32_t height);
    ConvResult viewSize(const ConvView* pView, bool width, double* pVal);
    // The prompt when the output name names no file the image can be saved
    // as (empty, a folder, the input drawing itself); empty when it is sound.
    std::u16string checkOutputName(const std::u16string& outputFileName) const;

    CQuarvelAppReference m_app;
    // GDI+ runs from the first conversion to the converter's end (and so
    // outlives the render context): loading views or a drawing needs none.
    std::optional<wz::gdiplus::Session> m_gdiplus;
    CIMGRender m_context;
    std::vector<std::u16string> m_viewNames;
    std::vector<std::pair<double, double>> m_viewSizes;
    std::u16string m_version;
    std::u16string m_prompt;
    std::u16string m_reason;
    std::u16string m_units;
    std::int32_t m_loaded = 0;
    std::int32_t m_backgroundCopy = 0;
    std::u16string m_inputPath;
    std::u16string m_password;

    // What identifies the file a kept database was read from.
    struct FileStamp
    {
        std::u16string path;
        std::u16string password;
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static bool stampOf(const std::u16string& path, const std::u16string& password, FileStamp& stamp);
    // The kept database when the file is unchanged (handed over: the caller
    // owns it), else a new read.
    WzSmartPtr<WzDbDatabase> takeDatabase();

    WzSmartPtr<WzDbDatabase> m_pKeptDb;
    FileStamp m_keptStamp;
    // The drawing the last conversion drew, while converted drawings are kept.
    WzSmartPtr<WzDbDatabase> m_pConvertedDb;
    bool m_keepConverted = false;
    // The views' size is measured when it is first asked for, from the
    // drawing as it was read: a conversion alone never needs it. Pending
    // only while a database read from the stamped file can be had.
    bool m_viewSizesPending = false;
    // Measures the pending sizes, from the kept database or, once a
    // conversion used it up, from a new read of the unchanged file; false,
    // with the reason, when the file changed since it was loaded.
    bool measurePendingViewSizes();
};

// "%s" of a prompt text replaced by the argument.
std::u16string formatPrompt(const char16_t* pattern, const std::u16string& argument);
