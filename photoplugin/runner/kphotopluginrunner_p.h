#pragma once

#include "entry/handoff.h"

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

// The hand-off request for the host's parameter map: "appId", "src", "file", "action" and
// "photo_token" as text (empty when absent or without a text form), the files of a "cadedit"
// request filtered to its CAD drawings. A value that does not become text whole (a byte array
// holding a NUL, where Qt's conversion stops, or bytes that are not UTF-8, which it replaces)
// names its key in lossyKey, so the request is refused.
HandOffRequest handOffRequestFromMap(const QVariantMap &params);

// Keeps only the CAD drawings (file suffix "dwg" or "dxf" in any letter case) of a text of
// paths separated by "|", in their order and unchanged; empty when none is left.
QString filterCadFiles(const QString &files);
