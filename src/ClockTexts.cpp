/*
 * Formats the date and the time by the system locale, taking the zone token out of the long time
 * format first.
 */
#include "ClockTexts.h"

#include <QLocale>

QString shortDateText(const QDate& date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString longTimeText(const QTime& time) {
    const QLocale locale = QLocale::system();
    return locale.toString(time, withoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QString withoutZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // "HH:mm:ss t" becomes "HH:mm:ss". A "t" inside quotes is literal text and stays; a
        // doubled quote flips the flag twice and so changes nothing.
        if (!quoted && c == QLatin1Char('t')) {
            while (result.endsWith(QLatin1Char(' ')))
                result.chop(1);
            continue;
        }
        result += c;
    }
    // A zone token at the front leaves the blank after it, which is trimmed here.
    return result.trimmed();
}
