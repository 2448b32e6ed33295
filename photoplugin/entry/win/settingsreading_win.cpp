#include "entry/settingsreading.h"

SettingReading readSetting(QSettings::Scope scope, const QString &organisation,
                           const QString &application, const QString &key)
{
    SettingReading reading;
    reading.file = QSettings(scope, organisation, application).fileName();
    // Qt's own order of keys, each read alone: the first that holds the key answers, as in Qt's
    // walk with its fallbacks. An empty application names the organisation's
    // OrganizationDefaults key.
    const QSettings::Scope scopes[] = {QSettings::UserScope, QSettings::SystemScope};
    for (const QSettings::Scope keyScope : scopes) {
        if (scope == QSettings::SystemScope && keyScope == QSettings::UserScope)
            continue;
        for (const QString &keyApplication : {application, QString()}) {
            QSettings store(keyScope, organisation, keyApplication);
            store.setFallbacksEnabled(false);
            if (!store.contains(key))
                continue;
            reading.value = store.value(key);
            reading.source = store.fileName();
            reading.systemSource = keyScope == QSettings::SystemScope;
            reading.throughFallback = keyApplication.isEmpty();
            return reading;
        }
    }
    return reading;
}
