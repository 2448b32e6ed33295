#pragma once

#include "../photoplugin_export.h"

#include <QWidget>

namespace skin {

// The skin library's main window.
class PHOTOPLUGIN_EXPORT KSMainWindow : public QWidget
{
    Q_OBJECT

public:
    // A window with the given parent (none: a top-level window).
    explicit KSMainWindow(QWidget *parent = nullptr);
    ~KSMainWindow() override;
};

} // namespace skin
