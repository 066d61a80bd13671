/*
 * Runs a SQL text and presents its rows as a dataset with a current row, typed fields and signals.
 * Open prepares the statement, binds the parameters, fetches a first batch and matches fields to
 * result columns; Next, Last and setRecNo fetch further rows through fetchMore when they need
 * them. Rows are kept either as values or as record numbers whose values are read when shown, so
 * reading a cell can fail long after Open. Everything about the open result lives in Impl, and
 * Close puts it back to the closed state before it emits its signals.
 */
#include "Query.h"

#include "Database.h"
#include "Field.h"
#include "db/engine/Connection.h"
#include "db/engine/RecordNumberColumns.h"
#include "db/engine/RecordRows.h"
#include "db/engine/RowStore.h"
#include "db/engine/Statement.h"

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

// The first match wins, so the order of the tests decides for a name that contains several of
// these words. What matches none, such as DECIMAL(10,2), counts as Real.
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

// Decides whether a persistent field may show a column. A Real column takes only a Float field,
// since a whole number field would cut off its fraction, while an Integer column also serves Float
// and Boolean fields.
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
    // Blob ends up here, and the error message then shows the type as the table declares it.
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
    case ColumnClass::Unknown:
        // An expression has no declared type, so its first value decides. When that is NULL or
        // there is no row, the field becomes a String, which can show whatever later rows bring.
        if (firstValue == CellValue::Type::Integer)
            return FieldType::Integer;
        if (firstValue == CellValue::Type::Float)
            return FieldType::Float;
        return FieldType::String;
    default:
        return FieldType::String;
    }
}

// The first number in the parentheses: DECIMAL(10,2) gives 10, VARCHAR(20) gives 20. Without
// parentheses, or when what they hold is no number, it is 0.
int declaredSize(const QString& declaredType) {
    const qsizetype open = declaredType.indexOf(u'(');
    const qsizetype close = declaredType.indexOf(u')', open);
    return open < 0 || close < 0 ? 0
                                 : declaredType.mid(open + 1, close - open - 1).section(u',', 0, 0).toInt();
}

// Text that is no number gives 0. For the other types this relies on real being filled, for an
// Integer cell as well.
double cellNumber(const CellValue& cell) {
    return cell.type == CellValue::Type::Text ? QString::fromUtf8(cell.text).trimmed().toDouble() : cell.real;
}

// Converts a cell to what the field's type promises, whatever type the cell has. NULL becomes an
// invalid QVariant for every field type.
QVariant fieldValue(FieldType type, const CellValue& cell) {
    if (cell.type == CellValue::Type::Null)
        return QVariant();
    switch (type) {
    case FieldType::Float:
        return cellNumber(cell);
    case FieldType::Smallint:
        return cell.type == CellValue::Type::Integer ? int(cell.integer) : int(cellNumber(cell));
    case FieldType::Integer:
        // Whole numbers are taken from integer directly, because a double is exact only up to
        // 2^53.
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
        // Fifteen digits hide the rounding of binary fractions: 0.30000000000000004 is shown as
        // 0.3.
        return QString::number(cell.real, 'g', 15);
    default:
        return QString::fromUtf8(cell.text);
    }
}

} // namespace

// Row numbers count from the start of the result, also after earlier rows were let go. With
// firstKept at 100 and 50 rows held, fetched() is 150, rows 100 to 149 can be read, and row 120 is
// the stored row 20.
struct TQuery::Impl {
    QPointer<TDatabase> database;
    QStringList sql;
    std::map<int, BoundValue> positional;    // by 0-based order of appearance
    std::map<std::string, BoundValue> named; // by lower-case name without its ':', '@' or '$'
    std::vector<TField*> persistent;
    std::vector<std::unique_ptr<TField>> dynamicFields;
    // What callers see: the persistent fields when there are some, otherwise the dynamic ones. The
    // pointers are not owned here, so this list has to be reset before dynamicFields is cleared.
    std::vector<TField*> fields;
    std::vector<int> fieldColumn; // result column of each field

    bool uniDirectional = false;

    bool active = false;
    std::unique_ptr<Statement> statement; // while rows remain to be fetched
    std::unique_ptr<ResultRows> rows;     // while open
    qint64 firstKept = 0;                 // rows before it were let go (one-directional reading)
    bool readFailed = false;              // readFailed was emitted for this result
    int columnCount = 0;
    QStringList columnNames;
    qint64 current = -1;
    bool bof = true, eof = true;

    qint64 fetched() const { return rows ? firstKept + rows->size() : 0; }
    bool hasRows() const { return active && fetched() > 0; }
    bool hasFirstRow() const { return rows && firstKept == 0 && rows->size() > 0; }
    bool isKept(qint64 row) const { return active && row >= firstKept && row < fetched(); }
    CellValue cell(qint64 row, int column) const { return rows->cell(row - firstKept, column); }
};

TQuery::TQuery(QObject* owner, const QString& name) : QObject(owner), d(std::make_unique<Impl>()) {
    setObjectName(name);
}

// The statement goes before the dataset leaves its database. The QPointer is null when the
// database was destroyed first, and there is nothing to detach from then.
TQuery::~TQuery() {
    d->statement.reset();
    if (d->database)
        d->database->detach(this);
}

void TQuery::setDatabase(TDatabase* database) {
    if (d->database == database)
        return;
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

// Closes first because Open decides by this flag how the rows are kept.
void TQuery::setUniDirectional(bool uniDirectional) {
    Close();
    d->uniDirectional = uniDirectional;
}

const QStringList& TQuery::SQL() const {
    return d->sql;
}

// Forgets the parameters along with the old text, so set them after the SQL.
void TQuery::setSQL(const QStringList& lines) {
    Close();
    d->sql = lines;
    d->positional.clear();
    d->named.clear();
}

QString TQuery::statementText() const {
    return d->sql.join(u'\n');
}

namespace {

// Whole numbers and booleans are bound as 64-bit integers, floating point as double, and the rest
// as text; a QDate thus becomes an ISO string such as 2024-03-01. An invalid or null value gives
// an empty BoundValue.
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

// Parameters are bound in Open only; a change while the dataset is open shows after the next Open.
void TQuery::setParam(int index, const QVariant& value) {
    d->positional[index] = boundValueOf(value);
}

void TQuery::setParam(const QString& name, const QVariant& value) {
    QString key = name.toLower();
    // One leading mark is dropped, so :Id, @id and ID all name the same parameter.
    if (!key.isEmpty() && (key[0] == u':' || key[0] == u'@' || key[0] == u'$'))
        key.remove(0, 1);
    d->named[key.toStdString()] = boundValueOf(value);
}

namespace {

// The result's columns as the statement describes them.
struct ResultColumns {
    QStringList names;
    std::vector<QString> declaredTypes;
    std::vector<ColumnClass> classes;

    // Takes only the first visible columns, which leaves out the record numbers a rewritten
    // statement selects after them. The three lists share their index.
    ResultColumns(const Statement& statement, int visible) {
        for (int c = 0; c < visible; ++c) {
            names << QString::fromStdString(statement.columnName(c));
            declaredTypes.push_back(QString::fromStdString(statement.declaredType(c)));
            classes.push_back(classOf(declaredTypes.back()));
        }
    }
};

// The result column of each persistent field. Throws when one is missing or of another type.
std::vector<int> persistentFieldColumns(const std::vector<TField*>& fields, const ResultColumns& columns,
                                        const QString& owner) {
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

// Two statements are needed when the one that runs selects no values: its own columns then say
// nothing about the names and types the dataset shows.
struct PreparedResult {
    std::unique_ptr<Statement> statement; // the one run
    std::unique_ptr<Statement> described; // the one whose columns describe the result, when not that
    std::unique_ptr<ResultRows> rows;
    int visible = 0; // result columns the dataset shows
};

// Prepares the statement so that its rows can be kept as record numbers, when it qualifies (see
// RecordNumberColumns and RecordRows): the statement is then replaced by one that also selects
// them, and is run without its values where that form serves: the rows' values are read from
// the records when shown, so running it need not read them. Otherwise the statement stays and the
// rows will be kept as values.
std::unique_ptr<ResultRows> recordRowsFor(Connection& connection, PreparedResult& result,
                                          const std::string& text) {
    const auto rewritten = RecordNumberColumns::rewrite(text);
    if (!rewritten)
        return nullptr;
    std::unique_ptr<Statement> withRecords;
    try {
        withRecords = connection.prepare(rewritten->sql);
    } catch (const DbError&) {
        return nullptr; // a form this reading took for plain: the values serve
    }
    auto rows =
        RecordRows::forStatement(withRecords->handle(), result.visible, rewritten->tables,
                                 [&](const std::string& table) { return connection.tableVersion(table); });
    if (!rows)
        return nullptr;
    std::unique_ptr<Statement> withoutValues;
    if (const std::string sql = rewritten->withoutValues(result.visible); !sql.empty()) {
        try {
            withoutValues = connection.prepare(sql);
        } catch (const DbError&) {
            withoutValues.reset(); // the form with values serves
        }
    }
    // The form with values is kept only to describe the columns; the one without them is run.
    if (withoutValues) {
        result.described = std::move(withRecords);
        result.statement = std::move(withoutValues);
    } else {
        result.statement = std::move(withRecords);
    }
    return rows;
}

PreparedResult prepareResult(Connection& connection, const std::string& text, bool uniDirectional) {
    PreparedResult result;
    // The statement as written is prepared first: its errors and its columns are the ones reported.
    result.statement = connection.prepare(text);
    result.visible = result.statement->columnCount();
    // One-directional reading skips the record form, so its rows are kept as values.
    if (!uniDirectional)
        result.rows = recordRowsFor(connection, result, text);
    if (!result.rows) {
        if (result.statement->finished()) // let go while the other was prepared: a table changed meanwhile
            result.statement = connection.prepare(text);
        // Counted again because the statement may just have been prepared anew.
        result.visible = result.statement->columnCount();
        result.rows = std::make_unique<RowStore>(result.visible);
    }
    return result;
}

} // namespace

// Either opens completely or throws and leaves the dataset closed. Calling it on an open dataset
// does nothing, so new parameters take effect only after Close.
void TQuery::Open() {
    if (d->active)
        return;
    if (!d->database)
        throw DbError(QStringLiteral("%1: the dataset has no database").arg(objectName()));
    d->database->Open();
    Connection& connection = d->database->connection();
    // Used for the first try and for the second one after a table changed. The dataset's state is
    // touched only once preparing, binding and describing have succeeded.
    const auto start = [&] {
        PreparedResult prepared = prepareResult(connection, statementText().toStdString(), d->uniDirectional);
        prepared.statement->bindParameters(d->positional, d->named, objectName().toStdString());
        const ResultColumns columns(prepared.described ? *prepared.described : *prepared.statement,
                                    prepared.visible);
        d->columnCount = int(columns.names.size());
        d->columnNames = columns.names;
        d->rows = std::move(prepared.rows);
        d->firstKept = 0;
        d->readFailed = false;
        d->statement = std::move(prepared.statement);
        return columns;
    };
    // Stands outside the try because a failure here has changed nothing that would need undoing.
    ResultColumns columns = start();
    try {
        try {
            // The dataset is not active yet, so this batch emits no rowsFetched and drops no rows
            // in one-directional reading.
            fetchMore(kBatchRows); // runs the statement: its errors come now, before anything changes
        } catch (const TableChanged&) {
            // Nothing was shown yet: once more, on the file as it is now.
            d->statement.reset();
            columns = start();
            // A second change of a table is not retried: it reaches the outer handler and goes on
            // to the caller.
            fetchMore(kBatchRows);
        }
        if (d->persistent.empty()) {
            // One field a column, typed by its declared type or, for an expression, by its first value.
            for (int c = 0; c < d->columnCount; ++c) {
                // Reads the first row of the batch just fetched, which is why the fields are made
                // after it.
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
        d->statement.reset();
        d->rows.reset();
        d->columnNames.clear();
        // The field list goes back to the persistent fields before the dynamic ones are destroyed,
        // or it would hold dangling pointers.
        d->fields = d->persistent;
        d->fieldColumn.clear();
        d->dynamicFields.clear();
        throw;
    }
    // Lets the statement have its remaining rows fetched at once. A failure is reported by signal
    // here instead of being thrown into whoever asked for the rows.
    if (d->statement)
        d->statement->setDrain([this] {
            try {
                fetchAll();
            } catch (const DbError& e) {
                reportReadFailure(
                    QString::fromStdString(e.message())); // the statement asking for the drain goes on
            }
        });

    // All state is set before the signals, so a slot already finds an open dataset on its first
    // row. An empty result has current at -1 and is at both ends.
    d->active = true;
    d->current = d->fetched() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->fetched() == 0;
    emit activeChanged(true);
    emit currentRowChanged(d->current);
}

// Destroys the dynamic fields, so pointers obtained from Fields() or FindField() are no longer
// valid after it when there are no persistent fields.
void TQuery::Close() {
    if (!d->active)
        return;
    d->statement.reset();
    d->rows.reset();
    d->firstKept = 0;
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

// True for a closed dataset too, as are Eof and Bof.
bool TQuery::IsEmpty() const {
    return !d->hasRows();
}

void TQuery::First() {
    if (!d->hasRows())
        return;
    const bool moved = d->current != 0;
    d->current = 0;
    d->bof = true;
    d->eof = false;
    if (moved)
        emit currentRowChanged(0);
}

// Fetches a batch only when the current row is the last one fetched. At the end the current row
// stays and only eof is set: with three rows the third Next leaves row 2 current, so a loop that
// runs until Eof handles every row once.
void TQuery::Next() {
    if (!d->hasRows())
        return;
    if (d->current + 1 >= d->fetched())
        fetchMore(kBatchRows);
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
    if (d->current == 0) {
        // The mirror of Next: bof is set by trying to go before the first row, while the row stays
        // current.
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
    // The last row is known only when all rows have been fetched, so this can take long on a large
    // result.
    fetchAll();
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
    // Fetches just enough: with 100 rows fetched, row 250 asks for 151 more. A row beyond the end
    // is then clamped to the last one.
    if (row >= d->fetched())
        fetchMore(row + 1 - d->fetched());
    row = std::clamp<qint64>(row, 0, d->fetched() - 1);
    d->bof = d->eof = false;
    if (row == d->current)
        return;
    d->current = row;
    emit currentRowChanged(row);
}

qint64 TQuery::fetchedRowCount() const {
    return d->active ? d->fetched() : 0;
}

bool TQuery::canFetchMore() const {
    return d->statement && !d->statement->finished();
}

// Appends up to the given number of rows and does nothing once the statement has finished. Errors
// are held back until the rows have been checked and announced.
void TQuery::fetchMore(qint64 rows) {
    if (!canFetchMore())
        return;
    // One-directional reading keeps only the newest batch. The row numbers go on counting, since
    // firstKept takes over what the dropped rows added to fetched().
    if (d->uniDirectional && d->active) {
        d->firstKept = d->fetched();
        d->rows->truncate(0);
    }
    const qint64 first = d->fetched();
    std::optional<DbError> failure;
    try {
        // The count is tested before step: the other way round, the row read by the last step
        // would be lost to the next batch.
        for (qint64 k = 0; k < rows && d->statement->step(); ++k)
            d->rows->append(d->statement->handle());
    } catch (const DbError& e) {
        failure = e;
    }
    // The rows of this batch are kept only if every table read is still the file it was when
    // opened: a table rewritten in place under the reading may have given rows of both. Thrown as
    // its own type, which Open answers by reading once more.
    std::optional<TableChanged> changed;
    if (const std::string file = d->statement->changedTable(); !file.empty()) {
        d->statement->finish();
        // Back to the rows held before this batch. first counts from the start of the result and
        // truncate from the first row held, hence the subtraction.
        d->rows->truncate(first - d->firstKept);
        changed.emplace(file);
    }
    // Announced before anything is thrown, so rows read ahead of a failure can still be shown.
    // After a changed table none are left to announce.
    if (d->active && d->fetched() > first)
        emit rowsFetched(first, d->fetched() - 1);
    if (changed)
        throw *changed;
    if (failure)
        throw *failure;
}

void TQuery::fetchAll() {
    fetchMore(std::numeric_limits<qint64>::max());
}

const std::vector<TField*>& TQuery::Fields() const {
    return d->fields;
}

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

// A row that was let go or not yet fetched gives an invalid QVariant, the same as NULL. Reading
// the cell may throw when values come from the records, and a caller that only displays gets the
// signal instead.
QVariant TQuery::value(qint64 row, int fieldIndex) const {
    if (!d->isKept(row) || fieldIndex < 0 || fieldIndex >= int(d->fields.size()))
        return QVariant();
    try {
        return fieldValue(d->fields[fieldIndex]->type(), d->cell(row, d->fieldColumn[fieldIndex]));
    } catch (const DbError& e) {
        const_cast<TQuery*>(this)->reportReadFailure(QString::fromStdString(e.message()));
        return QVariant();
    }
}

QString TQuery::displayText(qint64 row, int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= int(d->fields.size()))
        return QString();
    // The row is checked in value, so the field formats an invalid QVariant for a row that is not
    // kept.
    return d->fields[fieldIndex]->displayTextOf(value(row, fieldIndex));
}

QStringList TQuery::columnNames() const {
    return d->columnNames;
}

// Addresses result columns directly, regardless of the fields. A failed read looks like NULL here,
// with readFailed as the only sign of it.
CellValue TQuery::columnCell(qint64 row, int column) const {
    if (!d->isKept(row) || column < 0 || column >= d->columnCount)
        return CellValue::null();
    try {
        return d->cell(row, column);
    } catch (const DbError& e) {
        const_cast<TQuery*>(this)->reportReadFailure(QString::fromStdString(e.message()));
        return CellValue::null();
    }
}

// The type follows the cell itself, not a field's type: a date stored as text stays text here.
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
    return QString::fromUtf8(cell.text);
}

// Emits once per result, since one broken table could otherwise raise a signal for each cell
// shown. The flag is set before the emit, so a slot that reads cells again does not come back here
// in a loop.
void TQuery::reportReadFailure(const QString& message) {
    if (d->readFailed)
        return;
    d->readFailed = true;
    emit readFailed(message);
}

// The field is not owned here. Add it before Open, which is where fields are matched to columns;
// while dynamic fields are in use the visible list stays as it is until Close.
void TQuery::addPersistentField(TField* field) {
    field->index_ = int(d->persistent.size());
    d->persistent.push_back(field);
    if (d->dynamicFields.empty())
        d->fields = d->persistent;
}

} // namespace db
