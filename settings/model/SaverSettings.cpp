/*
 * Describes each setting beside the folder as a row of data: its names, its bounds and two
 * functions that carry its member in and out as an int. The rows are built on the first call of
 * rows() and shared from then on. Text becomes an int through valueOf(), with nearestBoundOf() as
 * the second try for a number out of bounds, and textOf() goes the other way. The checks lie in
 * these conversions: a row's set stores whatever int it is given.
 */
#include "settings/model/SaverSettings.h"

#include <QRegularExpression>

#include <limits>
#include <tuple>

bool SaverSettings::operator==(const SaverSettings &_other) const
{
    // The tuples hold references, so nothing is copied. A member missing from this list would not
    // count as a difference.
    const auto fields = [](const SaverSettings &_settings) {
        return std::tie(_settings.sFilePath, _settings.bSubfolders, _settings.order,
                        _settings.iSecondsPerTurn, _settings.fit, _settings.bAllFormats,
                        _settings.bAllScreens);
    };
    return fields(*this) == fields(_other);
}

namespace
{

using Row = SaverSettings::Row;

// Leaves kind, iMin and iMax at Row's defaults, which are those of a flag: Flag, 0 and 1. The
// lambdas passed in must capture nothing, or they would not convert to function pointers.
Row flagRow(const QString &_sKey, const QString &_sOption, const QString &_sLabel,
            int (*_get)(const SaverSettings &), void (*_set)(SaverSettings &, int))
{
    Row row;
    row.sKey = _sKey;
    row.sOption = _sOption;
    row.sOptionOff = "no-" + _sOption;
    row.sLabel = _sLabel;
    row.get = _get;
    row.set = _set;
    return row;
}

std::vector<Row> makeRows()
{
    Row subfolders = flagRow(
        "Subfolders", "subfolders", "Include sub-folders",
        [](const SaverSettings &_s) { return int(_s.bSubfolders); },
        [](SaverSettings &_s, int _i) { _s.bSubfolders = _i != 0; });

    Row order;
    order.sKey = "Order";
    order.sOption = "shuffle";
    order.iOptionChoice = int(SaverSettings::Order::Shuffle);
    order.sOptionOff = "no-shuffle";
    order.sLabel = "Order:";
    order.kind = Row::Kind::Choice;
    // The index here is cast to the enum, so the entries must stand in the enumerators' order; the
    // same holds for fit.
    order.vChoices = {{"name", "By name"}, {"shuffle", "Shuffled"}};
    order.get = [](const SaverSettings &_s) { return int(_s.order); };
    order.set = [](SaverSettings &_s, int _i) { _s.order = SaverSettings::Order(_i); };

    Row seconds;
    seconds.sKey = "SecondsPerTurn";
    seconds.sOption = "seconds";
    seconds.sLabel = "Seconds per turn:";
    seconds.kind = Row::Kind::Number;
    seconds.iMin = SaverSettings::kMinSecondsPerTurn;
    seconds.iMax = SaverSettings::kMaxSecondsPerTurn;
    seconds.get = [](const SaverSettings &_s) { return _s.iSecondsPerTurn; };
    seconds.set = [](SaverSettings &_s, int _i) { _s.iSecondsPerTurn = _i; };

    Row fit;
    fit.sKey = "Fit";
    fit.sOption = "fit";
    fit.sLabel = "Pictures:";
    fit.kind = Row::Kind::Choice;
    fit.vChoices = {{"stretch", "Stretched to the page"},
                    {"whole", "Whole, on a white page"},
                    {"fill", "Filling the page"}};
    fit.get = [](const SaverSettings &_s) { return int(_s.fit); };
    fit.set = [](SaverSettings &_s, int _i) { _s.fit = SaverSettings::Fit(_i); };

    Row allFormats = flagRow(
        "AllFormats", "all-formats", "All picture formats",
        [](const SaverSettings &_s) { return int(_s.bAllFormats); },
        [](SaverSettings &_s, int _i) { _s.bAllFormats = _i != 0; });

    Row allScreens = flagRow(
        "AllScreens", "all-screens", "A book on every screen",
        [](const SaverSettings &_s) { return int(_s.bAllScreens); },
        [](SaverSettings &_s, int _i) { _s.bAllScreens = _i != 0; });

    // The last index follows from the list: three choices for fit give 2. This must come before
    // the return, which copies the rows.
    for (Row *pRow : {&order, &fit})
        pRow->iMax = int(pRow->vChoices.size()) - 1;
    return {subfolders, order, seconds, fit, allFormats, allScreens};
}

} // namespace

const std::vector<SaverSettings::Row> &SaverSettings::rows()
{
    static const std::vector<Row> vRows = makeRows();
    return vRows;
}

std::optional<int> SaverSettings::Row::valueOf(const QString &_sText) const
{
    const QString sText = _sText.trimmed();
    if (kind == Kind::Number) {
        // Digits alone: no sign, no fraction, no "0x"; a number too long to convert is out of
        // bounds as well.
        static const QRegularExpression kDigits("\\A[0-9]{1,9}\\z");
        if (!kDigits.match(sText).hasMatch())
            return std::nullopt;
        // Nine digits make at most 999999999, which an int holds. For the seconds, "007" gives 7
        // and "1" gives none.
        const int iValue = sText.toInt();
        return iValue >= iMin && iValue <= iMax ? std::optional<int>(iValue) : std::nullopt;
    }
    const QStringList listValues =
        kind == Kind::Flag ? QStringList{"false", "true"} : choiceValues();
    // The position is the value: "Whole" gives 1 for fit. The table's values must be lower case to
    // be found.
    const int iIndex = listValues.indexOf(sText.toLower());
    return iIndex >= 0 ? std::optional<int>(iIndex) : std::nullopt;
}

std::optional<int> SaverSettings::Row::nearestBoundOf(const QString &_sText) const
{
    // Leading zeros stay out of the second group, so its length counts only digits that matter;
    // "000" still leaves one "0".
    static const QRegularExpression kWhole("\\A([+-]?)0*([0-9]+)\\z");
    const QRegularExpressionMatch whole = kWhole.match(_sText.trimmed());
    if (kind != Kind::Number || !whole.hasMatch())
        return std::nullopt;
    if (whole.captured(1) == "-")
        return iMin;
    // Too many digits for any bound is beyond the upper one.
    const QString sDigits = whole.captured(2);
    // Twelve digits fit a qint64 with room to spare. For the seconds, "4000" ends as 3600 and "-5"
    // as 2.
    const qint64 iValue =
        sDigits.size() > 12 ? std::numeric_limits<qint64>::max() : sDigits.toLongLong();
    if (iValue < iMin)
        return iMin;
    if (iValue > iMax)
        return iMax;
    // Within bounds there is nothing to correct: "+5", which valueOf() refuses for its sign, gives
    // none here too.
    return std::nullopt;
}

QStringList SaverSettings::Row::choiceValues() const
{
    QStringList listValues;
    for (const Choice &choice : vChoices)
        listValues << choice.sValue;
    return listValues;
}

QString SaverSettings::Row::textOf(const int &_iValue) const
{
    switch (kind) {
    case Kind::Flag:
        return _iValue != 0 ? "true" : "false";
    case Kind::Choice:
        // _iValue must be an index of vChoices; at() throws on any other.
        return vChoices.at(size_t(_iValue)).sValue;
    case Kind::Number:
        break;
    }
    return QString::number(_iValue);
}

bool SaverSettings::Row::optionTakesValue() const
{
    return kind == Kind::Number || (kind == Kind::Choice && iOptionChoice < 0);
}

QString SaverSettings::Row::optionValueName() const
{
    // For fit this gives "stretch|whole|fill".
    return kind == Kind::Number ? "N" : choiceValues().join('|');
}
