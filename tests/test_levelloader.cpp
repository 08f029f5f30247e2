// Level discovery: the map file-name grammar, pairing of height and object
// maps by number, and the life of the level list.

#include "map/LevelLoader.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <string>

using testsupport::LogCapture;
using testsupport::ScopedCwd;
using testsupport::TempDir;

namespace {

// A working directory with a "maps" folder holding empty files of the given
// names, created in the given order.
class MapsFolder {
public:
    // m_dir is declared before m_cwd, so it is constructed first and its path already exists when
    // the working directory is switched into it; members are destroyed in reverse order, so m_cwd
    // goes before m_dir. Names are added in the order given, which lets tests vary the listing
    // order.
    explicit MapsFolder(std::initializer_list<const char*> names) : m_cwd(m_dir.path()) {
        std::filesystem::create_directory(m_dir.path() / "maps");
        for (const char* name : names) add(name);
    }
    // The files are left empty because these scans pair maps by file name alone and never need
    // content.
    void add(const char* name) { testsupport::writeText(m_dir.file(std::string("maps/") + name), ""); }
    std::filesystem::path maps() const { return m_dir.path() / "maps"; }

private:
    TempDir m_dir;
    ScopedCwd m_cwd;
};

// Builds the line LogCapture records for a loader warning; the text brings its own trailing
// newline, as does every expected line here.
std::string warnLine(const std::string& text) {
    return "WARN : LevelLoader : " + text;
}

} // namespace

// The cases with several faults fix the order of the checks: length first (the empty name), then
// the "map" prefix, then the three digits, then the type letter, then the ".bmp" ending.
TEST(LevelLoaderGrammar, RejectedNamesLogTheFirstBrokenRule) {
    struct Case {
        const char* name;
        const char* warning;
    };
    // A valid name such as "map001h.bmp" has 11 characters, so "map01h.bmp" (10) and
    // "map001h.bmpx" (12) fail on length; the type letter sits at index 6, which the message
    // reports as pos 7.
    const Case cases[] = {
        {"Map001h.bmp", "map name 'Map001h.bmp' doesn't start with 'map'\n"},
        {"map001H.bmp", "map name 'map001H.bmp' doesn't have correct type ('h' or 'o') on pos 7\n"},
        {"map001h.BMP", "map name 'map001h.BMP' doesn't end with '.bmp'\n"},
        {"map01h.bmp", "map name 'map01h.bmp' invalid length\n"},
        {"map0x1h.bmp", "map name 'map0x1h.bmp' doesn't have number on '0x1'\n"},
        {"map001h.bmpx", "map name 'map001h.bmpx' invalid length\n"},
        // Breaks rules 2 to 5 at once: only the earliest is reported.
        {"Map0x1H.BMP", "map name 'Map0x1H.BMP' doesn't start with 'map'\n"},
        {"map0x1H.BMP", "map name 'map0x1H.BMP' doesn't have number on '0x1'\n"},
        {"map001x.BMP", "map name 'map001x.BMP' doesn't have correct type ('h' or 'o') on pos 7\n"},
        {"", "map name '' invalid length\n"},
    };
    // A fresh LogCapture for each case keeps an earlier case's warning from being counted, so
    // exactly one line per rejected name is checked.
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(cLevelLoader::isValidMapName(c.name)) << c.name;
        ASSERT_EQ(capture.lines().size(), 1u) << c.name;
        EXPECT_EQ(capture.lines()[0], warnLine(c.warning));
    }
}

TEST(LevelLoaderGrammar, ValidNamesGiveTheirNumberAndKindSilently) {
    struct Case {
        const char* name;
        int id;
        char type;
    };
    // The cases cover both ends of the three-digit range, 000 and 999, and "042" shows that
    // leading zeros still read as decimal 42.
    const Case cases[] = {{"map001h.bmp", 1, 'h'}, {"map000o.bmp", 0, 'o'}, {"map999h.bmp", 999, 'h'},
                          {"map042o.bmp", 42, 'o'}};
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_TRUE(cLevelLoader::isValidMapName(c.name)) << c.name;
        EXPECT_TRUE(capture.lines().empty()) << c.name;
        EXPECT_EQ(cLevelLoader::mapIdFromName(c.name), c.id);
        EXPECT_EQ(cLevelLoader::mapTypeFromName(c.name), c.type);
    }
    // A null name is rejected; its log output is not checked.
    EXPECT_FALSE(cLevelLoader::isValidMapName(nullptr));
}

TEST(LevelLoaderScan, PairsByNumberWhateverTheListingOrder) {
    // The third order mixes in a file that is not a map, which must neither stop the scan nor
    // count as a level.
    const std::initializer_list<const char*> orders[] = {
        {"map001h.bmp", "map001o.bmp", "map002h.bmp", "map002o.bmp"},
        {"map002o.bmp", "map002h.bmp", "map001o.bmp", "map001h.bmp"},
        {"map002h.bmp", "map001o.bmp", "notes.txt", "map002o.bmp", "map001h.bmp"},
    };
    for (const auto& order : orders) {
        MapsFolder folder(order);
        cLevelLoader loader;
        ASSERT_TRUE(loader.loadLevels());
        ASSERT_EQ(loader.levelCount(), 2u);
        for (const int id : {1, 2}) {
            const MapLevel* level = loader.getLevelById(id);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->levelId(), id);
            // Prefixing "00" gives "001" and "002", which is only right for these one-digit ids.
            const std::string number = "00" + std::to_string(id);
            // The paths are relative to the working directory that MapsFolder sets, not absolute.
            EXPECT_EQ(level->heightMapPath(), "maps/map" + number + "h.bmp");
            EXPECT_EQ(level->objectMapPath(), "maps/map" + number + "o.bmp");
        }
        // Ids 0 and 3 lie just outside the two levels found, so both lookups miss.
        EXPECT_EQ(loader.getLevelById(0), nullptr);
        EXPECT_EQ(loader.getLevelById(3), nullptr);
    }
}

TEST(LevelLoaderScan, LogsEveryStepOfAScan) {
    MapsFolder folder({"map001h.bmp", "map001o.bmp"});
    cLevelLoader loader;
    // The capture starts after the loader is built, so its first line comes from loadLevels, and
    // that line shows the old list is disposed before anything is read.
    LogCapture capture;
    ASSERT_TRUE(loader.loadLevels());
    const std::string log = capture.text();
    // These lines are searched for rather than indexed, because the order of directory entries is
    // not fixed.
    EXPECT_NE(log.find("DEBUG : LevelLoader : Found file: 'map001h.bmp'\n"), std::string::npos);
    EXPECT_NE(log.find("DEBUG : LevelLoader : OK, id: 1 t: h\n"), std::string::npos);
    EXPECT_NE(log.find("DEBUG : LevelLoader : OK, id: 1 t: o\n"), std::string::npos);
    EXPECT_NE(log.find("INFO : LevelLoader : Creating level from 'map001h.bmp' with id: 1\n"), std::string::npos);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().back(), "INFO : LevelLoader : Found 1 level(s)\n");
    // The old list is disposed before the folder is read.
    EXPECT_EQ(capture.lines()[0], "DEBUG : LevelLoader : +dispose()\n");
}

TEST(LevelLoaderScan, AGapInTheNumbersEndsTheList) {
    // Levels are numbered consecutively from 1, and pairing stops at the first missing number, so
    // the complete pairs 3 and 4 are dropped. The warning compares the expected id 2 with the map
    // id 3 that was found.
    MapsFolder folder({"map001h.bmp", "map001o.bmp", "map003h.bmp", "map003o.bmp", "map004h.bmp", "map004o.bmp"});
    cLevelLoader loader;
    LogCapture capture;
    ASSERT_TRUE(loader.loadLevels());
    EXPECT_EQ(loader.levelCount(), 1u);
    EXPECT_NE(loader.getLevelById(1), nullptr);
    EXPECT_EQ(loader.getLevelById(3), nullptr);
    EXPECT_TRUE(capture.contains(warnLine("Level id: 2 doesn't match with maps id: 3\n")));
    // No message mentions 4, which shows the scan stopped instead of skipping on past the gap.
    EXPECT_FALSE(capture.contains("maps id: 4"));  // pairing stopped at the gap
}

TEST(LevelLoaderScan, NumberZeroIsSkippedAndPairingGoesOnWithOne) {
    // Map 000 has a number below the expected id 1, so it is skipped with a warning and the next
    // pair then fills id 1.
    MapsFolder folder({"map000h.bmp", "map000o.bmp", "map001h.bmp", "map001o.bmp"});
    cLevelLoader loader;
    LogCapture capture;
    ASSERT_TRUE(loader.loadLevels());
    ASSERT_EQ(loader.levelCount(), 1u);
    EXPECT_EQ(loader.getLevelById(1)->heightMapPath(), "maps/map001h.bmp");
    EXPECT_EQ(loader.getLevelById(0), nullptr);
    EXPECT_TRUE(capture.contains(warnLine("Level id: 1 is greater than maps id: 0 - SKIPPING map\n")));
}

TEST(LevelLoaderScan, AHeightMapWithoutObjectMapGivesNoLevelButSucceeds) {
    // A lone height map makes no level, and the unmatched object map of 2 cannot form one either.
    // The scan still reports success, since the folder itself was read.
    MapsFolder folder({"map001h.bmp", "map002o.bmp"});
    cLevelLoader loader;
    LogCapture capture;
    EXPECT_TRUE(loader.loadLevels());
    EXPECT_EQ(loader.levelCount(), 0u);
    EXPECT_EQ(loader.getLevelById(1), nullptr);
    EXPECT_TRUE(capture.contains(warnLine("No obj part found for map 1\n")));
    // The count summary is still the last line, even when the count is 0.
    EXPECT_EQ(capture.lines().back(), "INFO : LevelLoader : Found 0 level(s)\n");
}

TEST(LevelLoaderScan, AnObjectMapWithoutHeightMapIsIgnoredSilently) {
    // The extra object map 002o has no height map; unlike the opposite case, it produces no
    // warning.
    MapsFolder folder({"map001h.bmp", "map001o.bmp", "map002o.bmp"});
    cLevelLoader loader;
    LogCapture capture;
    ASSERT_TRUE(loader.loadLevels());
    EXPECT_EQ(loader.levelCount(), 1u);
    // rfind with position 0 tests only for a "WARN" prefix.
    for (const std::string& line : capture.lines()) EXPECT_EQ(line.rfind("WARN", 0), std::string::npos) << line;
}

TEST(LevelLoaderScan, ASubFolderWithAMapNameIsSkipped) {
    MapsFolder folder({"map001o.bmp"});
    // A directory carries a height-map name and holds a map-named file; neither may be reported as
    // found, which shows the entry is skipped and the scan does not recurse into it.
    std::filesystem::create_directory(folder.maps() / "map001h.bmp");
    testsupport::writeText((folder.maps() / "map001h.bmp" / "map002h.bmp").string(), "");
    cLevelLoader loader;
    LogCapture capture;
    ASSERT_TRUE(loader.loadLevels());
    EXPECT_EQ(loader.levelCount(), 0u);
    EXPECT_FALSE(capture.contains("Found file: 'map001h.bmp'"));
    EXPECT_FALSE(capture.contains("map002h"));  // nothing is read from inside it
}

// A named pipe named like a map is named in the log and passed over: reading
// it would block the game for ever.
TEST(LevelLoaderScan, APipeWithAMapNameIsSkippedAndNamed) {
    MapsFolder folder({"map001o.bmp", "map002h.bmp", "map002o.bmp"});
    // mkfifo puts a named pipe, readable and writable by the owner, where level 1's height map
    // would be. With level 1 missing, the gap rule also drops the complete pair of 2.
    ASSERT_EQ(mkfifo((folder.maps() / "map001h.bmp").c_str(), 0600), 0);
    cLevelLoader loader;
    LogCapture capture;
    ASSERT_TRUE(loader.loadLevels());
    EXPECT_EQ(loader.levelCount(), 0u) << "without level 1 the list is empty";
    EXPECT_TRUE(capture.contains(warnLine("skipping 'map001h.bmp': not a regular file\n")));
    EXPECT_FALSE(capture.contains("Found file: 'map001h.bmp'"));
}

TEST(LevelLoaderScan, LoadingTwiceRebuildsTheSameList) {
    MapsFolder folder({"map001h.bmp", "map001o.bmp", "map002h.bmp", "map002o.bmp"});
    cLevelLoader loader;
    ASSERT_TRUE(loader.loadLevels());
    // A second scan rebuilds the list instead of appending to it, so the count stays at 2.
    ASSERT_TRUE(loader.loadLevels());
    EXPECT_EQ(loader.levelCount(), 2u);
    EXPECT_EQ(loader.getLevelById(1)->levelId(), 1);
    EXPECT_EQ(loader.getLevelById(2)->levelId(), 2);
    // A third file pair appears between scans and is picked up.
    folder.add("map003h.bmp");
    folder.add("map003o.bmp");
    // Each scan reads the folder anew, so the pair added between scans shows up.
    ASSERT_TRUE(loader.loadLevels());
    EXPECT_EQ(loader.levelCount(), 3u);
}

TEST(LevelLoaderScan, AMissingFolderFailsAndKeepsTheOldList) {
    MapsFolder folder({"map001h.bmp", "map001o.bmp"});
    cLevelLoader loader;
    ASSERT_TRUE(loader.loadLevels());
    // Renaming the folder away makes opening it fail on the next scan.
    std::filesystem::rename(folder.maps(), folder.maps().parent_path() / "maps-away");
    LogCapture capture;
    EXPECT_FALSE(loader.loadLevels());
    // The only line is the error, with no "+dispose()", so a failed open returns before the old
    // list is touched, and level 1 survives.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "ERROR : LevelLoader : Invalid file handle.\n");
    EXPECT_EQ(loader.levelCount(), 1u);
    EXPECT_NE(loader.getLevelById(1), nullptr);
}

TEST(LevelLoaderLife, DisposeEmptiesTheListAndTheDestructorLogsAroundIt) {
    MapsFolder folder({"map001h.bmp", "map001o.bmp"});
    LogCapture capture;
    {
        cLevelLoader loader;
        // A loader that has never scanned answers null rather than failing.
        EXPECT_EQ(loader.getLevelById(1), nullptr);  // empty before any scan
        ASSERT_TRUE(loader.loadLevels());
        loader.dispose();
        EXPECT_EQ(loader.levelCount(), 0u);
        EXPECT_EQ(loader.getLevelById(1), nullptr);
        // Clearing here drops the scan's lines, so only the destructor's log remains; it wraps a
        // dispose call, with + and - marking entry and exit.
        capture.clear();
    }
    const std::vector<std::string> expected = {
        "DEBUG : LevelLoader : +~cLevelLoader()\n", "DEBUG : LevelLoader : +dispose()\n",
        "DEBUG : LevelLoader : -dispose()\n", "DEBUG : LevelLoader : -~cLevelLoader()\n"};
    EXPECT_EQ(capture.lines(), expected);
}
