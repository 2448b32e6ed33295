/*
 * Stores twelve slider colours and exposes each as a Qt property, so they can be set by name
 * through QObject::setProperty() without knowing this class. A value passes from the property
 * system through the setter into its member, and the getter returns it unchanged. The colours are
 * independent of each other, and no order of calls is needed.
 */
#pragma once

#include "../photoplugin_export.h"
#include "kskinoption.h"

#include <QColor>

namespace skin {

// The colours of a skinned slider: the groove left and right of the handle, and the handle's
// border and background in its states.
class PHOTOPLUGIN_EXPORT KSkinOptionPeSlider : public KSkinOption
{
    Q_OBJECT
    Q_PROPERTY(QColor leftBg READ leftBg WRITE setLeftBg)
    Q_PROPERTY(QColor leftBgDisabled READ leftBgDisabled WRITE setLeftBgDisabled)
    Q_PROPERTY(QColor rightBg READ rightBg WRITE setRightBg)
    Q_PROPERTY(QColor rightBgDisabled READ rightBgDisabled WRITE setRightBgDisabled)
    Q_PROPERTY(QColor sliderbd READ sliderbd WRITE setSliderbd)
    Q_PROPERTY(QColor sliderbdDisabled READ sliderbdDisabled WRITE setSliderbdDisabled)
    Q_PROPERTY(QColor sliderbdhover READ sliderbdhover WRITE setSliderbdhover)
    Q_PROPERTY(QColor sliderbddown READ sliderbddown WRITE setSliderbddown)
    Q_PROPERTY(QColor sliderbg READ sliderbg WRITE setSliderbg)
    Q_PROPERTY(QColor sliderbgDisabled READ sliderbgDisabled WRITE setSliderbgDisabled)
    Q_PROPERTY(QColor sliderbghover READ sliderbghover WRITE setSliderbghover)
    Q_PROPERTY(QColor sliderbgdown READ sliderbgdown WRITE setSliderbgdown)

public:
    // An option object with the given parent; every colour invalid.
    explicit KSkinOptionPeSlider(QObject *parent = nullptr);
    ~KSkinOptionPeSlider() override;

    // Each property reads a copy of its member and writes the member, nothing else.
    QColor leftBg() const { return m_leftBg; }
    // No property has a NOTIFY signal and no setter triggers a repaint, so code that uses the
    // colours must read them again to see a change.
    void setLeftBg(const QColor &value) { m_leftBg = value; }
    QColor leftBgDisabled() const { return m_leftBgDisabled; }
    void setLeftBgDisabled(const QColor &value) { m_leftBgDisabled = value; }
    QColor rightBg() const { return m_rightBg; }
    void setRightBg(const QColor &value) { m_rightBg = value; }
    QColor rightBgDisabled() const { return m_rightBgDisabled; }
    void setRightBgDisabled(const QColor &value) { m_rightBgDisabled = value; }
    // The handle's colours have four states (plain, disabled, hover, down), while the groove's
    // have two. No getter falls back to another state: after setSliderbd() alone, sliderbdhover()
    // still returns an invalid colour.
    QColor sliderbd() const { return m_sliderbd; }
    void setSliderbd(const QColor &value) { m_sliderbd = value; }
    QColor sliderbdDisabled() const { return m_sliderbdDisabled; }
    void setSliderbdDisabled(const QColor &value) { m_sliderbdDisabled = value; }
    QColor sliderbdhover() const { return m_sliderbdhover; }
    void setSliderbdhover(const QColor &value) { m_sliderbdhover = value; }
    QColor sliderbddown() const { return m_sliderbddown; }
    void setSliderbddown(const QColor &value) { m_sliderbddown = value; }
    // The property names are case-sensitive. Setting "sliderBg" instead of "sliderbg" would create
    // a dynamic property on the object and leave this member untouched.
    QColor sliderbg() const { return m_sliderbg; }
    void setSliderbg(const QColor &value) { m_sliderbg = value; }
    QColor sliderbgDisabled() const { return m_sliderbgDisabled; }
    void setSliderbgDisabled(const QColor &value) { m_sliderbgDisabled = value; }
    QColor sliderbghover() const { return m_sliderbghover; }
    void setSliderbghover(const QColor &value) { m_sliderbghover = value; }
    QColor sliderbgdown() const { return m_sliderbgdown; }
    void setSliderbgdown(const QColor &value) { m_sliderbgdown = value; }

private:
    // A default QColor is invalid, so isValid() tells a reader whether a colour has been set.
    QColor m_leftBg;
    QColor m_leftBgDisabled;
    QColor m_rightBg;
    QColor m_rightBgDisabled;
    QColor m_sliderbd;
    QColor m_sliderbdDisabled;
    QColor m_sliderbdhover;
    QColor m_sliderbddown;
    QColor m_sliderbg;
    QColor m_sliderbgDisabled;
    QColor m_sliderbghover;
    QColor m_sliderbgdown;
};

} // namespace skin
