#include "fileio/WzDbRecover.h"

#include <algorithm>
#include <cstring>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

WzDbRecover::~WzDbRecover() = default;

void WzDbRecover::startRecover(WzDbDatabase* pDb)
{
    m_pRecoverServices = pDb ? pDb->appServices() : nullptr;
    if (m_pRecoverAudit)
    {
        m_pRecoverAudit->setFixErrors(true);
        m_pRecoverAudit->reportInfo(formatMessage(eRecoverDwgFile));
    }
}

void WzDbRecover::endRecover()
{
    if (!m_pRecoverAudit) return;
    int loaded = 0, loadedWithErrors = 0, invalid = 0;
    for (const Entry& e : m_entries)
    {
        if (e.m_loaded)
        {
            ++loaded;
            if (e.m_error) ++loadedWithErrors;
        }
        else if (e.m_error)
            ++invalid;
    }
    m_pRecoverAudit->reportInfo(formatMessageArgs(eTotalObjectsInHandleTable, int(m_entries.size())));
    m_pRecoverAudit->reportInfo(formatMessageArgs(eLoadedObjects, loaded, loadedWithErrors, invalid));
    m_pRecoverAudit->reportInfo(formatMessageArgs(eTotalErrorsFoundDuringRecover, int(m_errorCount)));
}

void WzDbRecover::reportRecoverError(const WzString& value, const WzString& defaultValue, const WzString& validation)
{
    ++m_errorCount;
    if (m_pRecoverAudit) m_pRecoverAudit->reportError(formatMessage(eDwgFile), value, validation, defaultValue);
}

void WzDbRecover::reportRecoverError(std::uint32_t valueMessage, std::uint32_t defaultMessage)
{
    reportRecoverError(formatMessage(valueMessage), formatMessage(defaultMessage));
}

void WzDbRecover::reportRecoverInfo(const WzString& text)
{
    if (m_pRecoverAudit) m_pRecoverAudit->reportInfo(text);
}

bool WzDbRecover::seekSection(WzStreamBuf* pStream, std::uint64_t address, const WzString& name)
{
    if (!pStream) throw WzError(eInvalidInput);
    const std::uint64_t old = pStream->position();
    try
    {
        // A section never starts at 0 (the file header is there) nor at or
        // past the end of the file.
        if (address == 0 || address >= pStream->size()) throw WzError(eOutOfRange);
        pStream->seek(std::int64_t(address), kSeekFromStart);
        return true;
    }
    catch (const WzError&)
    {
        reportRecoverError(formatMessageArgs(eSectionAddress, name.chars(), unsigned(std::uint32_t(address))),
                           formatMessage(eSkip));
        pStream->seek(old < pStream->size() ? std::int64_t(old) : 0, kSeekFromStart);
        return false;
    }
}

void WzDbRecover::checkSectionCrc(WzStreamBuf* pStream, const WzString& name)
{
    const WzStreamWithCrc16* pCrc = dynamic_cast<const WzStreamWithCrc16*>(pStream);
    if (pCrc && pCrc->crc() != 0) reportRecoverError(formatMessageArgs(eCrcDoesNotMatchIn, name.chars()), WzString());
}

std::uint64_t WzDbRecover::findSentinel(WzStreamBuf* pStream, const std::uint8_t* pPattern, std::size_t length)
{
    if (!pStream || !pPattern || length == 0) throw WzError(eInvalidInput);
    if (m_fileImage.empty())
    {
        const std::uint64_t size = pStream->size();
        if (size == 0)
        {
            reportRecoverError(eFileTooShort, eFailed);
            throw WzError(eRecoveryFailed);
        }
        const std::uint64_t old = pStream->position();
        // The image grows while it is read: a stream that claims more than it
        // holds fails at its end without a huge allocation up front.
        pStream->seek(0, kSeekFromStart);
        std::uint64_t done = 0;
        try
        {
            while (done < size)
            {
                const std::uint32_t chunk = std::uint32_t(std::min<std::uint64_t>(size - done, 1u << 20));
                m_fileImage.resize(std::size_t(done + chunk));
                pStream->readBytes(m_fileImage.data() + done, chunk);
                done += chunk;
            }
        }
        catch (...)
        {
            clearFileImage();
            throw;
        }
        pStream->seek(old < size ? std::int64_t(old) : 0, kSeekFromStart);
    }
    if (m_fileImage.size() < length) return 0;
    const auto it = std::search(m_fileImage.begin(), m_fileImage.end(), pPattern, pPattern + length);
    return it == m_fileImage.end() ? 0 : std::uint64_t(it - m_fileImage.begin());
}

void WzDbRecover::clearFileImage() noexcept
{
    std::vector<std::uint8_t>().swap(m_fileImage);
}
