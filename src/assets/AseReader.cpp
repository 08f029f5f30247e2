/*
 * Turns a model text into tokens and values for one mesh. AseReader keeps a view of the text and a
 * position; nextToken and skipTo move the position past star-prefixed keywords, and the read
 * primitives take numbers, quoted names and fixed record shapes from there, so every call starts
 * where the previous one stopped. cMesh::parseASE drives it in file order: scene header, object
 * selection, node transform, vertex and face lists, then the optional texture, normal and
 * animation sections up to the next object's MESH. An AseObjectIndex, when one is given, lets
 * selection by name start at a stored position instead of scanning.
 */
#include "assets/AseReader.h"

#include "assets/AseObjectIndex.h"
#include "assets/Mesh.h"
#include "utils/Files.h"
#include "utils/Logger.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Named so that it does not hide the maths library's log().
const Logger meshLog("mesh");

// In double, so toDegrees divides in double before narrowing back to float.
constexpr double pi = 3.14159265358979323846;
// Multiplies every position read: vertices, the node position and rotation axis, and the position
// and rotation-axis animation samples; a vertex at 250 in the file lands at 2.5.
constexpr float fileToWorld = 0.01f;  // ASE units to map cells
// The playback loop given to a mesh with at least one animation track, frames 20 to 99, before
// clampPlaybackLoop.
constexpr int animationLoopStart = 20;
constexpr int animationLoopEnd = 99;

// Indexed by AseReader::Token: entry i is the text, without its star, of the token numbered i, so
// this order must follow the enum.
constexpr const char* keywords[AseReader::keywordCount] = {
    "GEOMOBJECT",       "3DSMAX_ASCIIEXPORT", "NODE_NAME",          "MESH",
    "MESH_NUMVERTEX",   "MESH_NUMFACES",      "MESH_VERTEX_LIST",   "MESH_VERTEX",
    "MESH_FACE_LIST",   "MESH_FACE",          "MESH_NORMALS",       "MESH_FACENORMAL",
    "MESH_VERTEXNORMAL", "TM_POS",            "MESH_NUMTVERTEX",    "MESH_TVERTLIST",
    "MESH_TVERT",       "MESH_TFACELIST",     "MESH_TFACE",         "TM_ANIMATION",
    "CONTROL_POS_TRACK", "CONTROL_POS_SAMPLE", "CONTROL_ROT_TRACK", "CONTROL_ROT_SAMPLE",
    "SCENE",            "SCENE_FIRSTFRAME",   "SCENE_LASTFRAME",    "SCENE_TICKSPERFRAME",
    "TM_ROW0",          "TM_ROW1",            "TM_ROW2",            "TM_ROW3",
    "TM_ROTAXIS",       "TM_ROTANGLE",
};

// The keywords with their lengths, so a word is compared with the few of its length only.
constexpr auto keywordViews = [] {
    // Built at compile time from keywords, so nextToken and skipTo compare and measure keyword
    // texts without strlen.
    std::array<std::string_view, AseReader::keywordCount> views{};
    for (int i = 0; i < AseReader::keywordCount; ++i) views[static_cast<std::size_t>(i)] = keywords[i];
    return views;
}();

// Only these four end a keyword; a vertical tab or form feed stays part of the word, although
// skipSpace skips them between numbers.
bool isKeywordEnd(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Example: a TM_ROTANGLE of 1.5708 becomes about 90.
float toDegrees(float radians) { return static_cast<float>(180.0f * radians / pi); }

// The shortest line each item of a list can take: its keyword, a blank and
// its numbers with one blank between them ("*MESH_VERTEX 0 0 0 0",
// "*MESH_FACE 0:A:0B:0C:0", "*MESH_TVERT 0 0 0 0", "*MESH_TFACE 0 0 0 0").
constexpr std::uint64_t minVertexLine = 20;
constexpr std::uint64_t minFaceLine = 22;
constexpr std::uint64_t minTVertLine = 19;
constexpr std::uint64_t minTFaceLine = 19;

// The white space skipped between values; it differs from isKeywordEnd by the vertical tab and the
// form feed.
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

// ---------------------------------------------------------------------------
// Scanner primitives

const char* AseReader::keyword(int token) {
    // Out-of-range tokens, END_OF_INPUT among them, give null rather than reading past the table.
    return token >= 0 && token < keywordCount ? keywords[token] : nullptr;
}

bool AseReader::get(char& c) {
    // At the end the position stays put and c is left untouched.
    if (m_pos >= m_text.size()) return false;
    c = m_text[m_pos++];
    return true;
}

void AseReader::skipSpace() {
    while (m_pos < m_text.size() && isSpace(m_text[m_pos])) ++m_pos;
}

bool AseReader::readChar(char& c) {
    // White space, line ends included, is skipped first, so "0:A:" and "0: A:" read alike in
    // readFace.
    skipSpace();
    return get(c);
}

// Each turn finds the next star, takes the word up to the next end mark and returns it only if it
// equals a keyword as a whole: "*MESH_VERTEX_LIST" gives MESH_VERTEX_LIST, never MESH_VERTEX.
// Unknown words are passed over and the search goes on after them.
int AseReader::nextToken() {
    for (;;) {
        const std::size_t star = m_text.find('*', m_pos);
        if (star == std::string_view::npos) {
            m_pos = m_text.size();
            return END_OF_INPUT;
        }
        std::size_t end = star + 1;
        while (end < m_text.size() && !isKeywordEnd(m_text[end])) ++end;
        // A word running to the end of the text has no end mark: no keyword.
        if (end >= m_text.size()) {
            m_pos = m_text.size();
            return END_OF_INPUT;
        }
        // The position also moves past unknown words, so in "*FOO*BAR " the second star is inside
        // the word "FOO*BAR" and never starts a keyword.
        m_pos = end + 1;  // the end mark is taken with the word
        const std::string_view word = m_text.substr(star + 1, end - star - 1);
        // A word of wordSize characters or more cannot be any keyword and is dropped without
        // comparing.
        if (word.size() + 1 > wordSize) continue;
        for (int token = 0; token < keywordCount; ++token)
            if (word == keywordViews[token]) return token;
    }
}

// The same as calling nextToken until `token` comes, found by searching for
// its text: a match counts only where nextToken would have started a word,
// that is where no other '*' stands between the last end mark (or the
// position the search started from) and it.
bool AseReader::skipTo(int token) {
    // Tokens without keyword text fall back to nextToken; skipTo(END_OF_INPUT) therefore returns
    // true once the text is used up.
    if (token < 0 || token >= keywordCount) {
        for (;;) {
            const int found = nextToken();
            if (found == token) return true;
            if (found == END_OF_INPUT) return false;
        }
    }
    const std::string_view word = keywordViews[static_cast<std::size_t>(token)];
    // start bounds the look-back: nextToken would begin its search here, so stars before it do not
    // count.
    const std::size_t start = m_pos;
    std::size_t from = m_pos;
    for (;;) {
        const std::size_t star = m_text.find('*', from);
        if (star == std::string_view::npos) break;
        // Where the end mark must stand; requiring it inside the text matches nextToken, which
        // takes no keyword running to the end of the text.
        const std::size_t end = star + 1 + word.size();
        // The end mark first: it rules out most other keywords before any comparison.
        if (end < m_text.size() && isKeywordEnd(m_text[end]) && m_text[star + 1] == word[0] &&
            m_text.compare(star + 1, word.size(), word) == 0) {
            // Walks back from the star to the start of its run of non-end-mark characters. With
            // "*X*GEOMOBJECT " that run holds another star, so nextToken would have read
            // "X*GEOMOBJECT" as one unknown word, and this match is refused.
            std::size_t chunk = star;
            while (chunk > start && !isKeywordEnd(m_text[chunk - 1])) --chunk;
            if (m_text.substr(chunk, star - chunk).find('*') == std::string_view::npos) {
                m_pos = end + 1;
                return true;
            }
        }
        // A refused candidate resumes one past its star, so a later star in the same run is still
        // tried.
        from = star + 1;
    }
    // As with nextToken, a search that finds nothing leaves the position at the end of the text.
    m_pos = m_text.size();
    return false;
}

bool AseReader::readQuoted(char* buffer, std::size_t size) {
    // A zero size leaves the buffer and the position alone.
    if (size == 0) return false;
    buffer[0] = '\0';
    // The opening quote may lie anywhere ahead, past other keywords; no quote at all moves to the
    // end.
    const std::size_t open = m_text.find('"', m_pos);
    if (open == std::string_view::npos) {
        m_pos = m_text.size();
        return false;
    }
    const std::size_t close = m_text.find('"', open + 1);
    const std::size_t end = close == std::string_view::npos ? m_text.size() : close;
    // Example: "Box01" with size 4 gives "Box", and the position still moves past the closing
    // quote, so the rest of the name is never read as text.
    const std::size_t length = std::min(end - open - 1, size - 1);
    std::memcpy(buffer, m_text.data() + open + 1, length);
    buffer[length] = '\0';
    // An unclosed quote copies up to the end of the text, leaves the position there and reports
    // failure.
    m_pos = close == std::string_view::npos ? m_text.size() : close + 1;
    return close != std::string_view::npos;
}

// Numbers as formatted extraction reads them: white space first, an
// optional sign, then the longest number; nothing read is a failure.
template <class Number>
bool AseReader::readNumber(Number& out) {
    skipSpace();
    std::size_t at = m_pos;
    // std::from_chars takes no leading plus sign, which formatted extraction accepts, so it is
    // stepped over here; a minus sign it takes itself.
    if (at < m_text.size() && m_text[at] == '+') ++at;
    const char* end = m_text.data() + m_text.size();
    const auto result = std::from_chars(m_text.data() + at, end, out);
    // A missing or out-of-range number fails, and the position stays just after the skipped white
    // space.
    if (result.ec != std::errc()) return false;
    // The position moves to the first character from_chars did not use, such as the ':' after the
    // index in "0:A:".
    m_pos = static_cast<std::size_t>(result.ptr - m_text.data());
    return true;
}

bool AseReader::readInt(int& out) { return readNumber(out); }

bool AseReader::readFloat(float& out) { return readNumber(out); }

bool AseReader::readIndexedVec3(int token, float out[3]) {
    int index = 0;
    // The item index is read and thrown away: items are stored in the order they appear, not at
    // the index they state.
    return skipTo(token) && readInt(index) && readFloat(out[0]) && readFloat(out[1]) && readFloat(out[2]);
}

bool AseReader::readVec3(int token, float out[3]) {
    return skipTo(token) && readFloat(out[0]) && readFloat(out[1]) && readFloat(out[2]);
}

bool AseReader::readFace(int& a, int& b, int& c) {
    int index = 0;
    char colon = 0, label = 0, labelColon = 0;
    // The expected shape is "*MESH_FACE 0: A: 1 B: 2 C: 3"; readInt stops at each colon and
    // readChar takes each label and colon. Fields after C are left for the next skipTo to pass
    // over.
    if (!skipTo(MESH_FACE) || !readInt(index)) return false;
    if (!readChar(colon) || !readChar(label) || !readChar(labelColon) || colon != ':' || label != 'A' ||
        labelColon != ':')
        return false;
    if (!readInt(a)) return false;
    if (!readChar(label) || !readChar(labelColon) || label != 'B' || labelColon != ':') return false;
    if (!readInt(b)) return false;
    if (!readChar(label) || !readChar(labelColon) || label != 'C' || labelColon != ':') return false;
    return readInt(c);
}

bool AseReader::readTFace(int& a, int& b, int& c) {
    int index = 0;
    // Shape "*MESH_TFACE 0 4 5 6": the leading index is dropped and the three texture vertex
    // numbers are kept.
    return skipTo(MESH_TFACE) && readInt(index) && readInt(a) && readInt(b) && readInt(c);
}

bool AseReader::readNormals(float faceNormal[3], float vertexNormals[9]) {
    // The file gives one face normal followed by the three vertex normals of that face; any of the
    // four missing fails the whole call.
    if (!readIndexedVec3(MESH_FACENORMAL, faceNormal)) return false;
    for (int v = 0; v < 3; ++v)
        if (!readIndexedVec3(MESH_VERTEXNORMAL, vertexNormals + v * 3)) return false;
    return true;
}

bool AseReader::readTM(float m[16]) {
    constexpr int rows[3] = {TM_ROW0, TM_ROW1, TM_ROW2};
    for (int r = 0; r < 3; ++r) {
        // Rows 0 to 2 fill m[0..2], m[4..6] and m[8..10], each followed by a 0.
        if (!readVec3(rows[r], m + r * 4)) return false;
        m[r * 4 + 3] = 0.0f;
    }
    if (!readVec3(TM_ROW3, m + 12)) return false;
    // The translation row is negated: a TM_ROW3 of 10 -5 2 gives m[12..14] = -10, 5, -2.
    for (int k = 12; k < 15; ++k) m[k] = -m[k];
    m[15] = 1.0f;
    return true;
}

bool AseReader::findObject(const char* name) {
    // Every search starts from the top, whatever was read before.
    m_pos = 0;
    if (m_index) {
        // The stored position is exactly where the scan below would stop, as the index was built
        // with the same skipTo and readQuoted steps; a miss moves to the end as a failed scan
        // does.
        if (m_index->find(name, m_pos)) return true;
        m_pos = m_text.size();
        return false;
    }
    // Names are cut to cMesh::nameSize characters, as the index cuts them, so both searches
    // compare the same prefixes.
    char found[cMesh::nameSize + 1];
    for (;;) {
        if (!skipTo(GEOMOBJECT)) return false;
        // A GEOMOBJECT without a NODE_NAME after it, or with an unclosed name, ends the search
        // rather than trying the next object.
        if (!skipTo(NODE_NAME) || !readQuoted(found, sizeof found)) return false;
        if (std::strcmp(found, name) == 0) return true;
    }
}

// ---------------------------------------------------------------------------
// cMesh from an ASE file

namespace {

// One animation track: every frame takes the first sample at or after it;
// frames after the last sample repeat it. Returns the last token taken, which
// the animation section goes on with; `ok` is false when a sample's values
// could not be read.
int fillTrack(AseReader& ase, cMesh& mesh, int ticksPerFrame, bool rotation, bool& ok) {
    // Position samples carry a tick and three values; rotation samples carry a tick, an axis and
    // an angle.
    const int sampleToken = rotation ? AseReader::CONTROL_ROT_SAMPLE : AseReader::CONTROL_POS_SAMPLE;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // nextFrame is the frame of the sample now held in value; a new token is read only once frame
    // i has passed it. Example with 160 ticks per frame and samples at ticks 0 and 800: frame 0
    // takes the first sample, frames 1 to 5 the second, and from frame 6 the token read is no
    // sample, so the second stays for the rest.
    int nextFrame = -1;
    int token = AseReader::END_OF_INPUT;
    bool tokenTaken = false;
    ok = true;
    for (int i = 0; i < mesh.m_frames; ++i) {
        if (nextFrame < i) {
            token = ase.nextToken();
            tokenTaken = true;
            if (token == sampleToken) {
                int tick = 0;
                if (!ase.readInt(tick) || !ase.readFloat(value[0]) || !ase.readFloat(value[1]) ||
                    !ase.readFloat(value[2]) || (rotation && !ase.readFloat(value[3]))) {
                    ok = false;
                    return AseReader::END_OF_INPUT;
                }
                // Frames are counted from 0 here, not from the scene's first frame; parseASE has
                // made ticksPerFrame at least 1.
                nextFrame = tick / ticksPerFrame;
                // Rotation axes are scaled like positions; only the angle is turned from radians
                // to degrees.
                for (int k = 0; k < 3; ++k) value[k] *= fileToWorld;
                if (rotation) value[3] = toDegrees(value[3]);
            } else {
                // Any other token ends the samples: nextFrame past the last frame stops further
                // reads, and that token is returned for the animation loop.
                nextFrame = mesh.m_frames;
            }
        }
        cMesh::FrameRecord& frame = mesh.m_anim[i];
        if (rotation) {
            std::copy_n(value, 3, frame.rotAxis);
            frame.rotAngle = value[3];
        } else {
            std::copy_n(value, 3, frame.position);
        }
    }
    // When the frames ran out on a sample, that sample token is returned and readAnimation steps
    // over the leftovers; with no frames nothing was read, so the next token is fetched here.
    return tokenTaken ? token : ase.nextToken();
}

// The TM_ANIMATION section. Returns the token that ended it; `tracks` counts
// the tracks read.
int readAnimation(AseReader& ase, cMesh& mesh, int ticksPerFrame, int& tracks) {
    int token = ase.nextToken();
    for (;;) {
        switch (token) {
        // Samples left over by fillTrack, and the node name inside the section, are stepped over.
        case AseReader::CONTROL_POS_SAMPLE:
        case AseReader::CONTROL_ROT_SAMPLE:
        case AseReader::NODE_NAME:
            token = ase.nextToken();
            break;
        case AseReader::CONTROL_POS_TRACK:
        case AseReader::CONTROL_ROT_TRACK: {
            bool ok = false;
            // fillTrack already returns the token after its track; a failed sample returns
            // END_OF_INPUT, which reaches the default case and ends the section without counting
            // the track.
            token = fillTrack(ase, mesh, ticksPerFrame, token == AseReader::CONTROL_ROT_TRACK, ok);
            if (ok) ++tracks;
            break;
        }
        default:
            // Any other keyword ends the section and goes back, unconsumed, to parseASE's loop.
            return token;
        }
    }
}

} // namespace

bool cMesh::loadFromASE(const char* path, std::uint8_t index, const char* name) {
    meshLog.debug("cMesh::+loadFromASE() - %s, %d, %s\n", path, index, name ? name : "NULL");
    // Earlier data is cleared before the file is read, so a failed read leaves the mesh empty.
    dispose();
    std::string text;
    if (!readModelText(path, text)) return false;
    // Without an index, selection by name scans the text from the top.
    return parseASE(text, path, index, name, nullptr);
}

bool cMesh::readModelText(const char* path, std::string& text) {
    // A pipe or a device would block the open or never end.
    if (!files::isRegularFile(path)) {
        // Two messages: a path that exists but is no regular file, or nothing at that path.
        if (std::filesystem::exists(path)) meshLog.error("cMesh::loadFromASE: skipping \"%s\": not a regular file\n", path);
        else meshLog.error("cMesh::loadFromASE: cannot open \"%s\"\n", path);
        return false;
    }
    // Read as it is; the scanner treats a carriage return as white space, so
    // Windows line ends need no translation.
    std::ifstream file(path, std::ios::binary);
    std::error_code sizeError;
    // The size only sets the first buffer length.
    const std::uintmax_t fileBytes = std::filesystem::file_size(path, sizeError);
    if (!file || sizeError) {
        meshLog.error("cMesh::loadFromASE: cannot open \"%s\"\n", path);
        return false;
    }
    text.resize(static_cast<std::size_t>(fileBytes));
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // If fewer bytes arrived than the size said, the text is cut to what was read.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return true;
}

bool cMesh::loadFromASEText(std::string_view text, const char* path, std::uint8_t index, const char* name,
                            const AseObjectIndex* objects) {
    meshLog.debug("cMesh::+loadFromASE() - %s, %d, %s\n", path, index, name ? name : "NULL");
    // The caller keeps text, and objects when given, alive for the call; objects belongs to this
    // same text.
    return parseASE(text, path, index, name, objects);
}

bool cMesh::parseASE(std::string_view text, const char* path, std::uint8_t index, const char* name,
                     const AseObjectIndex* objects) {
    // Starts from an empty mesh, whichever entry point called.
    dispose();
    AseReader ase(text);
    // A null objects leaves findObject scanning the text.
    ase.useIndex(objects);

    // Scene header.
    int firstFrame = 0, lastFrame = 0, ticksPerFrame = 0;
    // The scene header is read in this order, each skipTo going on from the last, so a file that
    // lists these keywords otherwise fails.
    if (!ase.skipTo(AseReader::SCENE) || !ase.skipTo(AseReader::SCENE_FIRSTFRAME) || !ase.readInt(firstFrame) ||
        !ase.skipTo(AseReader::SCENE_LASTFRAME) || !ase.readInt(lastFrame) ||
        !ase.skipTo(AseReader::SCENE_TICKSPERFRAME) || !ase.readInt(ticksPerFrame)) {
        meshLog.error("cMesh::loadFromASE: no scene header in \"%s\"\n", path);
        return false;
    }
    // Samples are placed by tick / ticks per frame.
    if (ticksPerFrame < 1) {
        meshLog.error("cMesh::loadFromASE: %d ticks per frame in \"%s\"\n", ticksPerFrame, path);
        return false;
    }
    // In long long so extreme frame numbers cannot overflow: first frame 0 and last frame 100 give
    // 101 frames.
    const long long frameSpan = static_cast<long long>(lastFrame) + 1 - firstFrame;
    if (frameSpan < 1 || frameSpan > maxFrames) {
        meshLog.error("cMesh::loadFromASE: %lld frames in \"%s\"\n", frameSpan, path);
        return false;
    }
    const int frames = static_cast<int>(frameSpan);

    // Object selection.
    if (name) {
        // The name is cut to fit m_name, and that cut copy is both what is searched for and what
        // is kept.
        std::snprintf(m_name, sizeof m_name, "%s", name);
        if (!ase.findObject(m_name)) {
            meshLog.error("cMesh::loadFromASE: no object \"%s\" in \"%s\"\n", m_name, path);
            return false;
        }
    } else {
        // index counts from 0: index 2 passes three GEOMOBJECT keywords and reads the third
        // object.
        for (int i = 0; i <= index; ++i) {
            if (!ase.skipTo(AseReader::GEOMOBJECT)) {
                meshLog.error("cMesh::loadFromASE: no object %d in \"%s\"\n", index, path);
                return false;
            }
        }
        if (!ase.skipTo(AseReader::NODE_NAME) || !ase.readQuoted(m_name, sizeof m_name)) {
            meshLog.error("cMesh::loadFromASE: object %d of \"%s\" has no name\n", index, path);
            return false;
        }
    }

    // Node transform.
    if (!ase.readTM(m_m) || !ase.readVec3(AseReader::TM_POS, m_position) ||
        !ase.readVec3(AseReader::TM_ROTAXIS, m_rot) || !ase.skipTo(AseReader::TM_ROTANGLE) ||
        !ase.readFloat(m_rotAngle)) {
        meshLog.error("cMesh::loadFromASE: bad node transform of \"%s\"\n", m_name);
        return false;
    }
    // Only the angle becomes degrees; the position and axis are scaled to map units.
    m_rotAngle = toDegrees(m_rotAngle);
    for (int k = 0; k < 3; ++k) {
        m_position[k] *= fileToWorld;
        m_rot[k] *= fileToWorld;
    }

    // Geometry.
    const auto geometryFailed = [&](const char* what) {
        meshLog.error("cMesh::loadFromASE: %s of \"%s\"\n", what, m_name);
        // dispose frees what allocate took, so a half-read mesh is never left behind.
        dispose();
        return false;
    };
    int numVertices = 0, numFaces = 0;
    if (!ase.skipTo(AseReader::MESH)) return geometryFailed("no mesh");
    if (!ase.skipTo(AseReader::MESH_NUMVERTEX) || !ase.readInt(numVertices) ||
        !ase.skipTo(AseReader::MESH_NUMFACES) || !ase.readInt(numFaces))
        return geometryFailed("no vertex or face count");
    // Every vertex and face takes a line of its own: refuse counts that the
    // rest of the file cannot hold before allocating for them.
    const std::uint64_t left = ase.bytesLeft();
    // A mesh with no faces is refused before the size check.
    if (numFaces == 0) return geometryFailed("no faces");
    // Example: 1000 vertices and 2000 faces need at least 1000 * 20 + 2000 * 22 = 64000 bytes
    // after the counts; the 64-bit products cannot overflow for any int count.
    if (numVertices < 0 || numFaces < 0 ||
        static_cast<std::uint64_t>(numVertices) * minVertexLine + static_cast<std::uint64_t>(numFaces) * minFaceLine >
            left)
        return geometryFailed("vertex and face counts larger than the file");
    if (!allocate(numVertices, numFaces, frames)) return geometryFailed("bad counts");

    if (!ase.skipTo(AseReader::MESH_VERTEX_LIST)) return geometryFailed("no vertex list");
    // vertexCount and m_faceCount are the counts allocate stored, used from here on.
    for (int v = 0; v < vertexCount; ++v) {
        float* vertex = &vertices[static_cast<std::size_t>(v) * 3];
        if (!ase.readIndexedVec3(AseReader::MESH_VERTEX, vertex)) return geometryFailed("bad vertex");
        for (int k = 0; k < 3; ++k) vertex[k] *= fileToWorld;
    }
    if (!ase.skipTo(AseReader::MESH_FACE_LIST)) return geometryFailed("no face list");
    for (int f = 0; f < m_faceCount; ++f) {
        int corner[3] = {0, 0, 0};
        if (!ase.readFace(corner[0], corner[1], corner[2])) return geometryFailed("bad face");
        for (int k = 0; k < 3; ++k) {
            // Each index is checked against the vertex list before use; a face stores copies of
            // its three corners' coordinates, nine floats per face, not the indices.
            if (corner[k] < 0 || corner[k] >= vertexCount) return geometryFailed("face index outside the vertex list");
            std::copy_n(&vertices[static_cast<std::size_t>(corner[k]) * 3], 3,
                        &m_face[static_cast<std::size_t>(f) * 9 + static_cast<std::size_t>(k) * 3]);
        }
    }
    allocateShadowBuffer();

    // Optional sections, up to the next object's mesh.
    bool hasTex = false, hasNormals = false;
    int tracks = 0;
    int token = ase.nextToken();
    // The loop ends at the next object's MESH or at the end of the text, so sections of later
    // objects never reach this mesh.
    while (token != AseReader::MESH && token != AseReader::END_OF_INPUT) {
        if (token == AseReader::MESH_NUMTVERTEX) {
            // A bad count or index drops the texture coordinates only; the
            // mesh itself is read on.
            int count = 0;
            if (ase.readInt(count)) {
                const std::uint64_t textureBytesLeft = ase.bytesLeft();
                // The same sizing rule as the geometry: the texture vertex lines plus one texture
                // face line per mesh face must fit in what is left.
                if (count < 0 || count > maxElements ||
                    static_cast<std::uint64_t>(count) * minTVertLine +
                            static_cast<std::uint64_t>(m_faceCount) * minTFaceLine >
                        textureBytesLeft) {
                    meshLog.error("cMesh::loadFromASE: %d texture vertices in \"%s\", no texture coordinates\n",
                                  count, m_name);
                } else if (count > 0) {
                    std::vector<float> tverts(static_cast<std::size_t>(count) * 3);
                    bool ok = true;
                    for (int t = 0; ok && t < count; ++t)
                        ok = ase.readIndexedVec3(AseReader::MESH_TVERT, &tverts[static_cast<std::size_t>(t) * 3]);
                    ok = ok && ase.skipTo(AseReader::MESH_TFACELIST);
                    for (int f = 0; ok && f < m_faceCount; ++f) {
                        int corner[3] = {0, 0, 0};
                        ok = ase.readTFace(corner[0], corner[1], corner[2]);
                        for (int k = 0; ok && k < 3; ++k) {
                            if (corner[k] < 0 || corner[k] >= count) {
                                meshLog.error("cMesh::loadFromASE: texture face index %d outside the %d texture "
                                              "vertices of \"%s\", no texture coordinates\n",
                                              corner[k], count, m_name);
                                ok = false;
                                break;
                            }
                            // Like the faces, each texture face stores copied coordinates, nine
                            // floats per face.
                            std::copy_n(&tverts[static_cast<std::size_t>(corner[k]) * 3], 3,
                                        &m_tface[static_cast<std::size_t>(f) * 9 + static_cast<std::size_t>(k) * 3]);
                        }
                    }
                    // A failure part way leaves m_tface partly written; hasTex false has it
                    // dropped after the loop.
                    hasTex = ok;
                }
            }
            // After the texture data, or after a rejected count, scanning goes on from wherever
            // reading stopped.
            token = ase.nextToken();
        } else if (token == AseReader::MESH_NORMALS) {
            bool ok = true;
            for (int f = 0; ok && f < m_faceCount; ++f)
                ok = ase.readNormals(&m_faceNormal[static_cast<std::size_t>(f) * 3],
                                     &m_normal[static_cast<std::size_t>(f) * 9]);
            // A failure on any face counts as no normals from the file at all.
            hasNormals = ok;
            token = ase.nextToken();
        } else if (token == AseReader::TM_ANIMATION) {
            // The token that ends the animation is looked at again here, so
            // the next object's MESH still ends this object.
            token = readAnimation(ase, *this, ticksPerFrame, tracks);
        } else {
            token = ase.nextToken();
        }
    }

    if (!hasTex) m_tface.reset();
    // Without normals from the file the vertex normals are dropped and computeFaceNormals is
    // called in their place.
    if (!hasNormals) {
        m_normal.reset();
        computeFaceNormals();
    }
    // The animation buffers stay only when at least one track was read in full.
    if (tracks > 0) {
        m_frameMin = animationLoopStart;
        m_frameMax = animationLoopEnd;
        clampPlaybackLoop();
        computeFrameMatrices();
    } else {
        m_anim.reset();
    }
    return true;
}
