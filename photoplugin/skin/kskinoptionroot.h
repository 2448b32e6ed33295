#pragma once

#include "../photoplugin_export.h"
#include "kskinoption.h"

#include <QObject>

namespace skin {

// The root of the skin options: hands out the option objects of the push buttons, the slider
// and the menu items as read-only properties, so a host can reach them by name.
class PHOTOPLUGIN_EXPORT KSkinOptionRoot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KSkinOption *PushButton READ pushButton)
    Q_PROPERTY(KSkinOption *PushButtonTextLight READ pushButtonTextLight)
    Q_PROPERTY(KSkinOption *PushButtonTextStrong READ pushButtonTextStrong)
    Q_PROPERTY(KSkinOption *PeSlider READ peSlider)
    Q_PROPERTY(KSkinOption *MenuItem READ menuItem)

public:
    // A root with one option object of each kind, owned by the root.
    explicit KSkinOptionRoot(QObject *parent = nullptr);
    ~KSkinOptionRoot() override;

    // The push-button options (a KSkinOptionPushButton), never null.
    KSkinOption *pushButton() const { return m_pushButton; }
    // The options of push buttons with light text, never null.
    KSkinOption *pushButtonTextLight() const { return m_pushButtonTextLight; }
    // The options of push buttons with strong text, never null.
    KSkinOption *pushButtonTextStrong() const { return m_pushButtonTextStrong; }
    // The slider options (a KSkinOptionPeSlider), never null.
    KSkinOption *peSlider() const { return m_peSlider; }
    // The menu-item options (a KSkinOptionMenuItem), never null.
    KSkinOption *menuItem() const { return m_menuItem; }

private:
    KSkinOption *m_pushButton;
    KSkinOption *m_pushButtonTextLight;
    KSkinOption *m_pushButtonTextStrong;
    KSkinOption *m_peSlider;
    KSkinOption *m_menuItem;
};

} // namespace skin
