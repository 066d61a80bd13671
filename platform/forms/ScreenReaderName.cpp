#include "ScreenReaderName.h"

#include "Services.h"

#include <QAccessibleObject>
#include <QCoreApplication>

namespace forms {
namespace {

class TitledApplication : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? applicationTitle() : QAccessibleApplication::text(t);
    }
};

// Qt asks the factories before it makes the application's object itself.
QAccessibleInterface* titledApplication(const QString&, QObject* object) {
    return object == QCoreApplication::instance() ? new TitledApplication : nullptr;
}

} // namespace

void nameTheApplicationForScreenReaders() {
    QAccessible::installFactory(titledApplication);
}

} // namespace forms
