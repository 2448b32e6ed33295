#pragma once

#include "../photoplugin_export.h"

#include <QPointer>
#include <QWidget>

namespace skin {

// The soft shadow around a target window: a frameless window of its own that frames the target
// with a margin on every side and follows it.
class PHOTOPLUGIN_EXPORT KShadowBorder : public QWidget
{
    Q_OBJECT

public:
    // A shadow with no target, a margin of 0, not kept below its target, shown as soon as it
    // follows a visible target (delay state -1).
    explicit KShadowBorder(QWidget *parent = nullptr);
    ~KShadowBorder() override;

    // Sets the window to frame; null leaves the shadow where it is. The shadow does not own it.
    void setTarget(QWidget *target);
    // Sets the margin the shadow adds on every side of the target, in pixels.
    void setShadowWidth(int width);
    // Sets whether the shadow, when it shows itself, goes below its target.
    void setStackBelowTarget(bool below);
    // Sets the delay state: while it is 0 or more, following never shows a hidden shadow.
    void setDelayState(int state);

    // Whether the shadow must not be shown now; this class never suppresses it.
    virtual bool isShadowSuppressed() const;

    // Frames the visible target: hides the shadow when it is suppressed; shows a hidden shadow
    // when the delay state is negative (below the target if so set); then moves and sizes the
    // shadow's native window, without repainting, to the target's rectangle grown by the margin
    // on every side. The rectangle is the geometry of the target's native window with
    // useWindowGeometry set (nothing moves if the target has no native window), otherwise the
    // target widget's geometry. Does nothing without a target or while the target is hidden.
    void followTarget(bool useWindowGeometry);

private slots:
    // The delayed show: follows the target by its widget geometry.
    void onDelayedShowTimer();

private:
    QPointer<QWidget> m_target;
    int m_shadowWidth;
    bool m_stackBelowTarget;
    int m_delayState;
};

} // namespace skin
