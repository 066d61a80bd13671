/*
 * Gives typed access to one column of a dataset's current row. The accessors go through Value,
 * which asks the dataset for the cell at its present row, so a field stores no data and follows
 * the dataset as it moves. Conversions depend on the declared field type, and displayTextOf is the
 * one place where values become text.
 */
#include "Field.h"

#include "Query.h"

#include <QDate>
#include <cmath>

namespace db {

// Registers with the dataset, which also owns the field as its QObject parent.
TField::TField(TQuery* dataSet, const QString& name, const QString& fieldName, FieldType type, int size)
    : QObject(dataSet), dataSet_(dataSet), fieldName_(fieldName), type_(type), size_(size) {
    setObjectName(name);
    dataSet->addPersistentField(this);
}

// Does not register, so a field made for a result column is not mistaken for a declared one. Its
// name joins both names: Query1 and PRICE give Query1PRICE.
TField::TField(TQuery* dataSet, const QString& fieldName, FieldType type, int size, Dynamic)
    : QObject(dataSet), dataSet_(dataSet), fieldName_(fieldName), type_(type), size_(size) {
    setObjectName(dataSet->objectName() + fieldName);
}

QString TField::typeName(FieldType type) {
    switch (type) {
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Smallint:
        return QStringLiteral("Smallint");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Date:
        return QStringLiteral("Date");
    }
    return QString();
}

int TField::DisplayWidth() const {
    // A width of 0 or less counts as not set, so setDisplayWidth(0) brings back the default.
    if (displayWidth_ > 0)
        return displayWidth_;
    switch (type_) {
    case FieldType::String:
        return size_;
    case FieldType::Float:
        return 10;
    case FieldType::Smallint:
        return 6;
    case FieldType::Integer:
        return 11;
    // Wide enough for "False".
    case FieldType::Boolean:
        return 5;
    // Exactly the length of dd.MM.yyyy.
    case FieldType::Date:
        return 10;
    }
    return size_;
}

void TField::setDisplayWidth(int characters) {
    displayWidth_ = characters;
}

int TField::index() const {
    return index_;
}

QVariant TField::Value() const {
    // An index of -1 marks a field not bound to a result column, which reads as an invalid
    // QVariant, the same as NULL.
    return dataSet_ && index_ >= 0 ? dataSet_->value(dataSet_->RecNo(), index_) : QVariant();
}

bool TField::IsNull() const {
    return !Value().isValid();
}

QString TField::AsString() const {
    return displayTextOf(Value());
}

int TField::AsInteger() const {
    const QVariant v = Value();
    switch (type_) {
    case FieldType::Float:
        // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return int(std::lround(v.toDouble()));
    case FieldType::String:
        // Text that is not a whole number gives 0, so "12.5" reads as 0 here but as 12.5 through
        // AsFloat.
        return v.toString().trimmed().toInt();
    default:
        return v.toInt();
    }
}

double TField::AsFloat() const {
    const QVariant v = Value();
    return type_ == FieldType::String ? v.toString().trimmed().toDouble() : v.toDouble();
}

QString TField::DisplayText() const {
    return displayTextOf(Value());
}

QString TField::displayTextOf(const QVariant& value) const {
    if (!value.isValid())
        return QString();
    switch (type_) {
    case FieldType::Float:
        // Fifteen digits hide binary rounding, so the sum of 0.1 and 0.2 shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value.toString();
    }
}

} // namespace db
