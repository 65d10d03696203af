#pragma once

#include "bean/UpdateVersionBean.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Announces a newer version. Decides nothing about versions: its callers say
// when to show it and what ignoring means. It cannot be closed by accident
// (no outside click, no Esc).
class UpdateDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static UpdateDialog &instance();
    static UpdateDialog *create(QQmlEngine *, QJSEngine *);

    static const QString kDialogQml;
    static const QString kFallbackVersion; // "1.4.4"

    // Completes once the dialog is on screen, not when it closes.
    QCoro::Task<> showUpdateDialog(UpdateVersionBean bean, std::function<void()> onDismiss = {},
                                   std::function<void()> onIgnore = {}, bool showIgnoreOption = false);

    // The running version: AppSdkInitialize::appVersion, else the platform's
    // (stored there), else "1.4.4" (not stored).
    static QString currentVersion();
    // The platform's version lookup; tests replace it. nullopt: the lookup failed.
    static void setVersionLookup(std::function<std::optional<QString>()> lookup);

    // Copies the update address and says so.
    Q_INVOKABLE void copyUpdateUrl(const QString &address);

private:
    UpdateDialog() = default;
};
