/*
 * Creates the whole set of option objects together with the root, ready for the getters.
 */
#include "skin/kskinoptionroot.h"

#include "skin/kskinoptionmenuitem.h"
#include "skin/kskinoptionpeslider.h"
#include "skin/kskinoptionpushbutton.h"

namespace skin {

// Passing this as parent makes ~QObject delete the options, so pointers handed out by the getters
// die with the root.
KSkinOptionRoot::KSkinOptionRoot(QObject *parent)
    : QObject(parent), m_pushButton(new KSkinOptionPushButton(this)),
      m_pushButtonTextLight(new KSkinOptionPushButtonTextLight(this)),
      m_pushButtonTextStrong(new KSkinOptionPushButtonTextStrong(this)),
      m_peSlider(new KSkinOptionPeSlider(this)), m_menuItem(new KSkinOptionMenuItem(this))
{}

KSkinOptionRoot::~KSkinOptionRoot() = default;

} // namespace skin
