#pragma once

#include "../photoplugin_export.h"

#include <QObject>

namespace skin {

// The skin library's table of picture formats.
class PHOTOPLUGIN_EXPORT KImageFormats : public QObject
{
    Q_OBJECT

public:
    // An object with the given parent.
    explicit KImageFormats(QObject *parent = nullptr);
    ~KImageFormats() override;
};

// The skin library's picture loader.
class PHOTOPLUGIN_EXPORT KImageLoader : public QObject
{
    Q_OBJECT

public:
    // An object with the given parent.
    explicit KImageLoader(QObject *parent = nullptr);
    ~KImageLoader() override;
};

// The skin library's picture status display.
class PHOTOPLUGIN_EXPORT KImageStatusView : public QObject
{
    Q_OBJECT

public:
    // An object with the given parent.
    explicit KImageStatusView(QObject *parent = nullptr);
    ~KImageStatusView() override;
};

} // namespace skin

// The table of picture formats that stands beside the skin namespace.
class PHOTOPLUGIN_EXPORT ImageFormats : public QObject
{
    Q_OBJECT

public:
    // An object with the given parent.
    explicit ImageFormats(QObject *parent = nullptr);
    ~ImageFormats() override;
};
