#pragma once

#include "../photoplugin_export.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace skin {

// A value of the skin library's resource loader: four lookup tables, two texts, a number and a
// list of texts. Copies share the tables, texts and list with their source until either side
// changes them.
class KSkinResourceLoader
{
public:
    // An empty loader: empty tables, texts and list, the number 0.
    KSkinResourceLoader() = default;
    // A loader equal to other, member by member in order.
    PHOTOPLUGIN_EXPORT KSkinResourceLoader(const KSkinResourceLoader &other);
    // Assigns other member by member in order; returns this loader.
    PHOTOPLUGIN_EXPORT KSkinResourceLoader &operator=(const KSkinResourceLoader &other);
    ~KSkinResourceLoader() = default;

    QHash<QString, quint32> hash1;
    QHash<QString, quint32> hash2;
    QHash<QString, quint32> hash3;
    QHash<QString, quint32> hash4;
    QString string1;
    quint32 number = 0;
    QVector<QString> stringVector;
    QString string2;
};

} // namespace skin
