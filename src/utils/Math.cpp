/*
 * Applies a 4x4 matrix stored row by row to 3D points, using the upper 3x3 block and the
 * translation in elements 3, 7 and 11. Also provides vector normalisation and the unit normal of a
 * triangle.
 */
#include "utils/Math.h"

#include <cmath>

Matrix::Matrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

void Matrix::setTranslation(float x, float y, float z) {
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

void Matrix::apply(const float in[3], float out[3]) const {
    const float x = in[0], y = in[1], z = in[2];
    // The bottom row, m[12] to m[15], is never read. Points are treated as if w were 1.
    out[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
    out[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
    out[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
}

void normalize(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Without this guard a zero vector would be divided by zero. A degenerate triangle therefore
    // keeps a zero normal.
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void triangleNormal(const float p1[3], const float p2[3], const float p3[3], float out[3]) {
    const float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const float b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    // Cross product a × b. For p1=(0,0,0), p2=(1,0,0), p3=(0,1,0) it gives (0,0,1). Swapping p2
    // and p3 flips the sign.
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    normalize(out);
}
