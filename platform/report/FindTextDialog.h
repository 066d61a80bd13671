/*
 * Declares a dialog that only collects a search text and its options; searching is left to the
 * caller.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FindTextDialog;
}

namespace report {

// Asks the preview what to look for.
class FindTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindTextDialog(QWidget* parent = nullptr);
    // Defined in the source file, where the Ui type is complete and can be deleted.
    ~FindTextDialog() override;

    QString text() const;
    void setText(const QString& text);
    Qt::CaseSensitivity caseSensitivity() const;
    bool fromStart() const;

private:
    void updateFindButton();

    std::unique_ptr<Ui::FindTextDialog> ui;
};

} // namespace report
