#include "app/QtTranslations.h"

#include "utils/LogUtils.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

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
    auto translator = std::make_unique<QTranslator>();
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
