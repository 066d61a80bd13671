#pragma once

#include "core/DbError.h"
#include "db/engine/CellValue.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

class TDatabase;
class TField;

// A statement over the directory and, while open, its result: a current row, movement,
// bookmarks (row numbers) and field objects that read the current row.
//
// A cursor over the engine's Result (db/engine/Result.h), which runs the statement: the result is
// fetched lazily in batches, so a million-row result opens at once, and a row of a plain query over
// the directory's tables is kept as the numbers of the records it came from, its values read from
// the table files when asked for (the files as they were when the statement ran); other rows are
// kept as packed copies of their values. Row numbers count from 0.
class TQuery : public QObject {
    Q_OBJECT
public:
    TQuery(QObject* owner, const QString& name);
    ~TQuery() override;

    void setDatabase(TDatabase* database);
    TDatabase* database() const;

    // A one-directional dataset keeps only the rows of its last fetched batch, for a result read
    // once from front to back: the rows let go read as closed ones (NULL, no field value). Changing
    // it closes the dataset.
    bool UniDirectional() const;
    void setUniDirectional(bool uniDirectional);

    // Replacing the statement closes the dataset and drops the parameters' values.
    const QStringList& SQL() const;
    void setSQL(const QStringList& lines);
    QString statementText() const; // the lines joined with a newline

    // Parameters, '?' or ':name', bound in order of appearance. Values: qint64/int (integer),
    // double (float), QString (text), null QVariant (NULL).
    void setParam(int index, const QVariant& value);
    void setParam(const QString& name, const QVariant& value);

    void Open();  // throws DbError; a no-op when already open
    void Close(); // a no-op when closed
    bool Active() const;
    void setActive(bool active);
    bool IsEmpty() const; // closed, or open with no row

    // Movement. On an empty or closed dataset every move is a no-op and Eof()/Bof() are true.
    void First();
    void Next(); // past the last row sets Eof() and stays on the last row
    void Prior();
    void Last(); // fetches everything
    bool Eof() const;
    bool Bof() const;
    qint64 RecNo() const;      // current row, -1 when there is none
    void setRecNo(qint64 row); // clamped into the fetched rows; fetches up to row when needed

    using Bookmark = qint64;
    Bookmark GetBookmark() const { return RecNo(); }
    void GotoBookmark(Bookmark b) { setRecNo(b); }

    // Lazy fetching, for views. fetchMore and fetchAll throw DbError when the engine fails while
    // reading on; the rows fetched until then stay.
    qint64 fetchedRowCount() const;
    bool canFetchMore() const;
    void fetchMore(qint64 rows);
    void fetchAll();
    static constexpr qint64 kBatchRows = 256; // rows fetched at Open and by each step of Next

    // Fields: the persistent ones when any were declared, else one per result column (made at Open).
    const std::vector<TField*>& Fields() const;
    TField* FindField(const QString& name) const;   // case-insensitive; nullptr when absent
    TField* FieldByName(const QString& name) const; // throws DbError when absent

    // Reading any fetched row without moving: for grids and the report.
    QVariant value(qint64 row, int fieldIndex) const;
    QString displayText(qint64 row, int fieldIndex) const;

    // Result columns as the engine names them (valid while open).
    QStringList columnNames() const;
    // A fetched row's value of a result column as the engine gave it, whatever the fields are:
    // qlonglong, double, QString, or an invalid QVariant for NULL.
    QVariant columnValue(qint64 row, int column) const;
    // The same without converting it: text is UTF-8 and valid only until the next call. A row or
    // column not kept, or one that can no longer be read (see readFailed), gives NULL.
    CellValue columnCell(qint64 row, int column) const;

    // Open fetches the first batch, then emits activeChanged(true) and currentRowChanged(0, or -1
    // when empty); rowsFetched reports only the rows fetched after that. Close emits
    // currentRowChanged(-1), then activeChanged(false).
signals:
    void activeChanged(bool active);             // after Open and after Close
    void currentRowChanged(qint64 row);          // after the current row moved (also -1 on close)
    void rowsFetched(qint64 first, qint64 last); // rows [first, last] were appended
    // A fetched row could not be read again (its table file changed in place since): its values
    // read as NULL. Once a result, at the first such read; fetching on throws instead.
    void readFailed(const QString& message);

private:
    friend class TField;
    void addPersistentField(TField* field);
    void reportReadFailure(const QString& message);
    void announceRows(qint64 first); // rowsFetched for the rows fetched from `first` on, when open

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
