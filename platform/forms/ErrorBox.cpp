/*
 * Turns an exception into the text of the error box, and shows it either at once or from a later
 * pass of the event loop.
 */
#include "ErrorBox.h"

#include "Services.h"
#include "core/Exception.h"

#include <QCoreApplication>

namespace forms {

QString errorBoxText(const std::exception* error) {
    const auto* platformError = dynamic_cast<const platform::Exception*>(error);
    if (!platformError)
        return {};
    QString text = QString::fromStdString(platformError->message());
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

void showErrorBox(const std::exception* error) {
    Services::messageBoxes().showError(errorBoxText(error));
}

void postErrorBox(const std::exception* error) {
    // The text is built now and captured by value, because the exception may be gone when the
    // queued call runs.
    QMetaObject::invokeMethod(
        qApp, [text = errorBoxText(error)] { Services::messageBoxes().showError(text); },
        Qt::QueuedConnection);
}

} // namespace forms
