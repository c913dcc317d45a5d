#pragma once
// The library information the host services report: product and company
// names, the release text and numbers. One instance lives from its first use
// to process exit.

#include "runtime/text/WzString.h"
#include "runtime/versions/WzVersion.h"

class WzDbLibraryInfo
{
public:
    static constexpr int kMajorVersion = kWzReleaseMajor;
    static constexpr int kMinorVersion = kWzReleaseMinor;

    // The process-wide instance, made on first use.
    static const WzDbLibraryInfo& instance();

    const WzString& product() const noexcept { return m_product; }
    // The release as major "." two-digit minor ("4.03"), built once.
    const WzString& versionString() const noexcept { return m_version; }
    const WzString& companyName() const noexcept { return m_company; }
    const WzString& legalNotice() const noexcept { return m_legal; }
    const WzString& buildName() const noexcept { return m_build; }
    int majorVersion() const noexcept { return kMajorVersion; }
    int minorVersion() const noexcept { return kMinorVersion; }

    WzDbLibraryInfo(const WzDbLibraryInfo&) = delete;
    WzDbLibraryInfo& operator=(const WzDbLibraryInfo&) = delete;

private:
    WzDbLibraryInfo();

    WzString m_product;
    WzString m_version;
    WzString m_company;
    WzString m_legal;
    WzString m_build;
};
