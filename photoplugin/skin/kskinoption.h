#pragma once

#include "../photoplugin_export.h"

#include <QObject>

namespace skin {

// The base of the skin-option family: objects whose colours and gradients are properties, read
// and written by name through Qt's property system.
class PHOTOPLUGIN_EXPORT KSkinOption : public QObject
{
    Q_OBJECT

public:
    // An option object with the given parent.
    explicit KSkinOption(QObject *parent = nullptr);
    ~KSkinOption() override;
};

} // namespace skin
