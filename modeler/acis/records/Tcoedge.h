#pragma once
// A coedge of a tolerant edge: its parameter range, from version 21200 a
// curve record, from 21800 a flag and an inline curve definition (always in
// SAB, in SAT only when the flag is set).

#include <memory>

#include "modeler/acis/records/Coedge.h"

namespace ACIS
{
class CurveDef;

class Tcoedge : public Coedge
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "tcoedge-coedge";

    explicit Tcoedge(File* pFile);
    Tcoedge(Edge* pEdge, int sense, double startParam, double endParam);
    ~Tcoedge() override;
    std::string recordName(std::int32_t) const override { return kRecordName; }
    bool mayHaveTrailingData() const override { return true; }

    double startParam() const noexcept { return m_startParam; }
    double endParam() const noexcept { return m_endParam; }
    const CurveDef* curveDefinition() const noexcept { return m_pCurveDef.get(); }

private:
    struct Definition;
    friend struct Definition;

    double m_startParam = 0.0;
    double m_endParam = 0.0;
    AUXPointer m_curve;
    std::int32_t m_curveDefinitionFlag = 0;
    std::unique_ptr<CurveDef> m_pCurveDef;
};
} // namespace ACIS
