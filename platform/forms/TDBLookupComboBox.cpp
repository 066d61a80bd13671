#include "TDBLookupComboBox.h"

#include "DataSetModel.h"
#include "ErrorBox.h"
#include "core/Exception.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QListView>
#include <QProxyStyle>

namespace forms {
namespace {

constexpr int visibleRows = 20;

// A list of hundreds of streets drops down as a list of twenty rows scrolled to the current one,
// not as the menu the height of the screen that the desktop style would open over the box.
class DropDownListStyle : public QProxyStyle {
public:
    explicit DropDownListStyle(QObject* owner) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Keys compare as numbers when both are numbers (a street key 0 given as int matches the
// engine's 0 as a 64-bit integer or a float), as texts otherwise; NULL matches only NULL.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

} // namespace

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : QComboBox(parent), model_(new DataSetModel(DataSetModel::Fetching::All, this)) {
    setEditable(false);
    setModel(model_);
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true); // long street lists open quickly
    setStyle(new DropDownListStyle(this));
    setMaxVisibleItems(visibleRows);
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, &TDBLookupComboBox::choose);
    connect(model_, &QAbstractItemModel::modelReset, this, &TDBLookupComboBox::showKeyValue);
}

void TDBLookupComboBox::setListSource(db::TDataSource* source) {
    model_->setDataSource(source);
}

db::TDataSource* TDBLookupComboBox::listSource() const {
    return model_->dataSource();
}

void TDBLookupComboBox::setKeyField(const QString& fieldName) {
    keyField_ = fieldName;
    showKeyValue();
}

void TDBLookupComboBox::setListField(const QString& fieldName) {
    model_->setColumns({FieldColumn{fieldName, {}}});
}

void TDBLookupComboBox::setKeyValue(const QVariant& value) {
    if (sameKey(value, keyValue_))
        return;
    keyValue_ = value;
    showKeyValue();
}

void TDBLookupComboBox::refreshList() {
    db::TQuery* dataSet = model_->dataSet();
    if (!dataSet || !dataSet->Active())
        return;
    try {
        dataSet->Close();
        dataSet->Open(); // the model's reset shows the key value's row again
    } catch (const platform::Exception& error) {
        postErrorBox(&error);
    }
}

void TDBLookupComboBox::showPopup() {
    refreshList();
    QComboBox::showPopup();
}

void TDBLookupComboBox::choose(int row) {
    keyValue_ = keyOfRow(row);
    if (db::TQuery* dataSet = model_->dataSet()) {
        try {
            dataSet->setRecNo(row);
        } catch (const platform::Exception& error) {
            postErrorBox(&error);
        }
    }
    emit clicked();
}

// Shows the row of the current key value and makes it the dataset's current row; with no such
// row, shows nothing and leaves the dataset alone.
void TDBLookupComboBox::showKeyValue() {
    const int row = rowOfKey(keyValue_);
    if (row >= 0) {
        try {
            model_->dataSet()->setRecNo(row);
        } catch (const platform::Exception& error) {
            postErrorBox(&error);
        }
    }
    setCurrentIndex(row);
}

int TDBLookupComboBox::rowOfKey(const QVariant& value) const {
    const int field = keyFieldIndex();
    if (value.isNull() || field < 0)
        return -1;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (sameKey(model_->dataSet()->value(row, field), value))
            return row;
    }
    return -1;
}

QVariant TDBLookupComboBox::keyOfRow(int row) const {
    const int field = keyFieldIndex();
    if (field < 0 || row < 0 || row >= model_->rowCount())
        return {};
    return model_->dataSet()->value(row, field);
}

// The key field's position in the open list dataset; -1 when it is closed or has no such field.
int TDBLookupComboBox::keyFieldIndex() const {
    const db::TQuery* dataSet = model_->dataSet();
    if (!dataSet || !dataSet->Active())
        return -1;
    const db::TField* field = dataSet->FindField(keyField_);
    return field ? field->index() : -1;
}

} // namespace forms
