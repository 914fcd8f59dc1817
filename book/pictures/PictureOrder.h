#pragma once

#include "settings/model/SaverSettings.h"

#include <QRandomGenerator>

#include <map>
#include <vector>

// Which of a folder's pictures each page shows. By name, page p shows picture p modulo their
// number. Shuffled, the pages run through the pictures in passes: page p belongs to pass
// p / count and shows the picture at place p % count of that pass's order, so a page keeps its
// picture for as long as the folder keeps its count. Each pass shows every picture once, in an
// order drawn anew for it, and never begins with the picture that ended the pass before.
class PictureOrder
{
public:
    // Draws its orders from _iSeed; each start of the program takes a new one.
    explicit PictureOrder(const quint32 &_iSeed = QRandomGenerator::system()->generate());

    // The place in the folder's list of the picture that page _iPage shows, of _iCount > 0.
    int placeForPage(const SaverSettings::Order &_order, const int &_iPage, const int &_iCount);
    // Lets go of the orders of the passes that end before page _iPage: no page before it will
    // be asked for again.
    void forgetBefore(const int &_iPage);
    // The passes whose orders are held.
    int heldPasses() const { return int(mapPasses.size()); }

private:
    const std::vector<int> &pass(const int &_iPass);
    std::vector<int> drawPass(const int &_iAvoidFirst);

    QRandomGenerator random;
    // The number of pictures the held orders were drawn for.
    int iCount = 0;
    // The order of each held pass: places in the folder's list.
    std::map<int, std::vector<int>> mapPasses;
};
