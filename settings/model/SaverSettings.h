#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the user chose, as one value: the image folder and how its pictures are shown. It is
// read and checked in one place and handed to the book as data; the settings file, the dialog
// and the daemons' options all go through it. A value that is absent, misspelt or out of range
// leaves its default: the folder's own pictures in the five formats, in name order, stretched,
// a turn every four seconds.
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
    static constexpr int kMinSecondsPerTurn = 2;
    static constexpr int kMaxSecondsPerTurn = 3600;

    // One setting beside the folder, as the file, the daemons' command line and the dialog
    // name it. Its value is held as a whole number: 0 or 1 for a flag, the index of a choice,
    // or the number itself. A new setting is one more row of rows().
    struct Row {
        enum class Kind { Flag, Choice, Number };
        struct Choice {
            // As the file and the command line write it.
            QString sValue;
            // As the dialog shows it.
            QString sLabel;
        };

        // The key in the settings file's "[General]".
        QString sKey;
        // The daemons' option, without its dashes.
        QString sOption;
        // For a choice whose option is a flag (as "--shuffle"): the choice that it picks; -1
        // when the option takes the choice's value.
        int iOptionChoice = -1;
        // For an option that is a flag: the option that gives the other value for the run
        // ("--no-subfolders" gives false, "--no-shuffle" the first choice), so that a run can
        // set either against the file; empty for an option that takes a value.
        QString sOptionOff;
        // The dialog's text: a check box's own, else the label before the field.
        QString sLabel;
        Kind kind = Kind::Flag;
        std::vector<Choice> vChoices;
        // A number's bounds, both allowed.
        int iMin = 0;
        int iMax = 1;
        int (*get)(const SaverSettings &) = nullptr;
        void (*set)(SaverSettings &, int) = nullptr;

        // The value that _sText writes; none when it is misspelt or out of bounds. Case and
        // the blanks around it are ignored.
        std::optional<int> valueOf(const QString &_sText) const;
        // For a number: the nearest bound, when _sText is a whole number beyond the bounds;
        // none otherwise.
        std::optional<int> nearestBoundOf(const QString &_sText) const;
        // The text that writes _iValue.
        QString textOf(const int &_iValue) const;
        // Whether the option takes a value, as "--seconds N", rather than being a flag.
        bool optionTakesValue() const;
        // The option's value as its help names it: "N", or the choices as "a|b|c".
        QString optionValueName() const;
        int defaultValue() const { return get(SaverSettings()); }
        // A choice's values as the file writes them, in the order of vChoices.
        QStringList choiceValues() const;
    };
    // Every setting beside the folder, in the order the dialog shows them.
    static const std::vector<Row> &rows();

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
