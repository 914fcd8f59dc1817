/*
 * Drives a TurnPlanner through short histories and checks which pages it gives to which leaf, on
 * which counted frames a turn falls due and which pages it wants. A row keeps its history as a
 * list of functions, which the test applies in order before it looks at the result. Each test
 * function makes its own planner, so no state passes from one row to the next. Order matters
 * within a history: a start page is taken only before open(), and each turn builds on the leaf and
 * page that the step before left.
 */
#include "book/TurnPlanner.h"

#include <QtTest>

#include <functional>
#include <vector>

using Face = TurnPlanner::Face;
using FacePage = TurnPlanner::FacePage;
using Faces = std::vector<FacePage>;
// Something done to the planner before it is looked at.
using Step = std::function<void(TurnPlanner &)>;
using Steps = QVector<Step>;

// Lets addColumn() and QFETCH carry these types in a QVariant; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Faces)
Q_DECLARE_METATYPE(Steps)

namespace
{

QString describe(const Faces &_faces)
{
    QStringList list;
    for (const FacePage &face : _faces)
        list << QString("leaf %1 %2 page %3")
                    .arg(face.iLeaf)
                    .arg(face.face == Face::Front  ? "front"
                         : face.face == Face::Back ? "back"
                                                   : "under")
                    .arg(face.iPage);
    return list.join(", ");
}

const Step open = [](TurnPlanner &_planner) { _planner.open(); };
const Step turn = [](TurnPlanner &_planner) { _planner.turn(false); };
Step startOn(const int &_iPage)
{
    // Captured by copy: the reference may be to a temporary that is gone when the test runs the
    // step.
    return [_iPage](TurnPlanner &_planner) { _planner.setStartPage(_iPage); };
}
Step countFrames(const int &_iFrames, const bool &_bAtRest)
{
    // The result of countFrame(), true on a turn frame, is dropped: this step makes no call to
    // turn().
    return [_iFrames, _bAtRest](TurnPlanner &_planner) {
        for (int i = 0; i < _iFrames; ++i)
            _planner.countFrame(_bAtRest);
    };
}
Step owe(const FacePage &_face)
{
    return [_face](TurnPlanner &_planner) { _planner.owe(_face); };
}

} // namespace

// The turn planner on its own, without a window: which pages the faces are given, when a leaf
// turns, which pictures are wanted.
class TestTurns : public QObject
{
    Q_OBJECT

private slots:
    void facesGiven_data();
    void facesGiven();
    void turnFrames_data();
    void turnFrames();
    void pagesWanted_data();
    void pagesWanted();
    void startPageOnlyBeforeOpening();
    void askAheadOnceRested();
    void aheadGivenToTheFlippedLeaf();
};

void TestTurns::facesGiven_data()
{
    QTest::addColumn<Steps>("before");
    QTest::addColumn<bool>("bAheadKept");
    QTest::addColumn<Faces>("expected");
    QTest::addColumn<int>("iPageAfter");
    // The flipped leaf after one step is the leaf that the next turn fills: opening fills leaf 0
    // and leaves 1, so the first turn fills leaf 1 and leaves 0.
    QTest::addColumn<int>("iFlippedAfter");
    // The step looked at: open() when the book has not opened yet, else turn(bAheadKept).
    QTest::newRow("opening") << Steps{} << false << Faces{{0, Face::Front, 0}, {0, Face::Back, 1}}
                             << 2 << 1;
    QTest::newRow("first turn") << Steps{open} << false
                                << Faces{{1, Face::Under, 1},
                                         {1, Face::Front, 2},
                                         {1, Face::Back, 3}}
                                << 4 << 0;
    QTest::newRow("second turn") << Steps{open, turn} << false
                                 << Faces{{0, Face::Under, 3},
                                          {0, Face::Front, 4},
                                          {0, Face::Back, 5}}
                                 << 6 << 1;
    // With true only the back is returned, yet page and flipped leaf end as in the row above. The
    // other two faces are those that giveAhead() returns in aheadGivenToTheFlippedLeaf().
    QTest::newRow("turn whose first pages were given ahead")
        << Steps{open, turn} << true << Faces{{0, Face::Back, 5}} << 6 << 1;
    // Page 6 opens on the leaf it would have reached by turning from page 0: pages 2 and 3 go to
    // leaf 1, 4 and 5 to leaf 0, 6 and 7 to leaf 1 again.
    QTest::newRow("opening on page 6")
        << Steps{startOn(6)} << false << Faces{{1, Face::Front, 6}, {1, Face::Back, 7}} << 8 << 0;
    QTest::newRow("first turn from page 6")
        << Steps{startOn(6), open} << false
        << Faces{{0, Face::Under, 7}, {0, Face::Front, 8}, {0, Face::Back, 9}} << 10 << 1;
}

// Page p and p + 1 open the book on one leaf; every turn gives the leaf that the last turn
// flipped the page beneath it, its front and its back, and the page grows by 2.
void TestTurns::facesGiven()
{
    QFETCH(Steps, before);
    QFETCH(bool, bAheadKept);
    QFETCH(Faces, expected);
    QFETCH(int, iPageAfter);
    QFETCH(int, iFlippedAfter);
    TurnPlanner planner;
    for (const Step &step : before)
        step(planner);
    // The history picks the call under test: turn() if one of its steps was open(), otherwise
    // open() itself.
    const Faces given = planner.hasOpened() ? planner.turn(bAheadKept) : planner.open();
    QVERIFY2(given == expected,
             qPrintable(describe(given) + " given, expected " + describe(expected)));
    QCOMPARE(planner.page(), iPageAfter);
    QCOMPARE(planner.flippedLeaf(), iFlippedAfter);
    QCOMPARE(planner.otherLeaf(), 1 - iFlippedAfter);
}

void TestTurns::turnFrames_data()
{
    QTest::addColumn<int>("iFramesPerTurn");
    QTest::addColumn<int>("iFrames");
    QTest::addColumn<QVector<int>>("expected");
    QTest::newRow("every hundred frames") << 100 << 350 << QVector<int>{100, 200, 300};
    QTest::newRow("two seconds a turn") << 50 << 160 << QVector<int>{50, 100, 150};
    QTest::newRow("short of the first turn") << 100 << 99 << QVector<int>{};
}

// A leaf turns on every framesPerTurn()-th frame counted, drawn or still.
void TestTurns::turnFrames()
{
    QFETCH(int, iFramesPerTurn);
    QFETCH(int, iFrames);
    QFETCH(QVector<int>, expected);
    TurnPlanner planner;
    planner.setFramesPerTurn(iFramesPerTurn);
    planner.open();
    QVector<int> vecTurns;
    for (int i = 1; i <= iFrames; ++i) {
        // Asked before the frame is counted, so with 100 frames a turn it must be false before
        // frames 1 to 99 and true before frame 100.
        const bool bTurnNext = planner.isTurnNext();
        if (planner.countFrame(true))
            vecTurns << planner.frames();
        QCOMPARE(bTurnNext, vecTurns.contains(planner.frames()));
    }
    QCOMPARE(vecTurns, expected);
    // The count runs on across turns instead of starting again: 350 frames with turns at 100, 200
    // and 300 end at 350.
    QCOMPARE(planner.frames(), iFrames);
}

void TestTurns::pagesWanted_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("before opening") << Steps{} << std::vector<int>{0};
    QTest::newRow("before opening on page 4") << Steps{startOn(4)} << std::vector<int>{4};
    QTest::newRow("after opening: the first turn's") << Steps{open} << std::vector<int>{1, 2, 3};
    QTest::newRow("after a turn") << Steps{open, turn} << std::vector<int>{3, 4, 5};
    // The next turn wants 3, 4 and 5; page 3 is owed as well, so it keeps its early place and is
    // not repeated.
    QTest::newRow("owed faces first")
        << Steps{open, turn, owe({1, Face::Front, 2}), owe({1, Face::Back, 3})}
        << std::vector<int>{2, 3, 4, 5};
    // The later page replaces the earlier one for the same face: 8 is wanted and 0 no longer is.
    QTest::newRow("a face owed once, with its last page")
        << Steps{open, owe({0, Face::Front, 0}), owe({0, Face::Front, 8})}
        << std::vector<int>{8, 1, 2, 3};
    QTest::newRow("owed page not asked twice")
        << Steps{open, owe({0, Face::Back, 2})} << std::vector<int>{2, 1, 3};
}

void TestTurns::pagesWanted()
{
    QFETCH(Steps, steps);
    QFETCH(std::vector<int>, expected);
    TurnPlanner planner;
    for (const Step &step : steps)
        step(planner);
    QCOMPARE(planner.pagesWanted(), expected);
}

void TestTurns::startPageOnlyBeforeOpening()
{
    TurnPlanner planner;
    QVERIFY(planner.setStartPage(4));
    QVERIFY(planner.setStartPage(6));
    QVERIFY(!planner.hasOpened());
    planner.open();
    QVERIFY(planner.hasOpened());
    QVERIFY(!planner.setStartPage(10));
    // The last accepted start page counts: 6 + 2 = 8, where 4 would have given 6 and the refused
    // 10 would have given 12.
    QCOMPARE(planner.page(), 8);
}

// The next turn's pictures are asked for once the leaves have rested for more than two frames
// after a turn, once.
void TestTurns::askAheadOnceRested()
{
    TurnPlanner planner;
    planner.setFramesPerTurn(100);
    planner.open();
    QVERIFY(!planner.takeAskAhead());
    // The moving frame in the middle breaks the rest, so only the last two frames count towards
    // it, not four. At 100 frames a turn, the few frames counted in this test stay well short of a
    // turn frame.
    for (const Step &step : {countFrames(2, true), countFrames(1, false), countFrames(2, true)})
        step(planner);
    QVERIFY(!planner.hasRested());
    QVERIFY(planner.isResting());
    QVERIFY(!planner.takeAskAhead());
    planner.countFrame(true);
    QVERIFY(planner.hasRested());
    QVERIFY(planner.takeAskAhead());
    QVERIFY(!planner.takeAskAhead());
    planner.forgetRest();
    QVERIFY(!planner.isResting());
    // A turn starts the count at rest anew and asks again.
    countFrames(3, true)(planner);
    // The leaves have rested for three frames here, so the checks that follow show that turn()
    // itself ends the rest.
    planner.turn(false);
    QVERIFY(!planner.isResting());
    QVERIFY(!planner.takeAskAhead());
    countFrames(3, true)(planner);
    QVERIFY(planner.takeAskAhead());
}

void TestTurns::aheadGivenToTheFlippedLeaf()
{
    TurnPlanner planner;
    planner.open();
    planner.turn(false);
    const TurnPlanner::Ahead ahead{4, 11, 0};
    // Shows that the planner does not hold this value beforehand, so that the equality after
    // giveAhead() proves it was stored.
    QVERIFY(planner.ahead() != ahead);
    const Faces given = planner.giveAhead(ahead);
    // Opening and one turn leave page 4 and flipped leaf 0, so the next turn's under and front
    // faces are pages 3 and 4 on leaf 0; its back, page 5, is not given yet.
    const Faces expected{{0, Face::Under, 3}, {0, Face::Front, 4}};
    QVERIFY2(given == expected, qPrintable(describe(given)));
    QVERIFY(planner.ahead() == ahead);
    planner.forgetAhead();
    QVERIFY(planner.ahead() != ahead);
}

// Makes no application object, so these tests cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestTurns)
#include "tst_turns.moc"
