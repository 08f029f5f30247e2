/*
 * Records, in one pass over a model text, where the reader stands just after the node name of each
 * name's first GEOMOBJECT, so find() can hand that position straight to AseReader::findObject.
 */
#include "assets/AseObjectIndex.h"

#include "assets/AseReader.h"
#include "assets/Mesh.h"

#include <cstring>

AseObjectIndex::AseObjectIndex(std::string_view text) {
    // The very steps AseReader::findObject takes, without comparing names,
    // so a lookup ends where that search would.
    AseReader ase(text);
    char found[cMesh::nameSize + 1];
    while (ase.skipTo(AseReader::GEOMOBJECT)) {
        if (!ase.skipTo(AseReader::NODE_NAME) || !ase.readQuoted(found, sizeof found)) break;
        bool known = false;
        // A linear scan keeps only the first object of a name, as the search by name stops at its
        // first match.
        for (const auto& object : m_objects) known = known || object.first == found;
        if (!known) m_objects.emplace_back(found, text.size() - ase.bytesLeft());
    }
}

bool AseObjectIndex::find(const char* name, std::size_t& position) const {
    for (const auto& object : m_objects) {
        if (std::strcmp(object.first.c_str(), name) == 0) {
            position = object.second;
            return true;
        }
    }
    return false;
}
