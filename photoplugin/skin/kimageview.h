#pragma once

#include "../photoplugin_export.h"

#include <QWidget>

namespace skin {

// The skin library's picture view; tells its watchers when its scale or fit mode changes.
class PHOTOPLUGIN_EXPORT KImageView : public QWidget
{
    Q_OBJECT

public:
    // A view with the given parent.
    explicit KImageView(QWidget *parent = nullptr);
    ~KImageView() override;

signals:
    // The view's scale is now scale (1.0: the picture's own size).
    void scaleChanged(double scale);
    // The view's fit mode is now the given one.
    void fitModeChanged(uint);
};

} // namespace skin
