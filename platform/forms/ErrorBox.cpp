#include "ErrorBox.h"

#include "Services.h"
#include "core/Exception.h"

namespace forms {

QString errorBoxText(const std::exception* error) {
    const auto* platformError = dynamic_cast<const platform::Exception*>(error);
    if (!platformError)
        return {};
    QString text = platformError->message();
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

void showErrorBox(const std::exception* error) {
    Services::messageBoxes().showError(errorBoxText(error));
}

} // namespace forms
