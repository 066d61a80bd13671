#pragma once

#include "DbfWriter.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

// Rows of the directory's tables, as a test writes them. A null QVariant writes a blank field.
struct SubscriberRow {
    QVariant nom;
    QString fm, im, otch, korp, dom;
    QVariant kb;
    QString nls;
    QVariant vech, nul;
    bool deleted = false;
};

struct StreetRow {
    QVariant nul;
    QString name;
    bool deleted = false;
};

struct RegionRow {
    QString ob, raj, kodO, kodR, tel;
};

// A directory of small dBASE tables in a folder of its own, written with the project's writer.
class TestDirectory {
public:
    TestDirectory();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    void writeTel(const std::vector<SubscriberRow>& rows,
                  const QString& fileName = QStringLiteral("tel.DBF"));
    void writeUlica(const std::vector<StreetRow>& rows,
                    const QString& fileName = QStringLiteral("ulica.DBF"));
    void writeKodVrm(const std::vector<RegionRow>& rows,
                     const QString& fileName = QStringLiteral("kod_vrm.DBF"));
    void writePredTel();
    void writeBytes(const QString& fileName, const QByteArray& bytes);

    // A small directory with all four tables (see TestDirectory.cpp for its rows).
    void writeStandard();

private:
    QTemporaryDir dir_;
};

// A replacement written beside the target and renamed over it, as a directory update would do.
void replaceFile(const QString& target, const QByteArray& bytes);
QByteArray telBytes(const std::vector<SubscriberRow>& rows);
