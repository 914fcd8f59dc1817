// How far the resident size peaks while one picture is made into a page picture: grey JPEGs
// of 108 and 200 megapixels, and the bombs (a valid 9000 x 9000 PNG that compresses to
// nothing, GIF and BMP headers that claim huge sizes).
#include "BenchFolders.h"
#include "BenchReport.h"
#include "PictureFixtures.h"
#include "SaverCost.h"

#include "platform/ProcessHeap.h"

#include <QApplication>

#include <cstdio>
#include <vector>

namespace
{

struct Picture {
    QString sName;
    QString sFile;
    bool bMade;
};

std::vector<Picture> makePictures(const BenchFolders &_folders)
{
    const auto file = [&](const char *_pName) { return _folders.path(_pName); };
    return {
        {"JPEG 12000 x 9000 (108 MP)", file("photo-108.jpg"),
         PictureFixtures::writeFlatJpeg(file("photo-108.jpg"), QSize(12000, 9000))},
        {"JPEG 16384 x 12288 (200 MP)", file("photo-200.jpg"),
         PictureFixtures::writeFlatJpeg(file("photo-200.jpg"), QSize(16384, 12288))},
        {"PNG bomb 9000 x 9000, valid", file("bomb.png"),
         PictureFixtures::writePngBomb(file("bomb.png"), QSize(9000, 9000))},
        {"GIF header 60000 x 60000", file("bomb.gif"),
         PictureFixtures::writeOversizedHeader(file("bomb.gif"), "gif", QSize(60000, 60000))},
        {"BMP header 16384 x 16384", file("bomb.bmp"),
         PictureFixtures::writeOversizedHeader(file("bomb.bmp"), "bmp", QSize(16384, 16384))},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    // As the saver itself starts.
    ProcessHeap::returnLargeBlocks();
    QApplication application(argc, argv);
    const BenchFolders folders;
    BenchReport::progress("peak memory of single pictures");
    const std::vector<Picture> vPictures = makePictures(folders);
    std::printf("| Picture | Shown | Peak memory while decoding, MiB |\n| --- | --- | --- |\n");
    for (const Picture &picture : vPictures) {
        bool bShown = false;
        const long iPeakKiB = picture.bMade ? SaverCost::decodePeakKiB(picture.sFile, bShown) : -1;
        std::printf("| %s | %s | %s |\n", qPrintable(picture.sName), bShown ? "yes" : "no",
                    iPeakKiB < 0 ? "–" : qPrintable(BenchReport::mebibytes(iPeakKiB)));
    }
    return 0;
}
