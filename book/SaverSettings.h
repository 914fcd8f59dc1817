#pragma once

#include <QString>

// What the user chose, as one value: the image folder and how its pictures are shown. It is
// read and checked in one place and handed to the book as data; the settings file, the dialog
// and the daemons' options all go through it. A value that is absent, misspelt or out of range
// leaves its default, which is the book as it always was.
struct SaverSettings {
    // The order in which pages run through the pictures.
    enum class Order {
        // By path, ignoring case.
        Name,
        // Every picture once in an order drawn anew for each pass.
        Shuffle,
    };
    // How a picture takes its page.
    enum class Fit {
        // Stretched over the whole page.
        Stretch,
        // The whole picture in its true shape, centred on a white page.
        Whole,
        // The page filled, in the picture's true shape, cropped at the centre.
        Fill,
    };

    static constexpr int kDefaultSecondsPerTurn = 4;

    QString sFilePath;
    bool bSubfolders = false;
    Order order = Order::Name;
    int iSecondsPerTurn = kDefaultSecondsPerTurn;
    Fit fit = Fit::Stretch;
    bool bAllFormats = false;
    bool bAllScreens = false;

    bool operator==(const SaverSettings &_other) const;
    bool operator!=(const SaverSettings &_other) const { return !(*this == _other); }
};
