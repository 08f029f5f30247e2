#include "assets/MeshCont.h"

#include "assets/AseObjectIndex.h"
#include "utils/Files.h"
#include "utils/Logger.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const Logger log("meshContainer");

struct PartName {
    const char* object;  // node name in the model text
    const char* label;   // log label while reading it
};

constexpr PartName partNames[cMeshCont::partCount] = {
    {"QuopHead", "       QuopHead .. "},
    {"QuopLeftHand", "       QuopLHand .. "},
    {"QuopRightHand", "       QuopRHand .. "},
    {"QuopPistol", "       QuopPistol .. "},
    {"QuopLFoot", "       QuopLFoot .. "},
    {"QuopRFoot", "       QuopRFoot .. "},
    {"QuopBazookaOn", "       QuopBazookaOn .. "},
    {"QuopBazookaOff", "       QuopBazookaOff .. "},
};

constexpr const char* bodyModels[cMeshCont::lodCount] = {"models/quop.ASE", "models/quop_L2.ASE",
                                                         "models/quop_L4.ASE", "models/quop_L8.ASE"};
constexpr const char* bodyCaches[cMeshCont::lodCount] = {"models/quop.m", "models/quop_L2.m", "models/quop_L4.m",
                                                         "models/quop_L8.m"};
constexpr const char* flameModel = "models/flame.ASE";
constexpr const char* flameCache = "models/flame.m";
constexpr const char* flameObject = "QuopFlame";
constexpr const char* treeModel = "models/trees.ASE";
constexpr const char* treeCache = "models/trees.m";

struct Member {
    int mesh;
    std::string object;
    std::string label;
};

// Meshes that share one model text and one cache file, in cache order.
struct Group {
    const char* model;
    const char* cache;
    const char* textHeader;  // log line before reading the text, with the model path
    bool dumpFirst;          // describe the first mesh after loading
    std::vector<Member> members;
};

std::vector<Group> makeGroups() {
    std::vector<Group> groups;
    for (int lod = 0; lod < cMeshCont::lodCount; ++lod) {
        Group group{bodyModels[lod], bodyCaches[lod], "cMeshCont: Loading mesh from \"%s\" ..\n", true, {}};
        for (int p = 0; p < cMeshCont::partCount; ++p)
            group.members.push_back({p * cMeshCont::lodCount + lod, partNames[p].object, partNames[p].label});
        groups.push_back(std::move(group));
    }

    const int flameIndex = cMeshCont::partCount * cMeshCont::lodCount;
    groups.push_back(Group{flameModel, flameCache, "cMeshCont: Loading mesh from \"%s\" .. \n", true,
                           {{flameIndex, flameObject, std::string("       ") + flameObject + " .. "}}});

    Group trees{treeModel, treeCache, "cMeshCont: Loading mesh from \"%s\" .. \n", false, {}};
    for (int k = 1; k <= cMeshCont::treeKinds; ++k) {
        const std::string stem = "Tree" + std::to_string(k) + "Stem";
        const std::string top = "Tree" + std::to_string(k) + "Top";
        trees.members.push_back({flameIndex + 1 + (k - 1) * 2, stem, "       " + stem + " .. "});
        trees.members.push_back({flameIndex + 2 + (k - 1) * 2, top, "       " + top + " .. "});
    }
    groups.push_back(std::move(trees));
    return groups;
}

// Reads the group's records from its open cache, in order, up to the first
// that fails. Returns how many were read; `whole` tells whether the file held
// exactly the group's records (nothing failed, nothing left over).
std::size_t readCache(std::array<cMesh, cMeshCont::meshCount>& meshes, const Group& group, std::istream& in,
                      bool& whole) {
    std::size_t read = 0;
    for (const Member& member : group.members) {
        // After a failed record the stream position is unknown: the records
        // behind it cannot be trusted.
        if (!meshes[member.mesh].loadFromBinFile(in)) break;
        ++read;
    }
    whole = read == group.members.size() && in.peek() == std::char_traits<char>::eof();
    return read;
}

// Reads the group's members from `first` on from the model text.
// The file is read once for all of them.
void readText(std::array<cMesh, cMeshCont::meshCount>& meshes, const Group& group, std::size_t first = 0) {
    log.debug(group.textHeader, group.model);
    std::string text;
    const bool readable = cMesh::readModelText(group.model, text);
    const AseObjectIndex objects(text);
    for (std::size_t m = first; m < group.members.size(); ++m) {
        const Member& member = group.members[m];
        log.debug("%s", member.label.c_str());
        const bool ok =
            readable && meshes[member.mesh].loadFromASEText(text, group.model, 0, member.object.c_str(), &objects);
        log.debugRaw(ok ? "OK\n" : "FAILED\n");
    }
}

// Loads the group; true when every record came from its cache, each as the
// writer would write it again, and the cache held nothing else.
bool loadGroup(std::array<cMesh, cMeshCont::meshCount>& meshes, const Group& group) {
    bool whole = false;
    std::ifstream cache;
    if (files::isRegularFile(group.cache)) cache.open(group.cache, std::ios::binary);
    else if (std::filesystem::exists(group.cache))
        log.error("cMeshCont: skipping \"%s\": not a regular file\n", group.cache);
    if (cache.is_open()) {
        log.debug("cMeshCont: Loading mesh from \"%s\" .. ", group.cache);
        const std::size_t read = readCache(meshes, group, cache, whole);
        cache.close();
        log.debugRaw(whole ? "OK\n" : "FAILED\n");
        if (read < group.members.size()) {
            // Keep what was read; only the rest comes from the text.
            log.error("cMeshCont: cache \"%s\" is damaged after %d record(s), reading the rest from \"%s\"\n",
                      group.cache, static_cast<int>(read), group.model);
            readText(meshes, group, read);
        } else if (!whole) {
            log.error("cMeshCont: cache \"%s\" holds more than its records\n", group.cache);
        }
    } else {
        readText(meshes, group);
    }
    if (group.dumpFirst) meshes[group.members.front().mesh].dump();
    return whole && std::all_of(group.members.begin(), group.members.end(),
                                [&](const Member& m) { return meshes[m.mesh].readExactly(); });
}

enum class WriteResult { Written, Skipped, NotCreated };

// True when the file holds exactly these bytes.
bool sameContents(const char* path, const std::string& bytes) {
    if (!files::isRegularFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string existing(bytes.size() + 1, '\0');
    in.read(existing.data(), static_cast<std::streamsize>(existing.size()));
    existing.resize(static_cast<std::size_t>(in.gcount()));
    return existing == bytes;
}

// Writes the group's cache when every mesh of it loaded. A cache that already
// holds these records is left as it is (no disk write at a normal start).
WriteResult writeGroup(const std::array<cMesh, cMeshCont::meshCount>& meshes, const Group& group) {
    for (const Member& member : group.members) {
        if (meshes[member.mesh].empty()) {
            log.warn("cMeshCont: keeping \"%s\" as it is: \"%s\" did not load\n", group.cache,
                     member.object.c_str());
            return WriteResult::Skipped;
        }
    }
    std::ostringstream records(std::ios::binary);
    for (const Member& member : group.members) meshes[member.mesh].saveToBinFile(records);
    const std::string bytes = records.str();
    if (sameContents(group.cache, bytes)) {
        log.debug("cMeshCont: \"%s\" is up to date\n", group.cache);
        return WriteResult::Written;
    }

    // Written beside the cache and renamed over it: an interrupted write
    // leaves the previous cache as it was.
    std::string error;
    if (!files::replaceFile(group.cache, bytes.data(), bytes.size(), error)) {
        log.error("cMeshCont: \"%s\" not written: %s\n", group.cache, error.c_str());
        return WriteResult::NotCreated;
    }
    return WriteResult::Written;
}

} // namespace

cMeshCont::cMeshCont() : modelFiles{bodyModels[0], bodyModels[1], bodyModels[2], bodyModels[3]} {}

cMeshCont::~cMeshCont() {
    log.debug("cMeshCont::+~cMeshCont()\n");
    dispose();
    log.debug("cMeshCont::-~cMeshCont()\n");
}

void cMeshCont::load() {
    const std::vector<Group> groups = makeGroups();
    std::vector<bool> fromCache(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) fromCache[g] = loadGroup(meshes, groups[g]);

    // Rewrite the caches. A body-part cache that cannot be created stops the
    // remaining levels of detail; the flame and the trees are written anyway.
    // A cache every record was read from exactly, with nothing left over,
    // already holds what would be written: it is left alone.
    const auto rewrite = [&](std::size_t g) {
        if (!fromCache[g]) return writeGroup(meshes, groups[g]);
        log.debug("cMeshCont: \"%s\" is up to date\n", groups[g].cache);
        return WriteResult::Written;
    };
    for (int lod = 0; lod < lodCount; ++lod)
        if (rewrite(static_cast<std::size_t>(lod)) == WriteResult::NotCreated) break;
    for (std::size_t g = lodCount; g < groups.size(); ++g) rewrite(g);
}

void cMeshCont::dispose() {
    log.debug("cMeshCont::+dispose()\n");
    for (int lod = 0; lod < lodCount; ++lod)
        for (int p = 0; p < partCount; ++p) part(p, lod).dispose();
    flame().dispose();
    log.debug("cMeshCont::-dispose()\n");
    for (int k = 0; k < treeKinds; ++k) {
        log.debug("cMeshCont::-dispose() %d 0\n", k);
        treeStem(k).dispose();
        log.debug("cMeshCont::-dispose() %d 1\n", k);
        treeTop(k).dispose();
    }
    log.debug("cMeshCont::-dispose()\n");
}
