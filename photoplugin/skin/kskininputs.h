#pragma once

#include "../photoplugin_export.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace skin {

// The skin library's line edit.
class PHOTOPLUGIN_EXPORT KLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KLineEdit(QWidget *parent = nullptr);
    ~KLineEdit() override;
};

// The skin library's spin box.
class PHOTOPLUGIN_EXPORT KSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KSpinBox(QWidget *parent = nullptr);
    ~KSpinBox() override;
};

// The skin library's combo box.
class PHOTOPLUGIN_EXPORT KComboBoxEx : public QComboBox
{
    Q_OBJECT

public:
    // A widget with the given parent.
    explicit KComboBoxEx(QWidget *parent = nullptr);
    ~KComboBoxEx() override;
};

// The item delegate of the skin library's combo box; its painting and sizes are left to the
// classes that derive from it.
class PHOTOPLUGIN_EXPORT KComboBoxDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    // A delegate with the given parent.
    explicit KComboBoxDelegate(QObject *parent = nullptr);
    ~KComboBoxDelegate() override;
};

} // namespace skin
