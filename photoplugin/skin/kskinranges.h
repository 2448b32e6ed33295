#pragma once

#include "../photoplugin_export.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>

namespace skin {

// The skin library's scroll bar.
class PHOTOPLUGIN_EXPORT KScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KScrollBar(QWidget *parent = nullptr);
    ~KScrollBar() override;
};

// The skin library's slider.
class PHOTOPLUGIN_EXPORT KSlider : public QSlider
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KSlider(QWidget *parent = nullptr);
    ~KSlider() override;
};

// The skin library's progress bar.
class PHOTOPLUGIN_EXPORT KProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KProgressBar(QWidget *parent = nullptr);
    ~KProgressBar() override;
};

} // namespace skin
