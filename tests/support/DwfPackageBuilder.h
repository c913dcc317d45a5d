#pragma once
// DWF packages and W2D event streams made in memory for the import tests,
// and a reader that hands them to the importer in place of a DWF reading
// library. No bytes of a package or stream are written: the importer sees the
// objects the library would give it. Only the header is real bytes (the kind
// check reads it).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dwfimport/toolkit/DwfKitError.h"
#include "dwfimport/toolkit/DwfKitReader.h"
#include "runtime/streams/WzStreamBuf.h"

namespace dwftest {

// The events of one W2D stream, in stream order.
class W2dEventsBuilder
{
public:
    W2dEventsBuilder& event(DwfKit::DwfOpcode opcode, std::vector<DwfKit::DwfKitValue> operands = {},
                            std::uint32_t nesting = 0)
    {
        m_events.push_back(DwfKit::DwfKitEvent{opcode, std::move(operands), nesting});
        return *this;
    }
    W2dEventsBuilder& polyline(std::vector<DwfKit::DwfKitPoint> points, bool relative = false)
    {
        return event(DwfKit::DwfOpcode::kPolyline,
                     {DwfKit::DwfKitValue::integer(std::int64_t(points.size())),
                      DwfKit::DwfKitValue::points(std::move(points), relative)});
    }
    W2dEventsBuilder& text(const std::u16string& text, DwfKit::DwfKitPoint at)
    {
        return event(DwfKit::DwfOpcode::kText,
                     {DwfKit::DwfKitValue::points({at}), DwfKit::DwfKitValue::text(text)});
    }
    // The bytes end inside the opcode after the last event.
    W2dEventsBuilder& cutInsideNextEvent()
    {
        m_cut = true;
        return *this;
    }
    std::shared_ptr<const DwfKit::DwfKitEventStream> build() const
    {
        return std::make_shared<const DwfKit::DwfKitEventStream>(m_events, m_cut);
    }

private:
    std::vector<DwfKit::DwfKitEvent> m_events;
    bool m_cut = false;
};

// One plot sheet.
class DwfSheetBuilder
{
public:
    explicit DwfSheetBuilder(std::u16string objectId) { m_section.objectId = std::move(objectId); }

    DwfSheetBuilder& type(DwfKit::DwfKitSection::Type type)
    {
        m_section.type = type;
        return *this;
    }
    DwfSheetBuilder& title(std::u16string title)
    {
        m_section.title = std::move(title);
        return *this;
    }
    DwfSheetBuilder& property(std::u16string name, std::u16string value, std::u16string category = u"")
    {
        m_section.properties.push_back(DwfKit::DwfKitProperty{std::move(name), std::move(category), std::move(value)});
        return *this;
    }
    // The "Layout Name" property in the empty category.
    DwfSheetBuilder& layoutName(std::u16string name) { return property(u"Layout Name", std::move(name)); }
    DwfSheetBuilder& paper(double width, double height, DwfKit::DwfKitPaper::Units units, std::uint32_t color)
    {
        m_section.paper = DwfKit::DwfKitPaper{width, height, units, color};
        return *this;
    }
    DwfSheetBuilder& resource(const char16_t* role, std::shared_ptr<const DwfKit::DwfKitEventStream> events,
                              const char16_t* mimeType = DwfKit::kMimeW2d)
    {
        DwfKit::DwfKitResource r;
        r.role = role;
        r.mimeType = mimeType;
        r.href = u"com.sheet." + m_section.objectId + u".w2d";
        r.events = std::move(events);
        m_section.resources.push_back(std::move(r));
        return *this;
    }
    // A resource as given (images, fonts, pages with relationships, 3D models).
    DwfSheetBuilder& resource(DwfKit::DwfKitResource r)
    {
        m_section.resources.push_back(std::move(r));
        return *this;
    }
    DwfSheetBuilder& notAPlotSectionObject()
    {
        m_section.plotSectionObject = false;
        return *this;
    }
    DwfSheetBuilder& damagedDescriptor()
    {
        m_section.descriptorFails = true;
        return *this;
    }
    const DwfKit::DwfKitSection& section() const { return m_section; }

private:
    DwfKit::DwfKitSection m_section;
};

class DwfPackageBuilder
{
public:
    DwfPackageBuilder& sheet(const DwfSheetBuilder& sheet)
    {
        m_package.sections.push_back(sheet.section());
        return *this;
    }
    DwfPackageBuilder& withoutManifestSections()
    {
        m_package.hasSections = false;
        return *this;
    }
    std::unique_ptr<DwfKit::DwfKitPackage> build() const { return std::make_unique<DwfKit::DwfKitPackage>(m_package); }

private:
    DwfKit::DwfKitPackage m_package;
};

// Installed while it lives: hands out the package or the W2D stream it was
// given (or throws the error it was given), and notes the password it was
// asked with.
class DwfTestReader final : public DwfKit::DwfKitReader
{
public:
    DwfTestReader() : m_pPrevious(DwfKit::installDwfKitReader(this)) {}
    ~DwfTestReader() override { DwfKit::installDwfKitReader(m_pPrevious); }
    DwfTestReader(const DwfTestReader&) = delete;
    DwfTestReader& operator=(const DwfTestReader&) = delete;

    void setPackage(const DwfPackageBuilder& package) { m_package = package; }
    void setW2dStream(std::shared_ptr<const DwfKit::DwfKitEventStream> events) { m_events = std::move(events); }
    // The password the package accepts; another one is refused.
    void setPassword(std::u16string password) { m_password = std::move(password); }
    void setError(DwfKit::DwfKitError error) { m_error = std::move(error); }

    std::unique_ptr<DwfKit::DwfKitPackage> openPackage(DwfKit::DwfKitInputStream&,
                                                       const std::u16string& password) override
    {
        ++packageOpens;
        if (m_error) throw *m_error;
        if (m_password && password != *m_password)
            throw DwfKit::DwfKitError(DwfKit::DwfKitError::kBadPassword, u"wrong password");
        return m_package.build();
    }
    std::unique_ptr<DwfKit::DwfKitEventStream> openW2dStream(DwfKit::DwfKitInputStream&) override
    {
        ++streamOpens;
        if (m_error) throw *m_error;
        if (!m_events) return std::make_unique<DwfKit::DwfKitEventStream>();
        return std::make_unique<DwfKit::DwfKitEventStream>(*m_events);
    }

    int packageOpens = 0;
    int streamOpens = 0;

private:
    DwfKit::DwfKitReader* m_pPrevious;
    DwfPackageBuilder m_package;
    std::shared_ptr<const DwfKit::DwfKitEventStream> m_events;
    std::optional<std::u16string> m_password;
    std::optional<DwfKit::DwfKitError> m_error;
};

// A memory stream holding the bytes (a header and what follows it).
inline WzSmartPtr<WzStreamBuf> dwfMemoryStream(const std::string& bytes)
{
    WzMemoryStreamPtr pStream = newMemoryStream();
    if (!bytes.empty()) pStream->writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    pStream->rewind();
    return WzSmartPtr<WzStreamBuf>(pStream.get());
}

} // namespace dwftest
