#include "entry/settingsreading.h"

SettingReading readSetting(QSettings::Scope scope, const QString &organisation,
                           const QString &application, const QString &key)
{
    SettingReading reading;
    QSettings settings(scope, organisation, application);
    reading.file = settings.fileName();
    reading.value = settings.value(key);
    if (!reading.value.toString().isEmpty()) {
        // Qt stops at the first key that holds the value, so the scope's own key alone tells.
        QSettings own(scope, organisation, application);
        own.setFallbacksEnabled(false);
        reading.throughFallback = !own.contains(key);
    }
    return reading;
}
