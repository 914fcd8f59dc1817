/*
 * Checks the vector arithmetic and the OpenGL view by reading back what they produce, with no
 * picture compared. The view tests subclass the widget so that its scene hook copies the current
 * matrices and colour mask instead of drawing; grabbing a frame runs that hook, and the test then
 * looks at the recorded passes by index. For those indexes to hold, the repaint timer is stopped
 * first, so frames come from explicit grabs. Matrices are in OpenGL's column-major order, so
 * element 4 * column + row.
 */
#include "view3d/QtWidgetGL.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <GL/gl.h>

#include <array>
#include <clocale>
#include <cmath>

namespace
{

// OpenGL keeps its matrices in single precision.
using Matrix = std::array<double, 16>;

// Records what the view hands to its scene hook, pass by pass.
class ProbeView : public QtWidgetGL
{
public:
    using QtWidgetGL::applyProjection;
    // These lists get one entry per pass and are not cleared between frames, so an index counts
    // passes since the view was made: two in a stereo frame, one in a plain one.
    QVector<Matrix> vecModelView;
    QVector<Matrix> vecProjection;
    QVector<std::array<GLboolean, 4>> vecColorMask;

protected:
    // Must run with the view's context current, as the glGet calls read the state the view has set
    // up for this pass.
    void drawScene() override
    {
        Matrix matrix;
        glGetDoublev(GL_MODELVIEW_MATRIX, matrix.data());
        vecModelView.append(matrix);
        glGetDoublev(GL_PROJECTION_MATRIX, matrix.data());
        vecProjection.append(matrix);
        std::array<GLboolean, 4> mask;
        glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
        vecColorMask.append(mask);
    }
};

void stopRepaintTimer(QtWidgetGL &_view)
{
    // The view must own a QTimer child, since the pointer found is used at once.
    _view.findChild<QTimer *>()->stop();
}

void compareVector(const SpaceVector &_vActual, const SpaceVector &_vExpected)
{
    // The tolerance absorbs rounding such as cos(pi/2) giving about 6e-17 instead of 0. A NaN
    // component fails too, because its comparison is false. On failure the macro returns from this
    // helper alone: the failure is recorded, but the calling test runs on.
    QVERIFY2(std::abs(_vActual.x() - _vExpected.x()) < 1e-12 &&
                 std::abs(_vActual.y() - _vExpected.y()) < 1e-12 &&
                 std::abs(_vActual.z() - _vExpected.z()) < 1e-12,
             _vActual.toTupleString() + " != " + _vExpected.toTupleString());
}

void compareMatrix(const Matrix &_actual, const Matrix &_expected)
{
    // The tolerance is absolute up to magnitude 1 and relative above it: an expected -5 allows a
    // difference of 5e-5. The first element outside it ends the comparison.
    for (int i = 0; i < 16; ++i)
        QVERIFY2(
            std::abs(_actual[i] - _expected[i]) < 1e-5 * std::max(1.0, std::abs(_expected[i])),
            qPrintable(QString("element %1: %2 != %3").arg(i).arg(_actual[i]).arg(_expected[i])));
}

// glFrustum's matrix for the given planes.
Matrix frustum(double l, double r, double b, double t, double n, double f)
{
    // Listed column by column. For the 800x600 row, with planes ±0.5, ±0.375, 1 and 10000, the
    // diagonal starts with 2 and 2.6667, and the depth terms are about -1.0002 and -2.0002.
    return {2 * n / (r - l),
            0,
            0,
            0,
            0,
            2 * n / (t - b),
            0,
            0,
            (r + l) / (r - l),
            (t + b) / (t - b),
            -(f + n) / (f - n),
            -1,
            0,
            0,
            -2 * f * n / (f - n),
            0};
}

} // namespace

// Lets the data tables hold a SpaceVector; it has to stand at global scope, ahead of the first
// addColumn or QFETCH with that type.
Q_DECLARE_METATYPE(SpaceVector)

class TestView3d : public QObject
{
    Q_OBJECT

private slots:
    void rotate_data();
    void rotate();
    void arithmetic();
    void equalityAndZero();
    void textForms_data();
    void textForms();
    void cameraWithDefaults();
    void frustum_data();
    void frustum();
    void emptyViewStaysFinite();
    void turningAdvancesPerFrame();
    void stereoDrawsTwoMaskedPasses();
    void sizeHintFollowsDpi();
};

void TestView3d::rotate_data()
{
    QTest::addColumn<SpaceVector>("vInput");
    QTest::addColumn<SpaceVector>("vAxis");
    QTest::addColumn<double>("dAngle");
    QTest::addColumn<SpaceVector>("vExpected");
    // Positive angles turn clockwise when seen from the tip of the axis, the reverse of the
    // right-hand rule, so x goes to -y here. The other rows rely on the same sign.
    QTest::newRow("x about z by +pi/2 turns clockwise")
        << SpaceVector(1, 0, 0) << SpaceVector(0, 0, 1) << M_PI / 2 << SpaceVector(0, -1, 0);
    QTest::newRow("x about z by -0.01 (stereo eye)")
        << SpaceVector(1, 0, 0) << SpaceVector(0, 0, 1) << -0.01
        << SpaceVector(std::cos(0.01), std::sin(0.01), 0);
    QTest::newRow("y about x by +pi/2")
        << SpaceVector(0, 1, 0) << SpaceVector(1, 0, 0) << M_PI / 2 << SpaceVector(0, 0, -1);
    QTest::newRow("vector on the axis stays")
        << SpaceVector(0, 0, 2) << SpaceVector(0, 0, 1) << 1.234 << SpaceVector(0, 0, 2);
    QTest::newRow("full turn") << SpaceVector(1, 2, 3) << SpaceVector(0, 1, 0) << 2 * M_PI
                               << SpaceVector(1, 2, 3);
}

void TestView3d::rotate()
{
    QFETCH(SpaceVector, vInput);
    QFETCH(SpaceVector, vAxis);
    QFETCH(double, dAngle);
    QFETCH(SpaceVector, vExpected);
    vInput.rotate(vAxis, dAngle);
    compareVector(vInput, vExpected);
}

void TestView3d::arithmetic()
{
    const SpaceVector a(1, 2, 3);
    const SpaceVector b(4, -5, 6);
    SpaceVector v;
    // (2*6 - 3*(-5), 3*4 - 1*6, 1*(-5) - 2*4) = (27, 6, -13). It is perpendicular to a, hence the
    // zero dot product: 27 + 12 - 39.
    v.setCross(a, b);
    compareVector(v, SpaceVector(27, 6, -13));
    QCOMPARE(v.dot(a), 0.0);
    v.setSum(a, b);
    compareVector(v, SpaceVector(5, -3, 9));
    v.setDifference(a, b);
    compareVector(v, SpaceVector(-3, 7, -3));
    // Undoes the difference: (a - b) + b is a again.
    v.add(b);
    compareVector(v, a);
    v.scale(2);
    compareVector(v, SpaceVector(2, 4, 6));
    QCOMPARE(a.dot(b), 12.0);
    QCOMPARE(SpaceVector(3, 4, 12).length(), 13.0);
    QCOMPARE(SpaceVector(3, 4, 12).lengthSquared(), 169.0);
    QCOMPARE(SpaceVector(1, 1, 1).distanceTo(SpaceVector(4, 5, 1)), 5.0);
    v.set(0, 3, 4);
    v.normalize();
    compareVector(v, SpaceVector(0, 0.6, 0.8));
    v.assign(b);
    QVERIFY(v.isEqual(b));
}

void TestView3d::equalityAndZero()
{
    const SpaceVector vNaN(std::nan(""), 0, 0);
    // Equality is exact, component by component, with no tolerance: NaN differs from itself, -0.0
    // equals 0, and even 1e-300 counts as a difference.
    QVERIFY(!vNaN.isEqual(vNaN));
    QVERIFY(SpaceVector(0, 0, 0).isEqual(SpaceVector(-0.0, 0, 0)));
    QVERIFY(!SpaceVector(1, 0, 0).isEqual(SpaceVector(1, 0, 1e-300)));

    SpaceVector vZero;
    // A zero vector has no direction; it must stay zero instead of becoming NaN through a division
    // by its length.
    vZero.normalize();
    QVERIFY(vZero.isEqual(SpaceVector(0, 0, 0)));
}

void TestView3d::textForms_data()
{
    QTest::addColumn<QByteArray>("sLocale");
    QTest::addColumn<SpaceVector>("vInput");
    QTest::addColumn<QByteArray>("sPlain");
    QTest::addColumn<QByteArray>("sTuple");
    // Both locales expect the same text, with a point as decimal separator.
    for (const QByteArray &sLocale : {QByteArray("C"), QByteArray("de_DE.UTF-8")}) {
        QTest::newRow(sLocale + " mixed signs")
            << sLocale << SpaceVector(1.5, -2, 0.25) << QByteArray("1.500000 -2.000000 0.250000")
            << QByteArray("(1.500000, -2.000000, 0.250000)");
        // -0.0000004 rounds to zero at six decimals but keeps its minus sign.
        QTest::newRow(sLocale + " rounding and large")
            << sLocale << SpaceVector(1e6, 1.0 / 3, -0.0000004)
            << QByteArray("1000000.000000 0.333333 -0.000000")
            << QByteArray("(1000000.000000, 0.333333, -0.000000)");
    }
}

void TestView3d::textForms()
{
    QFETCH(QByteArray, sLocale);
    QFETCH(SpaceVector, vInput);
    QFETCH(QByteArray, sPlain);
    QFETCH(QByteArray, sTuple);
    // The comma locale is compiled into a private folder, so the test needs no system locale.
    QTemporaryDir localeDir;
    if (sLocale != "C") {
        const int iResult = QProcess::execute(
            "localedef", {"-i", "de_DE", "-f", "UTF-8", localeDir.filePath(QString(sLocale))});
        // localedef ends with 1 when it gave warnings but still wrote the locale.
        QVERIFY2(iResult == 0 || iResult == 1, "localedef failed");
        qputenv("LOCPATH", localeDir.path().toLocal8Bit());
    }
    QVERIFY(std::setlocale(LC_NUMERIC, sLocale.constData()));
    if (sLocale != "C") {
        // Proves that the comma is really in force; otherwise the German rows could pass without
        // testing anything.
        char sProbe[16];
        std::snprintf(sProbe, sizeof sProbe, "%.1f", 0.5);
        QCOMPARE(QByteArray(sProbe), QByteArray("0,5"));
    }
    const QByteArray sActualPlain = vInput.toString();
    const QByteArray sActualTuple = vInput.toTupleString();
    // Reset before comparing, because a failing QCOMPARE returns at once and would leave the comma
    // locale to later tests.
    std::setlocale(LC_NUMERIC, "C");
    QCOMPARE(sActualPlain, sPlain);
    QCOMPARE(sActualTuple, sTuple);
}

void TestView3d::cameraWithDefaults()
{
    ProbeView view;
    stopRepaintTimer(view);
    view.resize(800, 600);
    view.grabFramebuffer();
    QCOMPARE(view.vecModelView.size(), 1);
    // Read by columns, world y goes to the eye's right, z to its up and x towards the viewer; the
    // -5 puts the eye at (5, 0, 0), looking at the origin.
    compareMatrix(view.vecModelView[0], {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -5, 1});
    QCOMPARE(view.vecColorMask[0], (std::array<GLboolean, 4>{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}));
}

void TestView3d::frustum_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("dTop");
    // The width always spans -0.5 to 0.5 and the height follows the aspect: 0.5 * 600 / 800 =
    // 0.375.
    QTest::newRow("800x600") << QSize(800, 600) << 0.375;
    QTest::newRow("600x800") << QSize(600, 800) << 2.0 / 3.0;
    QTest::newRow("square") << QSize(300, 300) << 0.5;
}

void TestView3d::frustum()
{
    QFETCH(QSize, size);
    QFETCH(double, dTop);
    ProbeView view;
    stopRepaintTimer(view);
    view.resize(size);
    view.grabFramebuffer();
    QCOMPARE(view.vecProjection.size(), 1);
    compareMatrix(view.vecProjection[0], ::frustum(-0.5, 0.5, -dTop, dTop, 1.0, 10000.0));
}

void TestView3d::emptyViewStaysFinite()
{
    for (const QSize &size : {QSize(0, 300), QSize(300, 0), QSize(0, 0)}) {
        ProbeView view;
        stopRepaintTimer(view);
        view.resize(size);
        // No frame is painted here, so the context is made current by hand for the direct OpenGL
        // calls.
        view.makeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A zero-sized view gets no frame buffer; the projection must still be finite.
        view.applyProjection();
        Matrix matrix;
        glGetDoublev(GL_PROJECTION_MATRIX, matrix.data());
        for (const double dElement : matrix)
            QVERIFY2(std::isfinite(dElement),
                     qPrintable(QString("size %1x%2").arg(size.width()).arg(size.height())));
        view.doneCurrent();
    }
}

void TestView3d::turningAdvancesPerFrame()
{
    ProbeView view;
    stopRepaintTimer(view);
    view.resize(200, 200);
    view.setTurning(true);
    QVERIFY(view.isTurning());
    for (int i = 0; i < 3; ++i)
        view.grabFramebuffer();
    // Frame k is drawn at 0.25 * (k - 1) degrees about world z: the scene rotation sits to
    // the right of the camera matrix, so world y maps to column 1 of the model-view.
    const double dRadians = 0.5 * M_PI / 180.0;
    // Index 2 is the third frame, drawn at 0.25 * 2 = 0.5 degrees. World y then points to (-sin,
    // cos, 0), which the camera turns into eye x = cos (element 4) and eye z = -sin (element 6).
    const Matrix &m = view.vecModelView[2];
    QVERIFY(std::abs(m[4] - std::cos(dRadians)) < 1e-6);
    QVERIFY(std::abs(m[6] - (-std::sin(dRadians))) < 1e-6);
}

void TestView3d::stereoDrawsTwoMaskedPasses()
{
    ProbeView view;
    stopRepaintTimer(view);
    view.resize(200, 200);
    view.setStereo(true);
    QVERIFY(view.isStereo());
    QSignalSpy frames(&view, SIGNAL(drawEvent()));
    view.grabFramebuffer();
    // The signal comes once per frame, not once per pass.
    QCOMPARE(frames.count(), 1);
    QCOMPARE(view.vecColorMask.size(), 2);
    // The first pass writes red and blue, the second green and blue; neither writes alpha.
    QCOMPARE(view.vecColorMask[0],
             (std::array<GLboolean, 4>{GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}));
    QCOMPARE(view.vecColorMask[1],
             (std::array<GLboolean, 4>{GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE}));
    // First pass from 5 * (cos 0.01, sin 0.01, 0): the eye row of the matrix is that direction.
    QVERIFY(std::abs(view.vecModelView[0][6] - std::sin(0.01)) < 1e-6);
    // The second eye sits at the mirrored angle, -0.01.
    QVERIFY(std::abs(view.vecModelView[1][6] + std::sin(0.01)) < 1e-6);
    // The full mask is back for the next frame's clear.
    view.setStereo(false);
    view.grabFramebuffer();
    // Entry 2 follows the two stereo passes. glClear obeys the colour mask, so a mask left over
    // would keep old colours on screen.
    QCOMPARE(view.vecColorMask[2], (std::array<GLboolean, 4>{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}));
}

void TestView3d::sizeHintFollowsDpi()
{
    ProbeView view;
    // Pins the precondition of the next check: at 96 dpi, 192 pixels are two inches.
    QCOMPARE(view.logicalDpiY(), 96);
    QCOMPARE(view.sizeHint(), QSize(192, 192));
}

QTEST_MAIN(TestView3d)
#include "tst_view3d.moc"
