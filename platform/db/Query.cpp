#include "Query.h"

#include "Connection.h"
#include "Database.h"
#include "Field.h"
#include "RowStore.h"
#include "Statement.h"

#include <QDate>
#include <QPointer>
#include <algorithm>
#include <limits>
#include <map>

namespace db {
namespace {

// What a result column holds, judged from its declared type.
enum class ColumnClass { Unknown, Integer, Real, Text, Boolean, Date, Blob };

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
FieldType dynamicType(ColumnClass column, RowStore::Type firstValue) {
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
        if (firstValue == RowStore::Type::Integer)
            return FieldType::Integer;
        if (firstValue == RowStore::Type::Float)
            return FieldType::Float;
        return FieldType::String;
    default:
        return FieldType::String;
    }
}

int declaredSize(const QString& declaredType) {
    const qsizetype open = declaredType.indexOf(u'(');
    const qsizetype close = declaredType.indexOf(u')', open);
    return open < 0 || close < 0 ? 0
                                 : declaredType.mid(open + 1, close - open - 1).section(u',', 0, 0).toInt();
}

double cellNumber(const RowStore::Cell& cell) {
    return cell.type == RowStore::Type::Text ? QString::fromUtf8(cell.text).trimmed().toDouble() : cell.real;
}

QVariant fieldValue(FieldType type, const RowStore::Cell& cell) {
    if (cell.type == RowStore::Type::Null)
        return QVariant();
    switch (type) {
    case FieldType::Float:
        return cellNumber(cell);
    case FieldType::Smallint:
        return cell.type == RowStore::Type::Integer ? int(cell.integer) : int(cellNumber(cell));
    case FieldType::Integer:
        return cell.type == RowStore::Type::Integer ? qlonglong(cell.integer) : qlonglong(cellNumber(cell));
    case FieldType::Boolean:
        return cellNumber(cell) != 0;
    case FieldType::Date:
        return QDate::fromString(QString::fromUtf8(cell.text), Qt::ISODate);
    case FieldType::String:
        break;
    }
    switch (cell.type) {
    case RowStore::Type::Integer:
        return QString::number(cell.integer);
    case RowStore::Type::Float:
        return QString::number(cell.real, 'g', 15);
    default:
        return QString::fromUtf8(cell.text);
    }
}

} // namespace

struct TQuery::Impl {
    QPointer<TDatabase> database;
    QStringList sql;
    std::map<int, QVariant> positional; // by 0-based order of appearance
    std::map<QString, QVariant> named;  // by lower-case name without its ':', '@' or '$'
    std::vector<TField*> persistent;
    std::vector<std::unique_ptr<TField>> dynamicFields;
    std::vector<TField*> fields;
    std::vector<int> fieldColumn; // result column of each field

    bool active = false;
    std::unique_ptr<Statement> statement; // while rows remain to be fetched
    RowStore rows;
    int columnCount = 0;
    QStringList columnNames;
    qint64 current = -1;
    bool bof = true, eof = true;

    bool hasRows() const { return active && rows.size() > 0; }
};

TQuery::TQuery(QObject* owner, const QString& name) : QObject(owner), d(std::make_unique<Impl>()) {
    setObjectName(name);
}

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

const QStringList& TQuery::SQL() const {
    return d->sql;
}

void TQuery::setSQL(const QStringList& lines) {
    Close();
    d->sql = lines;
    d->positional.clear();
    d->named.clear();
}

QString TQuery::statementText() const {
    return d->sql.join(u'\n');
}

void TQuery::setParam(int index, const QVariant& value) {
    d->positional[index] = value;
}

void TQuery::setParam(const QString& name, const QVariant& value) {
    QString key = name.toLower();
    if (!key.isEmpty() && (key[0] == u':' || key[0] == u'@' || key[0] == u'$'))
        key.remove(0, 1);
    d->named[key] = value;
}

namespace {

// The result's columns as the statement describes them.
struct ResultColumns {
    QStringList names;
    std::vector<QString> declaredTypes;
    std::vector<ColumnClass> classes;

    explicit ResultColumns(const Statement& statement) {
        for (int c = 0; c < statement.columnCount(); ++c) {
            names << statement.columnName(c);
            declaredTypes.push_back(statement.declaredType(c));
            classes.push_back(classOf(declaredTypes.back()));
        }
    }
};

// Binds every parameter of the statement: by name when a value was given by that name, else by
// its place. Throws when one has no value or a value has no parameter.
void bindParameters(Statement& statement, const std::map<int, QVariant>& positional,
                    const std::map<QString, QVariant>& named, const QString& owner) {
    const int parameters = statement.parameterCount();
    if (!positional.empty() && positional.rbegin()->first >= parameters)
        throw DbError(QStringLiteral("%1: a value was given for parameter %2, but the statement has %3")
                          .arg(owner)
                          .arg(positional.rbegin()->first + 1)
                          .arg(parameters));
    for (int number = 1; number <= parameters; ++number) {
        const QString name = statement.parameterName(number);
        const auto byName = name.size() > 1 ? named.find(name.mid(1).toLower()) : named.end();
        if (byName != named.end()) {
            statement.bind(number, byName->second);
        } else if (const auto byOrder = positional.find(number - 1); byOrder != positional.end()) {
            statement.bind(number, byOrder->second);
        } else {
            throw DbError(QStringLiteral("%1: no value for parameter %2")
                              .arg(owner, name.isEmpty() || name == u"?" ? QString::number(number) : name));
        }
    }
}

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

} // namespace

void TQuery::Open() {
    if (d->active)
        return;
    if (!d->database)
        throw DbError(QStringLiteral("%1: the dataset has no database").arg(objectName()));
    d->database->Open();
    auto statement = d->database->connection().prepare(statementText());
    bindParameters(*statement, d->positional, d->named, objectName());
    const ResultColumns columns(*statement);
    d->columnCount = int(columns.names.size());
    d->columnNames = columns.names;
    d->rows.clear();
    d->statement = std::move(statement);
    try {
        fetchMore(kBatchRows); // runs the statement: its errors come now, before anything changes
        if (d->persistent.empty()) {
            // One field a column, typed by its declared type or, for an expression, by its first value.
            for (int c = 0; c < d->columnCount; ++c) {
                const RowStore::Type first = d->rows.size() ? d->rows.cell(0, c).type : RowStore::Type::Null;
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
        d->rows.clear();
        d->columnNames.clear();
        d->fields = d->persistent;
        d->fieldColumn.clear();
        d->dynamicFields.clear();
        throw;
    }
    if (d->statement)
        d->statement->setDrain([this] { fetchAll(); });

    d->active = true;
    d->current = d->rows.size() > 0 ? 0 : -1;
    d->bof = true;
    d->eof = d->rows.size() == 0;
    emit activeChanged(true);
    emit currentRowChanged(d->current);
}

void TQuery::Close() {
    if (!d->active)
        return;
    d->statement.reset();
    d->rows.clear();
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
    if (d->current + 1 >= d->rows.size())
        fetchMore(kBatchRows);
    if (d->current + 1 >= d->rows.size()) {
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
    const qint64 last = d->rows.size() - 1;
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
    if (row >= d->rows.size())
        fetchMore(row + 1 - d->rows.size());
    row = std::clamp<qint64>(row, 0, d->rows.size() - 1);
    d->bof = d->eof = false;
    if (row == d->current)
        return;
    d->current = row;
    emit currentRowChanged(row);
}

qint64 TQuery::fetchedRowCount() const {
    return d->active ? d->rows.size() : 0;
}

bool TQuery::canFetchMore() const {
    return d->statement && !d->statement->finished();
}

void TQuery::fetchMore(qint64 rows) {
    if (!canFetchMore())
        return;
    const qint64 first = d->rows.size();
    try {
        for (qint64 k = 0; k < rows && d->statement->step(); ++k)
            d->rows.append(d->statement->handle(), d->columnCount);
    } catch (const DbError&) {
        if (d->active && d->rows.size() > first)
            emit rowsFetched(first, d->rows.size() - 1);
        throw;
    }
    if (d->active && d->rows.size() > first)
        emit rowsFetched(first, d->rows.size() - 1);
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

QVariant TQuery::value(qint64 row, int fieldIndex) const {
    if (!d->active || row < 0 || row >= d->rows.size() || fieldIndex < 0 ||
        fieldIndex >= int(d->fields.size()))
        return QVariant();
    return fieldValue(d->fields[fieldIndex]->type(), d->rows.cell(row, d->fieldColumn[fieldIndex]));
}

QString TQuery::displayText(qint64 row, int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= int(d->fields.size()))
        return QString();
    return d->fields[fieldIndex]->displayTextOf(value(row, fieldIndex));
}

QStringList TQuery::columnNames() const {
    return d->columnNames;
}

QVariant TQuery::columnValue(qint64 row, int column) const {
    if (!d->active || row < 0 || row >= d->rows.size() || column < 0 || column >= d->columnCount)
        return QVariant();
    const RowStore::Cell cell = d->rows.cell(row, column);
    switch (cell.type) {
    case RowStore::Type::Null:
        return QVariant();
    case RowStore::Type::Integer:
        return qlonglong(cell.integer);
    case RowStore::Type::Float:
        return cell.real;
    case RowStore::Type::Text:
        break;
    }
    return QString::fromUtf8(cell.text);
}

void TQuery::addPersistentField(TField* field) {
    field->index_ = int(d->persistent.size());
    d->persistent.push_back(field);
    if (d->dynamicFields.empty())
        d->fields = d->persistent;
}

} // namespace db
