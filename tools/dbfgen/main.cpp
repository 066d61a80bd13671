// kvarsel-gen: writes a generated directory of Тарвинск for tests, benchmarks and the bundled sample.
#include "DirectoryGenerator.h"
#include "core/DbError.h"
#include "core/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Reads the option's value when it is given; false (after saying why) when it is not a whole
// number from 0 to `max`.
bool readNumber(const QCommandLineParser& parser, const QString& option, qulonglong max, qulonglong& value) {
    // An option that is not given leaves `value` at the default the caller put there and counts as
    // success.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const qulonglong v = parser.value(option).toULongLong(&ok);
    // `ok` is false for text that is no number or overflows 64 bits. On failure `value` stays
    // untouched.
    if (!ok || v > max) {
        std::fprintf(stderr, "kvarsel-gen: --%s needs a whole number from 0 to %llu\n", qPrintable(option),
                     max);
        return false;
    }
    value = v;
    return true;
}

// The cap of 100,000,000 keeps the conversion back to int exact. Narrower limits are left to
// generateDirectory(): `--streets 0` passes here and ends there as a db::DbError, with status 1
// instead of 2.
bool readCount(const QCommandLineParser& parser, const QString& option, int& value) {
    qulonglong v = qulonglong(value);
    if (!readNumber(parser, option, 100'000'000, v))
        return false;
    value = int(v);
    return true;
}

} // namespace

// Returns 0 when the tables are written, 1 when generation throws db::DbError and 2 for a bad
// command line.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvarsel-gen"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kvarselVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a generated telephone directory (tel, ulica, kod_vrm, "
                       "pred_tel) as dBASE tables in Windows-1251."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(
        {{QStringLiteral("out"), QStringLiteral("Folder to write the tables into."), QStringLiteral("DIR")},
         {QStringLiteral("subscribers"), QStringLiteral("Subscribers (default 5000)."), QStringLiteral("N")},
         {QStringLiteral("streets"), QStringLiteral("Streets (default 300)."), QStringLiteral("N")},
         {QStringLiteral("regions"), QStringLiteral("Regions of the codes table (default 30)."),
          QStringLiteral("N")},
         {QStringLiteral("seed"), QStringLiteral("Seed (default 1)."), QStringLiteral("S")},
         {QStringLiteral("varied"),
          QStringLiteral("Another shape: a named street of key 0, subscribers without a number, more "
                         "deleted records, long double-barrelled surnames.")}});
    // process() handles --help, --version and unknown options itself and ends the program for
    // them, so the code below sees only options declared above.
    parser.process(app);
    if (!parser.isSet(QStringLiteral("out")) || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr,
                     "usage: kvarsel-gen --out DIR [--subscribers N] [--streets N] [--regions N] [--seed S] "
                     "[--varied]\n");
        return 2;
    }
    dbfgen::DirectorySpec directory;
    // readNumber() fills a qulonglong, so the 32-bit seed passes through a wider variable. Its
    // limit of 0xFFFFFFFF makes the cast back lossless.
    qulonglong seed = directory.seed;
    // The chain stops at the first option that fails. readNumber() has printed the reason by then,
    // so nothing more is said here.
    if (!readCount(parser, QStringLiteral("subscribers"), directory.subscribers) ||
        !readCount(parser, QStringLiteral("streets"), directory.streets) ||
        !readCount(parser, QStringLiteral("regions"), directory.regions) ||
        !readNumber(parser, QStringLiteral("seed"), 0xFFFFFFFFull, seed))
        return 2;
    directory.seed = quint32(seed);
    directory.varied = parser.isSet(QStringLiteral("varied"));
    try {
        QElapsedTimer timer;
        timer.start();
        dbfgen::generateDirectory(parser.value(QStringLiteral("out")), directory);
        // Goes to standard error, as the failure messages do. The counts are those asked for,
        // deleted records included, and the time covers generation alone.
        std::fprintf(stderr, "kvarsel-gen: %d subscribers, %d streets, %d regions written to %s in %.2f s\n",
                     directory.subscribers, directory.streets, directory.regions,
                     qPrintable(parser.value(QStringLiteral("out"))), double(timer.elapsed()) / 1000.0);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "kvarsel-gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
