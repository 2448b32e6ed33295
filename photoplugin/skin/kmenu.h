#pragma once

#include "../photoplugin_export.h"

#include <QMenu>

namespace skin {

// The skin library's menu.
class PHOTOPLUGIN_EXPORT KMenu : public QMenu
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KMenu(QWidget *parent = nullptr);
    ~KMenu() override;
};

} // namespace skin
