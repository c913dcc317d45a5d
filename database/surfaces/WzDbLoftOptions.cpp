/*
 * Gives the options value semantics: copying duplicates the heap-held Data, so two option objects
 * do not share one record.
 */
#include "database/surfaces/WzDbLoftOptions.h"

WzDbLoftOptions::WzDbLoftOptions() : m_pData(std::make_unique<Data>()) {}
WzDbLoftOptions::WzDbLoftOptions(const WzDbLoftOptions& other) : m_pData(std::make_unique<Data>(*other.m_pData)) {}
WzDbLoftOptions& WzDbLoftOptions::operator=(const WzDbLoftOptions& other)
{
    *m_pData = *other.m_pData;
    return *this;
}
WzDbLoftOptions::~WzDbLoftOptions() = default;
