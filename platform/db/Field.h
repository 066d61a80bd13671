#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace db {

class TQuery;

enum class FieldType { Float, String, Smallint, Integer, Boolean, Date };

// A field object reads one column of its dataset's current row. Declared with a dataset it is a
// persistent field: the dataset then exposes exactly its declared fields, and opening fails with a
// DbError when the result lacks the column or returns it with an incompatible type.
class TField : public QObject {
    Q_OBJECT
public:
    FieldType type() const { return type_; }
    const QString& FieldName() const { return fieldName_; }
    int Size() const { return size_; }
    int DisplayWidth() const;
    void setDisplayWidth(int characters);
    TQuery* DataSet() const { return dataSet_; }
    int index() const; // position in the dataset's Fields()

    // NULL reads as the empty text and as 0. Throws nothing on a closed or empty dataset.
    bool IsNull() const;
    QVariant Value() const;
    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    // The text a grid or report shows: floats in the general format with 15 significant digits.
    QString DisplayText() const;

    // The display text of a value of this field's type, for rows other than the current one.
    QString displayTextOf(const QVariant& value) const;

    // The field's type in words ("Float", "String", ...), for messages.
    static QString typeName(FieldType type);

protected:
    TField(TQuery* dataSet, const QString& name, const QString& fieldName, FieldType type, int size);

private:
    friend class TQuery;
    // A field the dataset makes at Open for a result column when it has no persistent fields.
    struct Dynamic {};
    TField(TQuery* dataSet, const QString& fieldName, FieldType type, int size, Dynamic);

    TQuery* dataSet_;
    QString fieldName_;
    FieldType type_;
    int size_;
    int displayWidth_ = 0; // 0: the default (the size for strings)
    int index_ = -1;
};

class TFloatField : public TField {
    Q_OBJECT
public:
    TFloatField(TQuery* dataSet, const QString& name, const QString& fieldName)
        : TField(dataSet, name, fieldName, FieldType::Float, 0) {}
};

class TStringField : public TField {
    Q_OBJECT
public:
    TStringField(TQuery* dataSet, const QString& name, const QString& fieldName, int size = 20)
        : TField(dataSet, name, fieldName, FieldType::String, size) {}
};

class TSmallintField : public TField {
    Q_OBJECT
public:
    TSmallintField(TQuery* dataSet, const QString& name, const QString& fieldName)
        : TField(dataSet, name, fieldName, FieldType::Smallint, 0) {}
};

} // namespace db
