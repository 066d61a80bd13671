/*
 * Looks up dialing codes by region, by region code or by both, and lists the matching rows in a
 * grid. The criteria controls supply the values, codesStatement builds the text with one
 * placeholder per value, and the data module's Query5 runs it and feeds the grid through
 * DataSource5. Clicking the list or the code field closes the old result and clears the other
 * criterion. bindDataModule has to run before any search, exit or criterion click, since those
 * handlers use the stored pointer unchecked.
 */
#include "Kodyi.h"
#include "ui_Kodyi.h"

#include "DataModule.h"

#include "forms/FirstPlace.h"
#include "forms/Services.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

const QString regionField = QStringLiteral("NAME_OB");

// All columns of the codes table, narrowed by the code and by the region when they are given.
// When both are given, a row must match both.
QStringList codesStatement(bool byCode, bool byRegion) {
    // The code's condition comes first and the region's second; Button2Click numbers its
    // parameters in the same order, so the two must change together.
    QStringList conditions;
    if (byCode)
        conditions << QStringLiteral("kod_o = ?");
    if (byRegion)
        conditions << QStringLiteral("name_ob = ?");
    QStringList lines{QStringLiteral("select *"), QStringLiteral("from kod_vrm")};
    // With no condition the where line is left out and the whole table would be selected;
    // Button2Click returns earlier in that case.
    if (!conditions.isEmpty())
        lines << QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
    return lines;
}

// Code 8 is Backspace, let through so that typing can be corrected.
bool isCodeKey(QChar key) {
    return key == QChar(8) || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

} // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm3>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    new forms::FirstPlace(this);

    // Key and shown text are the same column, so the text read back in Button2Click is exactly the
    // value compared with name_ob.
    ui->DBLookupComboBox1->setKeyField(regionField);
    ui->DBLookupComboBox1->setListField(regionField);
    setUpGrid();

    connect(ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(ui->Edit1, &forms::TEdit::keyPress, this, &TForm3::Edit1KeyPress);
    connect(ui->DBLookupComboBox1, &forms::TDBLookupComboBox::clicked, this, &TForm3::DBLookupComboBox1Click);
    // Lets eventFilter see the mouse releases that call Edit1Click.
    ui->Edit1->installEventFilter(this);
}

TForm3::~TForm3() = default;

void TForm3::bindDataModule(TDM1& dataModule) {
    dataModule_ = &dataModule;
    ui->DBLookupComboBox1->setListSource(dataModule.DataSource3);
    ui->DBGrid1->setDataSource(dataModule.DataSource5);
}

void TForm3::setUpGrid() {
    ui->DBGrid1->setColumns({
        {regionField, QStringLiteral("Область"), 130, Qt::AlignHCenter, Qt::AlignLeft},
        {QStringLiteral("NAME_RAJ"), QStringLiteral("Район"), 130, Qt::AlignHCenter, Qt::AlignLeft},
        {QStringLiteral("KOD_O"), QStringLiteral("Код области"), 80, Qt::AlignHCenter, Qt::AlignHCenter},
        {QStringLiteral("KOD_R"), QStringLiteral("Код района"), 80, Qt::AlignHCenter, Qt::AlignHCenter},
        {QStringLiteral("TEL_SPR"), QStringLiteral("Справочная"), 100, Qt::AlignHCenter, Qt::AlignHCenter},
    });
    // The titles' weight is set, not left to inherit, or they would follow the rows' bold.
    QFont titles = ui->DBGrid1->font();
    titles.setBold(false);
    QFont rows = titles;
    rows.setBold(true);
    ui->DBGrid1->setFont(rows);
    ui->DBGrid1->setTitleFont(titles);
}

void TForm3::Button2Click() {
    const QString region = ui->DBLookupComboBox1->text();
    const QString code = ui->Edit1->text();
    if (region.isEmpty() && code.isEmpty())
        return;

    db::TQuery* query = dataModule_->Query5;
    query->setSQL(codesStatement(!code.isEmpty(), !region.isEmpty()));
    // Positions are handed out as values are present: with code 44 and a region the code is 0 and
    // the region 1; with a region alone the region is 0.
    int parameter = 0;
    if (!code.isEmpty())
        query->setParam(parameter++, code);
    if (!region.isEmpty())
        query->setParam(parameter++, region);
    query->Open();
}

void TForm3::Button1Click() {
    // Ends the dialog's exec() but not this method: the result and both criteria are cleared after
    // the window is hidden.
    reject();
    dataModule_->Query5->setSQL({});
    dataModule_->Query5->Close();
    ui->DBLookupComboBox1->setKeyValue(QString());
    ui->Edit1->clear();
}

void TForm3::Edit1KeyPress(QChar& key) {
    if (isCodeKey(key))
        return;
    // The key is passed by reference, so the refusal reaches the edit as character 0.
    key = QChar(0);
    forms::MessageBeep();
}

void TForm3::DBLookupComboBox1Click() {
    dataModule_->Query5->Close();
    ui->Edit1->clear();
}

void TForm3::Edit1Click() {
    dataModule_->Query5->Close();
    ui->DBLookupComboBox1->setKeyValue(QString());
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    // Esc is the "Выход" button's, which also forgets the criteria; the close box keeps them.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    // A click into the code field, unlike reaching it with Tab, forgets the region.
    if (watched == ui->Edit1 && event->type() == QEvent::MouseButtonRelease) {
        // The cast relies on the event type tested above. A release outside the field, after a
        // drag, does not count as a click.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && ui->Edit1->rect().contains(mouse->position().toPoint()))
            Edit1Click();
    }
    // The event is passed on, so the field still places its cursor.
    return QDialog::eventFilter(watched, event);
}
