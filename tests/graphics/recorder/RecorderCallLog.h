#pragma once
// A conveyor geometry that writes every call it gets, with every argument
// read out in full (arrays by the counts the call implies, polylines through
// their queries, curves through their definitions), as one line of text per
// call. Doubles are written exactly (hexadecimal), except the axes of an
// elliptical arc, which a replay rebuilds from their lengths and are written
// to 12 digits. Two logs are equal when the calls were the same.

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiShellData.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/values/WzCmEntityColor.h"

class RecorderCallLog : public WzGiConveyorGeometry
{
public:
    std::vector<std::string> lines;

    void plineProc(const WzGiPolyline& pl, const WzGeMatrix3d* pXfm, std::uint32_t from, std::uint32_t end) override
    {
        begin("pline");
        const std::uint32_t n = pl.numVerts();
        num(n);
        flag(pl.isClosed());
        vec(pl.normal());
        dbl(pl.thickness());
        dbl(pl.constantWidth());
        flag(pl.hasPlinegen());
        dbl(pl.elevation());
        // The last vertex of an open polyline has no segment of its own.
        const std::uint32_t nSeg = pl.isClosed() ? n : (n ? n - 1 : 0);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            WzGePoint2d p;
            pl.getPointAt(i, p);
            dbl(p.x);
            dbl(p.y);
            if (i >= nSeg) continue;
            const auto type = pl.segType(i);
            num(std::uint32_t(type));
            if (type == WzGiPolyline::kArc) dbl(pl.getBulgeAt(i));
            double w0, w1;
            pl.getWidthsAt(i, w0, w1);
            dbl(w0);
            dbl(w1);
        }
        matrix(pXfm);
        num(from);
        num(end);
    }
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                      std::int64_t marker) override
    {
        begin("polyline");
        pts(n, p);
        optVec(pN);
        optVec(pE);
        i64(marker);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE) override
    {
        begin("polygon");
        pts(n, p);
        optVec(pN);
        optVec(pE);
    }
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        begin("xline");
        pt(a);
        pt(b);
    }
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        begin("ray");
        pt(a);
        pt(b);
    }
    void meshProc(std::uint32_t rows, std::uint32_t cols, const WzGePoint3d* p, const WzGiEdgeData* pE,
                  const WzGiFaceData* pF, const WzGiVertexData* pV) override
    {
        begin("mesh");
        num(rows);
        num(cols);
        const std::uint64_t nv = std::uint64_t(rows) * cols;
        pts(std::uint32_t(nv), p);
        edges(rows && cols ? rows * (cols - 1) + cols * (rows - 1) : 0, pE);
        faces(rows && cols ? (rows - 1) * (cols - 1) : 0, pF);
        vertices(std::uint32_t(nv), pV);
    }
    void shellProc(std::uint32_t nv, const WzGePoint3d* p, std::int32_t size, const std::int32_t* pList,
                   const WzGiEdgeData* pE, const WzGiFaceData* pF, const WzGiVertexData* pV) override
    {
        begin("shell");
        pts(nv, p);
        std::uint64_t nEdges = 0, nFaces = 0;
        faceList(size, pList, nEdges, nFaces);
        edges(nEdges, pE);
        faces(nFaces, pF);
        vertices(nv, pV);
    }
    void circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, const WzGeVector3d* pE) override
    {
        begin("circle3pt");
        pt(a);
        pt(b);
        pt(c);
        optVec(pE);
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d* pE) override
    {
        begin("circle");
        pt(c);
        dbl(r);
        vec(n);
        optVec(pE);
    }
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t type,
                        const WzGeVector3d* pE) override
    {
        begin("circArc3pt");
        pt(a);
        pt(b);
        pt(c);
        i64(type);
        optVec(pE);
    }
    void circArcProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d& s, double sweep,
                     std::int32_t type, const WzGeVector3d* pE) override
    {
        begin("circArc");
        pt(c);
        dbl(r);
        vec(n);
        vec(s);
        dbl(sweep);
        i64(type);
        optVec(pE);
    }
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::uint32_t type,
                      const WzGeVector3d* pE) override
    {
        begin("ellipArc");
        pt(arc.center());
        approx(arc.majorAxis() * arc.majorRadius());
        approx(arc.minorAxis() * arc.minorRadius());
        dbl(arc.startAng());
        dbl(arc.endAng());
        num(type);
        if (pEnds) pts(2, pEnds);
        else text("no ends");
        optVec(pE);
    }
    void nurbsProc(const WzGeNurbCurve3d& c) override
    {
        begin("nurbs");
        i64(c.degree());
        const WzGeKnotVector& k = c.knots();
        num(std::uint32_t(k.length()));
        for (int i = 0; i < k.length(); ++i) dbl(k[i]);
        num(std::uint32_t(c.numControlPoints()));
        for (int i = 0; i < c.numControlPoints(); ++i) pt(c.controlPointAt(i));
        num(std::uint32_t(c.numWeights()));
        for (int i = 0; i < c.numWeights(); ++i) dbl(c.weightAt(i));
    }
    void textProc(const WzGePoint3d& p, const WzGeVector3d& d, const WzGeVector3d& u, const char16_t* pMsg,
                  std::int32_t length, bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pE) override
    {
        begin("text");
        textArgs(p, d, u, pMsg, length, raw, pStyle);
        optVec(pE);
    }
    void textProc2(const WzGePoint3d& p, const WzGeVector3d& d, const WzGeVector3d& u, const char16_t* pMsg,
                   std::int32_t length, bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pE,
                   const WzGePoint3d* pBox) override
    {
        begin("text2");
        textArgs(p, d, u, pMsg, length, raw, pStyle);
        optVec(pE);
        if (pBox) pts(2, pBox);
        else text("no box");
    }
    void shapeProc(const WzGePoint3d& p, const WzGeVector3d& d, const WzGeVector3d& u, std::int32_t number,
                   const WzGiTextStyle* pStyle, const WzGeVector3d* pE) override
    {
        begin("shape");
        pt(p);
        vec(d);
        vec(u);
        i64(number);
        ptr(pStyle);
        optVec(pE);
    }
    void rasterProc(const WzGePoint3d& o, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiRasterImage* pImage,
                    const WzGePoint2d* pB, std::uint32_t nB, bool transparency, double a, double b, double c) override
    {
        begin("raster");
        pt(o);
        vec(u);
        vec(v);
        ptr(pImage);
        num(nB);
        for (std::uint32_t i = 0; pB && i < nB; ++i)
        {
            dbl(pB[i].x);
            dbl(pB[i].y);
        }
        flag(transparency);
        dbl(a);
        dbl(b);
        dbl(c);
    }
    void metafileProc(const WzGePoint3d& o, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiMetafile* pM,
                      bool f1, bool f2) override
    {
        begin("metafile");
        pt(o);
        vec(u);
        vec(v);
        ptr(pM);
        flag(f1);
        flag(f2);
    }
    void xlineDirProc(const WzGePoint3d& b, const WzGeVector3d& d) override
    {
        begin("xlineDir");
        pt(b);
        vec(d);
    }
    void rayDirProc(const WzGePoint3d& b, const WzGeVector3d& d) override
    {
        begin("rayDir");
        pt(b);
        vec(d);
    }
    void extentsProc(const WzGeExtents3d& e, bool transform) override
    {
        begin("extents");
        pt(e.minPoint());
        pt(e.maxPoint());
        flag(transform);
    }
    void ttfPolyDrawProc(std::uint32_t nv, const WzGePoint3d* p, std::uint32_t size, const std::int32_t* pList,
                         const std::uint8_t* pTypes, const WzGiFaceData* pF) override
    {
        begin("ttfPolyDraw");
        pts(nv, p);
        std::uint64_t nEdges = 0, nFaces = 0;
        faceList(std::int32_t(size), pList, nEdges, nFaces);
        for (std::uint32_t i = 0; i < nv; ++i) num(pTypes ? pTypes[i] : 0u);
        faces(nFaces, pF);
    }
    void polypointProc(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor* pC, const std::uint32_t* pT,
                       const WzGeVector3d* pN, const WzGeVector3d* pE, const std::int64_t* pM,
                       std::int32_t size) override
    {
        begin("polypoint");
        i64(size);
        pts(n, p);
        text(pC ? "colors" : "-");
        for (std::uint32_t i = 0; pC && i < n; ++i) num(pC[i].color());
        text(pT ? "transparency" : "-");
        for (std::uint32_t i = 0; pT && i < n; ++i) num(pT[i]);
        text(pN ? "normals" : "-");
        for (std::uint32_t i = 0; pN && i < n; ++i) vec(pN[i]);
        text(pE ? "extrusions" : "-");
        for (std::uint32_t i = 0; pE && i < n; ++i) vec(pE[i]);
        text(pM ? "markers" : "-");
        for (std::uint32_t i = 0; pM && i < n; ++i) i64(pM[i]);
    }
    void rowOfDotsProc(std::uint32_t n, const WzGePoint3d& s, const WzGeVector3d& step) override
    {
        begin("rowOfDots");
        num(n);
        pt(s);
        vec(step);
    }
    void edgeProc(const WzArray<WzGeCurve2d*>& e, const WzGeMatrix3d* pX) override
    {
        begin("edges");
        num(std::uint32_t(e.length()));
        for (std::uint32_t i = 0; i < e.length(); ++i) ptr(e[i]);
        matrix(pX);
    }

private:
    std::string& cur() { return lines.back(); }
    void begin(const char* op) { lines.emplace_back(op); }
    void text(const char* s)
    {
        cur() += ' ';
        cur() += s;
    }
    void dbl(double v)
    {
        char b[40];
        std::snprintf(b, sizeof b, " %a", v);
        cur() += b;
    }
    void approx(const WzGeVector3d& v)
    {
        char b[100];
        std::snprintf(b, sizeof b, " (%.12g %.12g %.12g)", v.x, v.y, v.z);
        cur() += b;
    }
    void num(std::uint64_t v) { cur() += " " + std::to_string(v); }
    void i64(std::int64_t v) { cur() += " " + std::to_string(v); }
    void flag(bool b) { cur() += b ? " T" : " F"; }
    void ptr(const void* p)
    {
        char b[40];
        std::snprintf(b, sizeof b, " @%" PRIxPTR, reinterpret_cast<std::uintptr_t>(p));
        cur() += b;
    }
    void pt(const WzGePoint3d& p)
    {
        dbl(p.x);
        dbl(p.y);
        dbl(p.z);
    }
    void vec(const WzGeVector3d& v)
    {
        dbl(v.x);
        dbl(v.y);
        dbl(v.z);
    }
    void optVec(const WzGeVector3d* p)
    {
        if (p) vec(*p);
        else text("none");
    }
    void pts(std::uint32_t n, const WzGePoint3d* p)
    {
        num(n);
        for (std::uint32_t i = 0; p && i < n; ++i) pt(p[i]);
    }
    void matrix(const WzGeMatrix3d* m)
    {
        if (!m) return text("no matrix");
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) dbl((*m)(r, c));
    }
    void textArgs(const WzGePoint3d& p, const WzGeVector3d& d, const WzGeVector3d& u, const char16_t* pMsg,
                  std::int32_t length, bool raw, const WzGiTextStyle* pStyle)
    {
        pt(p);
        vec(d);
        vec(u);
        i64(length);
        std::uint64_t n = 0;
        if (pMsg && length < 0)
            while (pMsg[n]) ++n;
        else if (pMsg) n = std::uint64_t(length);
        for (std::uint64_t i = 0; i < n; ++i) num(pMsg[i]);
        flag(raw);
        ptr(pStyle);
    }
    void faceList(std::int32_t size, const std::int32_t* pList, std::uint64_t& nEdges, std::uint64_t& nFaces)
    {
        i64(size);
        std::int64_t i = 0;
        while (pList && i < size)
        {
            const std::int64_t n = pList[i];
            const std::int64_t a = n < 0 ? -n : n;
            if (a > size - i - 1) break;
            nEdges += std::uint64_t(a);
            if (n > 0) ++nFaces;
            i += 1 + a;
        }
        for (std::int32_t k = 0; pList && k < size; ++k) i64(pList[k]);
    }
    void edges(std::uint64_t n, const WzGiEdgeData* d)
    {
        text("edges");
        if (!d || !n) return text("none");
        for (std::uint64_t i = 0; d->colors() && i < n; ++i) i64(d->colors()[i]);
        for (std::uint64_t i = 0; d->trueColors() && i < n; ++i) num(d->trueColors()[i].color());
        for (std::uint64_t i = 0; d->layerIds() && i < n; ++i) ptr(d->layerIds()[i].stub());
        for (std::uint64_t i = 0; d->linetypeIds() && i < n; ++i) ptr(d->linetypeIds()[i].stub());
        for (std::uint64_t i = 0; d->selectionMarkers() && i < n; ++i) i64(d->selectionMarkers()[i]);
        for (std::uint64_t i = 0; d->visibility() && i < n; ++i) num(d->visibility()[i]);
    }
    void faces(std::uint64_t n, const WzGiFaceData* d)
    {
        text("faces");
        if (!d || !n) return text("none");
        for (std::uint64_t i = 0; d->colors() && i < n; ++i) i64(d->colors()[i]);
        for (std::uint64_t i = 0; d->trueColors() && i < n; ++i) num(d->trueColors()[i].color());
        for (std::uint64_t i = 0; d->layerIds() && i < n; ++i) ptr(d->layerIds()[i].stub());
        for (std::uint64_t i = 0; d->selectionMarkers() && i < n; ++i) i64(d->selectionMarkers()[i]);
        for (std::uint64_t i = 0; d->normals() && i < n; ++i) vec(d->normals()[i]);
        for (std::uint64_t i = 0; d->visibility() && i < n; ++i) num(d->visibility()[i]);
        for (std::uint64_t i = 0; d->materials() && i < n; ++i) ptr(d->materials()[i].stub());
        for (std::uint64_t i = 0; d->mappers() && i < n; ++i)
        {
            const WzGiMapper& m = d->mappers()[i];
            i64(m.m_projection);
            i64(m.m_uTiling);
            i64(m.m_vTiling);
            i64(m.m_autoTransform);
            matrix(&m.m_transform);
        }
        for (std::uint64_t i = 0; d->transparency() && i < n; ++i) num(d->transparency()[i]);
    }
    void vertices(std::uint64_t n, const WzGiVertexData* d)
    {
        text("vertices");
        if (!d || !n) return text("none");
        i64(std::int16_t(d->orientationFlag()));
        for (std::uint64_t i = 0; d->normals() && i < n; ++i) vec(d->normals()[i]);
        for (std::uint64_t i = 0; d->trueColors() && i < n; ++i) num(d->trueColors()[i].color());
        for (std::uint64_t i = 0; d->mappingCoords() && i < n; ++i) pt(d->mappingCoords()[i]);
    }
};
