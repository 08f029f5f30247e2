#pragma once
// Small value types and vector helpers shared by the drawing and map code.

template <typename T>
class Point2D {
public:
    Point2D() = default;
    Point2D(T x_, T y_) : x(x_), y(y_) {}
    virtual ~Point2D() = default;
    Point2D(const Point2D&) = default;
    Point2D& operator=(const Point2D&) = default;
    T x{}, y{};
};

template <typename T>
class Point3D {
public:
    Point3D() = default;
    Point3D(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    virtual ~Point3D() = default;
    Point3D(const Point3D&) = default;
    Point3D& operator=(const Point3D&) = default;
    T x{}, y{}, z{};
};

// 16 floats applied row by row, translation in elements 3, 7 and 11.
class Matrix {
public:
    Matrix();  // identity
    virtual ~Matrix() = default;
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;
    void setTranslation(float x, float y, float z);
    void apply(const float in[3], float out[3]) const;
    float m[16];
};

// Normalises v in place; a zero-length vector is left unchanged.
void normalize(float v[3]);
// normalize((p2 - p1) x (p3 - p1)).
void triangleNormal(const float p1[3], const float p2[3], const float p3[3], float out[3]);
