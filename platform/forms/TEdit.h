#pragma once

#include <QLineEdit>

namespace forms {

enum class CharCase { Normal, Upper };

// A one-line edit whose typed characters pass through a key-press handler before they are
// inserted, as the windows' key filters expect.
//
// keyPress(key) is emitted for every character the operator types, with the character itself:
// Backspace arrives as QChar(8) and Ctrl with a letter as its control character. A handler may
// change the key, or set it to QChar(0) to drop it; the edit then inserts the resulting
// character (within maxLength and the char case) or, for Backspace, deletes. Enter is never
// delivered: it travels on to the window for its default button. Escape goes to the window
// first (its cancel button, a dialog's reject); only when nothing there takes it does the
// handler get it, as QChar(27).
//
// entered() is emitted when the edit becomes the focused control of its window (by Tab, by the
// mouse or from code); the window losing and regaining activation does not count.
//
// A read-only edit whose text is longer than it shows the whole text in its tooltip.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    void setCharCase(CharCase charCase);
    CharCase charCase() const { return charCase_; }

    // Whether the edit shows only part of its text at its present width.
    bool cutsText() const;

signals:
    void keyPress(QChar& key);
    void entered();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);
    void typeEscape(QKeyEvent* event);
    void typeText(const QString& text);
    void insertTyped(QChar key, const QString& typed);

    CharCase charCase_ = CharCase::Normal;
    bool focusedInWindow_ = false;
};

} // namespace forms
