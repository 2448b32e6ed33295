/*
 * Construction and destruction of three Qt range widgets, a scroll bar, a slider and a progress
 * bar, behaving exactly as their bases.
 */
#include "skin/kskinranges.h"

namespace skin {

KScrollBar::KScrollBar(QWidget *parent) : QScrollBar(parent) {}

KScrollBar::~KScrollBar() = default;

KSlider::KSlider(QWidget *parent) : QSlider(parent) {}

KSlider::~KSlider() = default;

KProgressBar::KProgressBar(QWidget *parent) : QProgressBar(parent) {}

KProgressBar::~KProgressBar() = default;

} // namespace skin
