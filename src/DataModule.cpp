/*
 * Builds the database objects that the windows share and opens the connection. Construction goes
 * from the session to the database, then to the queries with their fields, then to the data
 * sources, since each step uses objects or names set up before it. Only when everything is wired
 * does the connection open; the street and region lists are opened after it, and the other queries
 * are left closed.
 */
#include "DataModule.h"

namespace {

const QString kAlias = QStringLiteral("STANDARD1");
const QString kDatabaseName = QStringLiteral("vedara_tel");
// Given to both the session and the database, which refers to its session by this name, so the two
// must stay equal.
const QString kSessionName = QStringLiteral("Session1");

} // namespace

TDM1::TDM1(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DM1"));

    Session1 = new db::TSession(this, QStringLiteral("Session1"));
    Session1->setSessionName(kSessionName);

    Database1 = new db::TDatabase(this, QStringLiteral("Database1"));
    Database1->setAliasName(kAlias);
    Database1->setDatabaseName(kDatabaseName);
    Database1->setSessionName(kSessionName);

    // Not opened below: without criteria the statement would return every subscriber that has a
    // matching street.
    Query1 = makeQuery(QStringLiteral("Query1"), Query1Statement());
    Query1NOM = new db::TFloatField(Query1, QStringLiteral("Query1NOM"), QStringLiteral("NOM"));
    Query1FM = new db::TStringField(Query1, QStringLiteral("Query1FM"), QStringLiteral("FM"));
    Query1IM = new db::TStringField(Query1, QStringLiteral("Query1IM"), QStringLiteral("IM"), 10);
    Query1OTCH = new db::TStringField(Query1, QStringLiteral("Query1OTCH"), QStringLiteral("OTCH"), 16);
    // The street's name, not the subscriber's: the statement takes this column from u.name.
    Query1NAME = new db::TStringField(Query1, QStringLiteral("Query1NAME"), QStringLiteral("NAME"), 40);
    Query1N_KORP = new db::TStringField(Query1, QStringLiteral("Query1N_KORP"), QStringLiteral("N_KORP"), 4);
    Query1DOM = new db::TStringField(Query1, QStringLiteral("Query1DOM"), QStringLiteral("DOM"), 10);
    Query1KB = new db::TSmallintField(Query1, QStringLiteral("Query1KB"), QStringLiteral("KB"));
    Query1N_LS = new db::TStringField(Query1, QStringLiteral("Query1N_LS"), QStringLiteral("N_LS"), 8);
    Query1VECH = new db::TSmallintField(Query1, QStringLiteral("Query1VECH"), QStringLiteral("VECH"));

    Query2 = makeQuery(QStringLiteral("Query2"), {QStringLiteral("select *"), QStringLiteral("from ulica"),
                                                  QStringLiteral("order by name")});
    Query2N_UL = new db::TFloatField(Query2, QStringLiteral("Query2N_UL"), QStringLiteral("N_UL"));
    Query2NAME = new db::TStringField(Query2, QStringLiteral("Query2NAME"), QStringLiteral("NAME"), 40);

    Query3 = makeQuery(QStringLiteral("Query3"), {QStringLiteral("select *"), QStringLiteral("from kod_vrm"),
                                                  QStringLiteral("order by name_ob")});
    Query3NAME_OB = new db::TStringField(Query3, QStringLiteral("Query3NAME_OB"), QStringLiteral("NAME_OB"));
    Query3NAME_RAJ =
        new db::TStringField(Query3, QStringLiteral("Query3NAME_RAJ"), QStringLiteral("NAME_RAJ"), 15);
    Query3NAME_RAJ->setDisplayWidth(18);
    Query3KOD_O = new db::TStringField(Query3, QStringLiteral("Query3KOD_O"), QStringLiteral("KOD_O"), 11);
    Query3KOD_O->setDisplayWidth(13);
    Query3KOD_R = new db::TStringField(Query3, QStringLiteral("Query3KOD_R"), QStringLiteral("KOD_R"), 6);
    Query3KOD_R->setDisplayWidth(8);
    Query3TEL_SPR =
        new db::TStringField(Query3, QStringLiteral("Query3TEL_SPR"), QStringLiteral("TEL_SPR"), 7);
    Query3TEL_SPR->setDisplayWidth(10);

    Query4 =
        makeQuery(QStringLiteral("Query4"), {QStringLiteral("select *"), QStringLiteral("from pred_tel")});
    // Reads the same table as Query3 but is a dataset of its own, so a codes search can change its
    // statement and rows while the region list stays open.
    Query5 =
        makeQuery(QStringLiteral("Query5"), {QStringLiteral("select *"), QStringLiteral("from kod_vrm")});

    DataSource1 = makeDataSource(QStringLiteral("DataSource1"), Query1);
    DataSource2 = makeDataSource(QStringLiteral("DataSource2"), Query2);
    DataSource3 = makeDataSource(QStringLiteral("DataSource3"), Query3);
    DataSource4 = makeDataSource(QStringLiteral("DataSource4"), Query4);
    DataSource5 = makeDataSource(QStringLiteral("DataSource5"), Query5);

    // A DbError thrown from here on leaves the constructor, and ~TDM1 does not run for an object
    // whose constructor failed.
    Session1->setActive(true);
    Database1->Open();
    Query2->Open();
    Query3->Open();
}

// The join drops subscribers whose n_ul has no row in ulica. The text ends inside the where
// clause, so criteria can follow it with "and". buildEnterpriseStatement yields the same ten
// column names in the same order; a change to the columns here has to be matched there.
QStringList TDM1::Query1Statement() {
    return {QStringLiteral("select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech"),
            QStringLiteral("from tel t,ulica u "), QStringLiteral("where t.n_ul = u.n_ul")};
}

TDM1::~TDM1() {
    // This body runs before QObject's destructor deletes the child objects.
    Database1->Close();
}

// Needs Database1 to be assigned already, as the pointer has no initial value. The query is
// returned closed.
db::TQuery* TDM1::makeQuery(const QString& name, const QStringList& sql) {
    auto* query = new db::TQuery(this, name);
    query->setDatabase(Database1);
    query->setSQL(sql);
    return query;
}

db::TDataSource* TDM1::makeDataSource(const QString& name, db::TQuery* dataSet) {
    auto* source = new db::TDataSource(this, name);
    source->setDataSet(dataSet);
    return source;
}
