/*
 * Overloads of PrintTo in the global namespace, where argument-dependent lookup finds them for
 * Qt's types; the list and map printers write their elements through the QString one.
 */
#pragma once

// Readable GoogleTest output for the Qt values the tests compare.

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '{';
    for (int i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(list.at(i), out);
    }
    *out << '}';
}

inline void PrintTo(const QHash<QString, QString> &map, std::ostream *out)
{
    QStringList keys = map.keys();
    // QHash iterates in no fixed order; sorted keys make equal maps print alike.
    std::sort(keys.begin(), keys.end());
    *out << '{';
    for (int i = 0; i < keys.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(keys.at(i), out);
        *out << ": ";
        PrintTo(map.value(keys.at(i)), out);
    }
    *out << '}';
}
