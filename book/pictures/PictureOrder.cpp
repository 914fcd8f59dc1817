#include "book/pictures/PictureOrder.h"

#include <algorithm>
#include <numeric>

PictureOrder::PictureOrder(const quint32 &_iSeed) : random(_iSeed) {}

int PictureOrder::placeForPage(const SaverSettings::Order &_order, const int &_iPage,
                               const int &_iCount)
{
    if (_order == SaverSettings::Order::Name)
        return _iPage % _iCount;
    // Orders drawn for another number of pictures say nothing of this one's.
    if (_iCount != iCount) {
        mapPasses.clear();
        iCount = _iCount;
    }
    return pass(_iPage / _iCount).at(size_t(_iPage % _iCount));
}

void PictureOrder::forgetBefore(const int &_iPage)
{
    if (iCount == 0)
        return;
    // The pass before the page's is kept too: its last picture is what the next pass
    // must not begin with.
    const int iFirstKept = _iPage / iCount - 1;
    mapPasses.erase(mapPasses.begin(), mapPasses.lower_bound(iFirstKept));
}

const std::vector<int> &PictureOrder::pass(const int &_iPass)
{
    const auto found = mapPasses.find(_iPass);
    if (found != mapPasses.end())
        return found->second;
    // Pages are asked for in their order, so the pass before is held when there was one.
    const auto before = mapPasses.find(_iPass - 1);
    const int iAvoidFirst = before != mapPasses.end() ? before->second.back() : -1;
    return mapPasses.emplace(_iPass, drawPass(iAvoidFirst)).first->second;
}

std::vector<int> PictureOrder::drawPass(const int &_iAvoidFirst)
{
    std::vector<int> vPlaces(size_t(iCount), 0);
    std::iota(vPlaces.begin(), vPlaces.end(), 0);
    std::shuffle(vPlaces.begin(), vPlaces.end(), random);
    // Swapping the first with any other picture keeps every allowed order equally likely.
    // One picture alone is shown again and again: there is nothing else.
    if (iCount > 1 && vPlaces.front() == _iAvoidFirst)
        std::swap(vPlaces.front(), vPlaces.at(size_t(random.bounded(1, iCount))));
    return vPlaces;
}
