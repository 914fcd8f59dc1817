/*
 * Compares two settings through tuples of references, so no string is copied.
 */
#include "SaverSettings.h"

#include <tuple>

bool SaverSettings::operator==(const SaverSettings &_other) const
{
    const auto fields = [](const SaverSettings &_settings) {
        // A field that is not listed here makes no difference to the comparison.
        return std::tie(_settings.sFilePath, _settings.bSubfolders, _settings.order,
                        _settings.iSecondsPerTurn, _settings.fit, _settings.bAllFormats,
                        _settings.bAllScreens);
    };
    return fields(*this) == fields(_other);
}
