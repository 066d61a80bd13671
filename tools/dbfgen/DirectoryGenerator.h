#pragma once

#include <QString>
#include <QtGlobal>

namespace dbfgen {

struct DirectorySpec {
    int subscribers = 5000;
    int streets = 300;
    int regions = 30;
    quint32 seed = 1;
    // Another shape of directory, for the engine's benchmarks: the street of key 0 has a name, some
    // subscribers have no number, a fifth of the records are deleted, surnames are often
    // double-barrelled up to the width of the field.
    bool varied = false;
};

// Writes the four tables of a directory of the fictional city Тарвинск into `folder` (made when
// missing): tel.DBF, ulica.DBF, kod_vrm.DBF and pred_tel.DBF, in Windows-1251 with the language
// driver 0xC9. The same directory always gives the same bytes. Throws db::DbError on failure.
void generateDirectory(const QString& folder, const DirectorySpec& directory);

} // namespace dbfgen
