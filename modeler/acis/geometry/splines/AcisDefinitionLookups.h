#pragma once
// The named definitions a spline surface, an intcurve, a law or a blend
// holds, read by name with their owner's file: curve and surface definitions
// (words, matched without regard to case, AcisRecordFactory.h), law data
// (LawDef.h), blend supports, radius functions and vertex-blend boundaries
// (BlendSupport.h, Var_Radius.h). A name no table holds, or no file to make
// the object in, fails with ABException 6.

#include <memory>

namespace ACIS
{
class AUXStreamIn;
class AUXStreamOut;
class CurveDef;
class Definition;
class File;
class SurfaceDef;

std::unique_ptr<SurfaceDef> readSurfaceDef(File* pFile, AUXStreamIn& in);
std::unique_ptr<CurveDef> readCurveDef(File* pFile, AUXStreamIn& in);
// The definition's name for the stream's version as a word, then its
// fields; ABException 6 for none.
void writeNamedDef(Definition* pDefinition, AUXStreamOut& out);
} // namespace ACIS
