#pragma once

#include <QComboBox>
#include <QVariant>

namespace db {
class TDataSource;
}

namespace forms {

class DataSetModel;

// A drop-down list of every row of a list dataset, in the dataset's order (duplicates too),
// showing the list field. It is bound to no record: its key value is its own. The open list
// shows twenty rows at most, scrolled so that the current row is among them.
//
// Choosing an item with the mouse or the keyboard makes that row the dataset's current row and
// emits clicked(), also when the item was already shown. setKeyValue() shows the first row whose
// key field equals the value and makes it current; when no row has it, the box shows nothing and
// the dataset stays where it was. Setting the key value it already holds changes nothing. It
// starts showing nothing, and refills itself when the list dataset opens or closes.
//
// The list follows its table on disk: each time it drops down, and whenever refreshList() is
// called (before a search reads the choice), it runs the list dataset again, so a table replaced
// meanwhile shows its new rows; the choice stays while a row still holds its key.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    void setListSource(db::TDataSource* source);
    db::TDataSource* listSource() const;
    void setKeyField(const QString& fieldName);
    void setListField(const QString& fieldName);

    QVariant keyValue() const { return keyValue_; }
    void setKeyValue(const QVariant& value);

    // The text shown: the chosen row's list field, or empty.
    QString text() const { return currentText(); }

    // Runs an open list dataset again and shows the row of the key value, if one still holds it.
    // A failure to read the table is shown in the error box.
    void refreshList();
    void showPopup() override;

signals:
    void clicked();

private:
    void choose(int row);
    void showKeyValue();
    int rowOfKey(const QVariant& value) const;
    QVariant keyOfRow(int row) const;
    int keyFieldIndex() const;

    DataSetModel* model_;
    QString keyField_;
    QVariant keyValue_;
};

} // namespace forms
