#pragma once

#include <QString>

// The notice of a search with nothing to search for and of a phone list with no result to put out.
inline const QString kNoData = QStringLiteral("Нет данных!!!");
