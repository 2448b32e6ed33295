#pragma once

#include "../photoplugin_export.h"
#include "kskinoption.h"

#include <QColor>
#include <QLinearGradient>

namespace skin {

// The colours of a skinned push button in its four states (background, text, border), the
// text gradient and its switch, and the text outline switch.
class PHOTOPLUGIN_EXPORT KSkinOptionPushButton : public KSkinOption
{
    Q_OBJECT
    Q_PROPERTY(QColor bg READ bg WRITE setBg)
    Q_PROPERTY(QColor bghover READ bghover WRITE setBghover)
    Q_PROPERTY(QColor bgclicked READ bgclicked WRITE setBgclicked)
    Q_PROPERTY(QColor bgdisabled READ bgdisabled WRITE setBgdisabled)
    Q_PROPERTY(QColor tx READ tx WRITE setTx)
    Q_PROPERTY(QColor txhover READ txhover WRITE setTxhover)
    Q_PROPERTY(QColor txclicked READ txclicked WRITE setTxclicked)
    Q_PROPERTY(QColor txdisabled READ txdisabled WRITE setTxdisabled)
    Q_PROPERTY(QColor bd READ bd WRITE setBd)
    Q_PROPERTY(QColor bdhover READ bdhover WRITE setBdhover)
    Q_PROPERTY(QColor bdclicked READ bdclicked WRITE setBdclicked)
    Q_PROPERTY(QColor bddisabled READ bddisabled WRITE setBddisabled)
    Q_PROPERTY(QLinearGradient txgrad READ txgrad WRITE setTxgrad)
    Q_PROPERTY(bool txgradEnabled READ txgradEnabled WRITE setTxgradEnabled)
    Q_PROPERTY(bool txoutlineEnable READ txoutlineEnable WRITE setTxoutlineEnable)

public:
    // An option object with the given parent; colours invalid, gradient empty,
    // switches off.
    explicit KSkinOptionPushButton(QObject *parent = nullptr);
    ~KSkinOptionPushButton() override;

    // Each property reads a copy of its member and writes the member, nothing else.
    QColor bg() const { return m_bg; }
    void setBg(const QColor &value) { m_bg = value; }
    QColor bghover() const { return m_bghover; }
    void setBghover(const QColor &value) { m_bghover = value; }
    QColor bgclicked() const { return m_bgclicked; }
    void setBgclicked(const QColor &value) { m_bgclicked = value; }
    QColor bgdisabled() const { return m_bgdisabled; }
    void setBgdisabled(const QColor &value) { m_bgdisabled = value; }
    QColor tx() const { return m_tx; }
    void setTx(const QColor &value) { m_tx = value; }
    QColor txhover() const { return m_txhover; }
    void setTxhover(const QColor &value) { m_txhover = value; }
    QColor txclicked() const { return m_txclicked; }
    void setTxclicked(const QColor &value) { m_txclicked = value; }
    QColor txdisabled() const { return m_txdisabled; }
    void setTxdisabled(const QColor &value) { m_txdisabled = value; }
    QColor bd() const { return m_bd; }
    void setBd(const QColor &value) { m_bd = value; }
    QColor bdhover() const { return m_bdhover; }
    void setBdhover(const QColor &value) { m_bdhover = value; }
    QColor bdclicked() const { return m_bdclicked; }
    void setBdclicked(const QColor &value) { m_bdclicked = value; }
    QColor bddisabled() const { return m_bddisabled; }
    void setBddisabled(const QColor &value) { m_bddisabled = value; }
    QLinearGradient txgrad() const { return m_txgrad; }
    void setTxgrad(const QLinearGradient &value) { m_txgrad = value; }
    bool txgradEnabled() const { return m_txgradEnabled; }
    void setTxgradEnabled(bool value) { m_txgradEnabled = value; }
    bool txoutlineEnable() const { return m_txoutlineEnable; }
    void setTxoutlineEnable(bool value) { m_txoutlineEnable = value; }

private:
    QColor m_bg;
    QColor m_bghover;
    QColor m_bgclicked;
    QColor m_bgdisabled;
    QColor m_tx;
    QColor m_txhover;
    QColor m_txclicked;
    QColor m_txdisabled;
    QColor m_bd;
    QColor m_bdhover;
    QColor m_bdclicked;
    QColor m_bddisabled;
    QLinearGradient m_txgrad;
    bool m_txgradEnabled = false;
    bool m_txoutlineEnable = false;
};

// The push-button options of light text.
class PHOTOPLUGIN_EXPORT KSkinOptionPushButtonTextLight : public KSkinOptionPushButton
{
    Q_OBJECT

public:
    // An option object with the given parent.
    explicit KSkinOptionPushButtonTextLight(QObject *parent = nullptr);
    ~KSkinOptionPushButtonTextLight() override;
};

// The push-button options of strong text.
class PHOTOPLUGIN_EXPORT KSkinOptionPushButtonTextStrong : public KSkinOptionPushButton
{
    Q_OBJECT

public:
    // An option object with the given parent.
    explicit KSkinOptionPushButtonTextStrong(QObject *parent = nullptr);
    ~KSkinOptionPushButtonTextStrong() override;
};

} // namespace skin
