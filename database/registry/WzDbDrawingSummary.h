#pragma once
// A stable summary of what a drawing database holds, free of handles and
// addresses so that a DWG and its DXF twin compare: release, code page,
// layouts, views, "*Active" viewports, entity counts per block and class,
// the header variables and what the read found.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class WzDbDatabase;

struct WzDbDrawingSummary
{
    int m_version = 0;
    int m_maintenance = 0;
    int m_codePage = 0;
    std::vector<std::string> m_layouts;
    std::vector<std::string> m_views;
    int m_activeViewports = 0;
    // (block name as stored, DXF record name) -> entities
    std::map<std::pair<std::string, std::string>, int> m_entities;
    // the part of those counts that are proxies standing for their class
    // (or objects of a class newer than the file, which it holds as proxies)
    std::map<std::pair<std::string, std::string>, int> m_proxies;
    // name -> value text, in table order
    std::vector<std::pair<std::string, std::string>> m_header;
    std::uint32_t m_objectsInMap = 0;
    std::uint32_t m_read = 0;
    std::uint32_t m_unread = 0;
    std::uint32_t m_incomplete = 0;
    // m_incomplete by class (DXF name), most first
    std::vector<std::pair<std::string, std::uint32_t>> m_incompleteByClass;
    std::uint32_t m_failed = 0;
    // groups a DXF read passed over between records
    std::uint32_t m_skippedGroups = 0;
};

// Summarises a database; the object counts are taken first, then every id
// still waiting for its record is opened (which reads it) so that the entity
// counts cover every block.
WzDbDrawingSummary summarizeDrawing(WzDbDatabase* pDb);
// The summary as text lines; entity lines are exactly
// "entities <block name> <record name> <count>", sorted; after the total of
// records read short, one line per class, "objects read incompletely
// <class> <count>", the most first.
std::string formatDrawingSummary(const WzDbDrawingSummary& summary);
