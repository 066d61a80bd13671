#include "TfrxRTFExport.h"

#include "ReportError.h"
#include "RtfWriter.h"

#include <QSaveFile>

namespace report {

void TfrxRTFExport::exportPages(const PreparedPages& pages, const QString& title) const {
    if (fileName_.isEmpty()) {
        return;
    }
    const RtfWriter writer(pages, title);
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ReportError(
            QStringLiteral("Cannot create %1: %2").arg(fileName_, file.errorString()).toStdString());
    }
    try {
        writer.write(file);
        // The file buffers what it is given: a write that fails may only show here, and commit()
        // would not notice it.
        if (!file.flush()) {
            throw ReportError(file.errorString().toStdString());
        }
    } catch (const ReportError& error) {
        file.cancelWriting();
        throw ReportError(QStringLiteral("Cannot write %1: %2")
                              .arg(fileName_, QString::fromStdString(error.message()))
                              .toStdString());
    }
    if (!file.commit()) {
        throw ReportError(
            QStringLiteral("Cannot write %1: %2").arg(fileName_, file.errorString()).toStdString());
    }
}

} // namespace report
