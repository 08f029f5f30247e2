// cMeshCont: which meshes come from where, the cache rule and its rewrite.

#include "assets/MeshCont.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::LogCapture;
using testsupport::readBytes;
using testsupport::ScopedCwd;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

// The node names the loader looks for in each body text, indexed by part number. bodyObjects and
// expectAllLoaded rely on index p here being the same part index that part() takes.
const char* const partObjects[cMeshCont::partCount] = {"QuopHead",  "QuopLeftHand", "QuopRightHand", "QuopPistol",
                                                       "QuopLFoot", "QuopRFoot",    "QuopBazookaOn", "QuopBazookaOff"};
// File stems of the four body texts, one per level of detail, level 0 first. The caches carry the
// same stems with ".m".
const char* const bodyFiles[cMeshCont::lodCount] = {"quop", "quop_L2", "quop_L4", "quop_L8"};

// One object of a generated model text: the node name the loader matches, and a small number that
// keeps every mesh in a test apart.
struct Object {
    std::string name;
    int marker;  // world x of the first vertex, tells the meshes apart
};

// A model text with one triangle per object.
std::string modelText(const std::vector<Object>& objects) {
    // The header holds only a scene block. Each object follows as a GEOMOBJECT with an identity
    // node transform and one face over vertices 0, 1 and 2. Only vertex 0 differs between objects,
    // at x = marker × 100; marker 24 gives x 2400.
    std::ostringstream s;
    s << "*3DSMAX_ASCIIEXPORT 200\n*SCENE {\n *SCENE_FIRSTFRAME 0\n *SCENE_LASTFRAME 10\n"
         " *SCENE_TICKSPERFRAME 160\n}\n";
    for (const Object& o : objects) {
        s << "*GEOMOBJECT {\n *NODE_NAME \"" << o.name << "\"\n *NODE_TM {\n  *NODE_NAME \"" << o.name << "\"\n"
          << "  *TM_ROW0 1 0 0\n  *TM_ROW1 0 1 0\n  *TM_ROW2 0 0 1\n  *TM_ROW3 0 0 0\n"
          << "  *TM_POS 0 0 0\n  *TM_ROTAXIS 0 0 0\n  *TM_ROTANGLE 0\n }\n"
          << " *MESH {\n  *MESH_NUMVERTEX 3\n  *MESH_NUMFACES 1\n  *MESH_VERTEX_LIST {\n"
          << "   *MESH_VERTEX 0 " << o.marker * 100 << " 0 0\n   *MESH_VERTEX 1 0 100 0\n"
          << "   *MESH_VERTEX 2 0 0 100\n  }\n"
          << "  *MESH_FACE_LIST {\n   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1\n  }\n }\n}\n";
    }
    return s.str();
}

// Distinct for every part and level because part stays below 10. Part 3 at level 2 gives 2·10+3+1
// = 24, and the whole range runs from 1 (head, level 0) to 38 (part 7, level 3). It is never
// negative, so no marker equals the -1 that marker() returns for an empty mesh.
int bodyMarker(int part, int lod) { return lod * 10 + part + 1; }
constexpr int flameMarker = 100;
// Flame 100 and the trees at 200 to 205 lie above every body marker. Kind 2's top gives 200+4+1 =
// 205.
int treeMarker(int kind, bool top) { return 200 + kind * 2 + (top ? 1 : 0); }

// Builds one level's eight objects in part order, each marked by bodyMarker for that part and
// level.
std::vector<Object> bodyObjects(int lod) {
    std::vector<Object> objects;
    for (int p = 0; p < cMeshCont::partCount; ++p) objects.push_back({partObjects[p], bodyMarker(p, lod)});
    return objects;
}

// Runs in SetUp inside the fixture's temporary folder, so every test starts with all six texts and
// no cache. Tests that need caches load once first.
void writeModels() {
    fs::create_directory("models");
    for (int lod = 0; lod < cMeshCont::lodCount; ++lod)
        writeText(std::string("models/") + bodyFiles[lod] + ".ASE", modelText(bodyObjects(lod)));
    writeText("models/flame.ASE", modelText({{"QuopFlame", flameMarker}}));
    std::vector<Object> trees;
    // Written in another order than the cache keeps them.
    for (int k = 2; k >= 0; --k) {
        // Names count from 1 while kinds count from 0, so kind 0 becomes "Tree1Top" and
        // "Tree1Stem". Each top is also written before its stem.
        trees.push_back({"Tree" + std::to_string(k + 1) + "Top", treeMarker(k, true)});
        trees.push_back({"Tree" + std::to_string(k + 1) + "Stem", treeMarker(k, false)});
    }
    writeText("models/trees.ASE", modelText(trees));
}

// Reads the first value of m_face as the mesh's marker, to compare with the numbers written into
// the texts. An empty mesh gives -1, below every marker.
float marker(const cMesh& mesh) { return mesh.empty() ? -1.0f : mesh.m_face[0]; }

// Every mesh as its `.m` record (empty for an empty mesh).
std::vector<std::string> snapshot(const cMeshCont& meshes) {
    std::vector<std::string> records;
    for (const cMesh& mesh : meshes.meshes) {
        std::ostringstream out;
        // Each mesh's own binary record is the comparison key. Two containers match only if every
        // mesh, empty ones included, serialises to the same bytes.
        mesh.saveToBinFile(out);
        records.push_back(out.str());
    }
    return records;
}

// One cache per text, in the order writeModels writes the texts.
const std::vector<std::string> cacheFiles = {"models/quop.m",    "models/quop_L2.m", "models/quop_L4.m",
                                             "models/quop_L8.m", "models/flame.m",   "models/trees.m"};

class MeshContTest : public ::testing::Test {
protected:
    void SetUp() override { writeModels(); }

    // Loads a fresh container; returns the log of the load.
    std::string loadAll(cMeshCont& meshes) {
        // The capture lives only for this call, so the returned text holds the load's lines and
        // nothing logged before or after it.
        LogCapture capture;
        meshes.load();
        return capture.text();
    }

    void expectAllLoaded(const cMeshCont& meshes) {
        // Checks all 32 body parts, the flame and both meshes of every tree kind by marker. The
        // streamed values name the part and level that failed.
        for (int lod = 0; lod < cMeshCont::lodCount; ++lod)
            for (int p = 0; p < cMeshCont::partCount; ++p)
                EXPECT_EQ(marker(meshes.part(p, lod)), static_cast<float>(bodyMarker(p, lod))) << p << " " << lod;
        EXPECT_EQ(marker(meshes.flame()), static_cast<float>(flameMarker));
        for (int k = 0; k < cMeshCont::treeKinds; ++k) {
            EXPECT_EQ(marker(meshes.treeStem(k)), static_cast<float>(treeMarker(k, false))) << k;
            EXPECT_EQ(marker(meshes.treeTop(k)), static_cast<float>(treeMarker(k, true))) << k;
        }
    }

    // dir is declared before cwd, so the folder exists before the working folder moves into it.
    // Members are destroyed in reverse order, so cwd restores the old folder before dir is
    // removed.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

// A load's log names every file it opens with this phrase. The tests use it to tell whether a
// group came from its text or from its cache.
bool mentions(const std::string& log, const std::string& path) {
    return log.find("Loading mesh from \"" + path + "\"") != std::string::npos;
}

} // namespace

TEST_F(MeshContTest, FirstRunReadsTextsThenCachesAreRead) {
    cMeshCont first;
    // With no caches present, the first load reads every text and then writes all six caches. None
    // of the caches may show up as read.
    const std::string log1 = loadAll(first);
    expectAllLoaded(first);
    for (const std::string& cache : cacheFiles) {
        EXPECT_TRUE(fs::exists(cache)) << cache;
        EXPECT_FALSE(mentions(log1, cache)) << cache;
    }
    EXPECT_NE(log1.find("cMeshCont: Loading mesh from \"models/quop_L4.ASE\" ..\n"), std::string::npos);
    EXPECT_NE(log1.find("cMeshCont: Loading mesh from \"models/flame.ASE\" .. \n"), std::string::npos);
    EXPECT_NE(log1.find("        QuopRHand .. "), std::string::npos);
    EXPECT_NE(log1.find("        Tree3Top .. "), std::string::npos);
    EXPECT_EQ(log1.find("FAILED"), std::string::npos);
    EXPECT_NE(log1.find(" name: QuopHead\n vertices: 3\n"), std::string::npos) << "the head is described";

    // A second container in the same folder now finds the caches. Every group must come from its
    // cache, and no text may be opened.
    cMeshCont second;
    const std::string log2 = loadAll(second);
    for (const std::string& cache : cacheFiles) EXPECT_TRUE(mentions(log2, cache)) << cache;
    EXPECT_EQ(log2.find(".ASE"), std::string::npos) << log2;
    // The head's description reports 3 vertices after the text load and 1 after the cache load;
    // both are checked as they stand.
    EXPECT_NE(log2.find(" name: QuopHead\n vertices: 1\n"), std::string::npos);
    EXPECT_NE(log2.find("cMeshCont: \"models/trees.m\" is up to date\n"), std::string::npos);
    // A text load and a cache load must give byte-identical meshes.
    EXPECT_EQ(snapshot(first), snapshot(second));
}

TEST_F(MeshContTest, ReadableButStaleCacheIsWrittenAgain) {
    {
        cMeshCont first;
        loadAll(first);
    }
    const auto good = readBytes("models/flame.m");
    auto stale = good;
    stale[139] = 57;  // stored active frame: read, but not kept
    testsupport::writeBytes("models/flame.m", stale);
    // The changed byte is one the reader accepts but the loaded mesh does not keep. The flame
    // therefore still loads from the cache with its marker, yet the file differs from what the
    // mesh would write, so it is replaced by the good bytes.
    cMeshCont meshes;
    const std::string log = loadAll(meshes);
    EXPECT_TRUE(mentions(log, "models/flame.m"));
    EXPECT_EQ(marker(meshes.flame()), static_cast<float>(flameMarker));
    EXPECT_EQ(readBytes("models/flame.m"), good);
}

TEST_F(MeshContTest, AccessorsAndCacheOrder) {
    cMeshCont meshes;
    loadAll(meshes);
    EXPECT_STREQ(meshes.part(cMeshCont::Pistol, 2).m_name, "QuopPistol");
    EXPECT_STREQ(meshes.part(cMeshCont::LeftHand, 0).m_name, "QuopLeftHand");
    EXPECT_STREQ(meshes.flame().m_name, "QuopFlame");
    EXPECT_STREQ(meshes.treeStem(1).m_name, "Tree2Stem");
    EXPECT_STREQ(meshes.treeTop(2).m_name, "Tree3Top");
    // The body parts come first, part by part with the four levels side by side, so part p at
    // level l sits at p × lodCount + l; the last part at level 3 is 7·4+3 = 31. The flame follows
    // at 32 and the trees at 33 to 38, stem before top for each kind, so kind 2's top is 38.
    EXPECT_EQ(&meshes.part(cMeshCont::BazookaOff, 3), &meshes.meshes[7 * 4 + 3]);
    EXPECT_EQ(&meshes.treeTop(2), &meshes.meshes[38]);

    // Cache files are plain runs of records in the container's order.
    const struct {
        const char* file;
        std::vector<std::string> names;
    } files[] = {
        {"models/quop_L8.m", {partObjects, partObjects + cMeshCont::partCount}},
        {"models/flame.m", {"QuopFlame"}},
        {"models/trees.m", {"Tree1Stem", "Tree1Top", "Tree2Stem", "Tree2Top", "Tree3Stem", "Tree3Top"}},
    };
    // Reading a cache record by record until loadFromBinFile fails yields its names in file order.
    // The trees file must hold kinds ascending with the stem first, though writeModels wrote them
    // the other way round.
    for (const auto& f : files) {
        std::ifstream in(f.file, std::ios::binary);
        std::vector<std::string> names;
        cMesh record;
        while (record.loadFromBinFile(in)) names.push_back(record.m_name);
        EXPECT_EQ(names, f.names) << f.file;
    }
}

TEST_F(MeshContTest, OneDeletedCacheFallsBackAlone) {
    {
        cMeshCont first;
        loadAll(first);
    }
    const auto before = readBytes("models/quop_L4.m");
    // Removing one cache sends only that group back to its text. The other groups are still read
    // from their caches.
    fs::remove("models/quop_L4.m");
    cMeshCont meshes;
    const std::string log = loadAll(meshes);
    expectAllLoaded(meshes);
    EXPECT_TRUE(mentions(log, "models/quop_L4.ASE"));
    EXPECT_FALSE(mentions(log, "models/quop_L4.m"));
    for (const char* other : {"models/quop.m", "models/quop_L2.m", "models/quop_L8.m", "models/trees.m"})
        EXPECT_TRUE(mentions(log, other)) << other;
    // quop.ASE is never mentioned, so the level-0 body did not fall back as well.
    EXPECT_EQ(log.find("quop.ASE"), std::string::npos);
    // The rewritten cache equals the removed one, so a cache written from a text load comes out
    // the same byte for byte.
    EXPECT_EQ(readBytes("models/quop_L4.m"), before) << "the cache is written again";
}

TEST_F(MeshContTest, DamagedCacheFallsBackAndIsRewrittenGood) {
    {
        cMeshCont first;
        loadAll(first);
    }
    // The good bytes of both files are kept to compare the rewrites against.
    const auto goodL2 = readBytes("models/quop_L2.m");
    const auto goodTrees = readBytes("models/trees.m");
    // One cache cut in the middle of a record, another with bytes after its last record.
    testsupport::writeBytes("models/quop_L2.m", {goodL2.begin(), goodL2.begin() + static_cast<long>(goodL2.size() / 2)});
    auto longer = goodTrees;
    longer.insert(longer.end(), 10, 0);
    testsupport::writeBytes("models/trees.m", longer);

    cMeshCont meshes;
    const std::string log = loadAll(meshes);
    expectAllLoaded(meshes);
    EXPECT_NE(log.find("cMeshCont: cache \"models/quop_L2.m\" is damaged after "), std::string::npos) << log;
    EXPECT_TRUE(mentions(log, "models/quop_L2.ASE"));
    // Every record of the longer file was read: nothing comes from the text.
    EXPECT_NE(log.find("cMeshCont: cache \"models/trees.m\" holds more than its records\n"), std::string::npos);
    EXPECT_FALSE(mentions(log, "models/trees.ASE"));
    // Both altered files are replaced by the cache a clean load writes: the cut one after its text
    // load, and the longer one even though all its records were read.
    EXPECT_EQ(readBytes("models/quop_L2.m"), goodL2);
    EXPECT_EQ(readBytes("models/trees.m"), goodTrees);
}

// A record that fails keeps the records read before it; only the missing
// meshes come from the text, and without the text they stay empty.
TEST_F(MeshContTest, ADamagedRecordKeepsTheMeshesReadBeforeIt) {
    {
        cMeshCont first;
        loadAll(first);
    }
    // Cut the level-0 cache inside its fourth record (the pistol).
    std::vector<std::uint8_t> good = readBytes("models/quop.m");
    // The byte length of the first three level-0 records comes from serialising parts 0 to 2 of a
    // fresh load. Twenty bytes past that lands inside the fourth record, the pistol, as long as
    // that record is longer than 20 bytes. The assert only checks that the cut lies within the
    // file.
    std::ostringstream firstThree;
    {
        cMeshCont reference;
        loadAll(reference);
        for (int p = 0; p < 3; ++p) reference.part(p, 0).saveToBinFile(firstThree);
    }
    const std::size_t cut = firstThree.str().size() + 20;
    ASSERT_LT(cut, good.size());
    testsupport::writeBytes("models/quop.m", {good.begin(), good.begin() + static_cast<long>(cut)});
    // Without the level-0 text, the parts missing from the cache have no second source and stay
    // empty.
    fs::remove("models/quop.ASE");

    cMeshCont meshes;
    const std::string log = loadAll(meshes);
    for (int p = 0; p < cMeshCont::partCount; ++p) {
        if (p < 3)
            EXPECT_EQ(marker(meshes.part(p, 0)), static_cast<float>(bodyMarker(p, 0))) << p;
        else
            EXPECT_TRUE(meshes.part(p, 0).empty()) << p;
    }
    // The reader reports how many whole records it kept before the damage, here 3.
    EXPECT_NE(log.find("is damaged after 3 record(s)"), std::string::npos) << log;
    // Only the missing parts were looked for in the text.
    EXPECT_EQ(log.find("       QuopHead .. "), std::string::npos);
    EXPECT_NE(log.find("       QuopPistol .. "), std::string::npos) << log;
    EXPECT_NE(log.find("       QuopBazookaOff .. "), std::string::npos) << log;
    // Level 1's head still comes from its own cache, so damage in one group touches no other.
    EXPECT_EQ(marker(meshes.part(0, 1)), static_cast<float>(bodyMarker(0, 1)));
}

// A rewrite stopped by a file-size limit leaves the previous cache whole
// (it used to be cut where the limit struck, and the game then removed it).
TEST_F(MeshContTest, AnInterruptedRewriteKeepsThePreviousCache) {
    {
        cMeshCont first;
        loadAll(first);
    }
    std::vector<std::uint8_t> previous = readBytes("models/quop.m");
    previous.push_back(0);  // one byte too many: the cache is rewritten
    testsupport::writeBytes("models/quop.m", previous);

    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring the
    // signal makes the write fail instead, so the game's error path runs. The limit is half the
    // cache size, so the rewrite cannot finish.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = previous.size() / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string log;
    {
        cMeshCont meshes;
        log = loadAll(meshes);
        // The old limit and handler are restored as soon as the load returns, so the checks and
        // the fixture's clean-up run without the limit.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        expectAllLoaded(meshes);
    }
    // The file keeps its previous bytes, the extra one included, although a rewrite was attempted.
    EXPECT_EQ(readBytes("models/quop.m"), previous);
    EXPECT_NE(log.find("cMeshCont: \"models/quop.m\" not written: cannot write "), std::string::npos) << log;
    // No file with ".tmp" in its name may be left in the models folder after the failed write.
    for (const auto& entry : fs::directory_iterator("models"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A named pipe where a cache belongs is passed over, not opened (opening it
// would wait for a writer for ever).
TEST_F(MeshContTest, ACacheThatIsNotARegularFileIsSkipped) {
    // The pipe stands where the flame cache belongs. The loader must pass over it, log the skip
    // and read the flame text instead.
    ASSERT_EQ(mkfifo("models/flame.m", 0600), 0);
    cMeshCont meshes;
    const std::string log = loadAll(meshes);
    expectAllLoaded(meshes);
    EXPECT_NE(log.find("cMeshCont: skipping \"models/flame.m\": not a regular file\n"), std::string::npos) << log;
    EXPECT_TRUE(mentions(log, "models/flame.ASE"));
}

TEST_F(MeshContTest, IncompleteGroupKeepsItsOldCache) {
    // The level-0 text lacks the pistol, and its cache is unreadable.
    std::vector<Object> parts = bodyObjects(0);
    // Erasing the pistol node leaves the level-0 text with seven of its eight parts.
    parts.erase(parts.begin() + cMeshCont::Pistol);
    writeText("models/quop.ASE", modelText(parts));
    // Nine bytes that are not a valid cache.
    writeText("models/quop.m", "old cache");
    // With its text removed and no cache yet, the flame has no source at all.
    fs::remove("models/flame.ASE");

    // The second run sees what the first left behind. It must behave the same, because the old
    // cache is kept and is still unreadable.
    for (int run = 0; run < 2; ++run) {
        cMeshCont meshes;
        const std::string log = loadAll(meshes);
        EXPECT_TRUE(meshes.part(cMeshCont::Pistol, 0).empty());
        EXPECT_TRUE(meshes.flame().empty());
        for (int p = 0; p < cMeshCont::partCount; ++p) {
            if (p != cMeshCont::Pistol) {
                EXPECT_EQ(marker(meshes.part(p, 0)), static_cast<float>(bodyMarker(p, 0))) << "run " << run;
            }
        }
        // The level-1 pistol comes from quop_L2.ASE, untouched by the gap in level 0.
        EXPECT_EQ(marker(meshes.part(cMeshCont::Pistol, 1)), static_cast<float>(bodyMarker(cMeshCont::Pistol, 1)));
        EXPECT_NE(log.find("FAILED\n"), std::string::npos);
        EXPECT_NE(log.find("keeping \"models/quop.m\""), std::string::npos) << log;

        // The group with a missing part leaves its old nine-byte cache as it was.
        EXPECT_EQ(readBytes("models/quop.m"), std::vector<std::uint8_t>({'o', 'l', 'd', ' ', 'c', 'a', 'c', 'h', 'e'}))
            << "run " << run;
        // No cache is written for the flame, which did not load.
        EXPECT_FALSE(fs::exists("models/flame.m"));
        // The other groups are written: one missing part stops nothing else.
        EXPECT_TRUE(fs::exists("models/quop_L2.m"));
        EXPECT_TRUE(fs::exists("models/quop_L8.m"));
        EXPECT_TRUE(fs::exists("models/trees.m"));
    }
}

TEST_F(MeshContTest, UncreatableBodyCacheStopsTheLevelsOnly) {
    // A folder where the level-0 cache file belongs makes that cache impossible to create.
    fs::create_directory("models/quop.m");
    cMeshCont meshes;
    loadAll(meshes);
    expectAllLoaded(meshes);
    // With the level-0 cache not created, the caches for the other three body levels are not
    // written either, while the flame and tree caches are. Every mesh still loads from the texts.
    EXPECT_FALSE(fs::exists("models/quop_L2.m"));
    EXPECT_FALSE(fs::exists("models/quop_L4.m"));
    EXPECT_FALSE(fs::exists("models/quop_L8.m"));
    EXPECT_TRUE(fs::exists("models/flame.m"));
    EXPECT_TRUE(fs::exists("models/trees.m"));
}

TEST_F(MeshContTest, NoModelsAtAllLeavesEverythingEmpty) {
    // Empties the models folder, so neither texts nor caches exist.
    fs::remove_all("models");
    fs::create_directory("models");
    cMeshCont meshes;
    const std::string log = loadAll(meshes);
    for (const cMesh& mesh : meshes.meshes) EXPECT_TRUE(mesh.empty());
    EXPECT_TRUE(fs::is_empty("models")) << "no cache is written for meshes that did not load";
    // The last part is still looked for and logged, though nothing is found.
    EXPECT_NE(log.find("       QuopBazookaOff .. "), std::string::npos);
}

TEST_F(MeshContTest, DisposeAndDestructionLog) {
    LogCapture capture;
    {
        cMeshCont meshes;
        // Clearing after construction leaves only dispose()'s lines in the capture.
        capture.clear();
        meshes.dispose();
        std::vector<std::string> lines;
        // Only the container's own lines carry "meshContainer". The meshes' lines are counted
        // apart below.
        for (const std::string& line : capture.lines())
            if (line.find("meshContainer") != std::string::npos) lines.push_back(line);
        const std::string prefix = "DEBUG : meshContainer : ";
        std::vector<std::string> expected = {prefix + "cMeshCont::+dispose()\n", prefix + "cMeshCont::-dispose()\n"};
        // Between the opening pair and the closing line come two lines for each of the three tree
        // kinds, the kind number followed by 0 and then 1.
        for (int k = 0; k < 3; ++k) {
            expected.push_back(prefix + "cMeshCont::-dispose() " + std::to_string(k) + " 0\n");
            expected.push_back(prefix + "cMeshCont::-dispose() " + std::to_string(k) + " 1\n");
        }
        expected.push_back(prefix + "cMeshCont::-dispose()\n");
        EXPECT_EQ(lines, expected);
        // 39 meshes disposed, each with its two lines.
        EXPECT_EQ(capture.lines().size(), expected.size() + 39 * 2);
        // Cleared again, so what follows the scope holds only the destructor's output.
        capture.clear();
    }
    EXPECT_EQ(capture.lines().front(), "DEBUG : meshContainer : cMeshCont::+~cMeshCont()\n");
    EXPECT_TRUE(capture.contains("cMeshCont::-~cMeshCont()\n"));
    // C++ destroys members after the destructor's body has run, so the container's closing line
    // comes before the first mesh destructor line.
    EXPECT_LT(capture.text().find("cMeshCont::-~cMeshCont()\n"), capture.text().find("cMesh::+~cMesh() - NULL\n"))
        << "the meshes are destroyed after the container's own lines";
}

// Runs on the game's own model texts when all six are present and skips otherwise. It copies them
// into a temporary folder without caches, so the first load reads the texts and writes caches, and
// the second load reads those caches.
TEST(MeshContGameModels, EveryModelOfTheGameLoadsAndCaches) {
    const fs::path models = testsupport::dataDir() / "models";
    for (const char* file : {"quop.ASE", "quop_L2.ASE", "quop_L4.ASE", "quop_L8.ASE", "flame.ASE", "trees.ASE"})
        if (!fs::exists(models / file)) GTEST_SKIP() << "the game's models are not there yet";
    TempDir dir;
    fs::create_directory(dir.path() / "models");
    for (const char* file : {"quop.ASE", "quop_L2.ASE", "quop_L4.ASE", "quop_L8.ASE", "flame.ASE", "trees.ASE"})
        fs::copy_file(models / file, dir.path() / "models" / file);
    ScopedCwd cwd(dir.path());
    cMeshCont fromText;
    fromText.load();
    // Every mesh up to meshCount must be found in the game's texts.
    for (int i = 0; i < cMeshCont::meshCount; ++i) EXPECT_FALSE(fromText.meshes[static_cast<std::size_t>(i)].empty()) << i;
    cMeshCont fromCache;
    fromCache.load();
    EXPECT_EQ(snapshot(fromText), snapshot(fromCache));
}
