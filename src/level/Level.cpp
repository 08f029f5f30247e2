#include "level/Level.h"

cLevel::cLevel(int id_, const std::string& heightMapName, const std::string& objectMapName)
    : id(id_), heightMapFile("maps/" + heightMapName), objectMapFile("maps/" + objectMapName) {}

cLevel::~cLevel() = default;
