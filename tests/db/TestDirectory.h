#pragma once

#include "DbfWriter.h"

#include <QString>
#include <QStringList>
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

// A large table of random subscribers, the same for the same seed: surnames drawn from a few, so
// that long runs of equal texts test the order of ties, houses, apartments and street keys (0 to
// 13) at random, blank numbers and deleted records at regular steps.
struct RandomSubscribers {
    enum class Numbers {
        Sequential, // 1,000,000 plus the record's place: each number once
        WithTies,   // multiples of 7 below 350,000 at random: many numbers more than once
    };
    int count = 0;
    quint32 seed = 0;
    QStringList surnames;
    Numbers numbers = Numbers::Sequential;
    int blankNumberStep = 0; // every record whose place is a multiple of it has a blank number
    int deletedStep = 0;     // every record whose place is a multiple of it is deleted
};
std::vector<SubscriberRow> randomSubscribers(const RandomSubscribers& shape);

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
