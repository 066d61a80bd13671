#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The date and the time of day as the system's locale writes them for the title strip.
QString shortDateText(const QDate& date);

// The long time format without the zone name: the title strip has room for the time alone, and
// the desktop the program was first written for knows no zone in its long time format.
QString longTimeText(const QTime& time);

// The locale's format with every unquoted zone token ("t", "tt", ...) and the blanks before it
// removed.
QString withoutZone(const QString& format);
