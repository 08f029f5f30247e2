#pragma once
// Where each object of a model text starts: the first GEOMOBJECT of every
// node name, found in one pass. A reader searching by name then jumps there
// instead of scanning the text from the top again for every object, which is
// what made reading a file's eight objects cost eight readings of the file.
// The index belongs to one text and must not outlive it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class AseObjectIndex {
public:
    explicit AseObjectIndex(std::string_view text);

    // The position just after the node name of the first object called
    // `name`, where a search by name leaves the reader; false when no object
    // has that name.
    bool find(const char* name, std::size_t& position) const;
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<std::pair<std::string, std::size_t>> m_objects;  // first occurrences, in file order
};
