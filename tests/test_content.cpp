// The shipped content: the generator reproduces it byte for byte, the game's
// own readers take every file, independent tools (assimp, ImageMagick, SoX)
// agree with them, and every level can be won.

#include "assets/Image.h"
#include "assets/Mesh.h"
#include "assets/MeshCont.h"
#include "level/GameSetup.h"
#include "map/LevelLoader.h"
#include "map/Map.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/ByteCursor.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::dataDir;
using testsupport::readBytes;
using testsupport::ScopedCwd;
using testsupport::TempDir;

namespace {

// The five content folders, in the order the reproduction test walks them;
// OnlyWritesThePartAskedFor lists the four other than maps again by hand.
constexpr const char* contentFolders[] = {"maps", "models", "textures", "graphics", "sounds"};

// Result of run(): exitCode stays -1 when popen fails or the child did not exit normally (for
// example killed by a signal), so a check against 0, 1 or 2 reports that as a failure.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command and collects what it prints (both streams).
CommandResult run(const std::string& command) {
    CommandResult result;
    // Appending 2>&1 sends the child's error stream into the same pipe, so the generator's and the
    // tools' messages end up in output and can be printed with a failed assertion.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), got);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code; WIFEXITED/WEXITSTATUS unpack it.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Wraps a path in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), e.g. it's becomes 'it'\''s', so paths with spaces or quotes reach the
// command as one argument.
std::string shellQuoted(const fs::path& path) {
    std::string text = "'";
    for (const char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// "command -v" exits 0 only when the shell can find the tool, so a missing tool gives an install
// hint instead of a confusing error from the tool's command line.
bool haveTool(const char* tool) { return run(std::string("command -v ") + tool).exitCode == 0; }

// tool and package must be string literals: they are joined to the surrounding quoted text by
// literal concatenation.
#define REQUIRE_TOOL(tool, package) \
    ASSERT_TRUE(haveTool(tool)) << "'" tool "' was not found: install the Debian package " package

// Names of the regular files in a folder, sorted; binary mesh caches (*.m)
// are written by the game at start-up and are not content.
std::vector<std::string> contentFiles(const fs::path& dir, const std::string& extension = "") {
    std::vector<std::string> names;
    // Errors from directory_iterator land in error, so a missing folder gives an empty list
    // instead of an exception; the sort lets callers compare lists with == and use binary_search.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext == ".m") continue;
        // An empty extension keeps every file; the comparison includes the dot and is
        // case-sensitive, so ".ASE" does not match "model.ase".
        if (!extension.empty() && ext != extension) continue;
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// QUOPS_BINARY_DIR is a macro given at compile time; the tests expect gen_content directly inside
// that folder.
fs::path generatorPath() { return fs::path(QUOPS_BINARY_DIR) / "gen_content"; }

// Value of the first "label : value" line whose label matches (the tools pad
// their labels with spaces, before or after the colon).
std::string field(const std::string& text, const std::string& label) {
    // Strips spaces and tabs at the front and spaces, tabs and CR at the end; on an all-blank
    // string find_last_not_of gives npos, npos + 1 wraps to 0 and everything is erased.
    const auto trim = [](std::string v) {
        v.erase(0, v.find_first_not_of(" \t"));
        v.erase(v.find_last_not_of(" \t\r") + 1);
        return v;
    };
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first colon splits, so a value holding colons (such as a duration) stays whole;
        // with no matching label the result is empty, which makes the caller's comparison fail
        // visibly.
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && trim(line.substr(0, colon)) == label) return trim(line.substr(colon + 1));
    }
    return {};
}

// --- The generator ---------------------------------------------------------

TEST(ContentGenerator, ReproducesTheShippedFilesByteForByte) {
    ASSERT_TRUE(fs::exists(generatorPath())) << generatorPath() << " is missing: build the gen_content target";
    TempDir out;
    // A fresh temporary folder, so only what this run writes is compared.
    const CommandResult made = run(shellQuoted(generatorPath()) + " --out " + shellQuoted(out.path()));
    ASSERT_EQ(made.exitCode, 0) << made.output;

    for (const char* folder : contentFolders) {
        SCOPED_TRACE(folder);
        const std::vector<std::string> shipped = contentFiles(dataDir() / folder);
        const std::vector<std::string> generated = contentFiles(out.path() / folder);
        EXPECT_FALSE(shipped.empty()) << "nothing shipped in data/" << folder;
        // Comparing the sorted name lists catches both extra and missing files in one message.
        EXPECT_EQ(generated, shipped) << "the generator makes other files than data/" << folder << " holds";
        for (const std::string& name : shipped) {
            // Names absent from the generated list were already reported above; skipping them
            // avoids reading a file that does not exist.
            if (!std::binary_search(generated.begin(), generated.end(), name)) continue;
            EXPECT_TRUE(readBytes((dataDir() / folder / name).string()) ==
                        readBytes((out.path() / folder / name).string()))
                << "data/" << folder << "/" << name << " differs from what the generator makes";
        }
    }
}

// Usage errors must exit with 2, write failures with 1, and every case must print a message
// containing "gen_content:".
TEST(ContentGenerator, RefusesBadArgumentsAndUnwritableFolders) {
    ASSERT_TRUE(fs::exists(generatorPath())) << generatorPath() << " is missing: build the gen_content target";
    TempDir dir;
    const std::string blocker = dir.file("a-file");
    testsupport::writeText(blocker, "not a folder");
    const fs::path blocked = dir.path() / "blocked";
    // A directory sitting where the first level's height bitmap would be written makes that write
    // fail while the output folder itself exists.
    fs::create_directories(blocked / "maps" / "map001h.bmp");  // a folder where a level file goes
    struct Case {
        std::string arguments;
        int exitCode;
    };
    // Exit 2 cases: --only and --out missing their value, an unknown part name, an unknown option,
    // --out given twice; exit 1 cases: --out naming a regular file, and the blocked folder above.
    const Case cases[] = {
        {"--only", 2},
        {"--only trees", 2},
        {"--out", 2},
        {"--frobnicate", 2},
        {"--out " + shellQuoted(dir.path()) + " --out " + shellQuoted(dir.path()), 2},
        {"--out " + shellQuoted(blocker) + " --only maps", 1},
        {"--out " + shellQuoted(blocked) + " --only maps", 1},
    };
    for (const Case& c : cases) {
        const CommandResult r = run(shellQuoted(generatorPath()) + " " + c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find("gen_content:"), std::string::npos) << "no message for: " << c.arguments;
    }
}

TEST(ContentGenerator, OnlyWritesThePartAskedFor) {
    ASSERT_TRUE(fs::exists(generatorPath())) << generatorPath() << " is missing: build the gen_content target";
    TempDir out;
    const CommandResult r = run(shellQuoted(generatorPath()) + " --out " + shellQuoted(out.path()) + " --only maps");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Only maps is filled, and it must hold exactly the shipped map files.
    EXPECT_EQ(contentFiles(out.path() / "maps"), contentFiles(dataDir() / "maps"));
    // The other folders must still be created, but left empty.
    for (const char* folder : {"models", "textures", "graphics", "sounds"}) {
        EXPECT_TRUE(fs::is_directory(out.path() / folder)) << folder;
        EXPECT_TRUE(contentFiles(out.path() / folder).empty()) << folder;
    }
}

// --- Models ----------------------------------------------------------------

constexpr const char* modelFiles[] = {"quop.ASE", "quop_L2.ASE", "quop_L4.ASE", "quop_L8.ASE", "flame.ASE", "trees.ASE"};

// Expected mesh names in container index order: each of the eight Quop parts repeated
// cMeshCont::lodCount times, then the flame, then a stem and a top for trees 1 to 3, so the list
// has 8 * lodCount + 7 entries and is checked against meshCount.
std::vector<std::string> containerNames() {
    const char* parts[] = {"QuopHead",  "QuopLeftHand", "QuopRightHand", "QuopPistol",
                           "QuopLFoot", "QuopRFoot",    "QuopBazookaOn", "QuopBazookaOff"};
    std::vector<std::string> names;
    for (const char* part : parts)
        for (int lod = 0; lod < cMeshCont::lodCount; ++lod) names.push_back(part);
    names.push_back("QuopFlame");
    for (int k = 1; k <= 3; ++k) {
        names.push_back("Tree" + std::to_string(k) + "Stem");
        names.push_back("Tree" + std::to_string(k) + "Top");
    }
    return names;
}

// Same bits (a reloaded cache must give back exactly what was saved).
template <typename T>
bool sameArray(const std::unique_ptr<T[]>& a, const std::unique_ptr<T[]>& b, std::size_t count) {
    // Two null arrays count as equal and one null as unequal; otherwise the bits are compared, so
    // 0.0 against -0.0 or differing NaN payloads count as different, as an exact cache round trip
    // requires.
    if (!a || !b) return a == b;
    return std::memcmp(a.get(), b.get(), count * sizeof(T)) == 0;
}

bool sameFloats(const float* a, const float* b, std::size_t count) { return std::memcmp(a, b, count * sizeof(float)) == 0; }

// A folder holding a copy of the shipped model text exports (no caches).
void copyModelsInto(const fs::path& dir) {
    // Only the .ASE text exports are copied, so the first load must parse text and cannot pick up
    // caches from data/models.
    fs::create_directory(dir / "models");
    for (const std::string& name : contentFiles(dataDir() / "models", ".ASE"))
        fs::copy_file(dataDir() / "models" / name, dir / "models" / name);
}

TEST(ShippedModels, LoadThroughTheMeshContainerAndTheirCachesReloadIdentically) {
    for (const char* file : modelFiles) ASSERT_TRUE(fs::exists(dataDir() / "models" / file)) << file;

    TempDir dir;
    copyModelsInto(dir.path());
    // The container reads and writes under models/ relative to the working directory (the cache
    // check below relies on this), so the run happens in the temporary folder and leaves data/
    // untouched.
    const ScopedCwd cwd(dir.path());

    cMeshCont fromText;
    fromText.load();
    const std::vector<std::string> names = containerNames();
    // Guards the names[i] lookups below and pins the container's size to the expected part list.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(cMeshCont::meshCount));
    for (int i = 0; i < cMeshCont::meshCount; ++i) {
        const cMesh& mesh = fromText.meshes[i];
        SCOPED_TRACE("mesh " + std::to_string(i) + " " + names[i]);
        ASSERT_FALSE(mesh.empty());
        EXPECT_STREQ(mesh.m_name, names[i].c_str());
        EXPECT_GT(mesh.m_faceCount, 0);
        EXPECT_NE(mesh.m_anim, nullptr);
        // Every shipped mesh is expected to carry 100 animation frame records.
        EXPECT_EQ(mesh.m_frames, 100);
        ASSERT_NE(mesh.m_normal, nullptr);
        ASSERT_NE(mesh.m_tface, nullptr);
        int badNormals = 0;
        // m_normal holds one xyz normal per face corner, so faceCount * 3 normals of 3 floats
        // each; lengths are summed in double and allowed 0.01 off unit.
        for (int v = 0; v < mesh.m_faceCount * 3; ++v) {
            const float* n = mesh.m_normal.get() + v * 3;
            const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
            badNormals += std::abs(length - 1.0) > 0.01 ? 1 : 0;
        }
        EXPECT_EQ(badNormals, 0) << "vertex normals that are not unit length";
        // m_face and m_tface hold 9 floats per face (three corners of three values); any NaN or
        // infinity stops this mesh's checks.
        for (int v = 0; v < mesh.m_faceCount * 9; ++v) {
            ASSERT_TRUE(std::isfinite(mesh.m_face[v]) && std::isfinite(mesh.m_tface[v])) << "value " << v;
        }
    }

    // Loading from text is expected to write one .m cache per model file.
    for (const char* cache : {"quop.m", "quop_L2.m", "quop_L4.m", "quop_L8.m", "flame.m", "trees.m"})
        ASSERT_TRUE(fs::exists(fs::path("models") / cache)) << cache << " was not written";
    // With the text exports gone, the second container can only load from the caches.
    for (const std::string& name : contentFiles("models", ".ASE")) fs::remove(fs::path("models") / name);

    cMeshCont fromCache;
    fromCache.load();
    for (int i = 0; i < cMeshCont::meshCount; ++i) {
        const cMesh& a = fromText.meshes[i];
        const cMesh& b = fromCache.meshes[i];
        SCOPED_TRACE("mesh " + std::to_string(i) + " " + names[i]);
        ASSERT_EQ(b.m_faceCount, a.m_faceCount);
        ASSERT_EQ(b.m_frames, a.m_frames);
        EXPECT_STREQ(b.m_name, a.m_name);
        EXPECT_EQ(b.m_frameMin, a.m_frameMin);
        EXPECT_EQ(b.m_frameMax, a.m_frameMax);
        // The 4x4 matrix is compared as 16 raw floats, position and rotation axis as 3 each.
        EXPECT_TRUE(sameFloats(b.m_m, a.m_m, 16));
        EXPECT_TRUE(sameFloats(b.m_position, a.m_position, 3));
        EXPECT_TRUE(sameFloats(b.m_rot, a.m_rot, 3));
        EXPECT_EQ(b.m_rotAngle, a.m_rotAngle);
        // The array sizes follow from the face count: 9 floats per face for corners, vertex
        // normals and texture coordinates, 3 for the face normal.
        const auto faces = static_cast<std::size_t>(a.m_faceCount);
        EXPECT_TRUE(sameArray(b.m_face, a.m_face, faces * 9)) << "faces";
        EXPECT_TRUE(sameArray(b.m_faceNormal, a.m_faceNormal, faces * 3)) << "face normals";
        EXPECT_TRUE(sameArray(b.m_normal, a.m_normal, faces * 9)) << "vertex normals";
        EXPECT_TRUE(sameArray(b.m_tface, a.m_tface, faces * 9)) << "texture coordinates";
        // m_anim is compared over m_frames records of its element type, bit for bit.
        EXPECT_TRUE(sameArray(b.m_anim, a.m_anim, static_cast<std::size_t>(a.m_frames))) << "frame records";
    }
}

TEST(ShippedModels, AnIndependentReaderSeesTheSameObjectsAndFaces) {
    REQUIRE_TOOL("assimp", "assimp-utils");
    const std::vector<std::string> files = contentFiles(dataDir() / "models", ".ASE");
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const fs::path path = dataDir() / "models" / name;
        // Our reader, object by object, until it finds no more.
        int objects = 0;
        long faces = 0;
        // loadFromASE takes the object index as a uint8_t, so at most 255 objects are probed;
        // counting stops at the first index that does not load, and the face counts of all loaded
        // objects are summed.
        for (; objects < 255; ++objects) {
            cMesh mesh;
            if (!mesh.loadFromASE(path.string().c_str(), static_cast<std::uint8_t>(objects), nullptr)) break;
            faces += mesh.m_faceCount;
        }
        ASSERT_GT(objects, 0);

        // The test expects assimp info to print "Meshes" and "Faces" label lines, which field()
        // picks out and compares with the object and face totals.
        const CommandResult info = run("assimp info " + shellQuoted(path));
        ASSERT_EQ(info.exitCode, 0) << info.output;
        EXPECT_EQ(field(info.output, "Meshes"), std::to_string(objects));
        EXPECT_EQ(field(info.output, "Faces"), std::to_string(faces));
    }
}

// --- Pictures and sounds ---------------------------------------------------

struct BitmapFolder {
    const char* folder;
    std::vector<std::string> required;  // files the game loads by name
};

std::vector<BitmapFolder> bitmapFolders() {
    // Five fixed textures plus 35 face frames: the stems wink, angry, laught, cry and talk for k =
    // 1 to 7, e.g. wink1.bmp through talk7.bmp.
    std::vector<std::string> textures = {"pistol.bmp", "bazooka.bmp", "grass.bmp", "flame.bmp", "smile1.bmp"};
    for (int k = 1; k <= 7; ++k) {
        for (const char* stem : {"wink", "angry", "laught", "cry", "talk"})
            textures.push_back(stem + std::to_string(k) + ".bmp");
    }
    return {{"textures", textures},
            {"graphics", {"cornpoppy.bmp", "fonta.bmp", "grenade.bmp", "rocket.bmp"}},
            {"maps", {"map001h.bmp", "map001o.bmp"}}};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    ByteCursor in(b);
    std::uint32_t value = 0;
    // A file too short for the field fails the expectation and returns 0, which then fails the
    // caller's own check.
    EXPECT_TRUE(in.skip(at, "offset") && in.u32(value, "value")) << "no 32-bit field at " << at;
    return value;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    ByteCursor in(b);
    std::uint16_t value = 0;
    EXPECT_TRUE(in.skip(at, "offset") && in.u16(value, "value")) << "no 16-bit field at " << at;
    return value;
}

TEST(ShippedPictures, EveryBitmapIsAPlain24BitFileTheGameReads) {
    for (const BitmapFolder& set : bitmapFolders()) {
        const fs::path dir = dataDir() / set.folder;
        for (const std::string& name : set.required) EXPECT_TRUE(fs::exists(dir / name)) << set.folder << "/" << name;
        const std::vector<std::string> files = contentFiles(dir, ".bmp");
        EXPECT_EQ(contentFiles(dir), files) << "data/" << set.folder << " holds files that are not bitmaps";
        for (const std::string& name : files) {
            SCOPED_TRACE(std::string(set.folder) + "/" + name);
            const std::vector<std::uint8_t> bytes = readBytes((dir / name).string());
            // 54 bytes is the BMP file header (14) plus the 40-byte info header; offset 10 holds
            // the pixel data offset, 28 the bits per pixel, 30 the compression (0 means
            // uncompressed).
            ASSERT_GE(bytes.size(), 54u);
            EXPECT_EQ(bytes[0], 'B');
            EXPECT_EQ(bytes[1], 'M');
            EXPECT_EQ(le32(bytes, 10), 54u) << "pixel data offset";
            EXPECT_EQ(le16(bytes, 28), 24) << "bits per pixel";
            EXPECT_EQ(le32(bytes, 30), 0u) << "compression";

            Image image;
            ASSERT_TRUE(image.load((dir / name).string().c_str()));
            ASSERT_GE(image.width, 1);
            ASSERT_GE(image.height, 1);
            // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, (15 + 3) / 4 *
            // 4 = 16, so the file must be exactly header plus padded rows, with no palette or
            // trailing data.
            const std::size_t row = (static_cast<std::size_t>(image.width) * 3 + 3) / 4 * 4;
            EXPECT_EQ(bytes.size(), 54 + row * image.height) << "the file is not exactly header plus pixel rows";
        }
    }
}

TEST(ShippedPictures, ImageMagickSeesEightBitsPerChannelThreeChannelsNoAlpha) {
    REQUIRE_TOOL("identify", "imagemagick");
    for (const BitmapFolder& set : bitmapFolders()) {
        const fs::path dir = dataDir() / set.folder;
        const std::vector<std::string> files = contentFiles(dir, ".bmp");
        ASSERT_FALSE(files.empty()) << set.folder;
        // One line per file with five '|'-separated cells: file name, format, bit depth per
        // channel, channel description, alpha flag.
        std::string command = "identify -format '%f|%m|%z|%[channels]|%A\\n'";
        for (const std::string& name : files) command += " " + shellQuoted(dir / name);
        const CommandResult r = run(command);
        ASSERT_EQ(r.exitCode, 0) << r.output;

        std::istringstream lines(r.output);
        std::string line;
        std::set<std::string> seen;
        while (std::getline(lines, line)) {
            std::vector<std::string> parts;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '|');) parts.push_back(cell);
            ASSERT_EQ(parts.size(), 5u) << line;
            SCOPED_TRACE(std::string(set.folder) + "/" + parts[0]);
            seen.insert(parts[0]);
            // rfind(prefix, 0) only looks at position 0, so it is a starts-with test: 0 when the
            // text begins with the prefix, npos otherwise.
            EXPECT_EQ(parts[1].rfind("BMP", 0), 0u) << "format " << parts[1];
            EXPECT_EQ(parts[2], "8") << "bits per channel";
            EXPECT_EQ(parts[3].rfind("srgb", 0), 0u) << "channels " << parts[3];
            // "srgba" also starts with "srgb", so this second check is what rules out an alpha
            // channel.
            EXPECT_EQ(parts[3].rfind("srgba", 0), std::string::npos) << "channels " << parts[3];
            EXPECT_TRUE(parts[4] == "False" || parts[4] == "Undefined") << "alpha " << parts[4];
        }
        // Each file named on the command line must have produced a line.
        EXPECT_EQ(seen, std::set<std::string>(files.begin(), files.end()));
    }
}

TEST(ShippedSounds, EveryWaveIsSixteenBitSignedPcmToSox) {
    REQUIRE_TOOL("soxi", "sox");
    const fs::path dir = dataDir() / "sounds";
    for (const char* name : {"ctsm.wav", "roger.wav", "clear.wav", "laught.wav", "pistol1.wav", "pistol2.wav",
                             "pistol3.wav", "explode.wav"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    const std::vector<std::string> files = contentFiles(dir, ".wav");
    EXPECT_EQ(contentFiles(dir), files) << "data/sounds holds files that are not waves";
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const CommandResult info = run("soxi " + shellQuoted(dir / name));
        ASSERT_EQ(info.exitCode, 0) << info.output;
        EXPECT_EQ(field(info.output, "Sample Encoding"), "16-bit Signed Integer PCM");
        EXPECT_EQ(field(info.output, "Precision"), "16-bit");
        // soxi -s prints the sample count; atol reads the leading number, and unparsable output
        // gives 0 and fails.
        const CommandResult samples = run("soxi -s " + shellQuoted(dir / name));
        ASSERT_EQ(samples.exitCode, 0) << samples.output;
        EXPECT_GT(std::atol(samples.output.c_str()), 0) << "no samples";
    }
}

// --- Levels ----------------------------------------------------------------

// What the game will make of a level's two bitmaps: ground types as the map
// builds them, the start as the level finds it, and the enemies.
struct LevelSurvey {
    int width = 0;
    int height = 0;
    // Indexed x + y * width, like every cell index in these tests.
    std::vector<int> type;  // 0 ground, 1 water, 2 forest
    int startPixels = 0;
    int start = 0;          // the last start pixel wins; none means cell 0
    std::vector<int> enemies;
    bool winter = false;
    int waterCells = 0;
    int forestCells = 0;
    int nonGreyHeights = 0; // neither grey nor the water key: the map would read height 0
};

// Reads four bytes at the pixel as r, g, b, a; alpha must be 255 for a match.
bool pixelIs(const Image& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::uint8_t* p = image.at(x, y);
    return p[0] == r && p[1] == g && p[2] == b && p[3] == 255;
}

// Object green (0,255,0) marks forest, height blue (0,0,255) marks water and overrides forest
// because it is tested second; yellow is the start, red an enemy. The objects image is assumed to
// be the same size as the heights image, which shippedLevels checks.
LevelSurvey survey(const Image& heights, const Image& objects) {
    LevelSurvey s;
    s.width = heights.width;
    s.height = heights.height;
    s.type.assign(static_cast<std::size_t>(s.width) * s.height, 0);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const int i = x + y * s.width;
            const std::uint8_t* h = heights.at(x, y);
            if (pixelIs(objects, x, y, 0, 255, 0)) s.type[i] = 2;
            if (pixelIs(heights, x, y, 0, 0, 255)) s.type[i] = 1;
            else if (!(h[0] == h[1] && h[1] == h[2])) ++s.nonGreyHeights;
            s.waterCells += s.type[i] == 1;
            s.forestCells += s.type[i] == 2;
            if (pixelIs(objects, x, y, 255, 255, 0)) {
                ++s.startPixels;
                s.start = i;
            }
            if (pixelIs(objects, x, y, 255, 0, 0)) s.enemies.push_back(i);
        }
    }
    // Winter is keyed by a white height pixel at the bottom-left corner (x 0, last row).
    s.winter = pixelIs(heights, 0, s.height - 1, 255, 255, 255);
    return s;
}

// Cells the squad can walk to from the start: 4-connected, anything but forest.
std::vector<bool> reachable(const LevelSurvey& s) {
    // Depth-first flood fill with an explicit stack; water is walkable, forest is not, and a
    // forest start reaches nothing. A cell is marked when pushed, so it is pushed at most once.
    std::vector<bool> seen(s.type.size(), false);
    if (s.type.empty() || s.type[s.start] == 2) return seen;
    std::vector<int> stack{s.start};
    seen[s.start] = true;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % s.width;
        const int y = i / s.width;
        const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= s.width || n[1] >= s.height) continue;
            const int j = n[0] + n[1] * s.width;
            if (seen[j] || s.type[j] == 2) continue;
            seen[j] = true;
            stack.push_back(j);
        }
    }
    return seen;
}

// Every way the level cannot be won or starts unfairly, in words.
std::vector<std::string> levelProblems(const LevelSurvey& s) {
    std::vector<std::string> problems;
    auto cell = [&](int i) { return "(" + std::to_string(i % s.width) + ", " + std::to_string(i / s.width) + ")"; };
    if (s.startPixels != 1) problems.push_back(std::to_string(s.startPixels) + " start pixels");
    if (s.enemies.empty()) problems.push_back("no enemy");
    // With no cells there is nothing to index; the start and enemy counts above are still
    // reported.
    if (s.type.empty()) return problems;
    if (s.type[s.start] != 0) problems.push_back("start " + cell(s.start) + " is not open ground");
    // The game's ground-type query calls coordinate 0 "off the map".
    if (s.start % s.width == 0 || s.start / s.width == 0) problems.push_back("start " + cell(s.start) + " on row or column 0");
    const std::vector<bool> open = reachable(s);
    const int sx = s.start % s.width;
    const int sy = s.start / s.width;
    for (const int e : s.enemies) {
        const int dx = e % s.width - sx;
        const int dy = e / s.width - sy;
        if (s.type[e] != 0) problems.push_back("enemy " + cell(e) + " is not on open ground");
        if (!open[e]) problems.push_back("enemy " + cell(e) + " cannot be reached");
        // Squared distance, so the limit is a radius of 10: (8, 0) gives 64 and (6, 8) gives 100,
        // both flagged; (11, 0) gives 121 and passes.
        if (dx * dx + dy * dy <= 100) problems.push_back("enemy " + cell(e) + " within ten cells of the start");
        if (e % s.width == 0 || e / s.width == 0) problems.push_back("enemy " + cell(e) + " on row or column 0");
    }
    return problems;
}

// Small hand-drawn levels, one character per pixel, the first string is row 0.
// Object map: 'F' forest, 'S' start, 'E' enemy, anything else open ground.
Image objectsOf(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    // Every row must be at least as long as row 0.
    const int w = static_cast<int>(rows[0].size());
    Image objects(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const char c = rows[y][x];
            objects.pixels[x + y * w] = c == 'F' ? packPixel(0, 255, 0, 255)
                                        : c == 'S' ? packPixel(255, 255, 0, 255)
                                        : c == 'E' ? packPixel(255, 0, 0, 255)
                                                   : packPixel(0, 0, 0, 255);
        }
    }
    return objects;
}

// Height map: 'W' water, anything else grey ground.
Image heightsOf(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(rows[0].size());
    Image heights(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            heights.pixels[x + y * w] = rows[y][x] == 'W' ? packPixel(0, 0, 255, 255) : packPixel(200, 200, 200, 255);
    return heights;
}

// Start (1, 1); enemies are listed in row-major order, so (22, 3) comes first: all four neighbours
// are forest. (13, 5) sits where the height rows have W at columns 12 to 14, so it is water, yet
// reachable because water is walkable. (20, 5) is 19 cells off and raises nothing.
TEST(LevelRules, TheSurveyFindsWalledInAndCrowdingEnemies) {
    // A river of water splits the map; water can be waded, forest cannot.
    // Enemy (22, 3) is walled in by forest, enemy (13, 5) stands in the river
    // and enemy (20, 5) is fair.
    const std::vector<std::string> heights = {
        "............WWW...........",
        "............WWW...........",
        "............WWW...........",
        "............WWW...........",
        "............WWW...........",
        "............WWW...........",
        "............WWW...........",
    };
    const std::vector<std::string> objects = {
        "..........................",
        ".S........................",
        ".....................FFF..",
        ".....................FEF..",
        ".....................FFF..",
        ".............E......E.....",
        "..........................",
    };
    const std::vector<std::string> expected = {
        "enemy (22, 3) cannot be reached",
        "enemy (13, 5) is not on open ground",
    };
    EXPECT_EQ(levelProblems(survey(heightsOf(heights), objectsOf(objects))), expected);

    std::vector<std::string> crowded = objects;
    // Row 1, column 9: dx 8, dy 0, squared distance 64.
    crowded[1][9] = 'E';  // 8 cells from the start
    const std::vector<std::string> problems = levelProblems(survey(heightsOf(heights), objectsOf(crowded)));
    EXPECT_NE(std::find(problems.begin(), problems.end(), "enemy (9, 1) within ten cells of the start"), problems.end());
}

struct ShippedLevel {
    int id = 0;
    LevelSurvey survey;
};

std::vector<ShippedLevel> shippedLevels() {
    std::vector<ShippedLevel> levels;
    // Levels are read in order map001, map002, ... and the scan stops at the first pair that is
    // missing, fails to load or disagrees in size, so a gap in the numbering hides every later
    // level.
    for (int id = 1; id < 1000; ++id) {
        char name[16];
        std::snprintf(name, sizeof name, "map%03d", id);
        const fs::path h = dataDir() / "maps" / (std::string(name) + "h.bmp");
        const fs::path o = dataDir() / "maps" / (std::string(name) + "o.bmp");
        if (!fs::exists(h) || !fs::exists(o)) break;
        Image heights;
        Image objects;
        if (!heights.load(h.string().c_str()) || !objects.load(o.string().c_str())) break;
        EXPECT_EQ(heights.width, objects.width) << name;
        EXPECT_EQ(heights.height, objects.height) << name;
        if (heights.width != objects.width || heights.height != objects.height) break;
        levels.push_back({id, survey(heights, objects)});
    }
    return levels;
}

TEST(LevelRules, EveryShippedLevelCanBeWon) {
    const std::vector<ShippedLevel> levels = shippedLevels();
    ASSERT_GE(levels.size(), 6u);
    for (const ShippedLevel& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.id));
        const LevelSurvey& s = level.survey;
        EXPECT_EQ(s.width, s.height) << "the camera assumes square maps";
        EXPECT_EQ(s.nonGreyHeights, 0) << "height-map pixels that are neither grey nor water";
        EXPECT_EQ(levelProblems(s), std::vector<std::string>{});
    }
}

// Level 1 is 64x64 with 3 enemies; from one level to the next the width and enemy count never
// shrink; the largest level is at least 256 per side with 20 enemies; and some level has 5% water
// (205 cells on 64x64), some 40% forest and some winter.
TEST(LevelRules, TheLevelsGrowAndVary) {
    const std::vector<ShippedLevel> levels = shippedLevels();
    ASSERT_GE(levels.size(), 6u);
    const LevelSurvey& first = levels.front().survey;
    EXPECT_EQ(first.width, 64);
    EXPECT_EQ(first.height, 64);
    EXPECT_EQ(first.enemies.size(), 3u);

    const LevelSurvey* largest = &first;
    bool lake = false;
    bool woods = false;
    bool winter = false;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const LevelSurvey& s = levels[k].survey;
        const double cells = static_cast<double>(s.width) * s.height;
        lake = lake || s.waterCells >= 0.05 * cells;
        woods = woods || s.forestCells >= 0.4 * cells;
        winter = winter || s.winter;
        // Largest by area; on a tie the earlier level is kept.
        if (s.width * s.height > largest->width * largest->height) largest = &s;
        if (k > 0) {
            const LevelSurvey& before = levels[k - 1].survey;
            EXPECT_GE(s.width, before.width) << "level " << levels[k].id << " is smaller than the one before";
            EXPECT_GE(s.enemies.size(), before.enemies.size()) << "level " << levels[k].id << " has fewer enemies";
        }
    }
    EXPECT_GE(largest->width, 256);
    EXPECT_GE(largest->height, 256);
    EXPECT_GE(largest->enemies.size(), 20u);
    EXPECT_TRUE(lake) << "no level with a lake (5% water)";
    EXPECT_TRUE(woods) << "no level of dense forest (40%)";
    EXPECT_TRUE(winter) << "no winter level";
}

TEST(LevelRules, TheGameFindsEveryShippedLevel) {
    const std::size_t pairs = shippedLevels().size();
    cLevelLoader loader;
    {
        // The loader searches relative to the working directory, so it runs inside data/ and the
        // directory is restored when the scope ends.
        const ScopedCwd cwd(dataDir());
        ASSERT_TRUE(loader.loadLevels());
    }
    EXPECT_GE(loader.levelCount(), 6u);
    // The game must see exactly the pairs this file's scan found, and every id from 1 up must
    // resolve to a level reporting that id.
    EXPECT_EQ(loader.levelCount(), pairs);
    for (int id = 1; id <= static_cast<int>(pairs); ++id) {
        const MapLevel* level = loader.getLevelById(id);
        ASSERT_NE(level, nullptr) << id;
        EXPECT_EQ(level->levelId(), id);
    }
}

class ShippedMaps : public GLTest {};

TEST_F(ShippedMaps, EveryLevelBuildsATerrainThatAgreesWithTheBitmaps) {
    TempDir dir;
    copyModelsInto(dir.path());
    // Tree meshes come from a temporary copy so any caches are written there, not into
    // data/models.
    cMeshCont trees;
    {
        const ScopedCwd cwd(dir.path());
        trees.load();
    }
    const std::vector<ShippedLevel> levels = shippedLevels();
    ASSERT_GE(levels.size(), 6u);
    for (const ShippedLevel& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.id));
        char name[16];
        std::snprintf(name, sizeof name, "map%03d", level.id);
        Image heights;
        Image objects;
        ASSERT_TRUE(heights.load((dataDir() / "maps" / (std::string(name) + "h.bmp")).string().c_str()));
        ASSERT_TRUE(objects.load((dataDir() / "maps" / (std::string(name) + "o.bmp")).string().c_str()));

        cGameSetup setup;
        cMap map;
        map.setMeshes(&trees);
        map.setSettings(&setup.terrain);
        ASSERT_TRUE(map.create(heights, objects));
        const LevelSurvey& s = level.survey;
        ASSERT_EQ(map.width, s.width);
        ASSERT_EQ(map.height, s.height);
        EXPECT_EQ(map.winter, s.winter);
        // create is expected to size the setup's working minimap to the level.
        EXPECT_EQ(setup.workingMiniMap.width, s.width);
        EXPECT_EQ(setup.workingMiniMap.height, s.height);
        EXPECT_EQ(map.treeCount > 0, s.forestCells > 0);

        // The terrain's own ground types, asked at the centre of each cell,
        // are the ones the rules were checked against.
        int disagreements = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                disagreements += map.getType(x + 0.5f, y + 0.5f) != s.type[x + y * s.width];
        EXPECT_EQ(disagreements, 0);
        // At the cell's integer corner, where the squad and enemies are placed, the type must also
        // be ground; a corner on coordinate 0 would read as off the map, which levelProblems
        // already rules out.
        const auto at = [&](int i) { return map.getType(i % s.width + 0.0f, i / s.width + 0.0f); };
        EXPECT_EQ(at(s.start), cMap::groundType) << "where the squad is placed";
        for (const int e : s.enemies) EXPECT_EQ(at(e), cMap::groundType) << "enemy at cell " << e;
    }
}

} // namespace
