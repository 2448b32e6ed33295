/*
 * Keeps a frameless window around a target widget. The setters only store values; followTarget()
 * reads them, decides whether to show or hide the shadow, and then places it, so a changed setting
 * takes effect at the next call.
 */
#include "skin/kshadowborder.h"

#include "platform/qtcalls.h"

#include <QWindow>

namespace skin {

KShadowBorder::KShadowBorder(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_target(), m_shadowWidth(0),
      m_stackBelowTarget(false), m_delayState(-1)
{}

KShadowBorder::~KShadowBorder() = default;

void KShadowBorder::setTarget(QWidget *target)
{
    m_target = target;
}

void KShadowBorder::setShadowWidth(int width)
{
    m_shadowWidth = width;
}

void KShadowBorder::setStackBelowTarget(bool below)
{
    m_stackBelowTarget = below;
}

void KShadowBorder::setDelayState(int state)
{
    m_delayState = state;
}

bool KShadowBorder::isShadowSuppressed() const
{
    return false;
}

void KShadowBorder::followTarget(bool useWindowGeometry)
{
    // The QPointer turns null when the target is destroyed, so a dead target ends here too.
    if (!m_target)
        return;
    if (isShadowSuppressed()) {
        hide();
        return;
    }
    if (!m_target->isVisible())
        return;
    if (isHidden() && m_delayState < 0) {
        show();
        if (m_stackBelowTarget) {
            // Lowering the shadow and then raising the target puts the target on top of it.
            lower();
            m_target->raise();
        }
    }

    QRect rect;
    if (useWindowGeometry) {
        const QWindow *window = m_target->windowHandle();
        if (!window)
            return;
        rect = window->geometry();
    } else {
        rect = m_target->geometry();
    }
    // With a margin of 10, a target at (100, 50) sized 800x600 gives a frame at (90, 40) sized
    // 820x620: the size grows by two margins because both sides gain one.
    const QRect frame(rect.left() - m_shadowWidth, rect.top() - m_shadowWidth,
                      rect.width() + 2 * m_shadowWidth, rect.height() + 2 * m_shadowWidth);
    platform::qtCalls().moveWindow(*this, frame);
}

void KShadowBorder::onDelayedShowTimer()
{
    followTarget(false);
}

} // namespace skin
