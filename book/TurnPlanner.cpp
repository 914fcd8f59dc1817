/*
 * Deals out page numbers to the faces of two leaves from one counter. open() gives the first leaf
 * its pages and moves the counter on by two, as turn() does afterwards, and that step also changes
 * which leaf flippedLeaf() names. countFrame() tells when a turn is due, and the frames at rest
 * that it counts hold back takeAskAhead(). Faces still owed a picture come first in pagesWanted().
 */
#include "book/TurnPlanner.h"

#include <algorithm>

bool TurnPlanner::FacePage::operator==(const FacePage &_other) const
{
    return iLeaf == _other.iLeaf && face == _other.face && iPage == _other.iPage;
}

bool TurnPlanner::Ahead::operator==(const Ahead &_other) const
{
    return iPage == _other.iPage && iFrontKey == _other.iFrontKey && iUnderKey == _other.iUnderKey;
}

bool TurnPlanner::setStartPage(const int &_iPage)
{
    if (hasOpened())
        return false;
    iPage = _iPage;
    iStartPage = _iPage;
    return true;
}

std::vector<TurnPlanner::FacePage> TurnPlanner::open()
{
    const int iLeaf = flippedLeaf();
    bAskAhead = true;
    iPage += 2;
    return {{iLeaf, Face::Front, iPage - 2}, {iLeaf, Face::Back, iPage - 1}};
}

std::vector<TurnPlanner::FacePage> TurnPlanner::turn(const bool &_bAheadKept)
{
    // Taken before the counter moves, since iPage decides the leaf: at iPage 2 leaf 1 gets page 1
    // under, 2 in front and 3 behind, and at iPage 4 the next pages go to leaf 0.
    const int iLeaf = flippedLeaf();
    std::vector<FacePage> vFaces;
    if (!_bAheadKept) {
        vFaces.push_back({iLeaf, Face::Under, iPage - 1});
        vFaces.push_back({iLeaf, Face::Front, iPage});
    }
    vFaces.push_back({iLeaf, Face::Back, iPage + 1});
    iPage += 2;
    iFramesAtRest = 0;
    bAskAhead = true;
    return vFaces;
}

std::vector<TurnPlanner::FacePage> TurnPlanner::giveAhead(const Ahead &_ahead)
{
    aheadGiven = _ahead;
    return {{flippedLeaf(), Face::Under, iPage - 1}, {flippedLeaf(), Face::Front, iPage}};
}

bool TurnPlanner::countFrame(const bool &_bAtRest)
{
    ++iFrames;
    iFramesAtRest = _bAtRest ? iFramesAtRest + 1 : 0;
    return iFrames % iFramesPerTurn == 0;
}

void TurnPlanner::owe(const FacePage &_face)
{
    // A face owes one page at most, so a newer page replaces the older debt.
    forgive(_face.iLeaf, _face.face);
    vOwed.push_back(_face);
}

void TurnPlanner::forgive(const int &_iLeaf, const Face &_face)
{
    vOwed.erase(std::remove_if(vOwed.begin(), vOwed.end(),
                               [&](const FacePage &_owed) {
                                   return _owed.iLeaf == _iLeaf && _owed.face == _face;
                               }),
                vOwed.end());
}

std::vector<int> TurnPlanner::pagesWanted() const
{
    std::vector<int> vPages;
    const auto add = [&vPages](const int &_iPage) {
        if (std::find(vPages.begin(), vPages.end(), _iPage) == vPages.end())
            vPages.push_back(_iPage);
    };
    // With nothing owed and iPage at 4 the list is 3, 4, 5; a page that is owed as well keeps its
    // earlier place.
    for (const FacePage &owed : vOwed)
        add(owed.iPage);
    if (!hasOpened())
        add(iPage);
    else
        for (int i = iPage - 1; i <= iPage + 1; ++i)
            add(i);
    return vPages;
}

bool TurnPlanner::takeAskAhead()
{
    if (!bAskAhead || !hasRested())
        return false;
    bAskAhead = false;
    return true;
}
