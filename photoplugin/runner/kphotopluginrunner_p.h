#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class KPhotoPluginRunner;

// The runner's implementation object; it has no parent and points back to its runner.
class KPhotoPluginRunnerPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KPhotoPluginRunnerPrivate(KPhotoPluginRunner *runner);

    // Turns the host's parameter map into a hand-off request and starts the launcher; returns
    // whether it was started.
    bool runHandOff(const QVariantMap &params);

    // The runner that owns this object.
    KPhotoPluginRunner *runner() const { return m_runner; }

private:
    KPhotoPluginRunner *const m_runner;
};

// Keeps only the CAD drawings (file suffix "dwg" or "dxf" in any letter case) of a text of
// paths separated by "|", in their order and unchanged; empty when none is left.
QString filterCadFiles(const QString &files);
