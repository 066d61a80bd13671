#include "TEdit.h"

#include <QApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QValidator>

namespace forms {
namespace {

constexpr char16_t backspaceCode = 8;
constexpr char16_t escapeCode = 27;
// QLineEdit keeps this gap on each side of its text, inside its contents rectangle.
constexpr int textGap = 2;

// Keeps the text in upper case whichever way it arrives: typed, pasted, dropped or set.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

bool isTypedCharacter(QChar c) {
    return c.unicode() >= 0x20 && c.unicode() != 0x7f;
}

// Ctrl with a letter types that letter's control character (Ctrl+A is 1).
QChar controlCharacter(const QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) || event->key() < Qt::Key_A || event->key() > Qt::Key_Z)
        return {};
    return QChar(char16_t(event->key() - Qt::Key_A + 1));
}

QString typedText(const QKeyEvent* event) {
    QString text = event->text();
    text.removeIf([](QChar c) { return !isTypedCharacter(c); });
    return text;
}

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    connect(qApp, &QApplication::focusChanged, this, &TEdit::onFocusChanged);
}

void TEdit::setCharCase(CharCase charCase) {
    charCase_ = charCase;
    setValidator(charCase == CharCase::Upper ? new UpperCaseValidator(this) : nullptr);
    if (charCase == CharCase::Upper)
        setText(text().toUpper());
}

bool TEdit::cutsText() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(displayText()) > contents.width() - 2 * textGap;
}

bool TEdit::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && isReadOnly() && cutsText()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLineEdit::event(event);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event); // ignored there, so the window's default button gets it
        return;
    }
    if (key == Qt::Key_Escape) {
        typeEscape(event);
        return;
    }
    QChar control = key == Qt::Key_Backspace ? QChar(backspaceCode) : controlCharacter(event);
    if (!control.isNull()) {
        const QChar typed = control;
        emit keyPress(control);
        if (control == typed)
            QLineEdit::keyPressEvent(event); // its own action: delete, copy, paste, select all...
        else
            insertTyped(control, QString());
        event->accept();
        return;
    }
    const QString text = typedText(event);
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(event); // navigation, Delete and shortcuts type no character
        return;
    }
    typeText(text);
    event->accept();
}

// Escape is first the window's: its cancel button or a dialog's reject. Only when no control
// around the edit takes it does the handler get it as a character (and nothing is inserted).
void TEdit::typeEscape(QKeyEvent* event) {
    event->accept();
    if (QWidget* around = parentWidget()) {
        // Offered as a fresh event, it travels up to the window as an unused key would.
        QKeyEvent toWindow(event->type(), event->key(), event->modifiers(), event->text(),
                           event->isAutoRepeat());
        QApplication::sendEvent(around, &toWindow);
        if (toWindow.isAccepted())
            return;
    }
    QChar typed(escapeCode);
    emit keyPress(typed);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (event->preeditString().isEmpty() && event->replacementLength() == 0 &&
        !event->commitString().isEmpty()) {
        typeText(event->commitString());
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

// Each character goes through the handler on its own; a character outside the 16-bit range
// reaches it as U+FFFD and is inserted as typed when the handler lets that through.
void TEdit::typeText(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString typed(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            typed += text[++i];
        const QChar asTyped = typed.size() == 1 ? typed[0] : QChar(QChar::ReplacementCharacter);
        QChar key = asTyped;
        emit keyPress(key);
        insertTyped(key, key == asTyped ? typed : QString());
    }
}

void TEdit::insertTyped(QChar key, const QString& typed) {
    if (key.isNull() || isReadOnly())
        return;
    if (key.unicode() == backspaceCode) {
        backspace();
        return;
    }
    if (!isTypedCharacter(key))
        return;
    const QString text = typed.isEmpty() ? QString(key) : typed;
    insert(charCase_ == CharCase::Upper ? text.toUpper() : text);
}

// The window's focused control stays this edit while another window is active or the window
// is deactivated; only a change of the focus inside this window leaves it.
void TEdit::onFocusChanged(QWidget*, QWidget* now) {
    if (now == this) {
        if (!focusedInWindow_) {
            focusedInWindow_ = true;
            emit entered();
        }
    } else if (now && now->window() == window()) {
        focusedInWindow_ = false;
    }
}

} // namespace forms
