// dbf_dump FILE [CODEPAGE]: the live rows of a dBASE table as UTF-8 tab-separated text, for
// comparing this reader with another. A header line of field names, then one line a row; NULL is
// \N, numbers are whole when they are whole, dates are yyyy-MM-dd, logicals T or F.
#include "db/dbf/DbError.h"
#include "db/dbf/DbfTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <cstdio>

namespace {

const QString kNull = QStringLiteral("\\N");

QString escaped(QString text) {
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\n', QStringLiteral("\\n"));
}

QString numberText(std::optional<double> v) {
    if (!v)
        return kNull;
    if (std::trunc(*v) == *v && std::fabs(*v) < 1e15)
        return QString::number(qint64(*v));
    return QString::number(*v, 'g', QLocale::FloatingPointShortest);
}

QString fieldText(const db::DbfTable& t, std::uint32_t rec, int field) {
    const char type = t.fields()[std::size_t(field)].type;
    if (t.isNumeric(field))
        return numberText(t.number(rec, field));
    if (type == 'L') {
        const auto v = t.logical(rec, field);
        return v ? QString(*v ? u'T' : u'F') : kNull;
    }
    if (type == 'D') {
        const QString raw = t.text(rec, field);
        const QDate date = QDate::fromString(raw, QStringLiteral("yyyyMMdd"));
        return raw.isEmpty() ? kNull : date.isValid() ? date.toString(Qt::ISODate) : raw;
    }
    return escaped(t.text(rec, field));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: dbf_dump FILE [CODEPAGE]\n");
        return 2;
    }
    std::optional<db::CodePage> codePage;
    if (args.size() == 3 && !(codePage = db::codePageFromName(args[2]))) {
        std::fprintf(stderr, "dbf_dump: unknown code page %s\n", qPrintable(args[2]));
        return 2;
    }
    try {
        const auto table = db::DbfTable::open(args[1], codePage);
        QStringList line;
        for (const db::DbfField& f : table->fields())
            line << f.name;
        std::printf("%s\n", line.join(u'\t').toUtf8().constData());
        for (std::uint32_t rec = 0; rec < table->recordCount(); ++rec) {
            if (table->isDeleted(rec))
                continue;
            line.clear();
            for (int field = 0; field < int(table->fields().size()); ++field)
                line << fieldText(*table, rec, field);
            std::printf("%s\n", line.join(u'\t').toUtf8().constData());
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "dbf_dump: %s\n", e.what());
        return 1;
    }
    return 0;
}
