/*
 * Checks the matrix functions against results worked out by hand, and against identities such as a
 * matrix times its inverse. Matrices are listed row by row and multiply column vectors, so a
 * translation sits in the last column. Small-integer cases use tolerance 0, while rotations and
 * inverses mostly allow for rounding. Several cases pass the same object as source and
 * destination, which callers may rely on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/matrix.h"
#include "math_expect.h"

// The rows advance by equal steps, so this matrix is singular: it suits products and transforms
// but has no inverse.
static const Matrix4 kA = M4({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
// Chosen so that operand order shows: kA * kB begins with 5, 10, 1, 10, while kB * kA would begin
// with 11, 14, 17, 20.
static const Matrix4 kB = M4({2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 0, 0, 0, 2, 0, 1});
// kA * kB, worked by hand row by row.
static const Matrix4 kAB = M4({5, 10, 1, 10, 17, 22, 5, 26, 29, 34, 9, 42, 41, 46, 13, 58});

TEST(Matrix4, IdentityAndMultiply) {
    Matrix4 m;
    EXPECT_EQ(Matrix4Identity(&m), &m);
    EXPECT_TRUE(NearM(m, M4({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0));
    Matrix4 r;
    EXPECT_EQ(Matrix4Multiply(&r, kA, kB), &r);
    EXPECT_TRUE(NearM(r, kAB, 0));
    Matrix4Multiply(&r, kA, m);
    EXPECT_TRUE(NearM(r, kA, 0));
}

TEST(Matrix4, MultiplyWithDstEqualToAnOperand) {
    Matrix4 a = kA;
    // Writing straight into a while still reading it would spoil the row: element 2 is a[0] * 1 =
    // 1, but would become 5 once a[0] held the first result.
    Matrix4Multiply(&a, a, kB);
    EXPECT_TRUE(NearM(a, kAB, 0));
    Matrix4 b = kB;
    Matrix4Multiply(&b, kA, b);
    EXPECT_TRUE(NearM(b, kAB, 0));
    Matrix4 c = kA;
    EXPECT_EQ(Matrix4MultiplyInPlace(&c, kB), &c);
    EXPECT_TRUE(NearM(c, kAB, 0));
    // The hardest overlap, with both operands and the destination being one object; the expected
    // square is computed into a separate matrix.
    Matrix4 sq = kB, expected;
    Matrix4Multiply(&expected, kB, kB);
    Matrix4Multiply(&sq, sq, sq);
    EXPECT_TRUE(NearM(sq, expected, 0));
}

TEST(Matrix3, MultiplyAndTranspose) {
    const Matrix3 a = M3({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Matrix3 b = M3({0, 1, 0, 1, 0, 0, 0, 0, 2});
    Matrix3 r;
    EXPECT_EQ(Matrix3Multiply(&r, a, b), &r);
    // Multiplying by b on the right swaps the first two columns of a and doubles the third, so row
    // 1, 2, 3 becomes 2, 1, 6.
    EXPECT_TRUE(NearM(r, M3({2, 1, 6, 5, 4, 12, 8, 7, 18}), 0));
    Matrix3 t = a;
    Matrix3Multiply(&t, t, b);
    EXPECT_TRUE(NearM(t, r, 0));
    EXPECT_EQ(Matrix3Transpose(&r, a), &r);
    EXPECT_TRUE(NearM(r, M3({1, 4, 7, 2, 5, 8, 3, 6, 9}), 0));
    t = a;
    // Without a temporary, the 4 moved into element 1 would overwrite the 2 that still has to
    // reach element 3.
    Matrix3Transpose(&t, t);
    EXPECT_TRUE(NearM(t, r, 0));
    t = a;
    Matrix3TransposeInPlace(&t);
    EXPECT_TRUE(NearM(t, r, 0));
    Matrix4 m4 = kA;
    Matrix4Transpose(&m4, m4);
    EXPECT_TRUE(NearM(m4, M4({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}), 0));
}

TEST(Matrix, TransformsAndConversions) {
    Vector3 out;
    EXPECT_EQ(Matrix3TransformVector(&out, M3({1, 2, 3, 4, 5, 6, 7, 8, 9}), V(1, 0, -1)), &out);
    EXPECT_TRUE(Near3(out, V(-2, -2, -2), 0));
    // The bottom row is ignored; the translation column is added.
    EXPECT_EQ(Matrix4TransformPoint(&out, kA, V(1, 1, 1)), &out);
    // The first row gives 1 + 2 + 3 plus the translation 4, which is 10.
    EXPECT_TRUE(Near3(out, V(10, 26, 42), 0));
    Vector3 p = V(1, 1, 1);
    Matrix4TransformPoint(&p, kA, p);
    EXPECT_TRUE(Near3(p, V(10, 26, 42), 0));

    Vector4 v{1, 1, 1, 2};
    Vector4 w;
    EXPECT_EQ(Matrix4MultiplyVector4(&w, kA, v), &w);
    // With w = 2 the translation counts twice: 1 + 2 + 3 + 2 * 4 = 14.
    EXPECT_FLOAT_EQ(w.x, 14);
    EXPECT_FLOAT_EQ(w.y, 34);
    EXPECT_FLOAT_EQ(w.z, 54);
    EXPECT_FLOAT_EQ(w.w, 74);  // the bottom row counts here
    Matrix4MultiplyVector4(&v, kA, v);  // out may be v
    EXPECT_FLOAT_EQ(v.x, 14);
    EXPECT_FLOAT_EQ(v.w, 74);

    EXPECT_EQ(Matrix4GetTranslation(kA, &out), &out);
    EXPECT_TRUE(Near3(out, V(4, 8, 12), 0));

    Matrix4 wide;
    EXPECT_EQ(Matrix4FromMatrix3(&wide, M3({1, 2, 3, 4, 5, 6, 7, 8, 9})), &wide);
    EXPECT_TRUE(NearM(wide, M4({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}), 0));
    Matrix3 narrow;
    EXPECT_EQ(Matrix3FromMatrix4(&narrow, kA), &narrow);
    // Narrowing keeps the upper-left 3x3 block and drops the translation column and bottom row.
    EXPECT_TRUE(NearM(narrow, M3({1, 2, 3, 5, 6, 7, 9, 10, 11}), 0));
}

TEST(Matrix3, FromAxesHasTheAxesAsColumns) {
    const Vector3 x = V(0, 1, 0), y = V(-1, 0, 0), z = V(0, 0, 1);
    Matrix3 m;
    EXPECT_EQ(Matrix3FromAxes(&m, x, y, z), &m);
    EXPECT_TRUE(NearM(m, M3({0, -1, 0, 1, 0, 0, 0, 0, 1}), 0));
    // Coordinates (2, 3, 4) along the axes -> world offset 2x + 3y + 4z.
    Vector3 world;
    Matrix3TransformVector(&world, m, V(2, 3, 4));
    EXPECT_TRUE(Near3(world, V(-3, 2, 4), 0));
    // The transpose maps back.
    Matrix3 t;
    // The transpose serves as the inverse only because the three axes are unit length and mutually
    // perpendicular.
    Matrix3Transpose(&t, m);
    Vector3 local;
    Matrix3TransformVector(&local, t, world);
    EXPECT_TRUE(Near3(local, V(2, 3, 4), 0));
}

TEST(Matrix3, Rotations) {
    const float half = 1.57079633f;
    Matrix3 r;
    Vector3 v;
    // The axis is normalised inside.
    EXPECT_EQ(Matrix3FromAxisAngle(&r, V(0, 0, 5), half), &r);
    Matrix3TransformVector(&v, r, V(1, 0, 0));
    EXPECT_TRUE(Near3(v, V(0, 1, 0), 1e-6f));
    Matrix3FromAxisAngle(&r, V(1, 1, 1), 2.0943951f);  // 120 degrees cycles the axes
    Matrix3TransformVector(&v, r, V(1, 0, 0));
    EXPECT_TRUE(Near3(v, V(0, 1, 0), 1e-5f));
    EXPECT_EQ(Matrix3RotationY(&r, half), &r);
    // A positive angle takes +x to +z here, the opposite sense to the right-handed turn that
    // Matrix3FromAxisAngle makes above. Replacing one call with the other needs the angle negated.
    EXPECT_TRUE(NearM(r, M3({0, 0, -1, 0, 1, 0, 1, 0, 0}), 1e-6f));
    Matrix3RotationY(&r, 0.3f);
    EXPECT_TRUE(NearM(r, M3({std::cos(0.3f), 0, -std::sin(0.3f), 0, 1, 0, std::sin(0.3f), 0, std::cos(0.3f)}), 0));
}

TEST(Matrix4, LookAtWorkedExample) {
    Matrix4 m;
    EXPECT_EQ(Matrix4LookAt(&m, V(1, 2, 3), V(1, 12, 3), V(0, 0, 1), false, false), &m);
    // The rows are side, up and forward. Forward is (0, 1, 0), the side is up x forward = (-1, 0,
    // 0), and the last column is minus each row dotted with the eye, giving 1, -3, -2.
    EXPECT_TRUE(NearM(m, M4({-1, 0, 0, 1, 0, 0, 1, -3, 0, 1, 0, -2, 0, 0, 0, 1}), 1e-6f));
    Matrix4LookAt(&m, V(1, 2, 3), V(1, 12, 3), V(0, 0, 1), true, false);
    // The first flag negates the whole up row, including its translation, so -3 becomes 3.
    EXPECT_TRUE(NearM(m, M4({-1, 0, 0, 1, 0, 0, -1, 3, 0, 1, 0, -2, 0, 0, 0, 1}), 1e-6f));
    // Negating the side also flips u = f x s.
    Matrix4LookAt(&m, V(1, 2, 3), V(1, 12, 3), V(0, 0, 1), false, true);
    EXPECT_TRUE(NearM(m, M4({1, 0, 0, -1, 0, 0, -1, 3, 0, 1, 0, -2, 0, 0, 0, 1}), 1e-6f));
}

TEST(Matrix3, InverseAddsRowsInsteadOfSwapping) {
    // The leading element is 0, so elimination cannot divide by it until another row has been
    // brought in. The matrix is its own inverse, which makes the expected result the input.
    const Matrix3 swap = M3({0, 1, 0, 1, 0, 0, 0, 0, 1});
    Matrix3 inv;
    EXPECT_EQ(Matrix3Inverse(&inv, swap), &inv);
    EXPECT_TRUE(NearM(inv, swap, 0));
}

TEST(Matrix, InverseTimesMatrixIsIdentity) {
    const Matrix3 a = M3({2, -1, 0, -1, 2, -1, 0, -1, 2});
    Matrix3 inv, prod;
    Matrix3Inverse(&inv, a);
    Matrix3Multiply(&prod, a, inv);
    EXPECT_TRUE(NearM(prod, M3({1, 0, 0, 0, 1, 0, 0, 0, 1}), 1e-5f));
    // An affine transform with a zero leading pivot.
    Matrix4 m = M4({0, 0, 1, 5, 1, 0, 0, -2, 0, 1, 0, 3, 0, 0, 0, 1});
    Matrix4 mi, p, id;
    Matrix4Inverse(&mi, m);
    Matrix4Multiply(&p, m, mi);
    // Matrix4Identity returns the pointer it was given, so the expected matrix can be filled and
    // read in one expression.
    EXPECT_TRUE(NearM(p, *Matrix4Identity(&id), 1e-5f));
    Matrix4Inverse(&m, m);  // dst may be src
    EXPECT_TRUE(NearM(m, mi, 0));
}

TEST(Matrix, InverseOfSingularIsNotFinite) {
    Matrix3 inv;
    // The second row is twice the first, so no inverse exists. The function reports this through
    // no status value; a caller has to look for infinities or NaN in the result.
    Matrix3Inverse(&inv, M3({1, 2, 3, 2, 4, 6, 1, 1, 1}));
    bool anyNonFinite = false;
    for (float f : inv.m) anyNonFinite |= !std::isfinite(f);
    EXPECT_TRUE(anyNonFinite);
}

TEST(Matrix, Determinants) {
    // Expanding along the first row gives 2 * 3 - 2 = 4.
    EXPECT_FLOAT_EQ(Matrix3Determinant(M3({2, -1, 0, -1, 2, -1, 0, -1, 2})), 4.0f);
    EXPECT_FLOAT_EQ(Matrix3Determinant(M3({0, 1, 0, 1, 0, 0, 0, 0, 1})), -1.0f);
    EXPECT_FLOAT_EQ(Matrix4Determinant(kA), 0.0f);
    // Elements above the diagonal are zero, so the determinant is 2 * 3 * 4 * 1 = 24 whatever the
    // bottom row's 1, 2, 3 are.
    EXPECT_FLOAT_EQ(Matrix4Determinant(M4({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1})), 24.0f);
    EXPECT_FLOAT_EQ(Matrix4Determinant(M4({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})), -1.0f);
}

TEST(Matrix4, EqualsIsInclusiveAtEpsilon) {
    Matrix4 b = kA;
    b.m[15] += 0.5f;
    EXPECT_TRUE(Matrix4Equals(kA, b, 0.5f));
    EXPECT_FALSE(Matrix4Equals(kA, b, 0.25f));
    b = kA;
    // The earlier change raised an element and this one lowers one, so a comparison that forgot
    // the absolute value would be caught.
    b.m[0] -= 1.0f;
    EXPECT_FALSE(Matrix4Equals(kA, b, 0.5f));
}

TEST(Matrix3, SymmetricEigenvectorsOfADiagonalKeepOrder) {
    Matrix3 out;
    ASSERT_TRUE(Matrix3SymmetricEigenvectors(&out, M3({2, 0, 0, 0, 3, 0, 0, 0, 1})));
    // The eigenvalues 2, 3, 1 are not sorted: the eigenvector rows stay in the order of the
    // diagonal.
    EXPECT_TRUE(NearM(out, M3({1, 0, 0, 0, 1, 0, 0, 0, 1}), 0));
}

TEST(Matrix3, SymmetricEigenvectorsDiagonaliseARotation) {
    const Matrix3 inputs[] = {
        M3({4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 1}),     // needs the reflection step
        M3({2, 1, 0, 1, 2, 0, 0, 0, 5}),           // m02 = 0: no reflection
        M3({1, 0.5f, -0.3f, 0.5f, -2, 0.7f, -0.3f, 0.7f, 0.25f}),
    };
    for (const Matrix3& m : inputs) {
        Matrix3 e;
        ASSERT_TRUE(Matrix3SymmetricEigenvectors(&e, m));
        // Orthonormal rows could also form a mirror image, with determinant -1; +1 rules that out.
        EXPECT_NEAR(Matrix3Determinant(e), 1.0f, 1e-5f) << "not a rotation";
        // e m e^T is diagonal, and each row is a unit eigenvector.
        Matrix3 et, tmp, d;
        Matrix3Transpose(&et, e);
        Matrix3Multiply(&tmp, e, m);
        Matrix3Multiply(&d, tmp, et);
        // The input is symmetric, so e m e^T is too, and the three elements above the diagonal are
        // enough to check.
        EXPECT_NEAR(d.m[1], 0.0f, 1e-5f);
        EXPECT_NEAR(d.m[2], 0.0f, 1e-5f);
        EXPECT_NEAR(d.m[5], 0.0f, 1e-5f);
        for (int k = 0; k < 3; ++k) {
            const Vector3 row = V(e.m[3 * k], e.m[3 * k + 1], e.m[3 * k + 2]);
            Vector3 mv;
            Matrix3TransformVector(&mv, m, row);
            // Elements 0, 4 and 8 form the diagonal, so entry k is the eigenvalue belonging to row
            // k of e.
            const float lambda = d.m[4 * k];
            EXPECT_TRUE(Near3(mv, V(row.x * lambda, row.y * lambda, row.z * lambda), 1e-4f));
        }
    }
}
