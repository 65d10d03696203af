#pragma once

#include "base/AppLocale.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The root view model: the app locale.
class MivoViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by MivoApp")
    Q_PROPERTY(AppLocale appLocale READ appLocale NOTIFY appLocaleChanged)
public:
    explicit MivoViewModel(QObject *parent = nullptr);

    AppLocale appLocale() const { return m_appLocale; }

    // Reads the locale preferences, sets appLocale and notifies.
    void initAppLocaleLanguage();

Q_SIGNALS:
    void appLocaleChanged();

private:
    AppLocale m_appLocale;
};
