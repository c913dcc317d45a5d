// The conveyor framework: connection rules of nodes, connectors and entry
// points, the empty geometry and the forwarding defaults of the geometry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gi/conveyor/WzGiConveyorNode.h"

namespace conveyor_node_test
{
// A sink that logs the calls it gets, with a tag.
class LogGeometry : public WzGiEmptyGeometry
{
public:
    // The log is borrowed, not owned, so it has to outlive the sink. Several sinks may share one
    // log, which then shows the order in which they were reached.
    explicit LogGeometry(std::string tag, std::vector<std::string>* pLog) : m_tag(std::move(tag)), m_pLog(pLog) {}
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        // The tag ends at the first colon, where ConnectionCases cuts each entry, so a tag must
        // not contain a colon itself.
        std::string s = m_tag + ":polyline " + std::to_string(n);
        for (std::uint32_t i = 0; i < n; ++i)
            s += " (" + std::to_string(p[i].x) + "," + std::to_string(p[i].y) + "," + std::to_string(p[i].z) + ")";
        m_pLog->push_back(s);
    }
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        m_pLog->push_back(m_tag + ":xline " + pt(a) + " " + pt(b));
    }
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        m_pLog->push_back(m_tag + ":ray " + pt(a) + " " + pt(b));
    }
    void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t size, const std::int32_t* pFaces,
                   const WzGiEdgeData* pEdges, const WzGiFaceData* pFaceData, const WzGiVertexData* pVerts) override
    {
        // At least one vertex is required, because pv[0] is read without a check. Only that first
        // vertex is logged, next to the vertex count.
        std::string s = m_tag + ":shell " + std::to_string(nv) + " " + pt(pv[0]) + " faces";
        for (std::int32_t i = 0; i < size; ++i) s += " " + std::to_string(pFaces[i]);
        // These suffixes appear only when optional data arrives, so an expected line without them
        // also checks that the pointers were null.
        s += pEdges || pVerts ? " extra" : "";
        s += pFaceData ? " facedata" : "";
        m_pLog->push_back(s);
    }
    static std::string pt(const WzGePoint3d& p)
    {
        // The casts cut toward zero, so 0.5 would print as 0. Whole-number coordinates keep the
        // expected strings exact.
        return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + "," + std::to_string(int(p.z));
    }

private:
    std::string m_tag;
    std::vector<std::string>* m_pLog;
};

// A node that logs what passes and forwards it; idle nodes stand aside.
class PassNode : public WzGiConveyorNodeImpl<PassNode, WzGiConveyorNode>, public LogGeometry
{
public:
    explicit PassNode(std::vector<std::string>* pLog) : LogGeometry("node", pLog) {}
    // Counting does nothing here because the tests keep their nodes on the stack, where scope
    // alone ends their life.
    void addReference() override {}
    void releaseReference() override {}
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                      std::int64_t m) override
    {
        // Logging comes before forwarding, so "node" stands ahead of the sink's tag in the log.
        // The destination is looked up on each call, so a destination set later still gets the
        // polyline.
        LogGeometry::polylineProc(n, p, pN, pE, m);
        destinationGeometry().polylineProc(n, p, pN, pE, m);
    }
    // This is the geometry that the node's sources should feed. An idle node answers with its own
    // destination, so calls skip the node altogether instead of passing through it.
    WzGiConveyorGeometry& conveyorTarget()
    {
        return m_idle ? destinationGeometry() : static_cast<WzGiConveyorGeometry&>(*this);
    }
    void setIdle(bool idle)
    {
        // The flag has to change before the update, since the sources are re-pointed to what
        // conveyorTarget() answers at that moment. Without the update, connected sources would
        // keep their former target.
        m_idle = idle;
        updateConveyorTarget();
    }

private:
    bool m_idle = false;
};

const WzGePoint3d kPts[2] = {WzGePoint3d(1, 2, 3), WzGePoint3d(-4, 5, 0.5)};

void send(WzGiConveyorOutput& from)
{
    from.destination().polylineProc(2, kPts);
}

TEST(ConveyorNode, ConnectionCases)
{
    // Each case builds a small chain, sends one polyline from the source
    // entry point and names the sinks it reached.
    struct Case
    {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so the objects a case
        // works on come in as parameters.
        void (*build)(WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector& conn,
                      LogGeometry& sinkA, LogGeometry& sinkB);
        // Tags are listed in call order and compared as a whole, so a missing, extra or swapped
        // entry fails the case. An empty list means that nothing was logged.
        std::vector<std::string> reached;
    };
    const Case cases[] = {
        {"unconnected node forwards into nothing",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry&, LogGeometry&) {
             node.input().addSource(src);
         },
         {"node"}},
        {"destination set after the source re-points it",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry& a, LogGeometry&) {
             node.input().addSource(src);
             node.output().setDestination(a);
         },
         {"node", "A"}},
        {"source added after the destination connects at once",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry& a, LogGeometry&) {
             node.output().setDestination(a);
             node.input().addSource(src);
         },
         {"node", "A"}},
        {"idle node stands aside",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry& a, LogGeometry&) {
             node.input().addSource(src);
             node.output().setDestination(a);
             // The source already points at the node here, so going idle has to move it on to A.
             node.setIdle(true);
         },
         {"A"}},
        {"idle node set before connecting still stands aside",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry& a, LogGeometry&) {
             node.setIdle(true);
             node.output().setDestination(a);
             node.input().addSource(src);
         },
         {"A"}},
        {"replaceDestination does not re-point the sources",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry& a, LogGeometry& b) {
             node.setIdle(true);
             node.output().setDestination(a);
             node.input().addSource(src);
             // The source received A itself while the node was idle. Changing only the node's
             // output leaves that stored target alone, so the polyline still arrives at A and not
             // at B.
             node.replaceDestination(b);
         },
         {"A"}},
        {"removing a source from a node resets it to the empty geometry",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry& a, LogGeometry&) {
             node.output().setDestination(a);
             node.input().addSource(src);
             // The source loses its target entirely, so not even the node logs the call. A
             // connector behaves differently, as a later case shows.
             node.input().removeSource(src);
         },
         {}},
        {"removing a source not in the list changes nothing",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry& a, LogGeometry&) {
             static WzGiConveyorEntryPoint stranger;
             node.output().setDestination(a);
             node.input().addSource(src);
             node.input().removeSource(stranger);
         },
         {"node", "A"}},
        {"removing one of two equal entries removes only the first",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector&, LogGeometry& a, LogGeometry& b) {
             node.input().addSource(src);
             node.input().addSource(src);
             // The list holds src twice. The first removal resets src but leaves the second entry,
             // and through it setDestination() points src at the node again, giving "node" and
             // then "A".
             node.input().removeSource(src);  // src now at the empty geometry
             node.output().setDestination(a);   // the remaining entry is re-pointed
             (void)b;
         },
         {"node", "A"}},
        {"connector feeds its destination straight",
         [](WzGiConveyorEntryPoint& src, PassNode&, WzGiConveyorConnector& conn, LogGeometry& a, LogGeometry&) {
             conn.input().addSource(src);
             // A connector hands its destination directly to its sources and takes no part in the
             // call, so only A is logged.
             conn.setDestination(a);
         },
         {"A"}},
        {"connector's source added after its destination",
         [](WzGiConveyorEntryPoint& src, PassNode&, WzGiConveyorConnector& conn, LogGeometry&, LogGeometry& b) {
             conn.setDestination(b);
             conn.addSource(src);
         },
         {"B"}},
        {"removing from a connector keeps the source's destination",
         [](WzGiConveyorEntryPoint& src, PassNode&, WzGiConveyorConnector& conn, LogGeometry& a, LogGeometry& b) {
             conn.setDestination(a);
             conn.addSource(src);
             // Leaving the connector does not reset src, which stays at A. Since it is no longer
             // in the list, the following change to B passes it by.
             conn.removeSource(src);
             conn.setDestination(b);  // no longer follows the connector
         },
         {"A"}},
        {"node behind a connector, connected in any order",
         [](WzGiConveyorEntryPoint& src, PassNode& node, WzGiConveyorConnector& conn, LogGeometry& a, LogGeometry&) {
             node.output().setDestination(a);
             conn.addSource(src);
             // The connector acts as a source of the node here, so the node becomes its
             // destination. It has to pass that on to src, which was added while the connector
             // still led nowhere.
             node.input().addSource(conn);
         },
         {"node", "A"}},
    };
    for (const Case& c : cases)
    {
        // Each case gets fresh objects, so no connection carries over. The log is declared first
        // and therefore outlives the objects that point to it, and the sources outlive the node
        // that resets them when destroyed.
        std::vector<std::string> log;
        WzGiConveyorEntryPoint src;
        WzGiConveyorConnector conn;
        PassNode node(&log);
        LogGeometry a("A", &log), b("B", &log);
        c.build(src, node, conn, a, b);
        send(src);
        std::vector<std::string> reached;
        // For example, "node:polyline 2 (...)" is cut down to "node".
        for (const std::string& s : log) reached.push_back(s.substr(0, s.find(':')));
        EXPECT_EQ(reached, c.reached) << c.name;
    }
}

TEST(ConveyorNode, DestroyedNodeResetsItsSources)
{
    std::vector<std::string> log;
    // The sources are declared outside the inner block so that they outlive the node and can be
    // examined after its destruction.
    WzGiConveyorEntryPoint src1, src2;
    LogGeometry sink("A", &log);
    {
        PassNode node(&log);
        node.output().setDestination(sink);
        node.input().addSource(src1);
        node.input().addSource(src2);
        // An active node is itself the target of its sources. The cast selects its geometry base,
        // whose address may differ from that of the whole node because PassNode has two bases.
        EXPECT_EQ(&src1.destination(), static_cast<WzGiConveyorGeometry*>(&node));
    }
    // Sending now must not reach freed memory: both feed the empty geometry.
    EXPECT_EQ(&src1.destination(), &WzGiEmptyGeometry::kVoid());
    EXPECT_EQ(&src2.destination(), &WzGiEmptyGeometry::kVoid());
    send(src1);
    // The sink is still alive, so an empty log shows that the sources were not handed on to the
    // node's former destination either.
    EXPECT_TRUE(log.empty());
}

TEST(ConveyorNode, NewPointsAtTheEmptyGeometry)
{
    std::vector<std::string> log;
    PassNode node(&log);
    WzGiConveyorEntryPoint entry;
    WzGiConveyorConnector conn;
    // New objects already have a destination, so a polyline can be sent before anything is
    // connected.
    EXPECT_EQ(&node.output().destination(), &WzGiEmptyGeometry::kVoid());
    EXPECT_EQ(&entry.destination(), &WzGiEmptyGeometry::kVoid());
    EXPECT_EQ(&conn.destination(), &WzGiEmptyGeometry::kVoid());
    EXPECT_EQ(node.drawContext(), nullptr);
    // The address comparisons in these tests depend on kVoid() returning the same object on every
    // call.
    EXPECT_EQ(&WzGiEmptyGeometry::kVoid(), &WzGiEmptyGeometry::kVoid());
    // The empty geometry answers its fixed results.
    EXPECT_EQ(WzGiEmptyGeometry::kVoid().queryProc(1, nullptr), 0);
    EXPECT_FALSE(WzGiEmptyGeometry::kVoid().ttfCharProc(u'A', WzGePoint3d(), nullptr));
}

TEST(ConveyorGeometry, ForwardingDefaults)
{
    std::vector<std::string> log;
    LogGeometry g("G", &log);
    // The second point is the start plus the direction: (2,3,4) + (1,0,0) gives 3,3,4. For the ray
    // below, (-1,5,2) + (3,-2,7) gives 2,3,9.
    g.xlineDirProc(WzGePoint3d(2, 3, 4), WzGeVector3d(1, 0, 0));
    g.rayDirProc(WzGePoint3d(-1, 5, 2), WzGeVector3d(3, -2, 7));
    const WzGePoint3d verts[3] = {WzGePoint3d(9, 8, 7), WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)};
    // A face is a vertex count followed by that many indices. The size of 4 passed below covers
    // the whole array, count included.
    const std::int32_t faces[4] = {3, 0, 1, 2};
    const std::uint8_t types[3] = {1, 2, 3};
    g.ttfPolyDrawProc(3, verts, 4, faces, types, nullptr);
    // A size the shell's signed count cannot carry is dropped, never misread.
    g.ttfPolyDrawProc(3, verts, 0x80000000u, faces, types, nullptr);
    // Four calls leave three entries. 0x80000000 is 2147483648, one more than a signed 32-bit size
    // can hold, so the last call adds nothing.
    const std::vector<std::string> expect = {
        "G:xline 2,3,4 3,3,4",
        "G:ray -1,5,2 2,3,9",
        "G:shell 3 9,8,7 faces 3 0 1 2",
    };
    EXPECT_EQ(log, expect);
}
}  // namespace conveyor_node_test
