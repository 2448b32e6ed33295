/*
 * Passes the parent to QWidget, which deletes the view with it.
 */
#include "skin/kimageview.h"

namespace skin {

KImageView::KImageView(QWidget *parent) : QWidget(parent) {}

KImageView::~KImageView() = default;

} // namespace skin
