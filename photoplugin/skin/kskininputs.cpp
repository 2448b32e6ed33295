/*
 * Defines three input widgets that behave as their Qt bases, and a delegate that stays abstract
 * because it leaves QAbstractItemDelegate's pure virtual functions open.
 */
#include "skin/kskininputs.h"

namespace skin {

KLineEdit::KLineEdit(QWidget *parent) : QLineEdit(parent) {}

KLineEdit::~KLineEdit() = default;

KSpinBox::KSpinBox(QWidget *parent) : QSpinBox(parent) {}

KSpinBox::~KSpinBox() = default;

KComboBoxEx::KComboBoxEx(QWidget *parent) : QComboBox(parent) {}

KComboBoxEx::~KComboBoxEx() = default;

KComboBoxDelegate::KComboBoxDelegate(QObject *parent) : QAbstractItemDelegate(parent) {}

KComboBoxDelegate::~KComboBoxDelegate() = default;

} // namespace skin
