#include "app/QtTranslations.h"

#include "base/LogUtils.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {
// The contexts of the texts Qt shows in its own dialogs, menus and fields.
bool drawnByQt(const char *context)
{
    static const QByteArrayList contexts{
        "QPlatformTheme", "QGnomeTheme", "QDialog", "QDialogButtonBox", "QFileDialog", "QFileSystemModel",
        "QColorDialog", "QFontDialog", "QInputDialog", "QMessageBox", "QProgressDialog", "QLineEdit",
        "QWidgetTextControl", "QUnicodeControlCharacterMenu", "QQuickPlatformDialog", "CloseButton"};
    return context && contexts.contains(QByteArray(context));
}

class DrawnTextsTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        return drawnByQt(context) ? QTranslator::translate(context, sourceText, disambiguation, n) : QString();
    }
};
} // namespace

QtTranslations::~QtTranslations()
{
    remove();
}

void QtTranslations::remove()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

bool QtTranslations::setLocale(const AppLocale &locale)
{
    remove();
    if (locale.isEmpty())
        return false;
    std::unique_ptr<QTranslator> translator = std::make_unique<DrawnTextsTranslator>();
    // "qt" is Qt's meta catalogue: it brings qtbase (the dialog buttons),
    // qtdeclarative (Qt Quick's dialogs) and the rest for the language.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(locale.name()), u"qt"_s, u"_"_s, folder)) {
        logPrint(u"Qt has no texts for "_s + locale.name() + u" in "_s + folder);
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}
