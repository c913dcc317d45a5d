/*
 * Gives each options object a Data block of its own, so changing a copy leaves the other object
 * alone.
 */
#include "database/surfaces/WzDbRevolveOptions.h"

WzDbRevolveOptions::WzDbRevolveOptions() : m_pData(std::make_unique<Data>()) {}
WzDbRevolveOptions::WzDbRevolveOptions(const WzDbRevolveOptions& other)
    : m_pData(std::make_unique<Data>(*other.m_pData))
{
}
WzDbRevolveOptions& WzDbRevolveOptions::operator=(const WzDbRevolveOptions& other)
{
    *m_pData = *other.m_pData;
    return *this;
}
WzDbRevolveOptions::~WzDbRevolveOptions() = default;
