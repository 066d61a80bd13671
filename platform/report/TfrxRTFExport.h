#pragma once

#include <QString>

namespace report {

class PreparedPages;

// Saves laid-out pages as an RTF document. The document is written to a temporary file beside the
// target, which then takes the target's place: a save that fails leaves an existing file as it was.
class TfrxRTFExport {
public:
    explicit TfrxRTFExport(QString name = {}) : name_(std::move(name)) {}

    const QString& Name() const { return name_; }
    const QString& FileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

    // Writes nothing when FileName is empty. Throws ReportError when the file cannot be written.
    void exportPages(const PreparedPages& pages, const QString& title) const;

private:
    QString name_;
    QString fileName_;
};

} // namespace report
