#pragma once

#include "DbfWriter.h"
#include "StandardAlias.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace db {
class TDatabase;
class TQuery;
} // namespace db

namespace kvtest {

// Rows of the directory's tables, as a test writes them, in the order of their fields. A null
// QVariant or an empty text writes a blank field.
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

struct EnterpriseRow {
    QVariant nom;
    QString naim, otdel, mesto;
    QVariant nul;
    QString dom;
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
// `count` subscribers of one surname, numbered 1000000 + i for i from `from`, all on street 1.
std::vector<SubscriberRow> plainSubscribers(int count, const QString& surname, int from = 0);

// Fields made wider (or narrower) than the directory's own, by name, for a table that holds other
// values on purpose: {{"VECH", 2}} for an evening flag of -1.
using Widths = std::vector<std::pair<QString, int>>;

// A directory of small dBASE tables in a temporary folder of its own, written with the
// generator's writer in the generator's layouts (dbfgen/TelTable.h), and, on demand, the engine's
// alias STANDARD1 pointing at it and a database open on it. Throws std::runtime_error (or
// db::DbError from the writer) when a table cannot be written.
class TestDirectory {
public:
    TestDirectory();
    ~TestDirectory();
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // The directory's tables, each written over the file in place (the same file, as an editor
    // that rewrites a table leaves it).
    void writeTel(const std::vector<SubscriberRow>& rows, const QString& fileName = QStringLiteral("tel.DBF"),
                  const Widths& widths = {});
    void writeUlica(const std::vector<StreetRow>& rows,
                    const QString& fileName = QStringLiteral("ulica.DBF"));
    void writeKodVrm(const std::vector<RegionRow>& rows,
                     const QString& fileName = QStringLiteral("kod_vrm.DBF"));
    void writePredTel(const std::vector<EnterpriseRow>& rows,
                      const QString& fileName = QStringLiteral("pred_tel.DBF"));
    // <name>.DBF in a layout of the test's own; one QVariant per field, a null one for a blank.
    // Written as a new file renamed over the old one, as a directory update brings it.
    void writeTable(const QString& name, const std::vector<dbfgen::FieldSpec>& fields,
                    const std::vector<std::vector<QVariant>>& rows);
    void writeBytes(const QString& fileName, const QByteArray& bytes);

    // An alias table that points STANDARD1 here (written at the first call), for a program
    // started with it.
    QString aliasFile();
    // Points the engine's STANDARD1 here for the data modules created from now on, until this
    // directory goes (see StandardAlias::use).
    void useAsStandard();

    // A database on this folder (made at the first call, not connected), and a dataset over it
    // with the statement set (not opened).
    db::TDatabase& database();
    std::unique_ptr<db::TQuery> query(const QString& statement);

private:
    StandardAlias& alias();

    QTemporaryDir dir_;
    std::unique_ptr<StandardAlias> alias_;
    std::unique_ptr<db::TDatabase> database_;
};

// The bytes of a tel table holding the rows.
QByteArray telBytes(const std::vector<SubscriberRow>& rows, const Widths& widths = {});

// A replacement written beside the target and renamed over it, as a directory update would do.
void replaceFile(const QString& target, const QByteArray& bytes);

} // namespace kvtest
