#pragma once
// A file name an object refers to (a font, an image, a referenced drawing, a
// plot style table or plotter configuration) with the file-dependency feature
// it belongs to; it keeps the database's file dependency list in step when the
// name changes or the object joins or leaves a database.

#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzDbTrackedFileName
{
public:
    // Features of the object classes.
    static constexpr const char16_t* kTextFeature = u"Acad:Text";
    static constexpr const char16_t* kImageFeature = u"Acad:Image";
    static constexpr const char16_t* kXRefFeature = u"Acad:XRef";
    static constexpr const char16_t* kPlotStyleFeature = u"Acad:PlotStyle";
    static constexpr const char16_t* kPlotConfigFeature = u"Acad:PlotConfig";

    explicit WzDbTrackedFileName(const WzString& feature) : m_feature(feature) {}

    const WzString& fileName() const noexcept { return m_fileName; }
    const WzString& feature() const noexcept { return m_feature; }
    // True once the name is in the database's list (or tracking is not wanted).
    bool isRegistered() const noexcept { return m_bRegistered; }

    // Stores a new name; with track and a database the old name leaves the list
    // and the new one enters it.
    void setTrackedFileName(const WzString& newName, WzDbDatabase* pDatabase, bool track);
    // Enters the name once.
    void registerTrackedFileName(WzDbDatabase* pDatabase);
    // Enters (remove false) or removes the name, when there is one and a database.
    void trackFileName(bool remove, WzDbDatabase* pDatabase);

private:
    bool m_bRegistered = false;
    WzString m_fileName;
    WzString m_feature;
};
