#pragma once

#include "../photoplugin_export.h"
#include "kskinoption.h"

#include <QColor>

namespace skin {

// The colours of a skinned menu: separators, hovered item, background, text, shortcut text
// and frame.
class PHOTOPLUGIN_EXPORT KSkinOptionMenuItem : public KSkinOption
{
    Q_OBJECT
    Q_PROPERTY(QColor separator READ separator WRITE setSeparator)
    Q_PROPERTY(QColor hover READ hover WRITE setHover)
    Q_PROPERTY(QColor bg READ bg WRITE setBg)
    Q_PROPERTY(QColor separatorBg READ separatorBg WRITE setSeparatorBg)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QColor shortcut READ shortcut WRITE setShortcut)
    Q_PROPERTY(QColor frame READ frame WRITE setFrame)

public:
    // An option object with the given parent; every colour invalid.
    explicit KSkinOptionMenuItem(QObject *parent = nullptr);
    ~KSkinOptionMenuItem() override;

    // Each property reads a copy of its member and writes the member, nothing else.
    QColor separator() const { return m_separator; }
    void setSeparator(const QColor &value) { m_separator = value; }
    QColor hover() const { return m_hover; }
    void setHover(const QColor &value) { m_hover = value; }
    QColor bg() const { return m_bg; }
    void setBg(const QColor &value) { m_bg = value; }
    QColor separatorBg() const { return m_separatorBg; }
    void setSeparatorBg(const QColor &value) { m_separatorBg = value; }
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor &value) { m_fontColor = value; }
    QColor shortcut() const { return m_shortcut; }
    void setShortcut(const QColor &value) { m_shortcut = value; }
    QColor frame() const { return m_frame; }
    void setFrame(const QColor &value) { m_frame = value; }

private:
    QColor m_separator;
    QColor m_hover;
    QColor m_bg;
    QColor m_separatorBg;
    QColor m_fontColor;
    QColor m_shortcut;
    QColor m_frame;
};

} // namespace skin
