#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class KPhotoPluginRunnerPrivate;

// The module's in-process runner. The module creates one while it loads and publishes it on the
// application object as the dynamic property "photoPluginRunner"; a host calls run() on it,
// directly or by name through the meta-object system.
class KPhotoPluginRunner : public QObject
{
    Q_OBJECT
public:
    // Creates the private part and, when an application object exists, publishes this runner
    // on it.
    explicit KPhotoPluginRunner(QObject *parent = nullptr);
    ~KPhotoPluginRunner() override;

public slots:
    // Hands the request in params over to the launcher when pluginName is exactly "picferry";
    // returns whether the launcher was started, false for any other name.
    bool run(const QString &pluginName, const QVariantMap &params);

private:
    KPhotoPluginRunnerPrivate *m_private;
};
