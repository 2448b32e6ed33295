#pragma once

#include "../photoplugin_export.h"

#include <QPushButton>
#include <QToolButton>

namespace skin {

// The skin library's push button.
class PHOTOPLUGIN_EXPORT KPushButton : public QPushButton
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KPushButton(QWidget *parent = nullptr);
    ~KPushButton() override;
};

// The skin library's extended push button.
class PHOTOPLUGIN_EXPORT KPushButtonEx : public QPushButton
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KPushButtonEx(QWidget *parent = nullptr);
    ~KPushButtonEx() override;
};

// The skin library's tool button.
class PHOTOPLUGIN_EXPORT KToolButton : public QToolButton
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KToolButton(QWidget *parent = nullptr);
    ~KToolButton() override;
};

} // namespace skin
