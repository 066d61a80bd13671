/*
 * Turns a table of search criteria into SQL text with named placeholders and a parallel list of
 * parameters, then binds that list to a query. A typed name becomes its LIKE pattern while the
 * statement is built, but number texts are converted only in bindParameters, so a malformed number
 * is reported at binding and not before.
 */
#include "SearchStatement.h"

#include "core/DbError.h"
#include "db/Query.h"

namespace {

// An invalid QVariant, such as lookupKey gives for a lookup that shows nothing, is absent; a shown
// key of 0 is a valid int and counts as present.
bool isPresent(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return !value.toString().isEmpty();
    return value.isValid();
}

} // namespace

SearchStatement::SearchStatement(const QStringList& head, std::initializer_list<Criterion> criteria,
                                 const QString& orderBy)
    : sql(head) {
    for (const Criterion& criterion : criteria) {
        if (!isPresent(criterion.value))
            continue;
        // The last section of "t.n_korp" is "n_korp". Two present criteria on equally named
        // columns of different aliases would get the same placeholder, so a table must not hold
        // both.
        const QString name = criterion.column.section(QLatin1Char('.'), -1);
        const bool like = criterion.kind == Kind::Name;
        // Every condition opens with "and", so the head must already end inside a where clause.
        // For column "t.fm" of kind Name the line is "and t.fm like :fm".
        sql << QStringLiteral("and %1 %2 :%3")
                   .arg(criterion.column, like ? QStringLiteral("like") : QStringLiteral("="), name);
        parameters.push_back({name, criterion.kind,
                              like ? QVariant(namePattern(criterion.value.toString())) : criterion.value});
    }
    sql << QStringLiteral("order by %1").arg(orderBy);
}

QVariant lookupKey(bool shown, int key) {
    return shown ? QVariant(key) : QVariant();
}

// "*ЗАВОД" becomes "%ЗАВОД%" and "?ЛЕБ" becomes "_ЛЕБ%"; the "%" added at the end is what makes a
// name a prefix.
QString namePattern(const QString& typed) {
    QString pattern = typed;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    pattern.replace(QLatin1Char('?'), QLatin1Char('_'));
    return pattern + QLatin1Char('%');
}

namespace {

// Blanks count as present, so a field of spaces gets this far and throws.
qint64 wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        throw db::DbError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace

void bindParameters(db::TQuery& query, const SearchStatement& statement) {
    using Kind = SearchStatement::Kind;
    for (const auto& parameter : statement.parameters) {
        switch (parameter.kind) {
        case Kind::WholeNumber:
            query.setParam(parameter.name, wholeNumber(parameter.value.toString()));
            break;
        case Kind::Integer:
            query.setParam(parameter.name, qint64(parameter.value.toInt()));
            break;
        case Kind::Text:
        case Kind::Name:
            query.setParam(parameter.name, parameter.value.toString());
            break;
        }
    }
}
