/*
 * Builds the tables tests search in a temporary folder and opens a database on it. Row structs go
 * through DbfWriter into bytes, and the bytes into a file of the folder; rows can be listed by
 * hand or generated by the two functions for subscribers. The alias and the database are made on
 * first request and then kept, so later calls share them. Failures to write or replace a file
 * through the helpers here throw std::runtime_error.
 */
#include "TestDirectory.h"

#include "TelTable.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QFile>
#include <QRandomGenerator>
#include <stdexcept>

namespace kvtest {
namespace {

using dbfgen::DbfWriter;

// An empty string becomes a null value, the writer's sign for a blank field.
QVariant textOrBlank(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Each pass works on the result of the one before, so several widths add up; with no widths the
// fields come back as they were.
std::vector<dbfgen::FieldSpec> widened(std::vector<dbfgen::FieldSpec> fields, const Widths& widths) {
    for (const auto& [name, width] : widths)
        fields = dbfgen::withWidth(std::move(fields), name, width);
    return fields;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A short write counts as a failure too, so a truncated table doesn't pass for a whole one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

// Numbers follow on from `from`: a count of 3 from 99 gives 1000099 to 1000101, with kb running
// 99, 0, 1.
std::vector<SubscriberRow> plainSubscribers(int count, const QString& surname, int from) {
    std::vector<SubscriberRow> rows;
    for (int i = from; i < from + count; ++i)
        rows.push_back({1000000 + i, surname, QStringLiteral("ИМЯ"), QString(), QString(),
                        QStringLiteral("1"), i % 100, QString(), 0, 1});
    return rows;
}

// The same shape gives the same rows, since the draws come from the seed in a fixed order.
// WithTies takes one more draw per row, so the other columns differ between the two ways of
// numbering even with an equal seed. The surnames must hold at least one entry.
std::vector<SubscriberRow> randomSubscribers(const RandomSubscribers& shape) {
    QRandomGenerator random{shape.seed};
    const auto number = [&](int place) -> QVariant {
        // Multiples of 7 from 0 to 349993, drawn independently, so a number can repeat.
        if (shape.numbers == RandomSubscribers::Numbers::WithTies)
            return int(random.bounded(50000)) * 7;
        return 1000000 + place;
    };
    std::vector<SubscriberRow> rows;
    rows.reserve(std::size_t(shape.count));
    for (int i = 0; i < shape.count; ++i) {
        SubscriberRow row{number(i),
                          shape.surnames[int(random.bounded(shape.surnames.size()))],
                          QStringLiteral("ИМЯ"),
                          QString(),
                          QString(),
                          QString::number(random.bounded(40)),
                          int(random.bounded(200)),
                          QString(),
                          0,
                          int(random.bounded(14))};
        // Row 0 is always blank and deleted; a step of 3 also picks rows 3, 6 and so on. Neither
        // step may be zero, as both are divisors.
        if (i % shape.blankNumberStep == 0)
            row.nom = QVariant();
        row.deleted = i % shape.deletedStep == 0;
        rows.push_back(row);
    }
    return rows;
}

// The values must stand in the order of telFields(); the last column is left blank in every
// record.
QByteArray telBytes(const std::vector<SubscriberRow>& rows, const Widths& widths) {
    DbfWriter w(widened(dbfgen::telFields(), widths));
    for (const SubscriberRow& r : rows)
        w.addRecord({r.nom, textOrBlank(r.fm), textOrBlank(r.im), textOrBlank(r.otch), textOrBlank(r.korp),
                     textOrBlank(r.dom), r.kb, textOrBlank(r.nls), r.vech, r.nul, QVariant()},
                    r.deleted);
    return w.bytes();
}

// The new bytes are complete in a neighbouring file before the target is touched, so a failed
// write leaves the old table in place. The target is removed first because QFile::rename does not
// overwrite.
void replaceFile(const QString& target, const QByteArray& bytes) {
    const QString temporary = target + QStringLiteral(".new");
    writeFile(temporary, bytes);
    QFile::remove(target);
    if (!QFile::rename(temporary, target))
        throw std::runtime_error("cannot replace " + target.toStdString());
}

TestDirectory::TestDirectory() {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
}

TestDirectory::~TestDirectory() = default;

void TestDirectory::writeTel(const std::vector<SubscriberRow>& rows, const QString& fileName,
                             const Widths& widths) {
    writeFile(file(fileName), telBytes(rows, widths));
}

void TestDirectory::writeUlica(const std::vector<StreetRow>& rows, const QString& fileName) {
    DbfWriter w(dbfgen::ulicaFields());
    for (const StreetRow& r : rows)
        w.addRecord({r.nul, textOrBlank(r.name), QStringLiteral("УЛИЦА")}, r.deleted);
    writeFile(file(fileName), w.bytes());
}

void TestDirectory::writeKodVrm(const std::vector<RegionRow>& rows, const QString& fileName) {
    DbfWriter w(dbfgen::kodVrmFields());
    for (const RegionRow& r : rows)
        w.addRecord({textOrBlank(r.ob), textOrBlank(r.raj), textOrBlank(r.kodO), textOrBlank(r.kodR),
                     textOrBlank(r.tel)});
    writeFile(file(fileName), w.bytes());
}

void TestDirectory::writePredTel(const std::vector<EnterpriseRow>& rows, const QString& fileName) {
    DbfWriter w(dbfgen::predTelFields());
    for (const EnterpriseRow& r : rows)
        w.addRecord({r.nom, textOrBlank(r.naim), textOrBlank(r.otdel), textOrBlank(r.mesto), r.nul,
                     textOrBlank(r.dom)});
    writeFile(file(fileName), w.bytes());
}

void TestDirectory::writeTable(const QString& name, const std::vector<dbfgen::FieldSpec>& fields,
                               const std::vector<std::vector<QVariant>>& rows) {
    DbfWriter w(fields);
    for (const auto& row : rows)
        w.addRecord(row);
    // Takes the name without its extension, unlike the writers above, which expect the whole file
    // name.
    w.write(file(name + QStringLiteral(".DBF")));
}

void TestDirectory::writeBytes(const QString& fileName, const QByteArray& bytes) {
    writeFile(file(fileName), bytes);
}

// One table serves both aliasFile() and useAsStandard(), so what a test writes into that file is
// what the engine is pointed at.
StandardAlias& TestDirectory::alias() {
    if (!alias_)
        alias_ = std::make_unique<StandardAlias>(path());
    return *alias_;
}

QString TestDirectory::aliasFile() {
    return alias().file();
}

void TestDirectory::useAsStandard() {
    alias().use();
}

db::TDatabase& TestDirectory::database() {
    if (!database_) {
        database_ = std::make_unique<db::TDatabase>(nullptr, QStringLiteral("Database"));
        database_->setDirectory(path());
    }
    return *database_;
}

// The query comes back unopened and works on the database this directory owns, so it should be
// gone before the directory is.
std::unique_ptr<db::TQuery> TestDirectory::query(const QString& statement) {
    auto query = std::make_unique<db::TQuery>(nullptr, QStringLiteral("Query"));
    query->setDatabase(&database());
    query->setSQL({statement});
    return query;
}

} // namespace kvtest
