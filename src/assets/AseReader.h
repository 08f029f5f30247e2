#pragma once
// Keyword scanner over a 3ds Max ASCII export (ASE) held in memory. It is
// not a parser: it looks for star-prefixed keywords it knows, skips
// everything else (other keywords, braces, comments) and reads numbers as a
// stream's formatted extraction would (white space skipped, then the
// longest number). cMesh::loadFromASE drives it to read one object of a
// file. The text must outlive the reader.
//
// Every read primitive returns false as soon as a value cannot be read; the
// caller then gives up. A carriage return ends a keyword like any other
// white space, so files with Windows line ends read the same.

#include <cstddef>
#include <string_view>

class AseObjectIndex;

class AseReader {
public:
    enum Token : int {
        GEOMOBJECT = 0,
        ASCIIEXPORT = 1,  // "3DSMAX_ASCIIEXPORT"
        NODE_NAME = 2,
        MESH = 3,
        MESH_NUMVERTEX = 4,
        MESH_NUMFACES = 5,
        MESH_VERTEX_LIST = 6,
        MESH_VERTEX = 7,
        MESH_FACE_LIST = 8,
        MESH_FACE = 9,
        MESH_NORMALS = 10,
        MESH_FACENORMAL = 11,
        MESH_VERTEXNORMAL = 12,
        TM_POS = 13,
        MESH_NUMTVERTEX = 14,
        MESH_TVERTLIST = 15,
        MESH_TVERT = 16,
        MESH_TFACELIST = 17,
        MESH_TFACE = 18,
        TM_ANIMATION = 19,
        CONTROL_POS_TRACK = 20,
        CONTROL_POS_SAMPLE = 21,
        CONTROL_ROT_TRACK = 22,
        CONTROL_ROT_SAMPLE = 23,
        SCENE = 24,
        SCENE_FIRSTFRAME = 25,
        SCENE_LASTFRAME = 26,
        SCENE_TICKSPERFRAME = 27,
        TM_ROW0 = 28,
        TM_ROW1 = 29,
        TM_ROW2 = 30,
        TM_ROW3 = 31,
        TM_ROTAXIS = 32,
        TM_ROTANGLE = 33,
        END_OF_INPUT = 100,
    };
    static constexpr int keywordCount = 34;
    // Longest keyword word kept (plus its NUL); longer words are consumed
    // whole and never match.
    static constexpr std::size_t wordSize = 260;

    // The keyword text of a token ("GEOMOBJECT" ...), or null for others.
    static const char* keyword(int token);

    explicit AseReader(std::string_view text) : m_text(text) {}

    // Next known keyword after the current position, or END_OF_INPUT.
    int nextToken();
    // Passes over tokens until `token` (true) or the end of input (false).
    bool skipTo(int token);
    // Text between the next two double quotes; at most size - 1 characters
    // are kept, always NUL-terminated.
    bool readQuoted(char* buffer, std::size_t size);
    // skipTo(token), an item index (discarded) and three floats.
    bool readIndexedVec3(int token, float out[3]);
    // skipTo(token) and three floats.
    bool readVec3(int token, float out[3]);
    // The next MESH_FACE: its index, then "A:" a, "B:" b, "C:" c.
    bool readFace(int& a, int& b, int& c);
    // The next MESH_TFACE: its index, then a, b, c.
    bool readTFace(int& a, int& b, int& c);
    // The next MESH_FACENORMAL and the three MESH_VERTEXNORMALs after it.
    bool readNormals(float faceNormal[3], float vertexNormals[9]);
    // TM_ROW0 .. TM_ROW3 as four rows of a 4 x 4 matrix; the fourth row is
    // negated and the fourth column is 0, 0, 0, 1.
    bool readTM(float m[16]);
    // Rewinds and scans the whole input for the GEOMOBJECT with this node
    // name; with an index of this text, goes straight where that scan ends.
    bool findObject(const char* name);
    void useIndex(const AseObjectIndex* index) { m_index = index; }

    bool readInt(int& out);
    bool readFloat(float& out);

    // Bytes of the text after the current position.
    std::size_t bytesLeft() const { return m_text.size() - m_pos; }

private:
    template <class Number>
    bool readNumber(Number& out);
    bool get(char& c);
    // The next character after white space, or false at the end.
    bool readChar(char& c);
    void skipSpace();

    std::string_view m_text;
    std::size_t m_pos = 0;
    const AseObjectIndex* m_index = nullptr;
    char m_word[wordSize] = {};
};
