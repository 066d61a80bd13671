/*
 * Runs a statement through the engine's Result and presents it as a cursor with typed fields. Open
 * builds the Result, fetches a first batch, matches fields to result columns and then marks the
 * dataset active. Movement changes the current row with its begin and end flags and pulls further
 * batches through fetchMore. A read goes from a field index through fieldColumn to a result
 * column, and the cell found there is converted to the field's type. The statement, its parameters
 * and the persistent fields outlast Close, while the result and the dynamic fields do not.
 */
#include "Query.h"

#include "Database.h"
#include "Field.h"
#include "db/engine/Result.h"

#include <QDate>
#include <QPointer>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace db {
namespace {

// What a result column holds, judged from its declared type.
enum class ColumnClass { Unknown, Integer, Real, Text, Boolean, Date, Blob };

// Matches by substring, and the first hit wins, so the order of the tests matters. DATETIME gives
// Date, VARCHAR(20) gives Text, and NUMBER(10,2) matches nothing and ends as Real. An empty type
// means an expression, which has no declared type.
ColumnClass classOf(const QString& declaredType) {
    const QString t = declaredType.toUpper();
    if (t.isEmpty())
        return ColumnClass::Unknown;
    if (t.contains(QLatin1String("BOOL")))
        return ColumnClass::Boolean;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return ColumnClass::Date;
    if (t.contains(QLatin1String("INT")))
        return ColumnClass::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return ColumnClass::Text;
    if (t.contains(QLatin1String("BLOB")))
        return ColumnClass::Blob;
    return ColumnClass::Real;
}

// Decides whether a persistent field may read a column. An Integer column suits a Float field
// because whole numbers convert, but a Real column suits Float alone, since whole-number fields
// would cut off the fraction.
bool compatible(FieldType field, ColumnClass column) {
    switch (column) {
    case ColumnClass::Unknown:
        return true; // an expression: its values are converted as they come
    case ColumnClass::Integer:
        return field != FieldType::String && field != FieldType::Date;
    case ColumnClass::Real:
        return field == FieldType::Float;
    case ColumnClass::Text:
        return field == FieldType::String;
    case ColumnClass::Boolean:
        return field == FieldType::Boolean || field == FieldType::Smallint || field == FieldType::Integer;
    case ColumnClass::Date:
        return field == FieldType::Date;
    case ColumnClass::Blob:
        return false;
    }
    return false;
}

QString columnClassName(ColumnClass c, const QString& declaredType) {
    switch (c) {
    case ColumnClass::Integer:
        return QStringLiteral("Integer");
    case ColumnClass::Real:
        return QStringLiteral("Float");
    case ColumnClass::Text:
        return QStringLiteral("String");
    case ColumnClass::Boolean:
        return QStringLiteral("Boolean");
    case ColumnClass::Date:
        return QStringLiteral("Date");
    default:
        return declaredType;
    }
}

// The field a result column gets when the dataset has no persistent fields.
FieldType dynamicType(ColumnClass column, CellValue::Type firstValue) {
    switch (column) {
    case ColumnClass::Integer:
        return FieldType::Integer;
    case ColumnClass::Real:
        return FieldType::Float;
    case ColumnClass::Boolean:
        return FieldType::Boolean;
    case ColumnClass::Date:
        return FieldType::Date;
    // An expression has no declared type, so its value in the first row decides. With no rows or a
    // NULL there, the field becomes a String.
    case ColumnClass::Unknown:
        if (firstValue == CellValue::Type::Integer)
            return FieldType::Integer;
        if (firstValue == CellValue::Type::Float)
            return FieldType::Float;
        return FieldType::String;
    default:
        return FieldType::String;
    }
}

// Takes the first number in the parentheses: CHAR(20) gives 20 and NUMERIC(10,2) gives 10. Without
// parentheses, or with no number in them, the size is 0.
int declaredSize(const QString& declaredType) {
    const qsizetype open = declaredType.indexOf(u'(');
    const qsizetype close = declaredType.indexOf(u')', open);
    return open < 0 || close < 0 ? 0
                                 : declaredType.mid(open + 1, close - open - 1).section(u',', 0, 0).toInt();
}

// Text is parsed after trimming and gives 0 when it is not a number. Other cells are read from
// real, so an integer cell must carry its number there too.
double cellNumber(const CellValue& cell) {
    return cell.type == CellValue::Type::Text ? QString::fromUtf8(cell.text).trimmed().toDouble() : cell.real;
}

// Converts a cell to the field's type, whatever type the engine gave it. NULL becomes an invalid
// QVariant for each field type, which keeps it distinct from 0 and from empty text.
QVariant fieldValue(FieldType type, const CellValue& cell) {
    if (cell.type == CellValue::Type::Null)
        return QVariant();
    switch (type) {
    case FieldType::Float:
        return cellNumber(cell);
    case FieldType::Smallint:
        return cell.type == CellValue::Type::Integer ? int(cell.integer) : int(cellNumber(cell));
    case FieldType::Integer:
        // An integer cell is taken directly, since a double holds whole numbers exactly only up to
        // 2^53. Other cells go through a double and lose their fraction: 2.9 gives 2.
        return cell.type == CellValue::Type::Integer ? qlonglong(cell.integer) : qlonglong(cellNumber(cell));
    case FieldType::Boolean:
        return cellNumber(cell) != 0;
    case FieldType::Date:
        return QDate::fromString(QString::fromUtf8(cell.text), Qt::ISODate);
    case FieldType::String:
        break;
    }
    switch (cell.type) {
    case CellValue::Type::Integer:
        return QString::number(cell.integer);
    case CellValue::Type::Float:
        return QString::number(cell.real, 'g', 15);
    default:
        return QString::fromUtf8(cell.text);
    }
}

} // namespace

struct TQuery::Impl {
    QPointer<TDatabase> database;
    QStringList sql;
    Parameters parameters;
    std::vector<TField*> persistent;
    std::vector<std::unique_ptr<TField>> dynamicFields;
    // Points either at the persistent fields or into dynamicFields, so it must be reset before
    // dynamicFields is cleared. While open, entry i reads the result column fieldColumn[i].
    std::vector<TField*> fields;
    std::vector<int> fieldColumn; // result column of each field

    bool uniDirectional = false;

    bool active = false;
    std::unique_ptr<Result> result; // while open
    bool readFailed = false;        // readFailed was emitted for this result
    int columnCount = 0;
    QStringList columnNames;
    qint64 current = -1;
    bool bof = true, eof = true;

    qint64 fetched() const { return result ? result->fetched() : 0; }
    bool hasRows() const { return active && fetched() > 0; }
    // Open uses this before active is set, so it tests the result itself.
    bool hasFirstRow() const { return result && result->firstKept() == 0 && result->fetched() > 0; }
    // The lower bound matters for a one-directional dataset, whose earlier rows are let go.
    // Testing active first protects the access to result, which is null while closed.
    bool isKept(qint64 row) const { return active && row >= result->firstKept() && row < fetched(); }
    CellValue cell(qint64 row, int column) const { return result->cell(row, column); }
};

TQuery::TQuery(QObject* owner, const QString& name) : QObject(owner), d(std::make_unique<Impl>()) {
    setObjectName(name);
}

TQuery::~TQuery() {
    // The result goes while the rest of the object still exists, because its drain callback
    // captures this. Unlike Close, the destructor emits no signals.
    d->result.reset();
    if (d->database)
        d->database->detach(this);
}

void TQuery::setDatabase(TDatabase* database) {
    if (d->database == database)
        return;
    // An open result runs on the old database's connection, so it must end before the switch.
    Close();
    if (d->database)
        d->database->detach(this);
    d->database = database;
    if (database)
        database->attach(this);
}

TDatabase* TQuery::database() const {
    return d->database;
}

bool TQuery::UniDirectional() const {
    return d->uniDirectional;
}

void TQuery::setUniDirectional(bool uniDirectional) {
    // The choice of which rows to keep is handed to the Result when Open builds it, so an open one
    // cannot take it up. This closes the dataset even when the value is unchanged.
    Close();
    d->uniDirectional = uniDirectional;
}

const QStringList& TQuery::SQL() const {
    return d->sql;
}

void TQuery::setSQL(const QStringList& lines) {
    Close();
    d->sql = lines;
    // Values bound earlier are lost here, so set the statement first and its parameters after it.
    d->parameters = {};
}

QString TQuery::statementText() const {
    return d->sql.join(u'\n');
}

namespace {

// An invalid or null variant binds as NULL, and true binds as the integer 1. Types not listed go
// through their text form; a QDate becomes ISO text such as 2024-03-15, the form that fieldValue
// reads back.
BoundValue boundValueOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return std::int64_t(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

} // namespace

void TQuery::setParam(int index, const QVariant& value) {
    d->parameters.positional[index] = boundValueOf(value);
}

void TQuery::setParam(const QString& name, const QVariant& value) {
    // Lower-casing and dropping one leading marker give each spelling the same key: ":Code",
    // "@CODE" and "code" all become "code". A later value for that key replaces the earlier one.
    QString key = name.toLower();
    if (!key.isEmpty() && (key[0] == u':' || key[0] == u'@' || key[0] == u'$'))
        key.remove(0, 1);
    d->parameters.named[key.toStdString()] = boundValueOf(value);
}

namespace {

// The result's columns as the statement describes them.
struct ResultColumns {
    // The three lists run in parallel, indexed by result column.
    QStringList names;
    std::vector<QString> declaredTypes;
    std::vector<ColumnClass> classes;

    explicit ResultColumns(const Result& result) {
        for (int c = 0; c < result.columnCount(); ++c) {
            names << QString::fromStdString(result.columnName(c));
            declaredTypes.push_back(QString::fromStdString(result.declaredType(c)));
            classes.push_back(classOf(declaredTypes.back()));
        }
    }
};

// The result column of each persistent field. Throws when one is missing or of another type.
std::vector<int> persistentFieldColumns(const std::vector<TField*>& fields, const ResultColumns& columns,
                                        const QString& owner) {
    // Follows the order of the fields, not of the columns: fields price and id over columns ID,
    // NAME, PRICE give 2, 0. When names repeat, the first matching column is taken.
    std::vector<int> fieldColumn;
    for (const TField* field : fields) {
        const auto match = std::find_if(columns.names.begin(), columns.names.end(), [&](const QString& n) {
            return n.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
        });
        if (match == columns.names.end())
            throw DbError(QStringLiteral("%1: Field '%2' not found").arg(owner, field->FieldName()));
        const int column = int(match - columns.names.begin());
        if (!compatible(field->type(), columns.classes[column]))
            throw DbError(QStringLiteral("%1: Type mismatch for field '%2', expecting: %3 actual: %4")
                              .arg(owner, field->FieldName(), TField::typeName(field->type()),
                                   columnClassName(columns.classes[column], columns.declaredTypes[column])));
        fieldColumn.push_back(column);
    }
    return fieldColumn;
}

} // namespace

void TQuery::Open() {
    if (d->active)
        return;
    if (!d->database)
        throw DbError(QStringLiteral("%1: the dataset has no database").arg(objectName()));
    d->database->Open();
    d->result = std::make_unique<Result>(
        d->database->connection(), statementText().toStdString(), d->parameters, objectName().toStdString(),
        d->uniDirectional ? Result::Keeping::LastBatch : Result::Keeping::EveryRow);
    d->readFailed = false;
    try {
        // As active is still false, announceRows stays silent for this batch; listeners learn of
        // it from activeChanged.
        fetchMore(kBatchRows); // runs the statement: its errors come now, before anything changes
        const ResultColumns columns(*d->result);
        d->columnCount = int(columns.names.size());
        d->columnNames = columns.names;
        if (d->persistent.empty()) {
            // One field a column, typed by its declared type or, for an expression, by its first value.
            for (int c = 0; c < d->columnCount; ++c) {
                const CellValue::Type first = d->hasFirstRow() ? d->cell(0, c).type : CellValue::Type::Null;
                auto field = std::unique_ptr<TField>(
                    new TField(this, columns.names[c], dynamicType(columns.classes[c], first),
                               declaredSize(columns.declaredTypes[c]), TField::Dynamic{}));
                field->index_ = c;
                d->fields.push_back(field.get());
                d->dynamicFields.push_back(std::move(field));
                d->fieldColumn.push_back(c);
            }
        } else {
            d->fieldColumn = persistentFieldColumns(d->persistent, columns, objectName());
        }
    } catch (...) {
        // Puts the dataset back to its closed state, so a failed Open can be tried again. The
        // field list returns to the persistent fields before the dynamic ones are destroyed, which
        // avoids dangling pointers.
        d->result.reset();
        d->columnNames.clear();
        d->fields = d->persistent;
        d->fieldColumn.clear();
        d->dynamicFields.clear();
        throw;
    }
    // The engine may read the remaining rows on behalf of another statement. Rows that arrive this
    // way are announced like fetched ones, and a failure becomes a signal because no caller of
    // this dataset is there to catch it.
    d->result->onDrain([this](qint64 first, const DbError* failure) {
        announceRows(first);
        if (failure)
            reportReadFailure(
                QString::fromStdString(failure->message())); // the statement asking for the drain goes on
    });

    // The whole state is set before the first signal, so listeners can already read rows and move.
    // An empty result has no current row and is at its beginning and end at once.
    d->active = true;
    d->current = d->fetched() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->fetched() == 0;
    emit activeChanged(true);
    emit currentRowChanged(d->current);
}

void TQuery::Close() {
    if (!d->active)
        return;
    // The state is cleared before the signals go out, so a listener that reads the dataset finds
    // it closed. The persistent fields stay listed.
    d->result.reset();
    d->active = false;
    d->current = -1;
    d->bof = d->eof = true;
    d->columnNames.clear();
    d->fields = d->persistent;
    d->fieldColumn.clear();
    d->dynamicFields.clear();
    emit currentRowChanged(-1);
    emit activeChanged(false);
}

bool TQuery::Active() const {
    return d->active;
}

void TQuery::setActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

bool TQuery::IsEmpty() const {
    return !d->hasRows();
}

void TQuery::First() {
    if (!d->hasRows())
        return;
    // The flags are set even when the row does not change, but the signal needs a real move. A
    // one-directional dataset may have let row 0 go, and then its values read as NULL.
    const bool moved = d->current != 0;
    d->current = 0;
    d->bof = true;
    d->eof = false;
    if (moved)
        emit currentRowChanged(0);
}

void TQuery::Next() {
    if (!d->hasRows())
        return;
    // Fetches when the current row is the last one held: at row 255 of 256, the next batch is
    // read. If that throws, the position is unchanged.
    if (d->current + 1 >= d->fetched())
        fetchMore(kBatchRows);
    // Tested again because the fetch may have brought nothing. Eof is thus set by the step past
    // the last row, not on reaching it, so a loop that runs until Eof still handles that row.
    if (d->current + 1 >= d->fetched()) {
        d->eof = true;
        return;
    }
    ++d->current;
    d->bof = d->eof = false;
    emit currentRowChanged(d->current);
}

void TQuery::Prior() {
    if (!d->hasRows())
        return;
    // Mirrors Next: Bof is set by trying to step before row 0, not by arriving there.
    if (d->current == 0) {
        d->bof = true;
        return;
    }
    --d->current;
    d->bof = d->eof = false;
    emit currentRowChanged(d->current);
}

void TQuery::Last() {
    if (!d->hasRows())
        return;
    fetchAll();
    // Worked out after fetchAll, when the final count is known. With a single row nothing moves
    // and no signal is sent, yet Eof becomes true.
    const qint64 last = d->fetched() - 1;
    const bool moved = d->current != last;
    d->current = last;
    d->eof = true;
    d->bof = false;
    if (moved)
        emit currentRowChanged(last);
}

bool TQuery::Eof() const {
    return !d->hasRows() || d->eof;
}
bool TQuery::Bof() const {
    return !d->hasRows() || d->bof;
}
qint64 TQuery::RecNo() const {
    return d->hasRows() ? d->current : -1;
}

void TQuery::setRecNo(qint64 row) {
    if (!d->hasRows())
        return;
    // Asks for just the missing rows: row 1000 with 256 fetched requests 745. If the result ends
    // at 600 rows, the clamp below lands on row 599; a negative row lands on 0.
    if (row >= d->fetched())
        fetchMore(row + 1 - d->fetched());
    row = std::clamp<qint64>(row, 0, d->fetched() - 1);
    // Both flags are cleared even if the target is the first or last row, or the current one.
    d->bof = d->eof = false;
    if (row == d->current)
        return;
    d->current = row;
    emit currentRowChanged(row);
}

qint64 TQuery::fetchedRowCount() const {
    return d->active ? d->fetched() : 0;
}

// Tests the result rather than active, because Open fetches its first batch before the dataset is
// active.
bool TQuery::canFetchMore() const {
    return d->result && !d->result->complete();
}

void TQuery::fetchMore(qint64 rows) {
    if (!canFetchMore())
        return;
    const qint64 first = d->fetched();
    try {
        d->result->fetch(rows);
    } catch (...) {
        // Rows that arrived before the failure stay in the result, so listeners must hear of them
        // before the error goes on.
        announceRows(first);
        throw;
    }
    announceRows(first);
}

// Compares the count before a fetch with the count now: from 256 to 512 rows it reports 256 to
// 511. Nothing is sent when no row was added.
void TQuery::announceRows(qint64 first) {
    if (d->active && d->fetched() > first)
        emit rowsFetched(first, d->fetched() - 1);
}

void TQuery::fetchAll() {
    fetchMore(std::numeric_limits<qint64>::max());
}

const std::vector<TField*>& TQuery::Fields() const {
    return d->fields;
}

// When two columns share a name, the first one is found; the other can be reached by its index.
TField* TQuery::FindField(const QString& name) const {
    const auto it = std::find_if(d->fields.begin(), d->fields.end(), [&](const TField* f) {
        return f->FieldName().compare(name, Qt::CaseInsensitive) == 0;
    });
    return it == d->fields.end() ? nullptr : *it;
}

TField* TQuery::FieldByName(const QString& name) const {
    if (TField* field = FindField(name))
        return field;
    throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
}

QVariant TQuery::value(qint64 row, int fieldIndex) const {
    if (!d->isKept(row) || fieldIndex < 0 || fieldIndex >= int(d->fields.size()))
        return QVariant();
    try {
        return fieldValue(d->fields[fieldIndex]->type(), d->cell(row, d->fieldColumn[fieldIndex]));
    } catch (const DbError& e) {
        // A failed read turns into NULL and a signal instead of an exception. The cast is needed
        // because reading is const while reporting changes the readFailed flag.
        const_cast<TQuery*>(this)->reportReadFailure(QString::fromStdString(e.message()));
        return QVariant();
    }
}

QString TQuery::displayText(qint64 row, int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= int(d->fields.size()))
        return QString();
    return d->fields[fieldIndex]->displayTextOf(value(row, fieldIndex));
}

QStringList TQuery::columnNames() const {
    return d->columnNames;
}

CellValue TQuery::columnCell(qint64 row, int column) const {
    // Close leaves columnCount at its old value, so it is isKept that rejects reads on a closed
    // dataset.
    if (!d->isKept(row) || column < 0 || column >= d->columnCount)
        return CellValue::null();
    try {
        return d->cell(row, column);
    } catch (const DbError& e) {
        const_cast<TQuery*>(this)->reportReadFailure(QString::fromStdString(e.message()));
        return CellValue::null();
    }
}

QVariant TQuery::columnValue(qint64 row, int column) const {
    const CellValue cell = columnCell(row, column);
    switch (cell.type) {
    case CellValue::Type::Null:
        return QVariant();
    case CellValue::Type::Integer:
        return qlonglong(cell.integer);
    case CellValue::Type::Float:
        return cell.real;
    case CellValue::Type::Text:
        break;
    }
    // Copies the text into a QString, since the cell's bytes last only until the next call.
    return QString::fromUtf8(cell.text);
}

void TQuery::reportReadFailure(const QString& message) {
    if (d->readFailed)
        return;
    // Set before the signal, so a listener that reads another failing cell does not trigger it
    // again. Open clears the flag for the next result.
    d->readFailed = true;
    emit readFailed(message);
}

void TQuery::addPersistentField(TField* field) {
    field->index_ = int(d->persistent.size());
    d->persistent.push_back(field);
    // Dynamic fields in use stay listed until Close, which then switches to the persistent ones.
    if (d->dynamicFields.empty())
        d->fields = d->persistent;
}

} // namespace db
