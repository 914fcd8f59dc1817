#pragma once

#include <QtGlobal>

#include <vector>

// When the book turns a leaf and which page each face is given: the page counter, the
// frames counted, the faces that show their number while their picture is on its way, and
// what the leaf lying on the left was given ahead of the next turn. It knows no OpenGL and
// no pictures; the view gives the faces what it says.
class TurnPlanner
{
public:
    enum class Face { Front, Back, Under };
    // Page iPage on a face of leaf iLeaf (0 or 1).
    struct FacePage {
        int iLeaf;
        Face face;
        int iPage;
        bool operator==(const FacePage &_other) const;
    };
    // The next turn's front and the page beneath it as given ahead for a turn at page iPage,
    // with keys that tell their pictures apart (0 for a numbered page).
    struct Ahead {
        int iPage = -1;
        qint64 iFrontKey = 0;
        qint64 iUnderKey = 0;
        bool operator==(const Ahead &_other) const;
        bool operator!=(const Ahead &_other) const { return !(*this == _other); }
    };

    // Every this many frames a leaf turns, unless told another number.
    static constexpr int kFramesPerTurn = 100;

    // The number of the next page not yet given to a face.
    int page() const { return iPage; }
    // Whether the book has been given its first pages.
    bool hasOpened() const { return iPage != iStartPage; }
    // The page that the book opens on, instead of page 0; an even number, so that it lies on
    // the right. False, and nothing changes, once the book has opened.
    bool setStartPage(const int &_iPage);
    // The leaf that the last turn flipped over, or the one without pages before the first
    // turn: the next turn gives it the next pages. Drawn first, it wins the depth test while
    // it lies on the other leaf at angle 0.
    int flippedLeaf() const { return (iPage / 2) % 2; }
    int otherLeaf() const { return 1 - flippedLeaf(); }

    // The first pages, front and back of the leaf lying on the right.
    std::vector<FacePage> open();
    // The pages that a turn gives the flipped leaf before the other one flips over it: the page
    // beneath it, its front and its back; the first two only when _bAheadKept is false, that
    // is when they were not given ahead or changed since.
    std::vector<FacePage> turn(const bool &_bAheadKept);
    // The next turn's front and the page beneath it, given ahead to the leaf lying on the
    // left, which shows neither.
    std::vector<FacePage> giveAhead(const Ahead &_ahead);
    const Ahead &ahead() const { return aheadGiven; }
    // The pages given ahead are given again once they are known anew.
    void forgetAhead() { aheadGiven = Ahead(); }

    void setFramesPerTurn(const int &_iFrames) { iFramesPerTurn = _iFrames; }
    int framesPerTurn() const { return iFramesPerTurn; }
    // Frames counted, drawn or still.
    int frames() const { return iFrames; }
    bool isTurnNext() const { return (iFrames + 1) % iFramesPerTurn == 0; }
    // Counts a frame, _bAtRest when it showed both leaves at rest after a frame that had them
    // at rest too. True when a leaf turns on it.
    bool countFrame(const bool &_bAtRest);
    // Whether the leaves have rested long enough for work that would slow a frame on screen:
    // the first frame at rest is drawn, at the start twice (Qt paints on show and again on
    // expose), and on few cores that work would slow those frames.
    bool hasRested() const { return iFramesAtRest > kFramesAtRestBeforeWork; }
    // Whether the next frame would show what is on screen already.
    bool isResting() const { return iFramesAtRest > 0; }
    // The next frames are drawn, as in a context made anew, before any is taken as still.
    void forgetRest() { iFramesAtRest = 0; }

    // A face that shows its number while its picture may still come.
    void owe(const FacePage &_face);
    void forgive(const int &_iLeaf, const Face &_face);
    const std::vector<FacePage> &owed() const { return vOwed; }
    // The pages whose pictures are wanted, most wanted first: the owed ones, then the next
    // turn's under, front and back, or before the first frame only the start page.
    std::vector<int> pagesWanted() const;
    // Has the next turn's pictures asked for again once the book has rested.
    void askAheadLater() { bAskAhead = true; }
    // True once when the next turn's pictures are to be asked for now.
    bool takeAskAhead();

private:
    static constexpr int kFramesAtRestBeforeWork = 2;

    int iPage = 0;
    int iStartPage = 0;
    int iFramesPerTurn = kFramesPerTurn;
    int iFrames = 0;
    // Frames in a row, the last one included, that showed both leaves at rest after a frame
    // that also had them at rest; none since a turn.
    int iFramesAtRest = 0;
    bool bAskAhead = false;
    Ahead aheadGiven;
    std::vector<FacePage> vOwed;
};
