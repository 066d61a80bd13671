#pragma once

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QObject>

// The data module: the one connection to the directory, the five datasets every window shares,
// their data sources and persistent fields. All of it is declared here and wired in the
// constructor; the module has no logic of its own.
class TDM1 : public QObject {
    Q_OBJECT
public:
    // Connects to alias STANDARD1 and opens the street and region lists. Throws db::DbError.
    explicit TDM1(QObject* owner = nullptr);
    ~TDM1() override;

    // The stored statement of Query1: the ten columns of a subscriber from tel t joined with ulica
    // u. The subscriber search is this statement with its criteria and order added.
    static QStringList Query1Statement();

    db::TSession* Session1;
    db::TDatabase* Database1;

    db::TQuery* Query1; // the subscriber search result
    db::TFloatField* Query1NOM;
    db::TStringField* Query1FM;
    db::TStringField* Query1IM;
    db::TStringField* Query1OTCH;
    db::TStringField* Query1NAME;
    db::TStringField* Query1N_KORP;
    db::TStringField* Query1DOM;
    db::TSmallintField* Query1KB;
    db::TStringField* Query1N_LS;
    db::TSmallintField* Query1VECH;

    db::TQuery* Query2; // the streets
    db::TFloatField* Query2N_UL;
    db::TStringField* Query2NAME;

    db::TQuery* Query3; // the regions of the codes window
    db::TStringField* Query3NAME_OB;
    db::TStringField* Query3NAME_RAJ;
    db::TStringField* Query3KOD_O;
    db::TStringField* Query3KOD_R;
    db::TStringField* Query3TEL_SPR;

    db::TQuery* Query4; // the enterprises, never opened
    db::TQuery* Query5; // the codes search result

    db::TDataSource* DataSource1;
    db::TDataSource* DataSource2;
    db::TDataSource* DataSource3;
    db::TDataSource* DataSource4;
    db::TDataSource* DataSource5;

private:
    db::TQuery* makeQuery(const QString& name, const QStringList& sql);
    db::TDataSource* makeDataSource(const QString& name, db::TQuery* dataSet);
};
