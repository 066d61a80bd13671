#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <vector>

namespace apptest {

struct Street {
    int key;
    QString name;
};

// One row of tel; a null QVariant leaves the numeric field blank.
struct Subscriber {
    double number;
    QString surname, firstName, patronymic, building, house;
    QVariant apartment;
    QString account;
    QVariant evening;
    int streetKey;
};

// One row of pred_tel.
struct Enterprise {
    double number;
    QString name, department, place;
    int streetKey;
    QString house;
};

// A small directory of the four tables in a temporary folder, and the engine's alias table that
// points STANDARD1 at it.
class DirectoryFixture {
public:
    DirectoryFixture(const std::vector<Street>& streets, const std::vector<Subscriber>& subscribers,
                     const std::vector<Enterprise>& enterprises = DirectoryFixture::enterprises());

    QString folder() const { return dir_.path(); }
    QString aliasFile() const { return dir_.filePath(QStringLiteral("engine.ini")); }

    // Points the engine at this directory for the data modules created from now on.
    void use() const;

    // The directory most tests search: three streets (none with key 0) and eight subscribers.
    static std::vector<Street> streets();
    static std::vector<Subscriber> subscribers();
    // Six phones of five enterprises: one named with the Cyrillic І, one with the Latin I, one on
    // a street that ulica lacks.
    static std::vector<Enterprise> enterprises();
    static std::unique_ptr<DirectoryFixture> standard();
    // The same with a street of key 0, which the reset and the entry rule select, and one
    // subscriber on it.
    static std::unique_ptr<DirectoryFixture> withStreetZero();

private:
    QTemporaryDir dir_;
};

} // namespace apptest
