// The ASE keyword scanner and cMesh::loadFromASE.

#include "assets/AseObjectIndex.h"
#include "assets/AseReader.h"
#include "assets/Mesh.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using testsupport::LogCapture;
using testsupport::TempDir;
using testsupport::writeText;

namespace {

// ---------------------------------------------------------------------------
// A small ASE writer for fixtures.

struct AseObject {
    // Written into the object's NODE_NAME, into the NODE_NAME inside NODE_TM and, when there is
    // animation, into the TM_ANIMATION block, so a lookup by name sees the same text in all three
    // places.
    std::string name = "Box";
    // Coordinates are in file units; the loader divides them by 100, so 100 in the file becomes
    // 1.0 in the mesh, as ReadsGeometryAndNodeTransform checks.
    std::vector<std::array<float, 3>> vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
    // Each triple indexes the vertex list; the default second face {0, 3, 1} is what puts the text
    // "B: 3" into the fixture for the "face index past the vertices" case.
    std::vector<std::array<int, 3>> faces = {{0, 1, 2}, {0, 3, 1}};
    // When set, a MESH_NORMALS block is written with face normal (0, 0, f + 1) and vertex normals
    // (f.5, v.25, 1) for face f and corner v, so each read value shows where it came from.
    bool normals = false;
    // The texture block is written only when this list is not empty; the face count comes from
    // tfaces separately, so the two can be made to disagree.
    std::vector<std::array<float, 3>> tverts;
    std::vector<std::array<int, 3>> tfaces;
    // Written as TM_POS, TM_ROTAXIS and TM_ROTANGLE; the angle is in radians in the file.
    std::array<float, 3> position = {0, 0, 0};
    std::array<float, 3> rotAxis = {0, 0, 0};
    float rotAngle = 0;
    std::string animation;  // body of TM_ANIMATION, empty for none
};

// Builds a whole ASE text: the header, a SCENE block carrying the frame range and ticks per frame,
// then one GEOMOBJECT per object. The loader counts lastFrame - firstFrame + 1 frames (0 to 100
// gives 101) and turns sample times into frames with ticksPerFrame (tick 1600 at 160 ticks is
// frame 10).
std::string aseText(const std::vector<AseObject>& objects, int firstFrame = 0, int lastFrame = 100,
                    int ticksPerFrame = 160) {
    std::ostringstream s;
    // Nine significant digits are enough to print any float so that it reads back as the same
    // value, which keeps values such as pi / 2 exact through the text.
    s.precision(9);
    // Several damaged-file cases edit this text by exact substring, such as "*SCENE_LASTFRAME 100"
    // and "*SCENE_TICKSPERFRAME 160", so a change of spacing here makes replaced() report a
    // missing fragment.
    s << "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"test export\"\n*SCENE {\n\t*SCENE_FILENAME \"test.max\"\n"
      << "\t*SCENE_FIRSTFRAME " << firstFrame << "\n\t*SCENE_LASTFRAME " << lastFrame
      << "\n\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME " << ticksPerFrame << "\n}\n";
    for (const AseObject& o : objects) {
        // The TM_ROW lines are fixed for every object; the loader's node matrix gets rows 0 to 2
        // with a 0 appended and row 3 negated with a 1 appended, giving -10, 11, -12, 1.
        s << "*GEOMOBJECT {\n\t*NODE_NAME \"" << o.name << "\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"" << o.name
          << "\"\n\t\t*INHERIT_POS 0 0 0\n"
          << "\t\t*TM_ROW0 1.0 2.0 3.0\n\t\t*TM_ROW1 4.0 5.0 6.0\n\t\t*TM_ROW2 7.0 8.0 9.0\n"
          << "\t\t*TM_ROW3 10.0 -11.0 12.0\n"
          << "\t\t*TM_POS " << o.position[0] << " " << o.position[1] << " " << o.position[2] << "\n"
          << "\t\t*TM_ROTAXIS " << o.rotAxis[0] << " " << o.rotAxis[1] << " " << o.rotAxis[2] << "\n"
          << "\t\t*TM_ROTANGLE " << o.rotAngle << "\n\t\t*TM_SCALE 1.0 1.0 1.0\n\t}\n";
        // The counts come from the vector sizes, so they always match the lists that follow unless
        // a test rewrites them with replaced().
        s << "\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX " << o.vertices.size()
          << "\n\t\t*MESH_NUMFACES " << o.faces.size() << "\n\t\t*MESH_VERTEX_LIST {\n";
        // Index first, then three tab-separated coordinates: the layout readIndexedVec3 reads,
        // skipping the index.
        for (std::size_t i = 0; i < o.vertices.size(); ++i)
            s << "\t\t\t*MESH_VERTEX " << i << "\t" << o.vertices[i][0] << "\t" << o.vertices[i][1] << "\t"
              << o.vertices[i][2] << "\n";
        s << "\t\t}\n\t\t*MESH_FACE_LIST {\n";
        // Each face line carries the A:, B:, C: labels, edge flags and trailing smoothing and
        // material words; the reader takes only A, B and C and must skip the rest of the line.
        for (std::size_t i = 0; i < o.faces.size(); ++i)
            s << "\t\t\t*MESH_FACE " << i << ":    A: " << o.faces[i][0] << " B: " << o.faces[i][1]
              << " C: " << o.faces[i][2] << " AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n";
        s << "\t\t}\n";
        // A TVERTLIST followed by a TFACELIST; each texture face indexes texture vertices the same
        // way faces index vertices.
        if (!o.tverts.empty()) {
            s << "\t\t*MESH_NUMTVERTEX " << o.tverts.size() << "\n\t\t*MESH_TVERTLIST {\n";
            for (std::size_t i = 0; i < o.tverts.size(); ++i)
                s << "\t\t\t*MESH_TVERT " << i << "\t" << o.tverts[i][0] << "\t" << o.tverts[i][1] << "\t"
                  << o.tverts[i][2] << "\n";
            s << "\t\t}\n\t\t*MESH_NUMTVFACES " << o.tfaces.size() << "\n\t\t*MESH_TFACELIST {\n";
            for (std::size_t i = 0; i < o.tfaces.size(); ++i)
                s << "\t\t\t*MESH_TFACE " << i << "\t" << o.tfaces[i][0] << "\t" << o.tfaces[i][1] << "\t"
                  << o.tfaces[i][2] << "\n";
            s << "\t\t}\n";
        }
        // For each face one FACENORMAL line, then three VERTEXNORMAL lines keyed by that face's
        // vertex indices; face 1, corner 2 gives (1.5, 2.25, 1.0).
        if (o.normals) {
            s << "\t\t*MESH_NORMALS {\n";
            for (std::size_t f = 0; f < o.faces.size(); ++f) {
                s << "\t\t\t*MESH_FACENORMAL " << f << "\t0.0\t0.0\t" << (f + 1) << ".0\n";
                for (int v = 0; v < 3; ++v)
                    s << "\t\t\t\t*MESH_VERTEXNORMAL " << o.faces[f][static_cast<std::size_t>(v)] << "\t" << f
                      << ".5\t" << v << ".25\t1.0\n";
            }
            s << "\t\t}\n";
        }
        // The MESH block must be closed here, before TM_ANIMATION, so that the tracks sit outside
        // the mesh as in a real export.
        s << "\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n";
        // The writer supplies the TM_ANIMATION braces and node name; the caller's text provides
        // only the tracks, with their own braces.
        if (!o.animation.empty())
            s << "\t*TM_ANIMATION {\n\t\t*NODE_NAME \"" << o.name << "\"\n" << o.animation << "\t}\n";
        // The MATERIAL_REF line is a fixed anchor: AnimationEndedByAMeshDoesNotTakeItsSections
        // replaces it to put a foreign block right after the tracks.
        s << "\t*MATERIAL_REF 0\n}\n";
    }
    return s.str();
}

// Replaces only the first occurrence; a missing fragment records a non-fatal failure and returns
// the text unchanged, so a stale fixture string is reported instead of silently testing the good
// file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture has no \"" << from << "\"";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Runs the scanner to END_OF_INPUT and collects every token id in order; the reader works over a
// local string that lives until the loop ends.
std::vector<int> tokens(const std::string& text) {
    const std::string in(text);
    AseReader ase(in);
    std::vector<int> found;
    for (int t = ase.nextToken(); t != AseReader::END_OF_INPUT; t = ase.nextToken()) found.push_back(t);
    return found;
}

// Each test gets a fresh temporary folder; load() rewrites model.ASE and loads into the same mesh,
// so tests can check that a failed load clears what an earlier good load left.
class AseFile : public ::testing::Test {
protected:
    bool load(const std::string& text, std::uint8_t index, const char* name) {
        writeText(path, text);
        return mesh.loadFromASE(path.c_str(), index, name);
    }

    // Members are initialised in declaration order, so dir must stay above path, whose initialiser
    // asks dir for the file name.
    TempDir dir;
    std::string path = dir.file("model.ASE");
    cMesh mesh;
};

} // namespace

// ---------------------------------------------------------------------------
// Scanner

TEST(AseScanner, EveryKeywordYieldsItsToken) {
    // Anchors the table: the header keyword must map to the ASCIIEXPORT id.
    ASSERT_STREQ(AseReader::keyword(AseReader::ASCIIEXPORT), "3DSMAX_ASCIIEXPORT");
    // Each id from 0 to keywordCount - 1 must come back alone from its own keyword, so the table
    // and the scanner agree on every entry.
    for (int t = 0; t < AseReader::keywordCount; ++t) {
        const std::string text = std::string("*") + AseReader::keyword(t) + " 1\n";
        EXPECT_EQ(tokens(text), std::vector<int>{t}) << AseReader::keyword(t);
    }
}

TEST(AseScanner, TokenSequences) {
    // Longer than the scanner's word buffer: the scanner must consume it whole rather than split
    // it and find "MESH" in its tail.
    const std::string longWord(300, 'X');
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> expected;
    };
    // Each case lists the token ids expected in order; skipped words, braces and quoted text leave
    // no token.
    const Case cases[] = {
        {"unknown keywords, braces and text are skipped",
         "*SCENE {\n *SCENE_FILENAME \"a.max\" *MESH_SMOOTHING 1 }\n*GEOMOBJECT {",
         {AseReader::SCENE, AseReader::GEOMOBJECT}},
        {"keywords are compared whole and case-sensitively", "*MESH_ *mesh *MESHES *MESH\t", {AseReader::MESH}},
        {"a carriage return ends a keyword", "*GEOMOBJECT\r\n*MESH_NORMALS\r\n{\r\n", {0, AseReader::MESH_NORMALS}},
        {"a keyword longer than the word buffer is consumed whole",
         "*" + longWord + "MESH *MESH {", {AseReader::MESH}},
        {"a keyword cut by the end of input is not returned", "*MESH {\n*NODE_NAME", {AseReader::MESH}},
        {"no keyword at all", "just text { } \"quoted\"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.what;
}

TEST(AseScanner, ValueReaders) {
    {
        // The index 3 after the keyword is skipped and only the three floats are returned; the
        // second call fails because no further MESH_VERTEX follows.
        const std::string in("*MESH_VERTEX_LIST {\n\t*MESH_VERTEX    3\t1.0\t2.0\t3.0\n");
        AseReader ase(in);
        float v[3] = {};
        ASSERT_TRUE(ase.readIndexedVec3(AseReader::MESH_VERTEX, v));
        EXPECT_EQ((std::array<float, 3>{v[0], v[1], v[2]}), (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
        EXPECT_FALSE(ase.readIndexedVec3(AseReader::MESH_VERTEX, v)) << "no second vertex";
    }
    {
        // The first line ends with edge flags and smoothing and material keywords; the second read
        // must land on the next MESH_FACE line and give 7, 8, 9.
        const std::string in("*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    0\t "
                              "*MESH_SMOOTHING 1 \t*MESH_MTLID 0\n*MESH_FACE 1: A: 7 B: 8 C: 9\n");
        AseReader ase(in);
        int a = -1, b = -1, c = -1;
        ASSERT_TRUE(ase.readFace(a, b, c));
        EXPECT_EQ((std::array<int, 3>{a, b, c}), (std::array<int, 3>{0, 1, 2}));
        ASSERT_TRUE(ase.readFace(a, b, c)) << "the rest of the first face line is skipped";
        EXPECT_EQ((std::array<int, 3>{a, b, c}), (std::array<int, 3>{7, 8, 9}));
    }
    {
        // A face line of another layout is refused instead of read as garbage.
        const std::string in("*MESH_FACE 0: X: 0 B: 1 C: 2\n");
        AseReader ase(in);
        int a = 0, b = 0, c = 0;
        EXPECT_FALSE(ase.readFace(a, b, c));
    }
    {
        // The leading texture-face index 4 is skipped, giving 5, 6, 7; the second line's "x" makes
        // the read fail.
        const std::string in("*MESH_TFACE 4\t5\t6\t7\n*MESH_TFACE 5 x");
        AseReader ase(in);
        int a = 0, b = 0, c = 0;
        ASSERT_TRUE(ase.readTFace(a, b, c));
        EXPECT_EQ((std::array<int, 3>{a, b, c}), (std::array<int, 3>{5, 6, 7}));
        EXPECT_FALSE(ase.readTFace(a, b, c)) << "malformed number";
    }
    {
        // Expected result: rows 0 to 2 as written with a fourth column of 0, row 3 negated with a
        // 1, so 10 -11 12 becomes -10 11 -12 1.
        const std::string in("*TM_ROW0 1 2 3 *TM_ROW1 4 5 6 *TM_ROW2 7 8 9 *TM_ROW3 10 -11 12");
        AseReader ase(in);
        float m[16];
        ASSERT_TRUE(ase.readTM(m));
        const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, -10, 11, -12, 1};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
    }
    {
        // One face normal and the three vertex normals that follow, each without its leading
        // index; the vertex normals fill the nine floats in file order.
        const std::string in("*MESH_FACENORMAL 0 0 0 1\n *MESH_VERTEXNORMAL 0 1 0 0\n"
                              " *MESH_VERTEXNORMAL 1 0 1 0\n *MESH_VERTEXNORMAL 2 0 0 -1\n");
        AseReader ase(in);
        float face[3], vertex[9];
        ASSERT_TRUE(ase.readNormals(face, vertex));
        EXPECT_EQ(face[2], 1.0f);
        const float expected[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(vertex[i], expected[i]) << i;
    }
}

// The buffer has four guard bytes past the size passed in; with size nameSize + 1 at most nameSize
// characters and a terminator may be written, so the guards must still read "####".
TEST(AseScanner, ReadQuotedStaysInsideItsBuffer) {
    const std::string longName(40, 'N');
    const std::string in(" \"" + longName + "\" \"short\" \"open");
    AseReader ase(in);
    char buffer[cMesh::nameSize + 1 + 4];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    ASSERT_TRUE(ase.readQuoted(buffer, cMesh::nameSize + 1));
    EXPECT_EQ(std::string(buffer), longName.substr(0, cMesh::nameSize));
    EXPECT_EQ(std::string(buffer + cMesh::nameSize + 1, 4), "####") << "wrote past the buffer";
    ASSERT_TRUE(ase.readQuoted(buffer, cMesh::nameSize + 1)) << "the long name was read up to its closing quote";
    EXPECT_STREQ(buffer, "short");
    EXPECT_FALSE(ase.readQuoted(buffer, cMesh::nameSize + 1)) << "unterminated quote";
}

// Two objects so that a search for the first one, made after finding the second, shows the search
// restarts at the top instead of continuing on.
TEST(AseScanner, FindObjectRewindsAndScansEverything) {
    AseObject first, second;
    first.name = "First";
    second.name = "Second";
    const std::string in(aseText({first, second}));
    AseReader ase(in);
    ASSERT_TRUE(ase.findObject("Second"));
    float pos[3];
    EXPECT_TRUE(ase.readVec3(AseReader::TM_POS, pos));
    EXPECT_TRUE(ase.findObject("First")) << "a second search starts again at the top";
    EXPECT_FALSE(ase.findObject("Third"));
    EXPECT_EQ(ase.bytesLeft(), 0u) << "a missing name is searched up to the end of the file";
}

TEST(AseScanner, SkipToFindsWhatTheTokenStreamWouldFind) {
    // Words start at a '*' after white space or where the scan began; a
    // '*' inside another word starts nothing.
    const std::string texts[] = {
        "*MESH_VERTEX 1 *MESH 2 *MESH_FACE 3",
        "**MESH x *MESH y",            // the first is the word "*MESH"
        "a*MESH b",                    // a word may begin after other text
        "*NODE_NAME \"x*MESH\" *MESH c",  // inside a quoted name, past its quote
        "*MESHX *MESH_ *MESH",         // prefixes and longer words
        "*MESH",                       // no end mark: not a word
        "",
    };
    // skipTo is checked against stepping nextToken until MESH: for three rounds both must agree on
    // found or not and stop with the same bytes left, also after input runs out.
    for (const std::string& text : texts) {
        AseReader fast(text), slow(text);
        for (int round = 0; round < 3; ++round) {
            const bool found = fast.skipTo(AseReader::MESH);
            int token = AseReader::END_OF_INPUT;
            do token = slow.nextToken();
            while (token != AseReader::MESH && token != AseReader::END_OF_INPUT);
            EXPECT_EQ(found, token == AseReader::MESH) << text << " round " << round;
            EXPECT_EQ(fast.bytesLeft(), slow.bytesLeft()) << text << " round " << round;
        }
    }
}

// Four objects with a duplicate Alpha give an index of three names; the duplicate has other
// vertices, so loading the later Alpha by mistake would change the faces compared below. Delta
// exercises a miss.
TEST(AseScanner, AnIndexFindsTheSameObjectsAsAScan) {
    AseObject a, b, again, c;
    a.name = "Alpha";
    b.name = "Beta";
    again.name = "Alpha";  // a second object of the same name: the first one counts
    again.vertices = {{9, 9, 9}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    c.name = "Gamma";
    const std::string text = aseText({a, b, again, c});
    const AseObjectIndex index(text);
    EXPECT_EQ(index.size(), 3u);
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) {
        AseReader scan(text), jump(text);
        jump.useIndex(&index);
        const bool found = scan.findObject(name);
        EXPECT_EQ(jump.findObject(name), found) << name;
        EXPECT_EQ(jump.bytesLeft(), scan.bytesLeft()) << name;

        cMesh plain, indexed;
        EXPECT_EQ(plain.loadFromASEText(text, "fixture", 0, name), found) << name;
        EXPECT_EQ(indexed.loadFromASEText(text, "fixture", 0, name, &index), found) << name;
        ASSERT_EQ(indexed.m_faceCount, plain.m_faceCount) << name;
        for (int i = 0; i < plain.m_faceCount * 9; ++i) ASSERT_EQ(indexed.m_face[i], plain.m_face[i]) << name;
    }
}

// ---------------------------------------------------------------------------
// Loading an object

TEST_F(AseFile, ReadsGeometryAndNodeTransform) {
    // Vertices, faces and the node transform are all set to values whose scaled results can be
    // told apart.
    AseObject box;
    box.vertices = {{100, 200, 300}, {400, 0, 0}, {0, 500, 0}, {0, 0, 600}};
    box.faces = {{2, 0, 1}, {3, 1, 0}};
    box.position = {50, -100, 200};
    box.rotAxis = {0, 0, 1};
    // A quarter turn about z in radians; the loader reports the angle in degrees, 90.
    box.rotAngle = static_cast<float>(M_PI / 2);
    ASSERT_TRUE(load(aseText({box}, 0, 100), 0, nullptr));

    EXPECT_STREQ(mesh.m_name, "Box");
    EXPECT_EQ(mesh.vertexCount, 4);
    EXPECT_EQ(mesh.m_faceCount, 2);
    // Frames 0 to 100 inclusive: 101.
    EXPECT_EQ(mesh.m_frames, 101);
    EXPECT_FLOAT_EQ(mesh.vertices[0], 1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[2], 3.0f);
    // Faces are expanded to positions in the order a, b, c.
    const float face0[9] = {0, 5, 0, 1, 2, 3, 4, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(mesh.m_face[i], face0[i]) << i;
    const float face1[9] = {0, 0, 6, 4, 0, 0, 1, 2, 3};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(mesh.m_face[9 + i], face1[i]) << i;

    // TM_POS (50, -100, 200) is divided by 100 like the vertices.
    EXPECT_FLOAT_EQ(mesh.m_position[0], 0.5f);
    EXPECT_FLOAT_EQ(mesh.m_position[1], -1.0f);
    EXPECT_FLOAT_EQ(mesh.m_position[2], 2.0f);
    // The rotation axis (0, 0, 1) is also divided by 100, giving 0.01.
    EXPECT_FLOAT_EQ(mesh.m_rot[2], 0.01f);
    EXPECT_FLOAT_EQ(mesh.m_rotAngle, 90.0f);
    const float m[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, -10, 11, -12, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mesh.m_m[i], m[i]) << "node matrix keeps file units " << i;

    // Optional parts absent: no vertex normals, no texture, no animation;
    // face normals come from the triangles for the shadow volume.
    EXPECT_EQ(mesh.m_normal, nullptr);
    EXPECT_EQ(mesh.m_tface, nullptr);
    EXPECT_EQ(mesh.m_anim, nullptr);
    // The file has no MESH_NORMALS, so the face normals are computed with triangleNormal from each
    // face's corners and have unit length.
    ASSERT_NE(mesh.m_faceNormal, nullptr);
    // face 0: (0,5,0) (1,2,3) (4,0,0)
    float expected[3];
    triangleNormal(face0, face0 + 3, face0 + 6, expected);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(mesh.m_faceNormal[k], expected[k]);
    EXPECT_NEAR(std::hypot(mesh.m_faceNormal[3], mesh.m_faceNormal[4], mesh.m_faceNormal[5]), 1.0f, 1e-6f);
    EXPECT_NE(mesh.shadowVolume, nullptr);
}

TEST_F(AseFile, SelectsObjectsByIndexOrName) {
    AseObject a, b;
    a.name = "Alpha";
    b.name = "Beta";
    b.vertices[0] = {700, 0, 0};
    const std::string text = aseText({a, b});

    // Index 1 selects the second object; its vertex 0 is (700, 0, 0), which face 0 uses first, so
    // m_face[0] becomes 7.
    ASSERT_TRUE(load(text, 1, nullptr));
    EXPECT_STREQ(mesh.m_name, "Beta");
    EXPECT_FLOAT_EQ(mesh.m_face[0], 7.0f);

    // With a name given the index is ignored: index 0 with "Beta" and index 1 with "Alpha" each
    // load the named object.
    ASSERT_TRUE(load(text, 0, "Beta")) << "a name wins over the index";
    EXPECT_STREQ(mesh.m_name, "Beta");
    ASSERT_TRUE(load(text, 1, "Alpha"));
    EXPECT_FLOAT_EQ(mesh.m_face[0], 0.0f);

    // Both failures follow a good load and must leave the mesh empty.
    EXPECT_FALSE(load(text, 2, nullptr)) << "index 2 of two objects";
    EXPECT_TRUE(mesh.empty());
    EXPECT_FALSE(load(text, 0, "Gamma"));
    EXPECT_TRUE(mesh.empty());
}

TEST_F(AseFile, LongNamesAreCutTo32Characters) {
    AseObject o;
    // 32 characters plus a suffix; only the first 32 are kept.
    o.name = std::string(32, 'L') + "_and_more";
    const std::string text = aseText({o});
    ASSERT_TRUE(load(text, 0, nullptr));
    EXPECT_EQ(std::string(mesh.m_name), std::string(32, 'L'));
    // The requested name is cut to 32 characters before comparing, so the full name still matches
    // the stored one.
    ASSERT_TRUE(load(text, 0, o.name.c_str())) << "both sides are cut alike";
}

TEST_F(AseFile, NormalsAndTextureCoordinates) {
    AseObject o;
    o.normals = true;
    // tfaces {2, 1, 0} expand to texture vertices 2, 1, 0, giving the nine floats of tface0; face
    // 1 {0, 0, 1} has tvert 1 as its third corner, so m_tface[15] is 0.5.
    o.tverts = {{0.0f, 0.25f, 0.0f}, {0.5f, 0.75f, 0.0f}, {1.0f, 1.0f, 0.5f}};
    o.tfaces = {{2, 1, 0}, {0, 0, 1}};
    ASSERT_TRUE(load(aseText({o}), 0, nullptr));
    ASSERT_NE(mesh.m_normal, nullptr);
    ASSERT_NE(mesh.m_tface, nullptr);
    // Face normals as written: (0, 0, f + 1); vertex normals (f.5, v.25, 1).
    EXPECT_EQ(mesh.m_faceNormal[2], 1.0f);
    EXPECT_EQ(mesh.m_faceNormal[5], 2.0f);
    EXPECT_EQ(mesh.m_normal[9 + 2 * 3 + 0], 1.5f);
    EXPECT_EQ(mesh.m_normal[9 + 2 * 3 + 1], 2.25f);
    const float tface0[9] = {1.0f, 1.0f, 0.5f, 0.5f, 0.75f, 0.0f, 0.0f, 0.25f, 0.0f};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mesh.m_tface[i], tface0[i]) << i;
    EXPECT_EQ(mesh.m_tface[9 + 6], 0.5f);
}

TEST_F(AseFile, EmptyTextureListIsNoTexture) {
    // Exporters write "*MESH_NUMTVERTEX 0" for objects without mapping; the
    // normals that follow must still be read.
    AseObject o;
    o.normals = true;
    // Inserts a zero texture-vertex count right before the normals block; the object has no
    // texture lists of its own.
    const std::string text = replaced(aseText({o}), "\t\t*MESH_NORMALS {", "\t\t*MESH_NUMTVERTEX 0\n\t\t*MESH_NORMALS {");
    ASSERT_TRUE(load(text, 0, nullptr));
    EXPECT_EQ(mesh.m_tface, nullptr);
    EXPECT_NE(mesh.m_normal, nullptr);
}

// Both the normals and a position track are present, so mesh, normal and animation parsing all run
// under carriage returns too.
TEST_F(AseFile, WindowsLineEndsLoadTheSame) {
    AseObject o;
    o.normals = true;
    o.animation = "\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0 100 0 0\n\t\t}\n";
    const std::string lf = aseText({o}, 0, 30);
    std::string crlf;
    // Every newline becomes carriage return plus newline.
    for (const char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    ASSERT_TRUE(load(lf, 0, nullptr));
    std::ostringstream a;
    // The binary output of the two loads is compared byte for byte, so any value read differently
    // under carriage returns shows up.
    ASSERT_TRUE(mesh.saveToBinFile(a));
    ASSERT_TRUE(load(crlf, 0, "Box"));
    std::ostringstream b;
    ASSERT_TRUE(mesh.saveToBinFile(b));
    EXPECT_EQ(a.str(), b.str());
    EXPECT_NE(mesh.m_anim, nullptr);
}

// ---------------------------------------------------------------------------
// Animation tracks

TEST_F(AseFile, PositionSamplesTakeTheFirstSampleAtOrAfterEachFrame) {
    AseObject o;
    o.position = {300, 0, 0};
    // The node sits at x 300 (3.0); samples at tick 0 and tick 1600, which is frame 10 at 160
    // ticks per frame.
    o.animation = "\t\t*CONTROL_POS_TRACK {\n"
                  "\t\t\t*CONTROL_POS_SAMPLE 0\t100.0\t200.0\t300.0\n"
                  "\t\t\t*CONTROL_POS_SAMPLE 1600\t-100.0\t0.0\t50.0\n"
                  "\t\t}\n";
    ASSERT_TRUE(load(aseText({o}, 0, 20, 160), 0, nullptr));
    ASSERT_EQ(mesh.m_frames, 21);
    ASSERT_NE(mesh.m_anim, nullptr);
    EXPECT_FLOAT_EQ(mesh.m_anim[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(mesh.m_anim[0].position[2], 3.0f);
    // Frames 1 to 10 take the tick-1600 sample as the first one at or after them; later frames
    // keep it as well.
    for (int i = 1; i <= 20; ++i) {
        EXPECT_FLOAT_EQ(mesh.m_anim[i].position[0], -1.0f) << i;
        EXPECT_FLOAT_EQ(mesh.m_anim[i].position[2], 0.5f) << i;
    }
    // The matrix of a frame without rotation moves by its position minus the node's.
    EXPECT_FLOAT_EQ(mesh.m_anim[5].matrix[12], -1.0f - 3.0f);
    EXPECT_FLOAT_EQ(mesh.m_anim[5].matrix[14], 0.5f);
    // 21 frames: the 20 .. 99 loop is cut to the last frame record.
    EXPECT_EQ(mesh.m_frameMin, 20);
    EXPECT_EQ(mesh.m_frameMax, 20);
}

TEST_F(AseFile, RotationSamplesAndLeftOverSamples) {
    AseObject o;
    // Position samples at frames 0, 1 and 60 with only frames 0 to 3 present; the rotation sample
    // at tick 320 is frame 2, a quarter turn about z.
    o.animation = "\t\t*CONTROL_POS_TRACK {\n"
                  "\t\t\t*CONTROL_POS_SAMPLE 0 0 0 0\n"
                  "\t\t\t*CONTROL_POS_SAMPLE 160 100 0 0\n"
                  "\t\t\t*CONTROL_POS_SAMPLE 9600 500 0 0\n"  // after the last frame: left over
                  "\t\t}\n"
                  "\t\t*CONTROL_ROT_TRACK {\n"
                  "\t\t\t*CONTROL_ROT_SAMPLE 0 0 0 0 0\n"
                  "\t\t\t*CONTROL_ROT_SAMPLE 320 0 0 100 1.5707963\n"
                  "\t\t}\n";
    ASSERT_TRUE(load(aseText({o}, 0, 3, 160), 0, nullptr));
    ASSERT_EQ(mesh.m_frames, 4);
    EXPECT_FLOAT_EQ(mesh.m_anim[1].position[0], 1.0f);
    // The frame-60 sample is the first at or after frame 3, so frame 3 ends at x 5.
    EXPECT_FLOAT_EQ(mesh.m_anim[3].position[0], 5.0f);
    EXPECT_FLOAT_EQ(mesh.m_anim[0].rotAngle, 0.0f);
    // Frame 1 takes the tick-320 rotation, the first at or after it; the loader gives the angle in
    // degrees.
    EXPECT_FLOAT_EQ(mesh.m_anim[1].rotAngle, 90.0f);
    EXPECT_FLOAT_EQ(mesh.m_anim[2].rotAngle, 90.0f);
    EXPECT_FLOAT_EQ(mesh.m_anim[2].rotAxis[2], 1.0f);
    // Frame 1 turns by -90 degrees about z: x goes to -y.
    EXPECT_NEAR(mesh.m_anim[1].matrix[1], -1.0f, 1e-6f);
    EXPECT_NEAR(mesh.m_anim[1].matrix[0], 0.0f, 1e-6f);
    // Frame 2 chains the rotations of frames 2, 1 and 0: -180 degrees.
    EXPECT_NEAR(mesh.m_anim[2].matrix[0], -1.0f, 1e-6f);
}

TEST_F(AseFile, AnimationEndedByAMeshDoesNotTakeItsSections) {
    // A mesh block right after the tracks belongs to something else; its
    // normals must not be read into this object.
    AseObject o;
    // A single position sample makes the object animated.
    o.animation = "\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0 1 2 3\n\t\t}\n";
    const std::string extra = "*MESH {\n*MESH_NORMALS {\n*MESH_FACENORMAL 0 0 0 1\n"
                              "*MESH_VERTEXNORMAL 0 0 0 1\n*MESH_VERTEXNORMAL 1 0 0 1\n*MESH_VERTEXNORMAL 2 0 0 1\n"
                              "*MESH_FACENORMAL 1 0 0 1\n*MESH_VERTEXNORMAL 0 0 0 1\n*MESH_VERTEXNORMAL 1 0 0 1\n"
                              "*MESH_VERTEXNORMAL 2 0 0 1\n}\n}\n";
    // Replaces the MATERIAL_REF line, so the foreign MESH block with a complete normals list
    // follows the closed TM_ANIMATION directly.
    const std::string text = replaced(aseText({o}, 0, 5), "\t*MATERIAL_REF 0", extra);
    ASSERT_TRUE(load(text, 0, nullptr));
    EXPECT_NE(mesh.m_anim, nullptr);
    EXPECT_EQ(mesh.m_normal, nullptr);
}

TEST_F(AseFile, PlaybackOfShortAnimationStaysInsideItsFrames) {
    AseObject o;
    o.animation = "\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0 1 2 3\n\t\t}\n";
    // Frames 0 to 29: 30 frames, with a loop range of 20 to 29.
    ASSERT_TRUE(load(aseText({o}, 0, 29), 0, nullptr));
    ASSERT_EQ(mesh.m_frames, 30);
    EXPECT_EQ(mesh.m_frameMin, 20);
    EXPECT_EQ(mesh.m_frameMax, 29);
    std::vector<int> drawn;
    // 45 calls: frames 0 to 29 once, then the 20 to 29 loop once, then 20 to 24.
    for (int i = 0; i < 45; ++i) drawn.push_back(mesh.nextPlaybackFrame());
    std::vector<int> expected;
    for (int i = 0; i < 30; ++i) expected.push_back(i);
    for (int i = 20; i < 30; ++i) expected.push_back(i);
    for (int i = 20; i < 25; ++i) expected.push_back(i);
    EXPECT_EQ(drawn, expected);
}

// ---------------------------------------------------------------------------
// Damaged files fail cleanly

TEST_F(AseFile, DamagedFilesFailAndLeaveTheMeshEmpty) {
    AseObject o;
    o.tverts = {{0, 0, 0}, {1, 1, 0}};
    o.tfaces = {{0, 1, 1}, {1, 0, 0}};
    const std::string good = aseText({o});
    // The good load proves the fixture valid and gives each failing case earlier contents to
    // clear.
    ASSERT_TRUE(load(good, 0, nullptr));

    struct Case {
        const char* what;
        std::string text;
    };
    // Each case breaks one rule of the header, the node transform, the mesh counts or the indices;
    // the last two keep the counts within the limits but promise more lines than the text has.
    const Case cases[] = {
        {"no scene header", replaced(good, "*SCENE {", "*SCENERY {")},
        {"malformed frame number", replaced(good, "*SCENE_LASTFRAME 100", "*SCENE_LASTFRAME x")},
        {"zero ticks per frame", replaced(good, "*SCENE_TICKSPERFRAME 160", "*SCENE_TICKSPERFRAME 0")},
        {"last frame before the first", replaced(good, "*SCENE_LASTFRAME 100", "*SCENE_LASTFRAME -5")},
        {"absurd frame count", replaced(good, "*SCENE_LASTFRAME 100", "*SCENE_LASTFRAME 2000000000")},
        {"no node transform", replaced(good, "*TM_ROTANGLE", "*TM_ROTATION")},
        {"no mesh", replaced(good, "\t*MESH {", "\t*MESHY {")},
        {"negative vertex count", replaced(good, "*MESH_NUMVERTEX 4", "*MESH_NUMVERTEX -4")},
        {"absurd vertex count", replaced(good, "*MESH_NUMVERTEX 4", "*MESH_NUMVERTEX 1000001")},
        {"negative face count", replaced(good, "*MESH_NUMFACES 2", "*MESH_NUMFACES -1")},
        {"no faces", replaced(good, "*MESH_NUMFACES 2", "*MESH_NUMFACES 0")},
        {"absurd face count", replaced(good, "*MESH_NUMFACES 2", "*MESH_NUMFACES 2147483647")},
        {"fewer vertices than counted", replaced(good, "*MESH_NUMVERTEX 4", "*MESH_NUMVERTEX 5")},
        {"malformed vertex", replaced(good, "*MESH_VERTEX 1\t100", "*MESH_VERTEX 1\tabc")},
        {"face index past the vertices", replaced(good, "B: 3", "B: 4")},
        {"negative face index", replaced(good, "A: 0 B: 1", "A: -1 B: 1")},
        // Counts within the limits, but far more lines than the file holds:
        // refused before anything is allocated for them.
        {"more vertices and faces than the file holds",
         replaced(replaced(good, "*MESH_NUMVERTEX 4", "*MESH_NUMVERTEX 1000000"), "*MESH_NUMFACES 2",
                  "*MESH_NUMFACES 1000000")},
        {"more faces than the file holds", replaced(good, "*MESH_NUMFACES 2", "*MESH_NUMFACES 40")},
    };
    // Every failure must leave the mesh empty with no face or vertex arrays and log a line naming
    // cMesh::loadFromASE.
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(load(c.text, 0, nullptr)) << c.what;
        EXPECT_TRUE(mesh.empty()) << c.what;
        EXPECT_EQ(mesh.m_face, nullptr) << c.what;
        EXPECT_EQ(mesh.vertices, nullptr) << c.what;
        EXPECT_TRUE(capture.contains("cMesh::loadFromASE")) << c.what;
    }
    // A file that does not exist fails the same way.
    EXPECT_FALSE(mesh.loadFromASE(dir.file("missing.ASE").c_str(), 0, nullptr));
}

// A bad texture-vertex count or texture index drops the texture coordinates
// only: the mesh, its normals and what follows are read on.
TEST_F(AseFile, BadTextureCoordinatesAreDroppedAndTheMeshReadOn) {
    AseObject o;
    o.normals = true;
    o.tverts = {{0, 0, 0}, {1, 1, 0}};
    o.tfaces = {{0, 1, 1}, {1, 0, 0}};
    const std::string good = aseText({o});
    // The good file must load with texture coordinates, so each case below shows a drop caused by
    // its own change.
    ASSERT_TRUE(load(good, 0, nullptr));
    ASSERT_NE(mesh.m_tface, nullptr);

    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"texture face index past the texture vertices", replaced(good, "*MESH_TFACE 1\t1", "*MESH_TFACE 1\t2")},
        {"negative texture face index", replaced(good, "*MESH_TFACE 1\t1", "*MESH_TFACE 1\t-1")},
        {"negative texture vertex count", replaced(good, "*MESH_NUMTVERTEX 2", "*MESH_NUMTVERTEX -2")},
        {"absurd texture vertex count", replaced(good, "*MESH_NUMTVERTEX 2", "*MESH_NUMTVERTEX 99999999")},
        {"more texture vertices than the file holds", replaced(good, "*MESH_NUMTVERTEX 2", "*MESH_NUMTVERTEX 900")},
    };
    // Each case must still load, lose only m_tface, keep both faces and the normals that follow
    // the texture lists, and log the drop.
    for (const auto& c : cases) {
        LogCapture capture;
        ASSERT_TRUE(load(c.text, 0, nullptr)) << c.what;
        EXPECT_EQ(mesh.m_tface, nullptr) << c.what;
        EXPECT_EQ(mesh.m_faceCount, 2) << c.what;
        EXPECT_NE(mesh.m_normal, nullptr) << c.what << ": the normals after the texture list are still read";
        EXPECT_TRUE(capture.contains("no texture coordinates\n")) << c.what;
    }
}

// A long animation costs time linear in its frames: 10,000 frames with one
// rotation sample load, and the last frame holds the rotation applied once
// per frame (frame i turns by i + 1 times the sample's angle).
TEST_F(AseFile, ALongAnimationLoads) {
    AseObject o;
    // One rotation sample at tick 0 of 0.0001 rad about z.
    o.animation = "*CONTROL_ROT_TRACK {\n*CONTROL_ROT_SAMPLE 0\t0.0\t0.0\t1.0\t0.0001\n}\n";
    ASSERT_TRUE(load(aseText({o}, 0, 9999), 0, nullptr));
    ASSERT_EQ(mesh.m_frames, 10000);
    ASSERT_NE(mesh.m_anim, nullptr);
    // The fixture's node has no rotation: frame f turns by -(f + 1) x 0.0001
    // rad about z.
    for (const int f : {0, 4999, 9999}) {
        // Float products over up to 10,000 frames drift, hence the 2e-4 tolerance; at frame 9999
        // the turn is -1 rad.
        const double turn = -0.0001 * (f + 1);
        const float* m = mesh.m_anim[f].matrix;
        EXPECT_NEAR(m[0], std::cos(turn), 2e-4) << f;
        EXPECT_NEAR(m[1], std::sin(turn), 2e-4) << f;
    }
}

TEST_F(AseFile, BrokenOptionalSectionsAreLeftOut) {
    // A texture list that ends early drops the texture; normals that stop
    // early drop the normals; the geometry still loads.
    AseObject o;
    o.normals = true;
    const std::string good = aseText({o});
    // Renaming the second face-normal keyword leaves the normals list incomplete: the file's
    // normals are dropped and the face normals come from the triangles.
    const std::string noNormal = replaced(good, "*MESH_FACENORMAL 1", "*MESH_FACENORMAL_GONE 1");
    ASSERT_TRUE(load(noNormal, 0, nullptr));
    EXPECT_EQ(mesh.m_normal, nullptr);
    EXPECT_EQ(mesh.m_faceCount, 2);
    EXPECT_NEAR(std::hypot(mesh.m_faceNormal[3], mesh.m_faceNormal[4], mesh.m_faceNormal[5]), 1.0f, 1e-6f)
        << "face normals are computed when the file's are incomplete";
}
